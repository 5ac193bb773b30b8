#pragma once
// The ECU command protocol: the routines through which the screens and the
// setup read select pages and cells, step a cell to a value and cycle the
// range mode. The ECU never answers a command; the frames that follow show
// its effect, and every command here goes on only on what they confirmed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ecu/deadline.h"
#include "ecu/ecu_model.h"

struct Stray_Steps;

// ---- commands confirmed by the frames

// What became of a burst of commands.
struct Burst_Result {
    enum class Ending {
        Done,          // every command was sent and shown
        Lost,          // one was not shown within the line's settle time: the ECU never took it
        Ecu_Changed,   // a frame showed something no command explains (a reset, its own move)
        Silent,        // no frame came for a few frame times: nothing more is sent blind
        Refused,       // another exchange holds the line, or the port took nothing
        Line_Gone,     // the port closed or the connection was lost
        Timed_Out,     // the caller's limit passed
    };
    Ending End = Ending::Done;
    int Sent = 0;
    int Shown = 0;
    std::vector<uint64_t> Ids; // the commands sent, by their numbers in the model
};

// One burst from a cell's value towards its target: steps of eight for a
// gap larger than eight, single steps otherwise, so that no burst passes
// the target. None (count 0) where the value is the target.
struct Burst_Plan {
    std::string Command; // "U"/"B" (eight up or down) or "I"/"D" (one)
    int Count = 0;
    int Step = 0;   // what each step adds to the cell: 8, -8, 1 or -1
    int Result = 0; // the value once every step has shown
};
Burst_Plan Plan_Burst(int value, int target);

// What the frames say of a burst: some of its steps still on their way, all
// of them shown, or at least one lost or overtaken (the frames say where the
// cell stands now).
enum class Burst_Check { Pending, Confirmed, Disagreed };
Burst_Check Check_Burst(const std::vector<uint64_t>& ids);

// Sends `count` times the command, the next only while the frames confirm
// the ones before (on a lagging line several may be on their way, within its
// measured round trip), and stops at the first frame that shows anything the
// commands do not explain, or when no frame comes for a few frame times. The
// frames read meanwhile are entered in Live_Frame. Never holds the watchdog off.
Burst_Result Send_Burst(const std::string& command, int count, Deadline until);

// Sends one command and waits, serving the line, until the frames show its
// effect (true), or it is lost, overtaken, or `until` passes.
bool Send_Confirmed(const std::string& command, Deadline until);

// Serves the line until the command's outcome is known or `until` passes;
// the frames read are entered in Live_Frame. The outcome then.
Command_Outcome Wait_For_Outcome(uint64_t id, Deadline until);

// The newest frame's place, when the link is sure of it and no chip or page
// command is on its way that would move it.
std::optional<Ecu_Place> Settled_Place();

// After a burst stopped on a quiet line: waits (serving the event queue)
// until a frame is taken again (true), or the line is gone or stays quiet
// past the watchdog's time (false).
bool Wait_For_Frames_Again();

// Whether the link is sure of where the ECU's frames stand and what they
// show: no unexplained read waits to be judged, and a frame was taken lately.
bool Link_Sure();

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

// Steps `cell` (0-63) of the shown pages to `target` in a closed loop: each
// burst goes out from the value the frames show and is confirmed step by
// step, so it never passes the target; after a step judged lost nothing more
// goes out until the frames have been quiet for a settle time (a line slower
// than its measured round trip still carries it out). The time allowed grows
// with the round trip measured meanwhile. A box on a time-out, when the value
// does not hold, or when the ECU shows another place meanwhile. A cell
// outside 0-63, or a target outside 0-255, is refused.
// Steps the ECU's own move overtook during the write (they may have landed
// on the cell under its new cursor) are judged once they can show no more,
// put back where the frames show them land, and told on the status bar;
// `stray`, when given, gets what became of them.
bool Set_Cell_Value(int16_t cell, int16_t target, Stray_Steps* stray = nullptr);

// How a cell write ended.
enum class Cell_Write_End {
    Done,
    Refused,   // nothing could be sent (no such cell or value, another exchange, a link not sure)
    Time_Out,  // the value was not reached in the time allowed
    Finalize,  // the ECU showed another place, changed the cell itself, or the value did not hold
    Line_Gone, // the connection ended
};
// Set_Cell_Value's closed loop alone: no box, nothing told of steps that
// went elsewhere.
Cell_Write_End Write_Cell_Value(int16_t cell, int16_t target);

// Cycles the range mode from `mode` (the character code now shown, or 0 to
// read a frame first) and returns the new code; 0 on the trig chip and after
// "Time_Out".
int16_t Cycle_Range_Mode(int mode);

// The command that selects a chip code's chip ("X", "Y", "W"); empty for a
// code no command selects.
std::string Chip_Command(uint8_t chip_code);

// ---- a window's own place on the ECU

// The chip and page a window shows: set by the window's own chip and page
// commands, and taken from the frames it draws where it follows the ECU.
struct Shown_Place {
    uint8_t Chip = 0; // the chip code; 0 until known
    int Page = -1;    // the page echo; -1 until known
    bool Known() const { return Chip != 0 && Page >= 0; }
    // A command of the window's own: a chip or page command sets what it
    // selects; any other leaves the place.
    void Note_Command(std::string_view text);
};

// What a window that shows `chip` and `page` may do with an editing key.
enum class Shown_Verdict {
    Confirmed, // the newest frame shows them, and no chip or page command is on its way
    Waiting,   // the commands on their way lead there, or the link is not sure yet
    Disagrees  // the frames show, or the commands on their way lead to, another place
};
Shown_Verdict Judge_Shown(uint8_t chip, uint8_t page);

// Whether the ECU is seen to show `place`, with nothing on its way that
// would move it. Where another chip or page shows, the chip is selected
// again, and once a frame shows it the page ("C" for the configuration
// page): nothing is confirmed until a frame shows both. A place not known
// yet is never confirmed; nothing is sent while a selection is on its way.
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
