#include "ecu/frame_sync.h"

#include <algorithm>
#include <array>

#include "ecu/ecu_frame.h"
#include "ecu/selection.h"

namespace Frame_Sync {

namespace {

constexpr uint8_t End_Marker = static_cast<uint8_t>(End_Marker_Char);
constexpr int Highest_Load_Site = 31;

uint8_t At(std::string_view bytes, size_t position) { return static_cast<uint8_t>(bytes[position]); }

bool Is_Primary_Code(uint8_t code)
{
    return code == Chip_Trig || code == Chip_Fuel || code == Chip_Aux || code == Chip_Single_A
           || code == Chip_Single_B;
}

// How strongly one alignment is supported while identifying; compared field by field.
struct Support {
    int Cells_Still = 0;  // no cell changed from one frame to the next
    int Range_Mode = 0;   // its chip has a range mode, and it reads one
    int Primary = 0;      // a chip code of the three-chip or single-chip ECU
    int Model = 0;        // a chip code of the model table at all
    int Load_Site = 0;    // the load column reads as one (0-31)
    auto Key() const { return std::array<int, 5>{Cells_Still, Range_Mode, Primary, Model, Load_Site}; }
};

bool Cells_Still(std::string_view bytes, size_t offset, int frames)
{
    for (int k = 1; k < frames; ++k) {
        const std::string_view before = bytes.substr(offset + static_cast<size_t>(k - 1) * Long_Frame, Frame_Cells);
        const std::string_view now = bytes.substr(offset + static_cast<size_t>(k) * Long_Frame, Frame_Cells);
        if (before != now)
            return false;
    }
    return true;
}

Support Support_Of(std::string_view bytes, size_t offset, int frames)
{
    const std::string_view frame = bytes.substr(offset, Long_Frame);
    const uint8_t code = At(frame, Frame_Byte::Chip_Code);
    Support s;
    s.Cells_Still = Cells_Still(bytes, offset, frames) ? 1 : 0;
    s.Range_Mode = Has_Range_Mode(code) ? 1 : 0;
    s.Primary = Is_Primary_Code(code) ? 1 : 0;
    s.Model = Is_Model_Code(code) ? 1 : 0;
    s.Load_Site = At(frame, Frame_Byte::Load_Site) <= Highest_Load_Site ? 1 : 0;
    return s;
}

bool Same_Fixed_Fields(std::string_view a, std::string_view b)
{
    for (int position : {Frame_Byte::Page_Echo, Frame_Byte::Range_Mode, Frame_Byte::Cursor_Cell, Frame_Byte::Chip_Code})
        if (a[static_cast<size_t>(position)] != b[static_cast<size_t>(position)])
            return false;
    return true;
}

// Whether `count` long frames in a row from `offset` pass, all of one chip.
bool Long_Frames_Hold(std::string_view bytes, size_t offset, const Frame_Rule& rule, const Evidence& evidence)
{
    const std::string_view first = bytes.substr(offset, Long_Frame);
    for (int k = 0; k < evidence.Frames_In_A_Row; ++k) {
        const size_t start = offset + static_cast<size_t>(k) * Long_Frame;
        if (start + Long_Frame > bytes.size())
            return false;
        const std::string_view frame = bytes.substr(start, Long_Frame);
        // Connected, a frame of the page last seen also shows its cells.
        if (evidence.Identifying ? !Is_Frame(frame, rule) : !Is_Frame_At_Place(frame, rule))
            return false;
        if (frame[Frame_Byte::Chip_Code] != first[Frame_Byte::Chip_Code])
            return false;
        if (evidence.Identifying && !Same_Fixed_Fields(first, frame))
            return false;
    }
    return true;
}

bool Short_Frames_Hold(std::string_view bytes, size_t offset, const Evidence& evidence)
{
    for (int k = 0; k < evidence.Frames_In_A_Row; ++k) {
        const size_t end = offset + static_cast<size_t>(k + 1) * Short_Frame;
        if (end > bytes.size() || At(bytes, end - 1) != End_Marker)
            return false;
    }
    return true;
}

// The cells a command may leave the cursor on, from cell `cursor`.
void Cursor_After(uint8_t command, int cursor, std::bitset<Highest_Cell + 1>& cells)
{
    if (command <= Highest_Cell) {
        cells.set(command);
        return;
    }
    switch (command) {
    case 'R':
        if (cursor < Highest_Cell)
            cells.set(static_cast<size_t>(cursor + 1));
        return;
    case 'L':
        if (cursor > 0)
            cells.set(static_cast<size_t>(cursor - 1));
        return;
    case 'K':
        cells.set(static_cast<size_t>(cursor < Page_Size ? cursor + Page_Size : cursor - Page_Size));
        return;
    default: // a page command or "C": some ECUs put the cursor home
        cells.set(0);
        return;
    }
}

// What a command does to the page and the cursor, as far as the program knows.
enum class Command_Effect { None, Cursor, Page, Chip, Unknown };

Command_Effect Effect_Of(std::string_view text)
{
    if (text.size() != 1)
        return Command_Effect::Unknown;
    const auto command = static_cast<uint8_t>(text[0]);
    if (Chip_Of_Command(text) != 0)
        return Command_Effect::Chip;
    if (Page_Of_Command(text) >= 0)
        return Command_Effect::Page;
    if (command <= Highest_Cell || command == 'R' || command == 'L' || command == 'K')
        return Command_Effect::Cursor;
    switch (command) {
    case 'I': case 'D': case 'U': case 'B': // steps of the cell under the cursor
    case 'Q': case 'N':                     // the range mode
        return Command_Effect::None;
    default:
        return Command_Effect::Unknown;
    }
}

// Whether a frame of the page the rule knows the cells of shows other ones;
// nothing to say for another page or chip.
int Cells_Changed(std::string_view frame, const Frame_Rule& rule)
{
    if (!rule.Cells_Known || At(frame, Frame_Byte::Page_Echo) != rule.Cells_Page
        || At(frame, Frame_Byte::Chip_Code) != rule.Cells_Chip)
        return 0;
    int changed = 0;
    for (int c = 0; c < Frame_Cells; ++c)
        changed += At(frame, static_cast<size_t>(c)) != rule.Cells[static_cast<size_t>(c)] ? 1 : 0;
    return changed;
}

// Whether a whole frame ends right before `offset`: its fields (all in its
// last 21 bytes) pass the rule. A byte of 84 there alone proves nothing: a
// damaged frame's cells may hold one.
bool Frame_Ends_Before(std::string_view bytes, size_t offset, const Frame_Rule& rule)
{
    constexpr size_t Fields = Frame_Length - Frame_Byte::Page_Echo; // page echo to end marker
    if (offset < Fields)
        return false;
    std::string read(Frame_Length, '\0');
    bytes.substr(offset - Fields, Fields).copy(read.data() + Frame_Byte::Page_Echo, Fields);
    return Is_Frame(read, rule);
}

// Where the last read that passes ends, of the alignments other than
// `taken` (but those that hold throughout the window's `frames` reads where
// `holding_weighed`: the verdict told them apart); 0: none passes.
size_t Passing_Reads_End(std::string_view bytes, const Frame_Rule& rule, size_t taken, int frames, bool holding_weighed)
{
    size_t end = 0;
    for (size_t other = 0; other < static_cast<size_t>(Long_Frame); ++other) {
        if (other == taken)
            continue;
        size_t last_end = 0;
        bool all = true;
        for (int k = 0; k < frames; ++k) {
            const size_t start = other + static_cast<size_t>(k) * Long_Frame;
            if (start + Long_Frame > bytes.size())
                break;
            if (Is_Frame_At_Place(bytes.substr(start, Long_Frame), rule))
                last_end = start + Long_Frame;
            else
                all = false;
        }
        if (!all || !holding_weighed)
            end = std::max(end, last_end);
    }
    return end;
}

} // namespace

void Expect_Command(Expected_Place& place, std::string_view text, int64_t now_ms)
{
    const Command_Effect effect = Effect_Of(text);
    if (effect != Command_Effect::Cursor && !(text.size() == 1 && (text[0] == 'Q' || text[0] == 'N')))
        place.Cells_Moved_Ms = now_ms;
    switch (effect) {
    case Command_Effect::None:
    case Command_Effect::Chip: // the chip rule keeps it; the cursor is open until it shows
        return;
    case Command_Effect::Page:
        place.Pages_Selected.set(static_cast<size_t>(Page_Of_Command(text)));
        break;
    case Command_Effect::Cursor:
        break;
    case Command_Effect::Unknown:
        place.Page_Known = false;
        place.Cursor_Known = false;
        place.Cursor_Commands.clear();
        return;
    }
    place.Cursor_Commands.push_back({static_cast<uint8_t>(text[0]), now_ms});
}

void Expect_Frame(Expected_Place& place, std::string_view frame, bool confirms_page, int64_t now_ms)
{
    if (frame.size() != static_cast<size_t>(Long_Frame))
        return;
    const uint8_t page = At(frame, Frame_Byte::Page_Echo);
    if (confirms_page) {
        place.Page_Known = true;
        place.Pages_Selected.reset();
    }
    place.Page = page;
    const bool cells_may_move = place.Cells_Moved_Ms != 0 && now_ms - place.Cells_Moved_Ms <= Command_Flight_Ms;
    const bool same_place = place.Frame_Seen && place.Last_Frame[Frame_Byte::Page_Echo] == page
                            && place.Last_Frame[Frame_Byte::Chip_Code] == At(frame, Frame_Byte::Chip_Code);
    if (cells_may_move || !same_place)
        std::copy(frame.begin(), frame.end(), place.Last_Frame.begin());
    place.Frame_Seen = true;
    place.Cursor_Known = true;
    place.Cursor = At(frame, Frame_Byte::Cursor_Cell);
    while (!place.Cursor_Commands.empty() && now_ms - place.Cursor_Commands.front().At_Ms > Command_Flight_Ms)
        place.Cursor_Commands.pop_front();
}

void Add_Expectations(Frame_Rule& rule, const Expected_Place& place, bool chip_settled, int64_t now_ms)
{
    rule.Cells_Still = place.Cells_Moved_Ms == 0 || now_ms - place.Cells_Moved_Ms > Command_Flight_Ms;
    if (rule.Cells_Still && place.Frame_Seen) {
        rule.Cells_Known = true;
        rule.Cells_Page = place.Last_Frame[Frame_Byte::Page_Echo];
        rule.Cells_Chip = place.Last_Frame[Frame_Byte::Chip_Code];
        std::copy_n(place.Last_Frame.begin(), Frame_Cells, rule.Cells.begin());
    }
    if (place.Page_Known && place.Page <= Highest_Page) {
        rule.Pages = place.Pages_Selected;
        rule.Pages.set(place.Page);
    }
    if (!place.Cursor_Known || !chip_settled || place.Cursor > Highest_Cell)
        return;
    std::bitset<Highest_Cell + 1> cells;
    cells.set(place.Cursor);
    for (const Expected_Place::Sent& sent : place.Cursor_Commands) {
        if (now_ms - sent.At_Ms > Command_Flight_Ms)
            continue;
        // Each may have shown yet or not: the cells before it stay.
        std::bitset<Highest_Cell + 1> after = cells;
        for (int cell = 0; cell <= Highest_Cell; ++cell)
            if (cells.test(static_cast<size_t>(cell)))
                Cursor_After(sent.Command, cell, after);
        cells = after;
    }
    rule.Cursors = cells;
}

bool Is_Model_Code(uint8_t code)
{
    return (code >= 2 && code <= 7) || code == 17 || (code >= 22 && code <= 26) || Is_Primary_Code(code);
}

bool Has_Range_Mode(uint8_t code) { return code != Chip_Trig && code != Chip_Aux; }

bool Is_Frame(std::string_view read, const Frame_Rule& rule)
{
    if (read.size() != static_cast<size_t>(Long_Frame) || At(read, Frame_Byte::End_Marker) != End_Marker)
        return false;
    const uint8_t page = At(read, Frame_Byte::Page_Echo);
    const uint8_t cursor = At(read, Frame_Byte::Cursor_Cell);
    if (page > Highest_Page || cursor > Highest_Cell)
        return false;
    if ((rule.Pages.any() && !rule.Pages.test(page)) || (rule.Cursors.any() && !rule.Cursors.test(cursor)))
        return false;
    const uint8_t code = At(read, Frame_Byte::Chip_Code);
    if (code == End_Marker || (rule.Chip_Codes.any() && !rule.Chip_Codes.test(code)))
        return false;
    const uint8_t range_mode = At(read, Frame_Byte::Range_Mode);
    return !Has_Range_Mode(code) || (range_mode >= '0' && range_mode <= '2');
}

bool Is_Frame_At_Place(std::string_view read, const Frame_Rule& rule)
{
    return Is_Frame(read, rule) && Cells_Changed(read, rule) <= Cells_Changed_Limit;
}

bool Is_Short_Frame_Read(std::string_view read)
{
    return read.size() == static_cast<size_t>(Long_Frame) && At(read, Short_Frame - 1) == End_Marker;
}

size_t Window_Needed(const Evidence& evidence)
{
    // Every offset below the frame length, each followed by its frames (at
    // least two, so the frame handed on can follow a whole one); a
    // short-frame hunt still hands over a whole 86-byte read.
    const size_t frames = static_cast<size_t>(std::max(evidence.Frames_In_A_Row, 2));
    const size_t layout = static_cast<size_t>(evidence.Layout);
    return layout - 1 + std::max(frames * layout, static_cast<size_t>(Long_Frame));
}

Window_Verdict Judge_Window(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence)
{
    const size_t period = static_cast<size_t>(evidence.Layout);
    Window_Verdict verdict;
    if (evidence.Layout == Short_Frame) {
        for (size_t offset = 0; offset < period; ++offset) {
            if (offset + Long_Frame > bytes.size() || !Short_Frames_Hold(bytes, offset, evidence))
                continue;
            if (++verdict.Alignments == 1)
                verdict.Start = offset;
        }
        // Only end markers are known: alone they prove the alignment only
        // while identifying (a stream of nothing but "T" shows every one).
        if (evidence.Identifying && verdict.Alignments != 1)
            verdict.Start.reset();
        return verdict;
    }
    Support best_support;
    int still = 0;
    std::optional<size_t> still_start;
    int known = 0;
    std::optional<size_t> known_start;
    for (size_t offset = 0; offset < period; ++offset) {
        if (!Long_Frames_Hold(bytes, offset, rule, evidence))
            continue;
        ++verdict.Alignments;
        const Support support = Support_Of(bytes, offset, evidence.Frames_In_A_Row);
        if (support.Cells_Still != 0 && ++still == 1)
            still_start = offset;
        if (rule.Cells_Known && Cells_Changed(bytes.substr(offset + Long_Frame, Long_Frame), rule) == 0
            && At(bytes, offset + Long_Frame + Frame_Byte::Page_Echo) == rule.Cells_Page
            && At(bytes, offset + Long_Frame + Frame_Byte::Chip_Code) == rule.Cells_Chip && ++known == 1)
            known_start = offset;
        if (!verdict.Start || support.Key() > best_support.Key()) {
            verdict.Start = offset;
            best_support = support;
        }
    }
    // Connected, a guess between alignments is never taken: one alone, or
    // none. Where nothing changes the cells, one that shows other cells than
    // the last frame's, or whose cells moved, is none.
    if (!evidence.Identifying && verdict.Alignments > 1) {
        verdict.By_Known_Cells = known == 1;
        if (known == 1)
            verdict.Start = known_start;
        else
            verdict.Start = rule.Cells_Still && still == 1 ? still_start : std::nullopt;
    }
    return verdict;
}

std::optional<size_t> Find_Frame_Start(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence)
{
    return Judge_Window(bytes, rule, evidence).Start;
}

std::optional<size_t> Frame_To_Hand_On(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence)
{
    const Window_Verdict verdict = Judge_Window(bytes, rule, evidence);
    std::optional<size_t> offset = verdict.Start;
    if (!offset || evidence.Layout != Long_Frame)
        return offset;
    if (!evidence.Identifying) {
        // Cells that stay put tell alignments apart only over whole frames;
        // the very cells the last frame showed, also across a fault.
        const size_t others_end =
            Passing_Reads_End(bytes, rule, *offset, evidence.Frames_In_A_Row, verdict.By_Known_Cells);
        if (others_end > 0) {
            const size_t reads_end = *offset + static_cast<size_t>(evidence.Frames_In_A_Row) * Long_Frame;
            size_t start = *offset;
            while (start < others_end)
                start += Long_Frame;
            if (start + 2 * Long_Frame > reads_end)
                return std::nullopt;
            return start;
        }
    }
    if (!Frame_Ends_Before(bytes, *offset, rule))
        *offset += Long_Frame;
    return offset;
}

bool More_Frames_May_Tell(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence)
{
    if (evidence.Identifying || evidence.Layout != Long_Frame)
        return false;
    const Window_Verdict verdict = Judge_Window(bytes, rule, evidence);
    return verdict.Alignments > 1 || (verdict.Start && !Frame_To_Hand_On(bytes, rule, evidence));
}

} // namespace Frame_Sync
