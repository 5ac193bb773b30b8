/*
 * Turns values into bar tops and remembers what was drawn, so that a screen can skip unchanged
 * bars; picture changes go out through the host's callbacks. The cache starts as zeros, so Forget
 * or Reset must come before the first drawing, or a bar with key 0 would pass for drawn.
 */
#include "map_screens/bar_graph.h"

#include <algorithm>

#include "platform/numeric.h"

int Bar_Graph::Top(int value) const
{
    if (rules_.Full_Scale <= 0)
        return rules_.Baseline;
    const float scale = static_cast<float>(rules_.Baseline) / rules_.Full_Scale;
    if (rules_.Round_Height)
        return rules_.Baseline - Round_To<int>(scale * static_cast<float>(value));
    return Round_To<int>(static_cast<float>(rules_.Baseline) - static_cast<float>(value) * scale);
}

bool Bar_Graph::Changed(int bar, int key)
{
    if (bar < 1 || bar > Max_Bars)
        return false;
    int16_t& drawn = drawn_[static_cast<size_t>(bar)];
    // The clamp stops at -32767, so no key can equal Unset and a forgotten bar is always drawn
    // again.
    const int16_t held = static_cast<int16_t>(std::clamp(key, -32767, 32767));
    if (drawn == held)
        return false;
    drawn = held;
    return true;
}

int16_t Bar_Graph::Drawn(int bar) const
{
    if (bar < 1 || bar > Max_Bars)
        return Unset;
    return drawn_[static_cast<size_t>(bar)];
}

void Bar_Graph::Set_Drawn(int bar, int16_t key)
{
    if (bar >= 1 && bar <= Max_Bars)
        drawn_[static_cast<size_t>(bar)] = key;
}

void Bar_Graph::Forget(int16_t unset)
{
    drawn_.fill(unset);
}

void Bar_Graph::Reset()
{
    Forget();
    Last_Cursor_Bar = 2;
    Last_Live_Column = 1;
}

int Bar_Graph::Live_Column_Of(int load_site) const
{
    int column = load_site + 1;
    const int bars = std::min(rules_.Bar_Count, Max_Bars);
    if (!rules_.Hold_Live_Column)
        return column >= 1 && column <= bars ? column : 0;
    // The bar count is taken off once: with 32 bars, site 33 gives column 34 and then 2, while
    // site 70 gives 39, held at 32.
    if (rules_.Fold_Live_Column && column > bars)
        column -= bars;
    return std::clamp(column, 1, bars);
}

void Bar_Graph::Picture_Of(int bar, Picture picture) const
{
    if (Is_Bar(bar) && host_.Set_Picture)
        host_.Set_Picture(bar, picture);
}

void Bar_Graph::Show_Cursor_And_Live(int cursor_bar, int live_column, bool without_cursor)
{
    const int k = cursor_bar;
    const int e = live_column;
    const Picture live = Live_Bar_Picture();
    // Restores the live picture on a bar the cursor has just left, which is why the cursor step
    // below does not set that bar to normal.
    if (Last_Live_Column == e && e != k)
        Picture_Of(e, live);
    if (Last_Live_Column != e && Last_Live_Column != k)
        Picture_Of(Last_Live_Column, Picture::Normal);
    if (host_.Place_Live_Marker)
        host_.Place_Live_Marker(Is_Bar(e) ? e : 0);
    if (without_cursor) {
        Picture_Of(e, live);
        return;
    }
    if (Last_Cursor_Bar != k) {
        Picture_Of(k, Picture::Cursor);
        if (Last_Cursor_Bar != e)
            Picture_Of(Last_Cursor_Bar, Picture::Normal);
    }
    Last_Live_Column = e;
    Last_Cursor_Bar = k;
}
