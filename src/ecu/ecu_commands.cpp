#include "ecu/ecu_commands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/time_stamps.h"
#include "ecu/connection.h"
#include "ecu/deadline.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/line_hold.h"
#include "ecu/line_server.h"
#include "ecu/stray_steps.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

constexpr int Last_Frame_Cell = Frame_Cells - 1;
constexpr int Largest_Step = 8;
constexpr int Set_Cell_Time_Limit_Ms = 10000;
constexpr int Range_Mode_Resends = 3;
constexpr int Select_Page_Time_Outs = 3;
// On a lagging line several commands of a burst may be on their way at once,
// never more than this.
constexpr int Most_In_Flight = 8;

// No frame for this long and the ECU may have stopped, reset or gone: a
// burst sends nothing more blind.
int64_t Silence_Gap_Ms() { return std::max<int64_t>(4 * Frame_Time_Ms(), 100); }

// How many commands of a burst may be on their way at once: one where the
// line answers within a couple of frames, more where it lags, so that a
// lagging ECU is not stepped one round trip at a time.
int In_Flight_Limit()
{
    const int64_t round_trip = Link_Model().Round_Trip_Ms();
    if (round_trip <= 0)
        return 1;
    return static_cast<int>(std::clamp<int64_t>(round_trip / (2 * Frame_Time_Ms()), 1, Most_In_Flight));
}

void Set_Cell_Failed(const QString& title)
{
    if (Line_Gone())
        return; // the connection ended meanwhile: the loss is told
    Message_Box(QStringLiteral("Error setting Bar Value"), Box_Buttons::Ok, Box_Icon::Critical, title);
}

// The value of `cell` in the newest frame, when it shows `place`'s chip and page.
std::optional<int> Cell_At(const Ecu_Place& place, int cell)
{
    const Ecu_Place shown = Link_Model().Place();
    if (!Link_Model().Frame_Known() || shown.Chip != place.Chip || shown.Page != place.Page)
        return std::nullopt;
    return Link_Model().Last_Frame()[static_cast<size_t>(cell)];
}

// After a command judged lost: on a line slower than its measured round trip
// the ECU may still carry it out (and the ones sent after it). Nothing more
// goes out until the frames have shown no change of the cell or the cursor
// for a whole settle time, with nothing in flight. A late effect the model
// could not explain is taken when it keeps to `place` (a step of the cell, the
// cursor coming to it); `surprises` then counts it. False when the frames
// show another chip or page, the line is gone, or `give_up` passes.
bool Wait_For_Late_Commands(const Ecu_Place& place, int cell, uint64_t& surprises, const Deadline& give_up)
{
    Line_Server server;
    std::optional<int> last = Cell_At(place, cell);
    uint8_t last_cursor = Link_Model().Place().Cursor;
    Deadline quiet = Settle_Deadline();
    for (;;) {
        server.Take_Frames();
        if (Line_Gone())
            return false;
        if (Link_Model().Moves() != surprises) {
            const Ecu_Place shown = Link_Model().Last_Surprise().Shown;
            if (shown.Chip != place.Chip || shown.Page != place.Page)
                return false;
            surprises = Link_Model().Moves();
        }
        const std::optional<int> value = Cell_At(place, cell);
        if (!value)
            return false;
        if (value != last || Link_Model().Place().Cursor != last_cursor || Link_Model().In_Flight()) {
            last = value;
            last_cursor = Link_Model().Place().Cursor;
            quiet = Settle_Deadline();
        }
        if (quiet.Passed())
            return true;
        if (give_up.Passed())
            return false;
        server.Wait();
    }
}

} // namespace

bool Wait_For_Frames_Again()
{
    // The watchdog ends a line that stays quiet this long after its last
    // frame; a little past it the wait ends on its own.
    const Deadline until = Deadline::At(Serial.Last_Frame_Ms + Watchdog_Ms + Watchdog_Ms / 3);
    const uint64_t taken = Serial.Frames_Taken;
    Line_Server server;
    while (!Line_Gone() && !until.Passed()) {
        server.Take_Frames();
        if (Serial.Frames_Taken != taken)
            return true;
        server.Wait();
    }
    return false;
}

bool Link_Sure() { return Serial.Place.Sure && Link_Model().Frame_Known(); }

std::optional<Ecu_Place> Settled_Place()
{
    if (!Link_Sure() || Link_Model().Selecting())
        return std::nullopt;
    return Link_Model().Place();
}

Command_Outcome Wait_For_Outcome(uint64_t id, Deadline until)
{
    Line_Server server;
    for (;;) {
        server.Take_Frames();
        const Command_Outcome outcome = Link_Model().Outcome(id);
        if (outcome != Command_Outcome::In_Flight || until.Passed() || Line_Gone())
            return outcome;
        server.Wait();
    }
}

bool Send_Confirmed(const std::string& command, Deadline until)
{
    const uint64_t id = Send_Tracked(command);
    return id != 0 && Wait_For_Outcome(id, until) == Command_Outcome::Shown;
}

Burst_Result Send_Burst(const std::string& command, int count, Deadline until)
{
    Burst_Result result;
    if (count <= 0)
        return result;
    const uint64_t moves = Link_Model().Moves();
    uint64_t frames_at_send = 0;
    uint64_t last_mark = Stream_Mark();
    int64_t last_byte_ms = Now_Monotonic_Ms();
    Line_Server server;
    auto end = [&result](Burst_Result::Ending ending) {
        result.End = ending;
        return result;
    };
    for (;;) {
        server.Take_Frames();
        // A line that went took the model with it: what the frames showed
        // before stays the count (the steps after it are unconfirmed).
        if (Line_Gone())
            return end(Burst_Result::Ending::Line_Gone);
        if (Link_Model().Moves() != moves)
            return end(Burst_Result::Ending::Ecu_Changed);
        // Counted in full, ended by the first the frames did not show.
        int shown = 0;
        std::optional<Burst_Result::Ending> stop;
        for (const uint64_t id : result.Ids) {
            switch (Link_Model().Outcome(id)) {
            case Command_Outcome::Shown: ++shown; break;
            case Command_Outcome::Lost:
                stop = stop.value_or(Burst_Result::Ending::Lost);
                break;
            case Command_Outcome::Overtaken:
            case Command_Outcome::Unknown:
                stop = stop.value_or(Burst_Result::Ending::Ecu_Changed);
                break;
            case Command_Outcome::In_Flight: break;
            }
        }
        result.Shown = shown;
        if (stop)
            return end(*stop);
        if (result.Shown == count)
            return end(Burst_Result::Ending::Done);
        if (until.Passed())
            return end(Burst_Result::Ending::Timed_Out);
        // Frames were read up to now: one that stays away, with no byte
        // coming either, means a line gone quiet (a program held up by a busy
        // machine finds the bytes waiting, and goes on).
        const int64_t now = Now_Monotonic_Ms();
        if (const uint64_t mark = Stream_Mark(); mark != last_mark) {
            last_mark = mark;
            last_byte_ms = now;
        }
        if (now - Serial.Last_Frame_Ms > Silence_Gap_Ms() && now - last_byte_ms > Silence_Gap_Ms())
            return end(Burst_Result::Ending::Silent);
        // The next command goes out after a frame taken since the last one,
        // while the link is sure of what the frames show.
        const bool frame_since = result.Ids.empty() || Serial.Frames_Taken != frames_at_send;
        if (result.Sent < count && result.Sent - result.Shown < In_Flight_Limit() && frame_since && Link_Sure()) {
            const uint64_t id = Send_Tracked(command);
            if (id == 0)
                return end(Burst_Result::Ending::Refused);
            result.Ids.push_back(id);
            ++result.Sent;
            frames_at_send = Serial.Frames_Taken;
            continue;
        }
        server.Wait();
    }
}

Burst_Plan Plan_Burst(int value, int target)
{
    if (value == target)
        return Burst_Plan{std::string(), 0, 0, value};
    const bool up = value < target;
    const int difference = up ? target - value : value - target;
    const bool eights = difference > Largest_Step;
    Burst_Plan plan;
    plan.Command = eights ? (up ? "U" : "B") : (up ? "I" : "D");
    plan.Count = eights ? difference / Largest_Step : difference;
    plan.Step = (eights ? Largest_Step : 1) * (up ? 1 : -1);
    plan.Result = value + plan.Count * plan.Step;
    return plan;
}

Burst_Check Check_Burst(const std::vector<uint64_t>& ids)
{
    Burst_Check check = Burst_Check::Confirmed;
    for (const uint64_t id : ids) {
        const Command_Outcome outcome = Link_Model().Outcome(id);
        if (outcome == Command_Outcome::In_Flight)
            return Burst_Check::Pending;
        if (outcome != Command_Outcome::Shown)
            check = Burst_Check::Disagreed;
    }
    return check;
}

bool Send_Command_Wait_Echo(const std::string& command, int frames)
{
    const Line_Exchange line(QStringLiteral("page echo wait"));
    if (!line.Taken())
        return false;
    const int expected = command == "C" ? Config_Page : 0;
    // The ECU is given the time the line's commands take to show the echo
    // (and, since it carries commands out in order, everything sent before
    // it); only then is the command sent again. A caller that goes on from
    // here finds the ECU where it asked, not where it stood.
    auto echo_shown = [&] {
        const uint64_t id = Send_Tracked(command);
        return id != 0 && Wait_For_Outcome(id, Settle_Deadline()) == Command_Outcome::Shown
               && Link_Model().Place().Page == expected;
    };
    if (!echo_shown() && !Line_Gone() && !echo_shown()) {
        if (!Line_Gone())
            Message_Box(QStringLiteral("Unable to Load Map, Comm Error, Loading Next Step"));
        return false;
    }
    if (frames > 0 && !Line_Gone())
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
    for (int time_outs = 0; time_outs < Select_Page_Time_Outs && !Line_Gone(); ++time_outs) {
        // Each attempt waits as the program always has (the seconds field of
        // the elapsed time above 0), or the line's settle time where it is longer.
        const SYSTEMTIME stamp = Get_Time();
        const Deadline settled = Settle_Deadline();
        const uint64_t id = Send_Tracked(command);
        Line_Server server;
        while (!Line_Gone()) {
            server.Take_Frames();
            const Command_Outcome outcome = Link_Model().Outcome(id);
            if (outcome == Command_Outcome::Shown && Link_Model().Place().Page == page)
                return true;
            if (outcome == Command_Outcome::Lost || outcome == Command_Outcome::Overtaken || id == 0
                || (Elapsed_Field_Above(stamp, Elapsed_Field::Seconds, 0) && settled.Passed()))
                break;
            server.Wait();
        }
    }
    return false;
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

Cell_Write_End Write_Cell_Value(int16_t cell, int16_t target)
{
    // A cell holds a byte: a target outside 0-255 could never be reached and
    // would only send steps until the time-out.
    if (cell < 0 || cell > Last_Frame_Cell || target < 0 || target > 255)
        return Cell_Write_End::Refused;
    const Line_Exchange line(QStringLiteral("cell write"));
    if (!line.Taken())
        return Cell_Write_End::Refused;
    if (Link_Model().Frame_Known() && Link_Model().Last_Frame()[static_cast<size_t>(cell)] == target)
        return Cell_Write_End::Done;
    if (!Link_Sure() || Line_Gone())
        return Cell_Write_End::Refused;
    // The write acts on the chip and page the frames show now; a frame of
    // any other place ends it.
    const Ecu_Place place = Link_Model().Place();
    uint64_t surprises = Link_Model().Moves();
    const uint64_t own_changes_at_start = Link_Model().Own_Changes_Of(cell);
    // The time allowed grows with the round trip measured meanwhile.
    const int64_t start = Now_Monotonic_Ms();
    auto give_up_at = [start] { return Settles_After(start, Settles_For_A_Cell, Set_Cell_Time_Limit_Ms); };
    auto timed_out = [&] { return give_up_at().Passed(); };
    auto failed = [&] { return timed_out() ? Cell_Write_End::Time_Out : Cell_Write_End::Finalize; };
    if (place.Cursor != cell) {
        const uint64_t id = Send_Tracked(Cell_Command_Table[static_cast<size_t>(cell)]);
        Command_Outcome moved = id == 0 ? Command_Outcome::Unknown : Wait_For_Outcome(id, give_up_at());
        // A cursor command judged lost may come late: the frames say where the cursor went.
        if (moved == Command_Outcome::Lost && Wait_For_Late_Commands(place, cell, surprises, give_up_at())
            && Link_Model().Place().Cursor == cell)
            moved = Command_Outcome::Shown;
        if (moved != Command_Outcome::Shown)
            return failed();
    }
    Line_Server server;
    for (;;) {
        server.Take_Frames();
        if (Line_Gone())
            return Cell_Write_End::Line_Gone; // no step can reach the ECU now
        const std::optional<int> value = Cell_At(place, cell);
        if (!value || Link_Model().Place().Cursor != cell)
            return Cell_Write_End::Finalize; // the ECU shows another place
        // The ECU changes the cell by itself (it went back from a value a
        // frame showed): no step of the program's settles it.
        if (Link_Model().Own_Changes_Of(cell) != own_changes_at_start)
            return Cell_Write_End::Finalize;
        if (*value == target)
            break;
        if (timed_out())
            return Cell_Write_End::Time_Out;
        // Each burst goes out from what the frames show.
        const Burst_Plan plan = Plan_Burst(*value, target);
        const Burst_Result burst = Send_Burst(plan.Command, plan.Count, give_up_at());
        switch (burst.End) {
        case Burst_Result::Ending::Done:
            continue;
        case Burst_Result::Ending::Lost:
            // The frames say where it stands once nothing more can come of
            // the steps sent: the next burst goes on from there.
            if (Wait_For_Late_Commands(place, cell, surprises, give_up_at()))
                continue;
            return failed();
        case Burst_Result::Ending::Silent:
            // Nothing more goes out blind: the frames, once they come again,
            // say where it stands (once the steps still on their way have
            // shown); a line that stays quiet is lost.
            if (Wait_For_Frames_Again()) {
                if (!Link_Model().In_Flight()
                    || Wait_For_Late_Commands(place, cell, surprises, give_up_at()))
                    continue;
                return failed();
            }
            return Cell_Write_End::Time_Out;
        case Burst_Result::Ending::Timed_Out:
            return Cell_Write_End::Time_Out;
        case Burst_Result::Ending::Line_Gone:
            return Cell_Write_End::Line_Gone;
        case Burst_Result::Ending::Refused:
            return Cell_Write_End::Refused;
        case Burst_Result::Ending::Ecu_Changed:
            return Cell_Write_End::Finalize;
        }
    }
    // The value must still hold in the next two whole frames (taken ones:
    // the newest known frame is the one that showed it), with nothing the
    // ECU did by itself meanwhile. They are the frames that come next on the
    // line, none thrown away: a frame between them that showed the cell back
    // at its old value would otherwise go unseen.
    bool held = true;
    const uint64_t disagreements = Serial.Disagreements;
    const uint64_t own_changes = Link_Model().Own_Changes_Of(cell);
    const uint64_t frames_before = Serial.Frames_Taken;
    for (int frame = 0; frame < 2 && held; ++frame) {
        const std::string next = Read_Frame();
        const std::optional<int> value = next.empty() ? std::nullopt : Cell_At(place, cell);
        held = value && *value == target;
        // (A receive event served in the wait may take more than one.)
        if (Serial.Frames_Taken - frames_before >= 2)
            break;
    }
    if (held && Link_Model().Moves() == surprises && Serial.Disagreements == disagreements
        && Link_Model().Own_Changes_Of(cell) == own_changes)
        return Cell_Write_End::Done;
    return Cell_Write_End::Finalize;
}

bool Set_Cell_Value(int16_t cell, int16_t target, Stray_Steps* stray)
{
    const Line_Exchange line(QStringLiteral("cell write"));
    if (!line.Taken())
        return false;
    const uint64_t moves = Link_Model().Moves();
    const Cell_Write_End end = Write_Cell_Value(cell, target);
    if (end == Cell_Write_End::Done)
        return true;
    // Steps the ECU's own move overtook may have landed on another cell.
    const Stray_Steps found = Settle_Stray_Steps(moves);
    if (stray)
        *stray = found;
    if (end == Cell_Write_End::Time_Out)
        Set_Cell_Failed(QStringLiteral("Time-Out Error"));
    else if (end == Cell_Write_End::Finalize)
        Set_Cell_Failed(QStringLiteral("Finalize Error"));
    return false;
}

int16_t Cycle_Range_Mode(int mode)
{
    const Line_Exchange line(QStringLiteral("range mode change"));
    if (!line.Taken())
        return 0;
    if (mode == 0) {
        Get_Frame();
        mode = Link_Model().Place().Range;
    }
    std::string command;
    if (mode == '0')
        command = "Q";
    else if (mode == '1' || mode == '2')
        command = "N";

    uint64_t id = command.empty() ? 0 : Send_Tracked(command);
    if (id != 0)
        Wait_For_Outcome(id, Settle_Deadline());
    else
        Get_Frame();
    if (Link_Model().Place().Chip == Chip_Trig)
        return 0; // the trig chip has no range mode

    int resends = 0;
    SYSTEMTIME stamp = Get_Time();
    Line_Server server;
    while (Link_Model().Place().Range == mode && !Line_Gone()) {
        server.Take_Frames();
        if (Link_Model().Place().Range != mode)
            break;
        const bool settled = id == 0 || Link_Model().Outcome(id) != Command_Outcome::In_Flight;
        if (settled && Elapsed_Field_Above(stamp, Elapsed_Field::Seconds, 0)) {
            if (resends >= Range_Mode_Resends) {
                Message_Box(QStringLiteral("Time_Out"));
                return 0;
            }
            if (!command.empty())
                id = Send_Tracked(command);
            stamp = Get_Time();
            ++resends;
        }
        server.Wait();
    }
    return Line_Gone() ? 0 : Link_Model().Place().Range;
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

void Shown_Place::Note_Command(std::string_view text)
{
    if (const uint8_t chip = Chip_Of_Command(text)) {
        Chip = chip;
        return;
    }
    if (const int page = Page_Of_Command(text); page >= 0)
        Page = page;
}

Shown_Verdict Judge_Shown(uint8_t chip, uint8_t page)
{
    const Ecu_Model& model = Link_Model();
    if (!Link_Sure())
        return Shown_Verdict::Waiting;
    // Nothing on its way that moves the ECU: the newest frame says where it is.
    if (!model.Selecting()) {
        const Ecu_Place shown = model.Place();
        return Shows_Chip(chip, shown.Chip) && shown.Page == page ? Shown_Verdict::Confirmed : Shown_Verdict::Disagrees;
    }
    // Else where the commands on their way lead.
    const Ecu_Prediction& final = model.Final_Prediction();
    if ((final.Chip_Known && !Shows_Chip(chip, final.Chip)) || (final.Page_Known && final.Page != page))
        return Shown_Verdict::Disagrees;
    return Shown_Verdict::Waiting;
}

bool Confirm_Place(const Shown_Place& place)
{
    if (!place.Known() || place.Page >= Command_Table_Size)
        return false;
    const Shown_Verdict verdict = Judge_Shown(place.Chip, static_cast<uint8_t>(place.Page));
    if (verdict != Shown_Verdict::Disagrees)
        return verdict == Shown_Verdict::Confirmed;
    // A selection on its way is given its time: a lagging ECU is not flooded
    // with the same command at each frame.
    if (Link_Model().Selecting())
        return false;
    // The chip first: a page command goes to the chip that shows.
    if (!Shows_Chip(place.Chip, Link_Model().Place().Chip)) {
        const std::string command = Chip_Command(place.Chip);
        if (!command.empty())
            Send_Command(command);
        return false;
    }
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
    const Ecu_Prediction& final = Link_Model().Final_Prediction();
    if (final.Chip_Known && Shows_Chip(Place.Chip, final.Chip))
        return;
    const std::string command = Chip_Command(Place.Chip);
    if (!command.empty())
        Send(command);
}
