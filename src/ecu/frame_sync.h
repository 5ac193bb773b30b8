#pragma once
// Where frames start in the byte stream and whether a read is a frame. Pure:
// bytes in, decisions out, no port and no time.
//
// A read is a frame only when every field with a known range agrees: the end
// marker "T" last, a page echo and a cursor of at most 64, a chip code that
// the rule allows (never "T" itself) and, on every chip but the trig and aux
// chips, a range mode of "0", "1" or "2". Field ranges alone cannot tell a
// frame from data: a map page holding a chip code before an 84, with live
// values that happen to fit, reads as a frame two bytes into the true one. So
// once connected a read must also show what the program expects (see
// Expected_Place): the page it selected, the chip it selected or identified,
// and the cursor it last saw moved by its own commands since.
//
// While identifying nothing is known yet, and the hunt looks at every
// alignment of several frames at once and prefers, in this order: one whose
// cells stay put from frame to frame while its live values may move (nothing
// is sent while it reads, so the ECU's memory does not change); one whose chip
// has a range mode and shows one; a chip code of the ECU's own models; a load
// column of at most 31; the earliest. Once connected a hunt takes no such
// guess: while more than one alignment passes, it takes none until one alone
// stays consistent over more frames (and the watchdog decides meanwhile).
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace Frame_Sync {

constexpr int Long_Frame = 86;  // the ECU's frame
constexpr size_t Frame_Length_Bytes = 86;
constexpr int Short_Frame = 51; // the variant's frame; only its end marker is known

constexpr int Highest_Page = 64;
constexpr int Highest_Cell = 64;

// What a frame may carry now.
struct Frame_Rule {
    // The chip codes allowed; none set: any code but the end marker's own.
    std::bitset<256> Chip_Codes;
    // The page echoes allowed; none set: any page up to 64.
    std::bitset<Highest_Page + 1> Pages;
    // The cursor cells allowed; none set: any cell up to 64.
    std::bitset<Highest_Cell + 1> Cursors;
    // No command that changes the cells shown is on its way: the ECU's
    // memory changes only by the program's commands, so a frame of the page
    // last seen shows the cells it showed (Cells, when Cells_Known), and the
    // true alignment's cells stay put from frame to frame while one cut
    // across the live values moves with the engine. A read at the frames'
    // place whose cells differ in many places is a shifted one; where a hunt
    // finds alignments alike, the one that shows these cells, else the one
    // whose cells stay put, is the frame.
    bool Cells_Still = false;
    bool Cells_Known = false;
    uint8_t Cells_Page = 0;
    uint8_t Cells_Chip = 0;
    std::array<uint8_t, 64> Cells{};
};

// Cells a frame of the same page may show changed from the last frame's,
// with nothing sent that changes them, before it counts as shifted.
constexpr int Cells_Changed_Limit = 4;

// What the program expects a frame to show of its page and cursor, from the
// frames it took and the commands it sent since. An ECU may carry a command
// out some frames late, so each command sent lately may or may not show yet.
//
// The page: unknown until a frame after a page command shows that page; from
// then on the page of the last frame taken or any page selected since.
// The cursor: from the first frame taken on, the cursor of the last frame
// moved by any of the commands sent in the last Command_Flight_Ms (a cell
// command to its cell, "R" and "L" by one, "K" by half the frame, a page
// command or "C" perhaps to cell 0). A chip command on its way leaves the
// cursor open: the other chip's is its own. A command whose effect on the
// page and cursor the program does not know ("J", "E", the map stores...)
// leaves both open until they are seen again.
struct Expected_Place {
    bool Page_Known = false;
    uint8_t Page = 0;
    std::bitset<Highest_Page + 1> Pages_Selected; // since the page was last confirmed
    bool Cursor_Known = false;
    uint8_t Cursor = 0;
    struct Sent {
        uint8_t Command = 0;
        int64_t At_Ms = 0;
    };
    std::deque<Sent> Cursor_Commands; // sent lately, oldest first
    // When a command that may change the cells shown last went out (a step,
    // a page or chip command, one whose effect is unknown); 0: none yet.
    int64_t Cells_Moved_Ms = 0;
    // The frame whose cells a frame of its page and chip must show while
    // nothing sent changes them: taken when the cells may have moved, and
    // kept while they stand still, so that no damaged read taken meanwhile
    // (the frames carry no checksum) becomes what the next ones are held to.
    bool Frame_Seen = false;
    std::array<uint8_t, Frame_Length_Bytes> Last_Frame{};
};

// How long a command may take to show in the frames.
constexpr int64_t Command_Flight_Ms = 3000;

// A command goes out at `now_ms`.
void Expect_Command(Expected_Place& place, std::string_view text, int64_t now_ms);
// A frame is taken at `now_ms`; `confirms_page`: it came after the newest page
// command and shows its page.
void Expect_Frame(Expected_Place& place, std::string_view frame, bool confirms_page, int64_t now_ms);
// The rule with the pages and cursors allowed now; `chip_settled` false while
// a chip command waits for its frame.
void Add_Expectations(Frame_Rule& rule, const Expected_Place& place, bool chip_settled, int64_t now_ms);

// The chip codes of the model table (the ECU's own and its variants').
bool Is_Model_Code(uint8_t code);
// The trig and aux chips have no range mode.
bool Has_Range_Mode(uint8_t code);

// Whether these 86 bytes are a frame under the rule.
bool Is_Frame(std::string_view read, const Frame_Rule& rule);
// Whether a read at the frames' place is one: a frame under the rule whose
// cells are not shifted against those the rule knows.
bool Is_Frame_At_Place(std::string_view read, const Frame_Rule& rule);
// Whether these 86 bytes start with a 51-byte frame of the variant.
bool Is_Short_Frame_Read(std::string_view read);

// What a hunt asks for.
struct Evidence {
    int Layout = Long_Frame; // Long_Frame or Short_Frame
    int Frames_In_A_Row = 2;  // whole frames at one alignment, each passing
    // While identifying nothing is sent, so the page, cursor, range mode and
    // chip code of the frames in a row must be the same; and since the
    // variant's frames have nothing but their end marker, its end markers
    // must show one alignment only (a stream of nothing but "T" shows all).
    bool Identifying = false;
};

// The window a hunt needs so that every alignment shows the frames asked for
// (and at least two, so that the frame handed on can follow a whole one).
size_t Window_Needed(const Evidence& evidence);

// What a window shows: where the frame to take starts (below the frame
// length), and how many alignments pass. Identifying, the best-supported of
// them is taken; otherwise one only when it alone passes, or it alone of
// those that pass keeps its cells still where the rule says they are.
struct Window_Verdict {
    std::optional<size_t> Start;
    int Alignments = 0;
    // Of those that pass, the start taken alone shows the cells the last
    // frame showed.
    bool By_Known_Cells = false;
};
Window_Verdict Judge_Window(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence);

// The start the window's verdict takes, or nothing.
std::optional<size_t> Find_Frame_Start(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence);

// Where the frame handed on starts in `bytes`: the start taken, moved on by a
// frame unless a whole frame ends right before it (a frame that lost a byte
// at its very start reads whole behind the last end marker). Connected, where
// a read at another alignment passes in the window but its alignment does not
// hold throughout, lost or extra bytes may lie anywhere up to that read's end
// and the alignment taken may be shifted before them: the frame handed on
// starts after every such read ends, and one of its own follows it.
std::optional<size_t> Frame_To_Hand_On(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence);

// Connected, whether a window grown by a frame may decide what this one
// cannot: more than one alignment holds, or the one that does has no two
// frames past the reads of the others.
bool More_Frames_May_Tell(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence);

} // namespace Frame_Sync
