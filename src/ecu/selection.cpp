/*
 * Decides from stream positions whether the ECU has shown the chip and page last asked for.
 * Commands and frames enter a Selection_Record through the two Note functions, and the checks only
 * read it. Marks and frame ends must count the same stream, since the checks compare one with the
 * other.
 */
#include "ecu/selection.h"

#include <algorithm>

#include "ecu/ecu_frame.h"

namespace {

constexpr int First_Page_Command = 97;

// The later mark counts: with the chip sent at 500 and the page at 600, a frame ending at 560 may
// still show the old page. A kind never sent gives 0 and holds nothing back.
uint64_t Newest_Mark(const Selection_Record& record)
{
    return std::max(record.Chip.Sent ? record.Chip.Mark : 0, record.Page.Sent ? record.Page.Mark : 0);
}

} // namespace

uint8_t Chip_Of_Command(std::string_view text)
{
    if (text.size() != 1)
        return 0;
    switch (text[0]) {
    case 'X': return Chip_Trig;
    case 'Y': return Chip_Fuel;
    case 'W': return Chip_Aux;
    default: return 0;
    }
}

int Page_Of_Command(std::string_view text)
{
    if (text.size() != 1)
        return -1;
    if (text[0] == 'C')
        return Config_Page;
    // Without the cast, bytes from 128 up would be negative where char is signed. Byte 111 gives
    // page 14.
    const int code = static_cast<uint8_t>(text[0]);
    if (code >= First_Page_Command && code < First_Page_Command + Command_Table_Size)
        return code - First_Page_Command;
    return -1;
}

void Note_Selecting_Command(Selection_Record& record, std::string_view text, uint64_t mark)
{
    if (const uint8_t chip = Chip_Of_Command(text)) {
        record.Chip = Selected_Item{true, chip, mark};
        return;
    }
    const int page = Page_Of_Command(text);
    if (page >= 0)
        record.Page = Selected_Item{true, static_cast<uint8_t>(page), mark};
}

void Note_Frame_Taken(Selection_Record& record, std::string_view frame, uint64_t end)
{
    // The length check also keeps the indexed reads below inside the frame.
    if (frame.size() != static_cast<size_t>(Frame_Length))
        return;
    record.Frame_Taken = true;
    record.Frame_Chip = static_cast<uint8_t>(frame[Frame_Byte::Chip_Code]);
    record.Frame_Page = static_cast<uint8_t>(frame[Frame_Byte::Page_Echo]);
    record.Frame_End = end;
}

bool Shows_Chip(uint8_t selected, uint8_t shown)
{
    return shown == selected || (Is_Fuel_Chip_Code(selected) && Is_Fuel_Chip_Code(shown));
}

bool Frame_Taken_After(const Selection_Record& record, uint64_t mark)
{
    return record.Frame_Taken && record.Frame_End > mark;
}

bool Frame_After_Selection(const Selection_Record& record)
{
    return Frame_Taken_After(record, Newest_Mark(record));
}

void Shown_Place::Note_Command(std::string_view text)
{
    if (const uint8_t chip = Chip_Of_Command(text)) {
        Chip = chip;
        return;
    }
    if (const int page = Page_Of_Command(text); page >= 0)
        Page = page;
}

bool Selection_Confirmed(const Selection_Record& record)
{
    if (!Frame_After_Selection(record))
        return false;
    if (record.Chip.Sent && !Shows_Chip(record.Chip.Value, record.Frame_Chip))
        return false;
    // The page must match exactly, whereas a fuel chip selection accepts any fuel chip code.
    return !record.Page.Sent || record.Frame_Page == record.Page.Value;
}

Shown_Verdict Judge_Shown(const Selection_Record& record, uint8_t chip, uint8_t page)
{
    // A frame after every selecting command shows where the ECU stands,
    // whatever was selected: the ECU carries commands out in order.
    if (Frame_After_Selection(record))
        return Shows_Chip(chip, record.Frame_Chip) && record.Frame_Page == page ? Shown_Verdict::Confirmed
                                                                                 : Shown_Verdict::Disagrees;
    // Before it, a frame can only show the newest selection, or older.
    if (record.Chip.Sent && !Shows_Chip(chip, record.Chip.Value))
        return Shown_Verdict::Disagrees;
    if (record.Page.Sent && record.Page.Value != page)
        return Shown_Verdict::Disagrees;
    // Also the answer while nothing was sent and no frame was taken.
    return Shown_Verdict::Waiting;
}

bool Reselect_Due(const Selection_Record& record, const Selected_Item& newest, uint8_t value)
{
    if (!newest.Sent || newest.Value != value)
        return true;
    // With a mark of 1000 the newest frame must end past 1860. Until one does, the answer stays
    // false, so a silent line gets no repeats. Only the frame's position is tested here, not what
    // it shows.
    return Frame_Taken_After(record, newest.Mark + Reselect_Gap_Bytes);
}
