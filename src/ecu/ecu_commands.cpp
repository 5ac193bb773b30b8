#include "ecu/ecu_commands.h"

#include <algorithm>
#include <optional>

#include "core/time_stamps.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/line_hold.h"
#include "ecu/selection.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

constexpr int Last_Frame_Cell = Frame_Cells - 1;
constexpr int Largest_Step = 8;
constexpr int Set_Cell_Time_Limit_S = 10;
constexpr int Range_Mode_Resends = 3;
constexpr int Select_Page_Time_Outs = 3;

bool Echo_Timed_Out(const SYSTEMTIME& stamp) { return Time_Elapsed(stamp).Second > 0; }

void Set_Cell_Failed(const QString& title)
{
    if (!Live_End().Is_Open())
        return; // the connection ended meanwhile: nothing to tell
    Message_Box(QStringLiteral("Error setting Bar Value"), Box_Buttons::Ok, Box_Icon::Critical, title);
}

// When a burst went out: on the clock, and the stream's place.
struct Burst_Sent {
    int64_t At_Ms = 0;
    uint64_t Mark = 0;
};

// One burst towards the target: single steps for a small gap, steps of eight
// for a larger one (the rest is left for a later pass). Returns the value the
// burst leads to.
int Step_Towards(int value, int target, Burst_Sent& sent)
{
    const bool up = value < target;
    const int difference = up ? target - value : value - target;
    const int count = difference <= Largest_Step ? difference : difference / Largest_Step;
    const int step = difference <= Largest_Step ? 1 : Largest_Step;
    if (difference <= Largest_Step)
        Send_Command_Repeat(up ? "I" : "D", count, 0);
    else
        Send_Command_Repeat(up ? "U" : "B", count, 0);
    sent = {Now_Monotonic_Ms(), Stream_Mark()};
    Wait_For_Frame_End();
    return up ? value + count * step : value - count * step;
}

// An ECU may carry commands out many frames late (a radio link, a slow
// adapter): a value counts as reached only when two frames in a row show it,
// and a burst is waited for by the time the line's commands take to show.
// That time counts on the line as well as on the clock: frames that waited in
// the port while the program was held up were sent before the ECU carried the
// burst out, and are no sign of a lost step. Reads frames until two in a row
// show the cell at `expected` (true), until one the ECU sent after the settle
// time shows otherwise, or until `give_up` (a silent line).
bool Wait_For_Value(int& cell, int expected, const Burst_Sent& sent, int64_t give_up)
{
    // The line's round trip may have been measured during the burst.
    const int64_t settle_ms = Command_Settle_Ms();
    const uint64_t settled_mark = sent.Mark + Line_Bytes_In_Ms(settle_ms);
    int in_a_row = 0;
    while (Now_Monotonic_Ms() <= give_up && Live_End().Is_Open()) {
        if (!Process_Frame(Read_Frame())) {
            in_a_row = 0;
            Yield_Events(); // the watchdog may end a dead line meanwhile
            continue;
        }
        in_a_row = Get_Frame_Cell(cell) == expected ? in_a_row + 1 : 0;
        if (in_a_row >= 2)
            return true;
        if (in_a_row == 0 && Now_Monotonic_Ms() - sent.At_Ms >= settle_ms
            && Frame_Taken_After(Live_Selection(), settled_mark))
            return false;
    }
    return false;
}

// The cell's value once two frames in a row agree on it; nothing when none
// do by `until` (a silent or noisy line, an ECU still moving).
std::optional<int> Settled_Value(int& cell, int64_t until)
{
    int last = -1;
    while (Now_Monotonic_Ms() <= until && Live_End().Is_Open()) {
        if (!Process_Frame(Read_Frame())) {
            last = -1;
            Yield_Events();
            continue;
        }
        const int value = Get_Frame_Cell(cell);
        if (value == last)
            return value;
        last = value;
    }
    return std::nullopt;
}

// Reads frames until one taken after the newest chip and page commands shows
// `page` and what they selected, or `until`: a lagging ECU shows a command
// many frames late, a quick one at once.
bool Wait_For_Selection(int page, int64_t until)
{
    for (;;) {
        if (Process_Frame(Get_Frame()) && Live_Frame.Page_Echo == page && Selection_Confirmed(Live_Selection()))
            return true;
        if (Now_Monotonic_Ms() > until || !Live_End().Is_Open())
            return false;
        Yield_Events(); // the watchdog may end a dead line meanwhile
    }
}
} // namespace

bool Wait_For_Chip_After(uint8_t code, uint64_t mark, int64_t until)
{
    for (;;) {
        if (Process_Frame(Read_Frame())) {
            const Selection_Record& record = Live_Selection();
            if (Frame_Taken_After(record, mark) && Shows_Chip(code, record.Frame_Chip))
                return true;
        } else {
            Yield_Events(); // the watchdog may end a dead line meanwhile
        }
        if (Now_Monotonic_Ms() > until || !Live_End().Is_Open())
            return false;
    }
}

bool Send_Command_Wait_Echo(const std::string& command, int frames)
{
    const Line_Exchange line(QStringLiteral("page echo wait"));
    if (!line.Taken())
        return false;
    const int expected = command == "C" ? Config_Page : 0;
    Send_Command(command);
    // The ECU is given the time the line's commands take to show the echo
    // and the chip selected before it; only then is the command sent again.
    // A chip command sent before it is carried out first, and everything sent
    // before that: a caller that goes on from here finds the ECU where it
    // asked, not where it stood.
    if (!Wait_For_Selection(expected, Now_Monotonic_Ms() + Command_Settle_Ms()) && Live_Frame.Page_Echo != expected) {
        if (Live_End().Is_Open()) {
            Send_Command(command);
            Wait_For_Selection(expected, Now_Monotonic_Ms() + Command_Settle_Ms());
        }
        if (Live_Frame.Page_Echo != expected) {
            if (Live_End().Is_Open())
                Message_Box(QStringLiteral("Unable to Load Map, Comm Error, Loading Next Step"));
            return false;
        }
    }
    if (frames > 0)
        Read_Frames(frames);
    return false;
}

bool Send_Page_Command(int page)
{
    if (page < 0 || page >= Command_Table_Size)
        return false;
    Send_Command(Page_Command_Table[static_cast<size_t>(page)]);
    return true;
}

bool Select_Page(int page)
{
    if (page < 0)
        page = 0;
    if (page >= Command_Table_Size)
        return false; // no such page command
    const Line_Exchange line(QStringLiteral("page selection"));
    if (!line.Taken())
        return false;
    const std::string& command = Page_Command_Table[static_cast<size_t>(page)];
    SYSTEMTIME stamp = Get_Time();
    Send_Command(command);
    // No pause for the ECU to act: the frames below are read until one shows
    // the page, and a frame on its way before the command shows the old one.
    Yield_Events();
    Process_Frame_Clamped(Get_Frame());
    int time_outs = 0;
    while (Live_Frame.Page_Echo != page) {
        Process_Frame_Clamped(Read_Frame());
        if (Echo_Timed_Out(stamp)) {
            if (++time_outs >= Select_Page_Time_Outs)
                return false;
            Send_Command(command);
            Process_Frame_Clamped(Get_Frame());
            stamp = Get_Time();
        }
    }
    return true;
}

bool Select_Page_Cell(int cell)
{
    if (cell < 0 || cell >= Command_Table_Size)
        return false;
    Send_Command(Cell_Command_Table[static_cast<size_t>(cell)]);
    return true;
}

int16_t Get_Frame_Cell(int& cell)
{
    if (cell > Last_Frame_Cell)
        cell = Last_Frame_Cell;
    if (cell < 0)
        cell = 0;
    return Live_Frame.Cell(cell);
}

bool Set_Cell_Value(int16_t cell, int16_t target)
{
    // A cell holds a byte: a target outside 0-255 could never be reached and
    // would only send steps until the time-out.
    if (cell < 0 || cell > Last_Frame_Cell || target < 0 || target > 255)
        return false;
    const Line_Exchange line(QStringLiteral("cell write"));
    if (!line.Taken())
        return false;
    int at = cell;
    if (Get_Frame_Cell(at) == target)
        return true;
    // The whole write may take a few passes of the line's settle time.
    const int64_t give_up =
        Now_Monotonic_Ms() + std::max<int64_t>(Set_Cell_Time_Limit_S * 1000, 8 * Command_Settle_Ms());
    if (Live_Frame.Cursor_Cell != cell)
        Select_Page_Cell(cell);
    // Each burst goes on from a value the ECU holds, never from one it is
    // still leaving: one two frames agree on.
    std::optional<int> value;
    for (;;) {
        if (!Live_End().Is_Open())
            return false; // the connection was lost: no step can reach the ECU now
        if (Now_Monotonic_Ms() > give_up) {
            Set_Cell_Failed(QStringLiteral("Time-Out Error"));
            return false;
        }
        if (!value) {
            value = Settled_Value(at, Now_Monotonic_Ms() + Command_Settle_Ms());
            continue;
        }
        if (*value == target)
            break;
        Burst_Sent sent;
        const int expected = Step_Towards(*value, target, sent);
        if (Wait_For_Value(at, expected, sent, give_up))
            value = expected;
        else // a step lost, or an ECU slower than its line: where it settled
            value = Settled_Value(at, Now_Monotonic_Ms() + Command_Settle_Ms());
    }
    // The value must still hold in the next whole frame.
    Process_Frame_Clamped(Get_Frame());
    if (Get_Frame_Cell(at) == target)
        return true;
    Set_Cell_Failed(QStringLiteral("Finalize Error"));
    return false;
}

int16_t Cycle_Range_Mode(int mode)
{
    const Line_Exchange line(QStringLiteral("range mode change"));
    if (!line.Taken())
        return 0;
    if (mode == 0) {
        Process_Frame(Get_Frame());
        mode = Live_Frame.Range_Mode;
    }
    std::string command;
    if (mode == '0')
        command = "Q";
    else if (mode == '1' || mode == '2')
        command = "N";

    SYSTEMTIME stamp = Get_Time();
    if (!command.empty())
        Send_Command(command);
    Sleep_Ms(100);
    Process_Frame(Get_Frame());
    if (Live_Frame.Chip_Code == Chip_Trig)
        return 0; // the trig chip has no range mode

    int resends = 0;
    while (Live_Frame.Range_Mode == mode) {
        if (Echo_Timed_Out(stamp)) {
            if (resends >= Range_Mode_Resends) {
                Message_Box(QStringLiteral("Time_Out"));
                return 0;
            }
            if (!command.empty())
                Send_Command(command);
            stamp = Get_Time();
            ++resends;
        }
        Process_Frame_Clamped(Read_Frame());
    }
    return Live_Frame.Range_Mode;
}

std::string Chip_Command(uint8_t chip_code)
{
    if (chip_code == Chip_Trig)
        return "X";
    if (chip_code == Chip_Aux)
        return "W";
    if (Is_Fuel_Chip_Code(chip_code))
        return "Y";
    return std::string();
}

bool Confirm_Place(const Shown_Place& place)
{
    if (!place.Known() || place.Page >= Command_Table_Size)
        return false;
    const Selection_Record& record = Live_Selection();
    const Shown_Verdict verdict = Judge_Shown(record, place.Chip, static_cast<uint8_t>(place.Page));
    if (verdict != Shown_Verdict::Disagrees)
        return verdict == Shown_Verdict::Confirmed;
    // The chip first: a page command goes to the chip that shows.
    const bool chip_selected = !record.Chip.Sent || Shows_Chip(place.Chip, record.Chip.Value);
    const bool chip_shown = record.Frame_Taken && Shows_Chip(place.Chip, record.Frame_Chip);
    // A command the ECU has not shown yet goes out again only once it had
    // time to: a lagging ECU is not flooded with the same command each frame.
    if (!chip_selected || (!chip_shown && Frame_Taken_After(record, record.Chip.Mark))) {
        const std::string command = Chip_Command(place.Chip);
        if (!command.empty() && Reselect_Due(record, record.Chip, Chip_Of_Command(command)))
            Send_Command(command);
        return false;
    }
    if (!chip_shown)
        return false; // the chip command is on its way
    if (Reselect_Due(record, record.Page, static_cast<uint8_t>(place.Page)))
        Send_Command(place.Page == Config_Page ? "C" : Page_Command_Table[static_cast<size_t>(place.Page)]);
    return false;
}

bool Place_Keeper::Confirm()
{
    // An exchange holding the line moves the ECU on its own (its frames are
    // served here too): the window selects its place again once it ends.
    if (Line_Held()) {
        Reselecting = Place.Known();
        return false;
    }
    const bool confirmed = Confirm_Place(Place);
    Reselecting = !confirmed && Place.Known();
    return confirmed;
}

void Place_Keeper::Frame_Arrived()
{
    if (Reselecting)
        Confirm();
}

void Place_Keeper::Send(const std::string& text)
{
    Place.Note_Command(text);
    Send_Command(text);
}

void Place_Keeper::Select_Chip()
{
    if (Place.Chip == 0 || Line_Held())
        return;
    const Selection_Record& record = Live_Selection();
    const bool selected = !record.Chip.Sent || Shows_Chip(Place.Chip, record.Chip.Value);
    const bool shown = !record.Frame_Taken || Shows_Chip(Place.Chip, record.Frame_Chip);
    if (selected && shown)
        return;
    const std::string command = Chip_Command(Place.Chip);
    if (!command.empty())
        Send(command);
}
