#pragma once
// What the program last selected on the ECU, and whether the frames taken
// since show it.
//
// The ECU never answers a command: only the frames after it show whether it
// took. Every chip command ("X", "Y", "W") and page command (a page byte, or
// "C", which shows the configuration page 62) is noted as it goes out, with
// its stream mark: how far the stream had come when it went out, the bytes
// already waiting included. A frame that ends at or before a mark was on its
// way before that command and shows nothing of it. Every frame the link takes
// is noted with the stream position where it ends.
//
// The ECU carries commands out in the order they came, so once a frame after
// the marks shows the chip and page selected, every later command acts there
// until the next chip or page command.
//
// Pure: values in, decisions out, no port and no time. The serial link keeps
// the one live record (Serial.Lock.Selected), noting each command in
// Send_Command and each frame as it is taken; Live_Selection() reads it.
#include <cstdint>
#include <string_view>

// One selecting command: what it asked for and where in the stream it went out.
struct Selected_Item {
    bool Sent = false;
    uint8_t Value = 0; // the chip code (10, 30, 40) or the page echo (0-64) asked for
    uint64_t Mark = 0; // the stream position the bytes had reached as it went out
};

struct Selection_Record {
    Selected_Item Chip; // the newest chip command
    Selected_Item Page; // the newest page command
    // The newest frame taken.
    bool Frame_Taken = false;
    uint8_t Frame_Chip = 0;
    uint8_t Frame_Page = 0;
    uint64_t Frame_End = 0; // the stream position right after its last byte
};

// The chip code a command selects (10, 30 or 40); 0 for any other command.
uint8_t Chip_Of_Command(std::string_view text);
// The page echo a command asks for: n for page command n, 62 for "C"; -1 for
// any other command.
int Page_Of_Command(std::string_view text);

// Notes a command that goes out at `mark`; any other than a chip or page
// command leaves the record as it was.
void Note_Selecting_Command(Selection_Record& record, std::string_view text, uint64_t mark);
// Notes an 86-byte frame taken that ends at `end`; any other read is ignored.
void Note_Frame_Taken(Selection_Record& record, std::string_view frame, uint64_t end);

// Whether a frame showing chip code `shown` shows the chip `selected`: the
// same code, or both a fuel chip's (30, 50, 60: "Y" selects the fuel chip of
// any model, and a single-chip ECU shows its own code).
bool Shows_Chip(uint8_t selected, uint8_t shown);

// Whether the newest frame taken ended after `mark`.
bool Frame_Taken_After(const Selection_Record& record, uint64_t mark);

// Whether the newest frame taken ended after the newest chip and page commands
// and shows what they selected (a kind not selected yet is not asked).
bool Selection_Confirmed(const Selection_Record& record);

// Whether the newest frame taken ended after the newest chip and page
// commands: it shows where the ECU stands now, not where it stood before.
bool Frame_After_Selection(const Selection_Record& record);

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
    Confirmed, // the newest frame, after every selecting command, shows them
    Waiting,   // they are the program's newest selection, but no frame after it came yet
    Disagrees  // a frame after the commands shows another, or (before one) another is selected
};
Shown_Verdict Judge_Shown(const Selection_Record& record, uint8_t chip, uint8_t page);

// Stream bytes a command is given to show in the frames before the same
// command goes out again: ten long frames. A lagging ECU shows a command
// frames after it took it; sending it again at each frame meanwhile would
// only flood the line.
constexpr uint64_t Reselect_Gap_Bytes = 10 * 86;

// Whether a command selecting `value` (a chip code for the chip, a page echo
// for the page) should go out: `newest` (the record's newest command of that
// kind) asks for something else, or it asked for the same and the newest frame
// ended more than the gap after it without showing it.
bool Reselect_Due(const Selection_Record& record, const Selected_Item& newest, uint8_t value);
