#pragma once
// The value editors take their byte from the last status frame. The frame
// record lives a floor above the controls, so the host hands its bytes over.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

using Frame_View = std::span<const uint8_t>;

// Cell `cell` of the frame's two shown pages: numbers above 63 read cell 63,
// below 0 cell 0; a cell beyond a short view reads 0.
inline uint8_t Frame_Cell(Frame_View frame, int cell)
{
    constexpr int Last_Cell = 63;
    const int at = cell > Last_Cell ? Last_Cell : (cell < 0 ? 0 : cell);
    return static_cast<size_t>(at) < frame.size() ? frame[static_cast<size_t>(at)] : 0;
}

// A value held in an editor's 16-bit raw variable, saturated.
inline int16_t To_Raw16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                     std::numeric_limits<int16_t>::max()));
}
