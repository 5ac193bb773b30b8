#pragma once
// The ECU command protocol: the routines through which the screens and the
// setup read select pages and cells, step a cell to a value and cycle the
// range mode. The ECU never answers a command; the frames that follow show
// its effect.
#include <cstdint>
#include <string>

#include "ecu/selection.h"

// Reads and takes frames until one that ended after `mark` (the stream mark
// of a chip command) shows chip `code` (10, 30, 40), or `until` (monotonic
// ms). Frames the ECU sent before the command may still wait in the port, and
// one on its way as the command went out ends after the mark yet shows the
// chip before: only time tells an ECU that did not switch.
bool Wait_For_Chip_After(uint8_t code, uint64_t mark, int64_t until);

// Sends the command and waits for its page echo (62 for "C", else 0) and the
// chip selected before it, as long as the line's commands take to show
// (Command_Settle_Ms); one retry when the echo did not come, then "Unable to
// Load Map, Comm Error, Loading Next Step". When the echo came, online,
// `frames` more frames are read. Always false: callers go on with whatever
// page is shown.
bool Send_Command_Wait_Echo(const std::string& command, int frames);

// Shows pages `page` and `page` + 1 and waits for the echo, resending twice.
// A page below 0 is taken as 0; one above 64 has no command and is refused.
bool Select_Page(int page);
// Sends the page command of `page` (0-64) and waits for nothing; false for no such page.
bool Send_Page_Command(int page);

// Moves the ECU's cursor to `cell` (0-64) without waiting; false for any
// other cell, and nothing is sent.
bool Select_Page_Cell(int cell);

// The byte of `cell` in Live_Frame. A cell above 63 reads as 63 and one below
// 0 as 0, and the caller's variable is set to the cell read.
int16_t Get_Frame_Cell(int& cell);

// Steps `cell` (0-63) of the shown pages to `target`, with a box on a time-out
// or when the value does not hold. A cell outside 0-63, or a target outside
// 0-255, is refused.
bool Set_Cell_Value(int16_t cell, int16_t target);

// Cycles the range mode from `mode` (the character code now shown, or 0 to
// read a frame first) and returns the new code; 0 on the trig chip and after
// "Time_Out".
int16_t Cycle_Range_Mode(int mode);

// The command that selects a chip code's chip ("X", "Y", "W"); empty for a
// code no command selects.
std::string Chip_Command(uint8_t chip_code);

// Whether the ECU is seen, in a frame after the newest chip and page commands,
// to show `place`. Where another chip or page is selected or shown, the chip
// is selected again, and once a frame shows it the page ("C" for the
// configuration page): nothing is confirmed until a frame after those
// commands shows both. A place not known yet is never confirmed.
bool Confirm_Place(const Shown_Place& place);

// A window's own chip and page, kept against whatever else selects on the ECU.
struct Place_Keeper {
    Shown_Place Place;
    // Before an editing key: true when the ECU is confirmed to show the
    // place; otherwise what differs is selected again, and the key must do
    // nothing.
    bool Confirm();
    // Each frame: a selection begun by Confirm goes on (the page once the
    // chip shows) until the place is confirmed.
    void Frame_Arrived();
    // Sends one of the window's own commands and notes what it selects.
    void Send(const std::string& text);
    // Selects the place's chip when another is selected or shown (before a
    // page command of the window's own, which goes to the chip selected).
    void Select_Chip();
    bool Reselecting = false;
};
