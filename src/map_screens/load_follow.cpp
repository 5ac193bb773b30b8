/*
 * Weighs the cursor against the live column once per frame, holding back while an earlier burst is
 * unsettled.
 */
#include "map_screens/load_follow.h"

#include <algorithm>

Load_Follow::Moves Load_Follow::Next(int cursor, int site)
{
    cursor = std::clamp(cursor, 0, 63);
    site = std::clamp(site, 0, 31);
    if (expected_ >= 0) {
        if (cursor != expected_ && ++waited_ < Patience_Frames)
            return {};
        expected_ = -1;
        waited_ = 0;
    }
    const int column = cursor < 32 ? cursor : cursor - 32;
    if (column == site)
        return {};
    // Stays in the cursor's half: cell 40 with site 3 is column 8, so five L lead to 35.
    expected_ = cursor - column + site;
    waited_ = 0;
    if (column < site)
        return {'R', site - column};
    return {'L', column - site};
}

void Load_Follow::Reset()
{
    expected_ = -1;
    waited_ = 0;
}
