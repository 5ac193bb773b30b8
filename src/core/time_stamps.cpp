/*
 * Takes the difference of two times of day in milliseconds and splits it again into hours,
 * minutes, seconds and milliseconds. The date plays no part.
 */
#include "core/time_stamps.h"

#include <cstdint>

namespace {

int32_t Day_Milliseconds(const SYSTEMTIME& t)
{
    return t.Hour * 3600000 + t.Minute * 60000 + t.Second * 1000 + t.Milliseconds;
}

// Division rounded toward minus infinity.
int32_t Floor_Div(int32_t a, int32_t b)
{
    int32_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

SYSTEMTIME Time_Elapsed(const SYSTEMTIME& start)
{
    const SYSTEMTIME now = Get_Time();
    // Negative once midnight has passed: from 23:59:59.900 to 00:00:00.100 it is -86399800.
    // Rounding down gives -24 hours and leaves 200 ms, so the smaller fields never go negative and
    // waits on them still end.
    int32_t d = Day_Milliseconds(now) - Day_Milliseconds(start);
    const int32_t hours = Floor_Div(d, 3600000);
    d -= hours * 3600000;
    const int32_t minutes = Floor_Div(d, 60000);
    const int32_t seconds = Floor_Div(d - minutes * 60000, 1000);
    const int32_t milliseconds = d - minutes * 60000 - seconds * 1000;
    SYSTEMTIME elapsed;
    elapsed.Hour = static_cast<int16_t>(hours);
    elapsed.Minute = static_cast<int16_t>(minutes);
    elapsed.Second = static_cast<int16_t>(seconds);
    elapsed.Milliseconds = static_cast<int16_t>(milliseconds);
    return elapsed;
}

bool Elapsed_Field_Above(const SYSTEMTIME& start, Elapsed_Field field, int limit)
{
    const SYSTEMTIME elapsed = Time_Elapsed(start);
    // After 3 s 150 ms the milliseconds field is 150, not above 200.
    return (field == Elapsed_Field::Seconds ? elapsed.Second : elapsed.Milliseconds) > limit;
}
