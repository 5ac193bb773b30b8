#include "map_screens/ramp_engine.h"

#include <algorithm>
#include <string>
#include <vector>
#include <QStringList>

#include "core/shell_services.h"
#include "ecu/connection.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_port.h"
#include "ecu/ecu_frame.h"
#include "ecu/place_names.h"
#include "ecu/serial_link.h"
#include "ecu/stray_steps.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/numeric.h"

namespace {

constexpr int Frame_End_Code = 84; // "T": a cell never takes it
constexpr int Last_Cell = Frame_Cells - 1;
constexpr int Half = Page_Size;
// Ramp steps (each one or two frames) the ECU's cursor may stay elsewhere
// before the cell command goes out again: it may have been lost on the line.
constexpr int Cell_Retry_Steps = 3;
// A value counts as reached once this many frames in a row show it.
constexpr int Frames_Agreeing = 2;
// A burst of steps is given this long at least, more on a lagging line.
constexpr int64_t Burst_Limit_Ms = 10000;

int Cell_Value(int cell)
{
    if (cell < 0 || cell > Last_Cell)
        return 0;
    return Live_Frame.Cell(cell);
}

void Default_Status(bool running)
{
    const QString ramping = QStringLiteral("Auto Ramping Graph...");
    if (running)
        Set_Status_Text(ramping, 2, 0);
    else if (Status_Text(2).trimmed() == ramping)
        Set_Status_Text(QString(), 2, 2); // what the link said meanwhile stays

}

} // namespace

void Ramp_Engine::Reset()
{
    // The hold object stays: a step still on the stack acts through it.
    line_->Release();
    std::unique_ptr<Line_Hold> line = std::move(line_);
    Ramp_Engine fresh(rules_, std::move(host_));
    *this = std::move(fresh);
    line_ = std::move(line);
}

bool Ramp_Engine::Mark(int index) const
{
    if (index < 1 || index > rules_.Mark_Count || index > Max_Marks)
        return false;
    return marks_[static_cast<size_t>(index)];
}

void Ramp_Engine::Set_Mark(int index, bool shown)
{
    if (index < 1 || index > rules_.Mark_Count || index > Max_Marks)
        return;
    marks_[static_cast<size_t>(index)] = shown;
}

bool Ramp_Engine::Toggle_Mark(int index)
{
    Set_Mark(index, !Mark(index));
    return Mark(index);
}

void Ramp_Engine::Clear_Marks() { marks_.fill(false); }

bool Ramp_Engine::Start(bool active)
{
    const auto status = host_.Show_Status ? host_.Show_Status : Default_Status;
    if (active && !line_->Take(QStringLiteral("ramp"), host_.Window)) {
        Ramp_Active = false;
        return false;
    }
    const bool was_running = running_;
    Ramp_Active = active;
    running_ = active;
    if (!active) {
        line_->Release();
        status(false);
        // A ramp that ends before its last cell with the connection gone
        // (the screen closes with it) or its page changed was cut short.
        const bool lost = !Live_End().Is_Open() || Connection.Connection_State != State_Connected;
        if (was_running && Ramp_Current_Cell <= Ramp_Last_Cell && (cut_ || lost)) {
            Note_Own_Frame(); // a cut mid-burst: the newest frame says more than the burst's start
            Tell_Cut(lost ? Unconfirmed_Commands() : Steps_Perhaps_At_Home());
        }
        cut_ = false;
        return true;
    }
    cut_ = false;
    stray_ = Stray_Steps{};
    burst_moves_ = Link_Model().Moves();
    last_value_ = -1;
    same_frames_ = 0;
    const Line_Hold::Acting acting(*line_);
    // A start never counts an arrival from before: the cursor must reach the
    // new first cell before anything is stepped.
    Ramp_Arrived = false;
    Ramp_Page = Live_Frame.Page_Echo;
    Ramp_Chip = Live_Frame.Chip_Code;
    status(true);
    Calculate();
    for (int cell = 0; cell < Target_Count; ++cell)
        start_values_[static_cast<size_t>(cell)] = static_cast<int16_t>(Cell_Value(cell));
    seen_values_ = start_values_;
    Next_Cell();
    return true;
}

void Ramp_Engine::Drop()
{
    Ramp_Active = false;
    running_ = false;
    line_->Release();
}

int16_t Ramp_Engine::Held(int target) const
{
    if (target == Frame_End_Code)
        target = Frame_End_Code - 1;
    if (rules_.Hold_Within_1_254)
        target = std::clamp(target, 1, 254);
    return static_cast<int16_t>(target);
}

void Ramp_Engine::Calculate()
{
    Ramp_Target.fill(0);
    std::vector<int> marked;
    for (int k = 1; k <= std::min(rules_.Mark_Count, Max_Marks); ++k)
        if (marks_[static_cast<size_t>(k)])
            marked.push_back(k - 1);
    if (marked.size() >= 2) {
        Calculate_Between_Marks(marked.data(), static_cast<int>(marked.size()));
        return;
    }
    const int start = marked.empty() ? std::min<int>(Live_Frame.Cursor_Cell, Last_Cell) : marked.front();
    Calculate_From_One(start);
}

void Ramp_Engine::Calculate_Between_Marks(const int* marks, int count)
{
    Ramp_First_Cell = marks[0];
    Ramp_Last_Cell = marks[count - 1];
    Ramp_Current_Cell = marks[0];
    for (int j = 0; j + 1 < count; ++j) {
        const int a = marks[j];
        const int b = marks[j + 1];
        const int ya = Cell_Value(a);
        const int yb = Cell_Value(b);
        const int w = b - a;
        const float slope = static_cast<float>(yb - ya) / static_cast<float>(w);
        for (int k = 0; k <= w; ++k) {
            const float product = slope * static_cast<float>(k);
            Ramp_Target[static_cast<size_t>(a + k)] = Held(ya + Round_To<int>(product));
        }
    }
}

int Ramp_Engine::Last_Run_Cell(int start) const
{
    const int last = host_.Last_Run_Cell ? host_.Last_Run_Cell(start)
                                         : (rules_.Two_Halves && start >= Half ? Last_Cell : Half - 1);
    return std::min(last, Last_Cell);
}

void Ramp_Engine::Calculate_From_One(int start)
{
    const int vs = Cell_Value(start);
    const bool half_start = start == 0 || (rules_.Two_Halves && start == Half);
    int step = 0;
    if (half_start) {
        if (rules_.Skip_Half_Start)
            ++start; // the start cell keeps its value; the run is flat from the next
    } else {
        step = vs - Cell_Value(start - 1);
    }
    const int last = Last_Run_Cell(start);
    const std::optional<int> run_limit = host_.Run_Limit ? host_.Run_Limit() : std::nullopt;
    const bool limited = run_limit.has_value();
    const int limit = run_limit.value_or(0);

    int set_last = start - 1; // nothing set: the ramp ends at its first Next_Cell
    for (int i = 0; start + i <= last; ++i) {
        int target = vs + i * step;
        if (target == Frame_End_Code)
            target = Frame_End_Code - 1;
        bool ends = false;
        if (rules_.Hold_Within_1_254) {
            if (limited && target > limit) {
                target = limit;
                ends = true;
            } else {
                target = std::clamp(target, 1, 254);
            }
        } else if (target > 255 || target < 0) {
            target = std::clamp(target, 0, 255);
            ends = true;
        }
        Ramp_Target[static_cast<size_t>(start + i)] = static_cast<int16_t>(target);
        set_last = start + i;
        if (ends)
            break;
    }
    Ramp_First_Cell = start;
    Ramp_Current_Cell = start;
    Ramp_Last_Cell = set_last;
}

void Ramp_Engine::Send_Cell()
{
    burst_ids_.clear();
    steps_waited_ = 0;
    last_value_ = -1;
    same_frames_ = 0;
    if (host_.Select_Cell)
        host_.Select_Cell(Ramp_Current_Cell);
    else
        Select_Page_Cell(Ramp_Current_Cell);
}

void Ramp_Engine::Send(const Burst_Plan& plan, int from)
{
    if (host_.Send) {
        host_.Send(plan.Command, plan.Count);
        return;
    }
    // Each step goes out only once the frames showed the one before.
    const Deadline until = Settles_From_Now(Settles_For_A_Cell, Burst_Limit_Ms);
    burst_moves_ = Link_Model().Moves();
    const Burst_Result burst = Send_Burst(plan.Command, plan.Count, until);
    burst_ids_ = burst.Ids;
    // Where the frames now show another place (a reset, the ECU's own
    // move), the steps they showed before tell where the cell stands.
    if (Shows_Own_Page())
        Note_Own_Frame();
    else if (Ramp_Current_Cell >= 0 && Ramp_Current_Cell < Target_Count)
        seen_values_[static_cast<size_t>(Ramp_Current_Cell)]
            = static_cast<int16_t>(std::clamp(from + burst.Shown * plan.Step, 0, 255));
    switch (burst.End) {
    case Burst_Result::Ending::Done:
    case Burst_Result::Ending::Lost: // the frames tell where the cell stands
        break;
    case Burst_Result::Ending::Silent:
        // Nothing more goes out blind; frames that come again tell where the
        // cell stands, and a line that stays quiet is lost.
        if (Wait_For_Frames_Again()) {
            Note_Own_Frame();
            break;
        }
        cut_ = true;
        break;
    default:
        // The ECU showed another place, went quiet, or the line went: not
        // one more step goes out on this map.
        cut_ = true;
        break;
    }
    Settle_Overtaken_Steps();
}

void Ramp_Engine::Settle_Overtaken_Steps()
{
    // Steps a move of the ECU's own overtook (a reset in a silence among
    // them) may have landed on another cell. Once settled, those moves are
    // accounted for.
    if (Link_Model().Moves() == burst_moves_ || Line_Gone())
        return;
    stray_ = Settle_Stray_Steps(burst_moves_);
    burst_moves_ = Link_Model().Moves();
    Note_Own_Frame();
}

bool Ramp_Engine::Read_Fresh_Frame()
{
    if (host_.Fresh_Frame)
        return host_.Fresh_Frame();
    return !Read_Frame().empty();
}

void Ramp_Engine::Retry_Cell()
{
    // A cell command on its way is given its time; one the line lost goes again.
    if (++steps_waited_ >= Cell_Retry_Steps && !Link_Model().In_Flight())
        Send_Cell();
}

void Ramp_Engine::Cut_By_Move()
{
    // A move the burst's own wait did not see (a busy machine, a slow line):
    // the steps it overtook are settled now, or the box would leave out
    // those that may have landed. What a burst already settled stands.
    if (!stray_.Any())
        Settle_Overtaken_Steps();
    cut_ = true;
    Stop();
}

void Ramp_Engine::Stop()
{
    if (!Ramp_Active)
        return;
    if (host_.End_Ramp)
        host_.End_Ramp();
    else
        Start(false);
}

bool Ramp_Engine::Shows_Own_Page() const
{
    return Live_Frame.Page_Echo == Ramp_Page && Live_Frame.Chip_Code == Ramp_Chip;
}

void Ramp_Engine::Next_Cell()
{
    if (Ramp_Current_Cell <= Ramp_Last_Cell) {
        Send_Cell();
        return;
    }
    Read_Back();
    Stop();
}

std::string Ramp_Engine::Steps_Perhaps_At_Home() const
{
    // Moved to another page, the ECU shows nothing more of the ramp's: steps
    // not seen landing there may have landed here before it moved.
    if (stray_.Any() && !stray_.Landed && !stray_.Own_Pages_Shown)
        return stray_.Commands;
    return std::string();
}

void Ramp_Engine::Note_Own_Frame()
{
    if (!Shows_Own_Page())
        return;
    for (int cell = std::max(Ramp_First_Cell, 0); cell <= std::min(Ramp_Last_Cell, Last_Cell); ++cell)
        seen_values_[static_cast<size_t>(cell)] = static_cast<int16_t>(Cell_Value(cell));
}

void Ramp_Engine::Tell_Cut(const std::string& unconfirmed) const
{
    // Cells are numbered from 1, as the marks number them. The values are
    // the newest a frame of the ramp's page showed; steps no frame showed
    // yet (the line went under a burst) belong to the cell being stepped.
    const QString steps = Steps_Text(unconfirmed);
    QStringList changed;
    for (int cell = std::max(Ramp_First_Cell, 0); cell <= std::min(Ramp_Last_Cell, Last_Cell); ++cell) {
        const auto at = static_cast<size_t>(cell);
        const int before = start_values_[at];
        const int now = seen_values_[at];
        const int target = Ramp_Target[at];
        if (!steps.isEmpty() && cell == Ramp_Current_Cell) {
            changed << QStringLiteral("cell %1 left %2at %3 as the last frames showed, with %4 still unconfirmed "
                                      "(%5 before, %6 asked)")
                           .arg(cell + 1)
                           .arg(now == before ? QString() : QStringLiteral("part way "))
                           .arg(now)
                           .arg(steps)
                           .arg(before)
                           .arg(target);
            continue;
        }
        if (now == before)
            continue;
        if (now == target)
            changed << QStringLiteral("cell %1 set to %2 (%3 before)").arg(cell + 1).arg(now).arg(before);
        else
            changed << QStringLiteral("cell %1 left part way at %2 (%3 before, %4 asked)")
                           .arg(cell + 1)
                           .arg(now)
                           .arg(before)
                           .arg(target);
    }
    QString text = QStringLiteral("The ramp stopped at cell %1 of %2: ")
                       .arg(std::min(std::max(Ramp_Current_Cell, Ramp_First_Cell), Ramp_Last_Cell) + 1)
                       .arg(Ramp_Last_Cell + 1);
    if (changed.isEmpty())
        text += QStringLiteral("no cell was changed.");
    else
        text += QStringLiteral("the Engine Control Unit's frames showed\r\n  ") + changed.join(QStringLiteral("\r\n  "))
                + QStringLiteral("\r\nThe ramp's other cells keep their values.");
    if (stray_.Any())
        text += QStringLiteral("\r\n") + Stray_Steps_Text(stray_);
    Message_Box(text, Box_Buttons::Ok, Box_Icon::Exclamation, QStringLiteral("Ramp Stopped"));
}

void Ramp_Engine::Read_Back()
{
    // A frame of the ramp's own page, read after its last step.
    bool fresh = false;
    for (int tries = 0; tries < 3 && !fresh && Loaded(); ++tries)
        fresh = Read_Fresh_Frame() && Shows_Own_Page();
    if (!fresh)
        return; // the connection or the page went: that is said as the ramp ends
    QStringList differ;
    for (int cell = Ramp_First_Cell; cell <= Ramp_Last_Cell; ++cell)
        if (Cell_Value(cell) != Ramp_Target[static_cast<size_t>(cell)])
            differ << QStringLiteral("cell %1: %2, not %3")
                          .arg(cell + 1)
                          .arg(Cell_Value(cell))
                          .arg(Ramp_Target[static_cast<size_t>(cell)]);
    if (!differ.isEmpty())
        Message_Box(QStringLiteral("The ramp ended, but the Engine Control Unit holds other values than the ramp's:\r\n  ")
                        + differ.join(QStringLiteral("\r\n  ")),
                    Box_Buttons::Ok, Box_Icon::Exclamation, QStringLiteral("Ramp Stopped"));
}

void Ramp_Engine::Note_Cursor(int cursor)
{
    if (!Ramp_Arrived && cursor == Ramp_First_Cell)
        Ramp_Arrived = true;
}

void Ramp_Engine::Step()
{
    if (!Ramp_Active) {
        line_->Release();
        return;
    }
    const Line_Hold::Acting acting(*line_);
    // The page or the chip changed under the ramp: its targets are another
    // page's, and every command from now on would land there.
    if (!Shows_Own_Page()) {
        Cut_By_Move();
        return;
    }
    Note_Own_Frame();
    if (!Ramp_Arrived) {
        // The cursor is not on the first cell yet: its command may be lost.
        if (Live_Frame.Cursor_Cell != Ramp_First_Cell)
            Retry_Cell();
        return;
    }
    // A failed read gives no frame; the watchdog ends a dead line.
    const bool taken = Read_Fresh_Frame();
    if (!taken || !Loaded() || !Ramp_Active)
        return;
    if (!Shows_Own_Page()) {
        Cut_By_Move();
        return;
    }
    Note_Own_Frame();
    const int cursor = Live_Frame.Cursor_Cell;
    // An ECU that lags behind still shows its cursor on another cell: that
    // cell must not get this one's target.
    if (cursor != Ramp_Current_Cell || cursor < 0 || cursor > Last_Cell) {
        Retry_Cell();
        return;
    }
    const int value = Cell_Value(cursor);
    same_frames_ = value == last_value_ ? same_frames_ + 1 : 1;
    last_value_ = value;
    const bool agreed = same_frames_ >= Frames_Agreeing;
    // A lagging ECU may still hold part of the last burst: a frame that shows
    // the target now could be passed by the rest after the ramp moved on, and
    // a second burst on an old value overshoots. So nothing is judged until
    // the frames have settled every step of it (shown, or lost: its settle
    // time passed on the clock and on the line) and two frames agree.
    if (!burst_ids_.empty()) {
        if (Check_Burst(burst_ids_) == Burst_Check::Pending)
            return;
        burst_ids_.clear();
    }
    if (!agreed)
        return;
    const int target = Ramp_Target[static_cast<size_t>(Ramp_Current_Cell)];
    if (value == target) {
        ++Ramp_Current_Cell;
        Next_Cell();
        return;
    }
    steps_waited_ = 0;
    last_value_ = -1;
    same_frames_ = 0;
    Send(Plan_Burst(value, target), value);
    if (!Loaded())
        return;
    if (cut_) {
        Stop();
        return;
    }
    if (host_.Pass_Frame)
        host_.Pass_Frame();
    else
        Wait_For_Frame_End();
}
