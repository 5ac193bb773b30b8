#include "ecu/frame_sync.h"

#include <algorithm>
#include <array>

#include "ecu/ecu_frame.h"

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
        if (!Is_Frame(frame, rule))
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

} // namespace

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
    for (size_t offset = 0; offset < period; ++offset) {
        if (!Long_Frames_Hold(bytes, offset, rule, evidence))
            continue;
        ++verdict.Alignments;
        const Support support = Support_Of(bytes, offset, evidence.Frames_In_A_Row);
        if (!verdict.Start || support.Key() > best_support.Key()) {
            verdict.Start = offset;
            best_support = support;
        }
    }
    // Connected, a guess between alignments is never taken: one alone, or none.
    if (!evidence.Identifying && verdict.Alignments > 1)
        verdict.Start.reset();
    return verdict;
}

std::optional<size_t> Find_Frame_Start(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence)
{
    return Judge_Window(bytes, rule, evidence).Start;
}

std::optional<size_t> Frame_To_Hand_On(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence)
{
    std::optional<size_t> offset = Judge_Window(bytes, rule, evidence).Start;
    if (!offset || evidence.Layout != Long_Frame)
        return offset;
    if (!Frame_Ends_Before(bytes, *offset, rule))
        *offset += Long_Frame;
    return offset;
}

} // namespace Frame_Sync
