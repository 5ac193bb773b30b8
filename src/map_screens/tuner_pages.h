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

// Whether a page of a chip holds a map the tuning screen may change by itself
// (a ramp, the follow of the load column): the fuel family's row pages 0-53;
// the trig chip's two tooth maps 61 and 63 (its pages 0-60 are the log
// buffer); the aux chip's grouped maps 0-27, 32-61 and 63. Never the
// configuration page 62, the fuel family's special pages 54-63 or an unknown
// chip's pages.
bool Is_Map_Page(int chip_code, int page);

// Whether a frame cell (0-63) of the shown page lies on a map: cells 0-31 are
// the page itself, cells 32-63 the page after it, and both must be maps.
bool Is_Map_Cell(int chip_code, int page, int cell);
