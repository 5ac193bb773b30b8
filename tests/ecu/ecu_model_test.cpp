// The model of where the ECU is, driven by scripts of frames and commands on
// a manual clock: what it makes of each frame, what becomes of each command,
// what it measures of the line; and the stream judge's verdict on windows of
// bytes at every alignment.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "ecu/ecu_frame.h"
#include "ecu/ecu_model.h"
#include "ecu/stream_judge.h"
#include "support/frame_builder.h"
#include "support/manual_clock.h"

namespace {

// 86 bytes at 9600 baud take 89.6 ms on the line.
constexpr int32_t Baud = 9600;
constexpr int64_t Frame_Ms = 90;

// What a frame shows: unless a row says otherwise, the fuel chip's page 4 with
// the cursor on cell 5 and range mode "0"; a page's cells hold 100 + cell +
// page (none of them 84, the end marker, nor a chip code).
struct Look {
    uint8_t Chip = Chip_Fuel;
    uint8_t Page = 4;
    uint8_t Cursor = 5;
    uint8_t Range = '0';
    std::vector<std::pair<int, int>> Cell_Deltas = {}; // cells off their page's own value by so much
    // Cell 0 holds a chip code and cell 1 an 84, the water temperature a page
    // and the injection count a range mode: a read two bytes in passes every field.
    bool Lure_Ready = false;
    int Shift = 0; // the read starts this many bytes into the frame (and ends in the next)
};

int Own_Cell(const Look& look, int c) { return 100 + c + look.Page; }

std::string Frame_Of(const Look& look)
{
    Frame_Builder f;
    for (int c = 0; c < Frame_Cells; ++c)
        f.Set_Cell(c, static_cast<uint8_t>(Own_Cell(look, c)));
    for (const auto& [cell, delta] : look.Cell_Deltas)
        f.Set_Cell(cell, static_cast<uint8_t>(Own_Cell(look, cell) + delta));
    f.Set_Load_Site(12).Set_Page_Echo(look.Page).Set_Water_Temp_Raw(90).Set_Battery_Raw(210).Set_Range_Mode(look.Range)
        .Set_Injection_Count(41).Set_Inj_Multiplier(3).Set_Cursor_Cell(look.Cursor).Set_Chip_Code(look.Chip);
    if (look.Lure_Ready)
        f.Set_Cell(0, Chip_Fuel).Set_Cell(1, End_Marker_Char).Set_Water_Temp_Raw(20).Set_Injection_Count('1');
    if (look.Shift == 0)
        return f.Text();
    return (f.Text() + f.Text()).substr(static_cast<size_t>(look.Shift), Frame_Length);
}

Ecu_Place Place_Of(const Look& look) { return Ecu_Place{look.Chip, look.Page, look.Cursor, look.Range}; }

const char* Name(Frame_Fit fit)
{
    switch (fit) {
    case Frame_Fit::None: return "None";
    case Frame_Fit::Open: return "Open";
    case Frame_Fit::Whole: return "Whole";
    case Frame_Fit::Own_Cells: return "Own_Cells";
    }
    return "?";
}

const char* Name(Command_Outcome outcome)
{
    switch (outcome) {
    case Command_Outcome::In_Flight: return "In_Flight";
    case Command_Outcome::Shown: return "Shown";
    case Command_Outcome::Lost: return "Lost";
    case Command_Outcome::Overtaken: return "Overtaken";
    case Command_Outcome::Unknown: return "Unknown";
    }
    return "?";
}

void Expect_Place(const Ecu_Place& actual, const Look& look)
{
    const Ecu_Place wanted = Place_Of(look);
    EXPECT_EQ(actual.Chip, wanted.Chip);
    EXPECT_EQ(actual.Page, wanted.Page);
    EXPECT_EQ(actual.Cursor, wanted.Cursor);
    EXPECT_EQ(actual.Range, wanted.Range);
}

// ---- the steps of a script

struct Step {
    enum class Do { Send, Show, Peek, Quiet, Refused, Check } What = Do::Check;
    std::string Command = {}; // Send
    uint64_t Waiting = 0; // Send: bytes already on their way to the program
    Look Shows = {};          // Show, Peek, Refused
    int Times = 1;        // Show: frames in a row
    Frame_Fit Fit = Frame_Fit::None;
    int Shown = -1;       // commands the frame shows taken; -1: either way
    int Late = 0;         // Show: commands judged lost it shows taken after all
    int64_t Ms = 0;       // Quiet
    std::function<void(const Ecu_Model&)> Check = {};
};

// A command goes out; `waiting` bytes had come that the program had not read yet.
Step Send(std::string text, uint64_t waiting = 0)
{
    Step s;
    s.What = Step::Do::Send;
    s.Command = std::move(text);
    s.Waiting = waiting;
    return s;
}

// Frames come, each a frame time after the one before, are judged and taken.
Step Show(Look look, Frame_Fit fit, int shown, int times = 1)
{
    Step s;
    s.What = Step::Do::Show;
    s.Shows = std::move(look);
    s.Fit = fit;
    s.Shown = shown;
    s.Times = times;
    return s;
}

// A frame that shows `late` commands judged lost taken after all, then `shown` of those in flight.
Step Show_Late(Look look, int late, int shown)
{
    Step s = Show(std::move(look), Frame_Fit::Whole, shown);
    s.Late = late;
    return s;
}

// A read the next frame time would bring is judged, and left.
Step Peek(Look look, Frame_Fit fit)
{
    Step s;
    s.What = Step::Do::Peek;
    s.Shows = std::move(look);
    s.Fit = fit;
    return s;
}

// The line brings nothing while the clock passes.
Step Quiet(int64_t ms)
{
    Step s;
    s.What = Step::Do::Quiet;
    s.Ms = ms;
    return s;
}

// A read that does not pass the fields every frame of this ECU has.
Step Not_A_Frame(Look look)
{
    Step s;
    s.What = Step::Do::Refused;
    s.Shows = std::move(look);
    return s;
}

Step Check(std::function<void(const Ecu_Model&)> check)
{
    Step s;
    s.What = Step::Do::Check;
    s.Check = std::move(check);
    return s;
}

// Commands are numbered from 1 in each script.
Step Outcome_Is(uint64_t id, Command_Outcome outcome)
{
    return Check([=](const Ecu_Model& m) { EXPECT_STREQ(Name(m.Outcome(id)), Name(outcome)) << "command " << id; });
}
Step Flying(int commands)
{
    return Check([=](const Ecu_Model& m) { EXPECT_EQ(m.Commands_In_Flight(), commands); });
}
Step Round_Trip(int64_t ms)
{
    return Check([=](const Ecu_Model& m) { EXPECT_EQ(m.Round_Trip_Ms(), ms); });
}
Step Settle(int64_t ms)
{
    return Check([=](const Ecu_Model& m) { EXPECT_EQ(m.Settle_Ms(), ms); });
}
Step Lost_Count(uint64_t lost)
{
    return Check([=](const Ecu_Model& m) { EXPECT_EQ(m.Lost_Commands(), lost); });
}
Step At(Look look)
{
    return Check([=](const Ecu_Model& m) { Expect_Place(m.Place(), look); });
}
Step Selecting(bool selecting)
{
    return Check([=](const Ecu_Model& m) { EXPECT_EQ(m.Selecting(), selecting); });
}
Step Moves(uint64_t moves)
{
    return Check([=](const Ecu_Model& m) { EXPECT_EQ(m.Moves(), moves); });
}
Step No_Surprise()
{
    return Check([](const Ecu_Model& m) { EXPECT_EQ(m.Surprises(), 0u); });
}

struct Surprise_Seen {
    uint64_t Count = 1;
    bool Place_Changed = false;
    int Cells_Changed = 0;
    Look Expected;
    Look Shown;
};
Step Surprised(Surprise_Seen seen)
{
    return Check([=](const Ecu_Model& m) {
        EXPECT_EQ(m.Surprises(), seen.Count);
        const Ecu_Surprise& s = m.Last_Surprise();
        EXPECT_EQ(s.Place_Changed, seen.Place_Changed);
        EXPECT_EQ(s.Cells_Changed, seen.Cells_Changed);
        Expect_Place(s.Expected, seen.Expected);
        Expect_Place(s.Shown, seen.Shown);
    });
}

// What a move overtook, and the frames on either side of it.
Step Overtook(std::string commands, std::optional<Look> before, Look shown)
{
    return Check([=](const Ecu_Model& m) {
        const Ecu_Surprise& s = m.Last_Move();
        EXPECT_EQ(s.Overtaken, commands);
        EXPECT_EQ(s.Before_Known, before.has_value());
        if (before) {
            EXPECT_EQ(std::string(s.Frame_Before.begin(), s.Frame_Before.end()), Frame_Of(*before));
        }
        EXPECT_EQ(std::string(s.Frame_Shown.begin(), s.Frame_Shown.end()), Frame_Of(shown));
    });
}
Step Unconfirmed(std::string commands)
{
    return Check([=](const Ecu_Model& m) { EXPECT_EQ(m.Unconfirmed_Commands(), commands); });
}

// What the frames will show once every command in flight took effect.
struct Final_Seen {
    bool Chip_Known = true;
    uint8_t Chip = Chip_Fuel;
    bool Page_Known = true;
    uint8_t Page = 4;
    std::vector<int> Cursors = {}; // none: any
    size_t Cells_Known = Frame_Cells;
    bool Whole = true;
};
Step Final(Final_Seen seen)
{
    return Check([=](const Ecu_Model& m) {
        const Ecu_Prediction& p = m.Final_Prediction();
        EXPECT_EQ(p.Chip_Known, seen.Chip_Known);
        if (seen.Chip_Known) {
            EXPECT_EQ(p.Chip, seen.Chip);
        }
        EXPECT_EQ(p.Page_Known, seen.Page_Known);
        if (seen.Page_Known) {
            EXPECT_EQ(p.Page, seen.Page);
        }
        std::vector<int> cursors;
        for (int c = 0; c < Command_Table_Size; ++c)
            if (p.Cursors.test(static_cast<size_t>(c)))
                cursors.push_back(c);
        EXPECT_EQ(cursors, seen.Cursors);
        EXPECT_EQ(p.Cells_Known.count(), seen.Cells_Known);
        EXPECT_EQ(p.Whole(), seen.Whole);
    });
}

struct Script {
    const char* Name;
    uint8_t Ecu = Chip_Fuel; // the chip code it identified with
    Look First;              // the frame taken before the script
    std::vector<Step> Steps;
};

Look Stepped(int cell, int delta, Look look = {})
{
    look.Cell_Deltas.push_back({cell, delta});
    return look;
}

} // namespace

TEST(Ecu_Model, ScriptsOfFramesAndCommandsOnAManualClock)
{
    using enum Frame_Fit;
    using enum Command_Outcome;
    const Look base;
    const Look trig{.Chip = Chip_Trig, .Page = 7, .Cursor = 3, .Range = 0};
    const Look reset{.Page = 0, .Cursor = 0};
    const Look lure_ready{.Lure_Ready = true};

    const std::vector<Script> scripts = {
        {"a step shows in the next frame",
         Chip_Fuel,
         base,
         {Send("I"), Show(Stepped(5, 1), Whole, 1), Outcome_Is(1, Shown), Flying(0), Round_Trip(Frame_Ms), At(base),
          Send("U"), Show(Stepped(5, 9), Whole, 1), Send("B"), Send("D"), Show(Stepped(5, 1), Whole, 1),
          Show(base, Whole, 1), Flying(0), No_Surprise()}},

        {"a line three frames late: several steps in flight, each shown in order",
         Chip_Fuel,
         base,
         {Send("I"), Show(base, Whole, 0), Send("I"), Show(base, Whole, 0), Send("I"), Flying(3),
          Show(Stepped(5, 1), Whole, 1), Outcome_Is(1, Shown), Outcome_Is(2, In_Flight), Round_Trip(3 * Frame_Ms),
          Show(Stepped(5, 2), Whole, 1), Round_Trip(3 * Frame_Ms), Show(Stepped(5, 3), Whole, 1), Flying(0),
          Outcome_Is(3, Shown), Lost_Count(0)}},

        {"a frame already on its way when the command went out cannot show it",
         Chip_Fuel,
         base,
         {Send("I", Frame_Length), Peek(Stepped(5, 1), None), Show(base, Whole, 0), Show(Stepped(5, 1), Whole, 1)}},

        {"a step the settle time passes over, on the clock and on the line, is lost",
         Chip_Fuel,
         base,
         {Settle(1000), Send("I"), Show(base, Whole, 0, 11), Outcome_Is(1, In_Flight), Show(base, Whole, 0),
          Outcome_Is(1, Lost), Lost_Count(1), Flying(0), Peek(Stepped(5, 2), None), Peek(Stepped(6, 1), Own_Cells),
          Peek(Look{.Cursor = 6}, None)}},

        // Before the line's round trip is measured its settle time is the
        // shortest, and an ECU a second late shows a step after it.
        {"a step judged lost that shows late is the program's own, and measures the line",
         Chip_Fuel,
         base,
         {Send("I"), Show(base, Whole, 0, 12), Outcome_Is(1, Lost), Show_Late(Stepped(5, 1), 1, 0), Outcome_Is(1, Shown),
          Lost_Count(0), Flying(0), Round_Trip(13 * Frame_Ms), Settle(39 * Frame_Ms), Show(Stepped(5, 1), Whole, 0),
          No_Surprise()}},

        // "J" leaves every field but the chip open: the next frame fits it
        // whatever the line's round trip, and tells nothing of it.
        {"a command any frame fits measures nothing of the line",
         Chip_Fuel,
         base,
         {Send("J"), Show(base, Open, 1), Outcome_Is(1, Shown), Round_Trip(0), Settle(1000), Send("X"), Send("C"),
          Show(base, Whole, 0, 11), Flying(2), Lost_Count(0)}},

        {"steps judged lost show late in order, before the commands in flight",
         Chip_Fuel,
         base,
         {Send("I"), Send("I"), Show(base, Whole, 0, 10), Send("R"), Show(base, Whole, 0, 2), Outcome_Is(1, Lost),
          Outcome_Is(2, In_Flight), Show(base, Whole, 0), Outcome_Is(2, Lost), Lost_Count(2), Flying(1),
          Unconfirmed("IIR"), Show_Late(Stepped(5, 1), 1, 0), Outcome_Is(1, Shown), Outcome_Is(2, Lost),
          Show_Late(Stepped(5, 2), 1, 0), Outcome_Is(2, Shown), Outcome_Is(3, In_Flight),
          Show(Stepped(5, 2, Look{.Cursor = 6}), Whole, 1), Outcome_Is(3, Shown), Lost_Count(0), Flying(0),
          No_Surprise()}},

        {"a step judged lost stays lost once a command sent after it shows",
         Chip_Fuel,
         base,
         {Send("I"), Show(base, Whole, 0, 12), Outcome_Is(1, Lost), Send("R"), Show(Look{.Cursor = 6}, Whole, 1),
          Show(Stepped(5, 1, Look{.Cursor = 6}), Own_Cells, 0), Outcome_Is(1, Lost), Lost_Count(1),
          Surprised({.Place_Changed = false, .Cells_Changed = 1, .Expected = Look{.Cursor = 6},
                     .Shown = Look{.Cursor = 6}})}},

        {"the clock alone passing, no frames coming, loses nothing",
         Chip_Fuel,
         base,
         {Send("I"), Quiet(3000), Show(base, Whole, 0), Outcome_Is(1, In_Flight), Show(Stepped(5, 1), Whole, 1),
          Outcome_Is(1, Shown), Lost_Count(0), Round_Trip(3000 + 2 * Frame_Ms)}},

        {"a reset: page 0, cursor 0 on the fuel chip overtakes the commands in flight",
         Chip_Fuel,
         base,
         {Send("I"), Send("R"), Show(reset, None, 0),
          Surprised({.Place_Changed = true, .Expected = Look{.Cursor = 6}, .Shown = reset}),
          Outcome_Is(1, Overtaken), Outcome_Is(2, Overtaken), Overtook("IR", base, reset), Unconfirmed(""),
          Flying(0), At(reset), Show(reset, Whole, 0),
          Send("I"), Show(Stepped(0, 1, reset), Whole, 1)}},

        {"the ECU moves its cursor by itself",
         Chip_Fuel,
         base,
         {Show(Look{.Cursor = 9}, None, 0), Surprised({.Place_Changed = true, .Expected = base, .Shown = Look{.Cursor = 9}}),
          Overtook("", base, Look{.Cursor = 9}),
          At(Look{.Cursor = 9}), Send("I"), Show(Stepped(9, 1, Look{.Cursor = 9}), Whole, 1)}},

        {"the ECU changes cells by itself",
         Chip_Fuel,
         base,
         {Show(Look{.Cell_Deltas = {{10, 3}, {11, -2}, {40, 1}}}, Own_Cells, 0),
          Surprised({.Place_Changed = false, .Cells_Changed = 3, .Expected = base, .Shown = base}), Moves(0),
          Show(Look{.Cell_Deltas = {{10, 3}, {11, -2}, {40, 1}}}, Whole, 0),
          Peek(Look{.Cell_Deltas = {{10, 4}, {11, -1}, {40, 2}, {41, 1}, {42, 1}}}, None)}},

        // The cells the commands act on still show exactly what they foretell.
        {"cells changing by themselves while commands are in flight",
         Chip_Fuel,
         base,
         {Send("I"), Show(Look{.Cell_Deltas = {{5, 1}, {20, 1}, {21, 1}}}, Own_Cells, 1), Outcome_Is(1, Shown),
          Round_Trip(Frame_Ms), Surprised({.Place_Changed = false, .Cells_Changed = 2, .Expected = base, .Shown = base}),
          Send("I"), Peek(Look{.Cell_Deltas = {{5, 3}, {20, 2}, {21, 2}}}, None),
          Peek(Look{.Cell_Deltas = {{5, 2}, {20, 2}, {21, 2}, {22, 1}, {23, 1}, {24, 1}}}, None),
          Peek(Look{.Cursor = 6, .Cell_Deltas = {{5, 2}, {20, 2}, {21, 2}}}, None),
          Show(Look{.Cell_Deltas = {{5, 1}, {20, 2}, {21, 2}}}, Own_Cells, 0), Flying(1), Send("R"),
          Show(Look{.Cursor = 6, .Cell_Deltas = {{5, 2}, {20, 3}, {21, 3}}}, Own_Cells, 2), Flying(0),
          Outcome_Is(2, Shown), Outcome_Is(3, Shown), Moves(0), At(Look{.Cursor = 6})}},

        {"lures: a read two bytes into the frames, values no command in flight causes",
         Chip_Fuel,
         lure_ready,
         {Send("I"), Peek(Look{.Lure_Ready = true, .Shift = 2}, None), Peek(Stepped(5, 2, lure_ready), None),
          Peek(Stepped(5, -1, lure_ready), None), Peek(Stepped(6, 1, lure_ready), Own_Cells),
          Peek(Look{.Cursor = 6, .Lure_Ready = true}, None), Show(Stepped(5, 1, lure_ready), Whole, 1), No_Surprise()}},

        {"chip and page commands on a three-chip ECU",
         Chip_Fuel,
         base,
         {Selecting(false), Send("X"), Selecting(true),
          Final({.Chip = Chip_Trig, .Page_Known = false, .Cursors = {}, .Cells_Known = 0, .Whole = false}),
          Show(trig, Open, 1), Selecting(false), At(trig), Show(trig, Whole, 0),
          Send(Page_Command_Table[2]), Send("C"), Selecting(true),
          Final({.Chip = Chip_Trig, .Page = Config_Page, .Cursors = {0, 3}, .Cells_Known = 0, .Whole = false}),
          Show(Look{.Chip = Chip_Trig, .Page = 2, .Cursor = 3, .Range = 0}, Open, 1), Selecting(true),
          Show(Look{.Chip = Chip_Trig, .Page = Config_Page, .Cursor = 0, .Range = 0}, Open, 1), Selecting(false),
          Flying(0), Send("Y"), Final({.Page_Known = false, .Cursors = {}, .Cells_Known = 0, .Whole = false}),
          Show(base, Open, 1), At(base), No_Surprise()}},

        {"a single-chip ECU stays on its chip whatever it is sent",
         Chip_Single_A,
         Look{.Chip = Chip_Single_A},
         {Send("X"), Final({.Chip = Chip_Single_A, .Cursors = {5}}), Not_A_Frame(Look{.Chip = Chip_Trig}),
          Show(Look{.Chip = Chip_Single_A}, Whole, 1), Outcome_Is(1, Shown),
          Round_Trip(0) /* nothing it showed came of the command */, No_Surprise()}},

        {"the settle time is three round trips, within 1 s and 10 s",
         Chip_Fuel,
         base,
         {Settle(1000), Send("I"), Quiet(244), Show(Stepped(5, 1), Whole, 1), Round_Trip(334), Settle(1002),
          Send("I"), Quiet(210), Show(Stepped(5, 2), Whole, 1), Round_Trip(300), Settle(1000),
          Send("I"), Quiet(3243), Show(Stepped(5, 3), Whole, 1), Round_Trip(3333), Settle(9999),
          Send("I"), Quiet(3910), Show(Stepped(5, 4), Whole, 1), Round_Trip(4000), Settle(10000)}},

        // The ECU's frames still show the old value while both steps are on
        // their way; the frame after shows the first step alone.
        {"a step up and back down in flight together",
         Chip_Fuel,
         base,
         {Send("I"), Send("D"), Show(base, Whole, -1), Show(Stepped(5, 1), Whole, 1), Round_Trip(2 * Frame_Ms),
          Show(base, Whole, 1), Outcome_Is(1, Shown), Outcome_Is(2, Shown), No_Surprise()}},

        // What the ECU does with "R" on cell 63 and "L" on cell 0 is its own
        // affair: this one wraps its cursor round.
        {"a cursor moved past either end",
         Chip_Fuel,
         Look{.Cursor = 63},
         {Send("R"), Show(Look{.Cursor = 0}, Open, 1), Send("L"), Show(Look{.Cursor = 63}, Open, 1), No_Surprise()}},
    };

    for (const Script& script : scripts) {
        SCOPED_TRACE(script.Name);
        Manual_Clock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
        Ecu_Model model;
        model.Set_Baud(Baud);
        model.Start(script.Ecu);
        uint64_t stream = 5000; // bytes the line has brought

        auto judge = [&](const Look& look, uint64_t end) {
            const std::string read = Frame_Of(look);
            EXPECT_TRUE(model.Could_Be_Frame(read)) << "the fixture's frame passes every field";
            return std::pair{read, model.Judge(read, end)};
        };
        auto take = [&](const Look& look) {
            clock.Advance_Ms(Frame_Ms);
            stream += Frame_Length;
            const auto [read, judgement] = judge(look, stream);
            model.Take(read, stream, clock.Monotonic_Ms(), judgement);
            return judgement;
        };
        const Frame_Judgement first = take(script.First);
        EXPECT_STREQ(Name(first.Fit), "Open") << "a first frame: its place and cells are learnt";

        for (size_t i = 0; i < script.Steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Step& step = script.Steps[i];
            switch (step.What) {
            case Step::Do::Send:
                model.Command_Sent(step.Command, stream + step.Waiting, clock.Monotonic_Ms());
                break;
            case Step::Do::Show:
                for (int k = 0; k < step.Times; ++k) {
                    SCOPED_TRACE("frame " + std::to_string(k + 1));
                    const Frame_Judgement j = take(step.Shows);
                    EXPECT_STREQ(Name(j.Fit), Name(step.Fit));
                    if (step.Shown >= 0) {
                        EXPECT_EQ(j.Commands_Shown, step.Shown);
                    }
                    EXPECT_EQ(j.Late_Shown, step.Late);
                }
                break;
            case Step::Do::Peek: {
                const Frame_Judgement j = judge(step.Shows, stream + Frame_Length).second;
                EXPECT_STREQ(Name(j.Fit), Name(step.Fit));
                break;
            }
            case Step::Do::Quiet:
                clock.Advance_Ms(step.Ms);
                break;
            case Step::Do::Refused:
                EXPECT_FALSE(model.Could_Be_Frame(Frame_Of(step.Shows)));
                break;
            case Step::Do::Check:
                step.Check(model);
                break;
            }
        }
    }
}

namespace {

struct Window_Case {
    const char* Name;
    std::optional<Look> Known; // the frame taken before the window; none: nothing known yet
    std::string Sent;          // commands that went out after it
    Look Shows;                // the frames in the window
    std::optional<Look> First_Shows; // the window's first frame, where it differs
    size_t Offset = 0;         // bytes before the first whole frame
    int Frames = Least_Frames_In_A_Row;
    size_t Held_At = 0;        // where the frames stood before
    Stream_Verdict::Kind What = Stream_Verdict::Kind::None_Here;
    size_t Start = 0;          // Take, Adopt
    int Shown = 0;             // Take
    int Passing = 1;
    int Known_Again = 0;       // frames showing Known taken after the commands went out, a frame time apart
    int Late = 0;              // Take: commands judged lost it shows taken after all
};

} // namespace

TEST(Stream_Judge, WindowsJudgedAtEveryAlignment)
{
    using enum Stream_Verdict::Kind;
    const Look base;
    const Look lure_ready{.Lure_Ready = true};
    const Look moved{.Cursor = 9};
    // From the first frame to the next, more cells change than an ECU changes between two frames.
    const Look moved_busy{.Cursor = 9, .Cell_Deltas = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}};
    const size_t no_place = Frame_Length;
    const Look own_cells{.Cell_Deltas = {{20, 1}, {21, 1}}};
    const Look lure_own_cells{.Cell_Deltas = {{20, 1}, {21, 1}}, .Lure_Ready = true};
    const Look busy_cells{.Cell_Deltas = {{20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}}};

    const std::vector<Window_Case> cases = {
        {"known frames in step", base, "", base, {}, 0, 2, 0, Take, 0, 0, 1},
        {"a step in flight shows", base, "I", Stepped(5, 1), {}, 0, 2, 0, Take, 0, 1, 1},
        {"known frames three bytes on, nowhere held", base, "", base, {}, 3, 2, no_place, Take, 3, 0, 1},
        {"a lure beside known frames", lure_ready, "", lure_ready, {}, 0, 2, 0, Take, 0, 0, 2},
        {"a frame the line damaged, then known frames", base, "", base, Stepped(20, 1), 0, 3, 0, Take, Frame_Length, 0, 1},
        {"a lure beside frames not known yet", std::nullopt, "", lure_ready, {}, 0, 2, no_place, Ambiguous, 0, 0, 2},
        {"the ECU moved its cursor, the frames in step", base, "", moved, {}, 0, 2, 0, Adopt, 0, 0, 1},
        {"the ECU moved its cursor and the stream moved: 2 frames", base, "", moved, {}, 3, 2, 0, Ambiguous, 0, 0, 1},
        {"the ECU moved its cursor and the stream moved: 3 frames", base, "", moved, {}, 3, 3, 0, Ambiguous, 0, 0, 1},
        {"the ECU moved its cursor and the stream moved: 4 frames", base, "", moved, {}, 3, 4, 0, Adopt, 3, 0, 1},
        {"cells changing too fast where the stream moved", base, "", moved, moved_busy, 3, 4, 0, None_Here, 0, 0, 1},
        // The step was judged lost a second after it went out; the ECU shows it later.
        {"a step judged lost shows late, in step", base, "I", Stepped(5, 1), {}, 0, 2, 0, Take, 0, 0, 1, 12, 1},
        {"a step judged lost shows late, nowhere held", base, "I", Stepped(5, 1), {}, 3, 2, no_place, Take, 3, 0, 1, 12, 1},
        {"a step judged lost, then the ECU moved its cursor", base, "I", Stepped(5, 1, moved), {}, 0, 2, 0, Adopt, 0, 0, 1, 12},
        {"cells changing by themselves, in step", base, "", own_cells, {}, 0, 2, 0, Take, 0, 0, 1},
        {"a step shows while cells change by themselves, nowhere held", base, "I", Stepped(5, 1, own_cells), {}, 3, 2,
         no_place, Take, 3, 1, 1},
        {"cells changing by themselves beside a lure", lure_ready, "", lure_own_cells, {}, 0, 2, 0, Take, 0, 0, 2},
        {"cells changing by themselves beside a lure, nowhere held", lure_ready, "", lure_own_cells, {}, 3, 2, no_place,
         Take, 3, 0, 2},
        {"more cells changed than the ECU changes by itself", base, "", busy_cells, {}, 0, 2, 0, Adopt, 0, 0, 1},
    };

    for (const Window_Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const uint64_t known_at = 20000;
        const uint64_t window_start = known_at + static_cast<uint64_t>(c.Known_Again) * Frame_Length;
        const int64_t now_ms = 1000 + c.Known_Again * Frame_Ms;
        Ecu_Model model;
        model.Set_Baud(Baud);
        model.Start(Chip_Fuel);
        if (c.Known) {
            const std::string known = Frame_Of(*c.Known);
            model.Take(known, known_at, 1000 - Frame_Ms, model.Judge(known, known_at));
            model.Command_Sent(c.Sent, known_at, 1000 - Frame_Ms);
            for (int k = 1; k <= c.Known_Again; ++k) {
                const uint64_t end = known_at + static_cast<uint64_t>(k) * Frame_Length;
                model.Take(known, end, 1000 - Frame_Ms + k * Frame_Ms, model.Judge(known, end));
            }
            if (c.Known_Again > 0) {
                EXPECT_EQ(model.Commands_Judged_Lost(), 1) << "the step is judged lost before the window";
            }
        }
        std::string stream(c.Offset, '\x07');
        for (int k = 0; k <= c.Frames; ++k)
            stream += Frame_Of(k == 0 && c.First_Shows ? *c.First_Shows : c.Shows);
        const std::string window = stream.substr(0, Stream_Window_Bytes(c.Frames));

        const Stream_Verdict v = Judge_Stream(window, window_start, c.Frames, c.Held_At, model, now_ms);
        EXPECT_EQ(static_cast<int>(v.What), static_cast<int>(c.What));
        EXPECT_EQ(v.Passing, c.Passing);
        if (c.What == Take || c.What == Adopt) {
            EXPECT_EQ(v.Start, c.Start);
        }
        if (c.What == Take) {
            EXPECT_EQ(v.Judgement.Commands_Shown, c.Shown);
            EXPECT_EQ(v.Judgement.Late_Shown, c.Late);
        }
    }
}

// Frames carry no checksum: where the cells of a page make a read two bytes
// into the true frames pass every field, the true frames and that lure pass
// alike until the line damages a true frame. A damaged frame at the window's
// edge breaks the true alignment there alone; over the stretch both cover,
// both still pass, and neither is adopted as the ECU's own change.
TEST(Stream_Judge, LureNotAdoptedWhereADamagedFrameBreaksTheTrueOneAtTheEdge)
{
    struct Case {
        const char* Name;
        size_t Offset;   // where the first whole true frame starts in the window
        int Damaged;     // the true frame the line damaged
        bool Lose_Byte;  // a byte lost inside it, else its chip code garbled
        size_t Lure_At;  // the lure's alignment in the window
    };
    const Case cases[] = {
        // The lure reads from the frame before the first whole one: its reads end
        // two bytes into each true frame, before the byte the line lost.
        {"the window's last true frame lost a byte", Frame_Length - 2, 3, true, 0},
        // The lure reads two bytes on: the first true frame's chip code lies in one of its cells.
        {"the window's first true frame garbled", 3, 0, false, 5},
    };
    const int frames = Most_Frames_In_A_Row - 2;
    const Look known_page{.Lure_Ready = true};
    // The ECU changed more cells by itself than the model explains.
    const std::string frame = Frame_Of(Look{.Cell_Deltas = {{20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}}, .Lure_Ready = true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Ecu_Model model;
        model.Set_Baud(Baud);
        model.Start(Chip_Fuel);
        const std::string known = Frame_Of(known_page);
        model.Take(known, 20000, 1000, model.Judge(known, 20000));

        std::string stream = frame.substr(Frame_Length - c.Offset);
        for (int k = 0; k <= frames; ++k) {
            std::string shown = frame;
            if (k == c.Damaged && c.Lose_Byte)
                shown.erase(10, 1);
            else if (k == c.Damaged)
                shown[Frame_Byte::Chip_Code] = static_cast<char>(Chip_Trig);
            stream += shown;
        }
        const std::string window = stream.substr(0, Stream_Window_Bytes(frames));
        ASSERT_TRUE(model.Could_Be_Frame(window.substr(c.Lure_At + Frame_Length, Frame_Length))) << "the lure passes";

        const Stream_Verdict v = Judge_Stream(window, 20000 + Frame_Length, frames, Frame_Length, model, 1000 + Frame_Ms);
        EXPECT_EQ(static_cast<int>(v.What), static_cast<int>(Stream_Verdict::Kind::Ambiguous)) << "taken at " << v.Start;
    }
}

// A read at the link's place that fits but for a few cells the ECU changed by
// itself is taken there alone only where no read a few bytes off could fit so:
// on a page of chip codes each before an 84, a frame that lost two bytes among
// its cells reads as the page with its last two cells changed, and every read
// after it, two bytes into the true frames, as that frame again.
TEST(Ecu_Model, OwnCellsTakenAloneOnlyWhereNoShiftedReadFits)
{
    struct Case {
        const char* Name;
        bool Frame_Shaped_Page;
        int Lost_At; // where the read lost two bytes; -1: none, two cells changed instead
        bool Lure_Proof;
    };
    const Case cases[] = {
        {"an ordinary page, two cells changed", false, -1, true},
        {"a page shaped as frames, two cells changed", true, -1, true},
        {"a page shaped as frames, two bytes lost among its cells", true, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string frame = Frame_Of(Look{});
        if (c.Frame_Shaped_Page) {
            for (int cell = 0; cell < Frame_Cells; ++cell)
                frame[static_cast<size_t>(cell)] = cell % 2 == 0 ? static_cast<char>(Chip_Fuel) : End_Marker_Char;
            // Two bytes on from each field, what the field shows.
            for (const int field : {Frame_Byte::Load_Site, Frame_Byte::Page_Echo, Frame_Byte::Range_Mode, Frame_Byte::Cursor_Cell})
                frame[static_cast<size_t>(field + 2)] = frame[static_cast<size_t>(field)];
        }
        Ecu_Model model;
        model.Set_Baud(Baud);
        model.Start(Chip_Fuel);
        model.Take(frame, 1000, 1000, model.Judge(frame, 1000));
        std::string read = frame;
        if (c.Lost_At >= 0) {
            read.erase(static_cast<size_t>(c.Lost_At), 2);
            read += frame.substr(0, 2);
        } else {
            read[20] = static_cast<char>(read[20] + 1);
            read[40] = static_cast<char>(read[40] + 1);
        }
        ASSERT_TRUE(model.Could_Be_Frame(read));
        const Frame_Judgement judgement = model.Judge(read, 1000 + Frame_Length);
        EXPECT_STREQ(Name(judgement.Fit), "Own_Cells");
        EXPECT_EQ(judgement.Own_Cells, 2);
        EXPECT_EQ(model.Own_Cells_Lure_Proof(read, judgement), c.Lure_Proof);
    }
}
