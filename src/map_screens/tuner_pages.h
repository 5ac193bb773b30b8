#pragma once
// The page of the last frame and the RPM of a map row, as the map screens
// read them.
#include <cstdint>

// The page byte, passed by reference: a byte of 64 or more becomes 63 in
// place (callers pass Live_Frame.Page_Echo, so the frame record is clamped).
int16_t Get_Page(uint8_t& page);

// The RPM where map row `row` starts: doubled in the double range, halved
// (half to even) in the half range.
int32_t Page_Rpm(uint8_t row);
