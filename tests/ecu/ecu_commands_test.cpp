// The command routines against Test_Ecu over a real pseudo-terminal: the
// bytes on the wire, what the frames then show, and the boxes the user sees.
#include <algorithm>
#include <chrono>
#include <thread>
#include <optional>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "core/debug_log.h"
#include "core/shell_services.h"
#include "ecu/connection.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/tables.h"
#include "platform/clock.h"
#include "support/frame_builder.h"
#include "support/manual_clock.h"
#include "support/real_time_clock.h"
#include "support/serial_fixture.h"

namespace {

// Real time, but every sleep also moves the clock on, so the ten-second
// limit of a stepping loop comes after a few passes.
class Leaping_Clock final : public Real_Time_Clock {
public:
    explicit Leaping_Clock(int leap_ms) : leap_per_sleep_ms_(leap_ms) {}
    int64_t Utc_Ms() override { return Real_Time_Clock::Utc_Ms() + leap_ms_; }
    int64_t Monotonic_Ms() override { return Real_Time_Clock::Monotonic_Ms() + leap_ms_; }
    void Sleep_Ms(int ms) override
    {
        Real_Time_Clock::Sleep_Ms(ms);
        leap_ms_ += leap_per_sleep_ms_;
    }

private:
    const int leap_per_sleep_ms_;
    int64_t leap_ms_ = 0;
};

// Real time; a yield puts a frame on the line that shows the cell at the
// target, followed by the ECU's own frame with its own value: a yield before
// that frame went out puts none (on a busy machine several yields may come
// within one frame time, and two such frames in a row would show the target twice).
class Target_Shown_Once_Clock final : public Real_Time_Clock {
public:
    Target_Shown_Once_Clock(Test_Ecu& ecu, int cell, uint8_t target) : ecu_(ecu), cell_(cell), target_(target) {}
    void Yield_Events() override
    {
        if (ecu_.Frames_Sent() != frames_at_insert_) {
            std::string frame = ecu_.Current_Frame();
            frame[static_cast<size_t>(cell_)] = static_cast<char>(target_);
            ecu_.Insert_Before_Next_Frame(frame);
            // Counted after: a frame that went out meanwhile without it is not the one it precedes.
            frames_at_insert_ = ecu_.Frames_Sent();
        }
        Real_Time_Clock::Yield_Events();
    }

private:
    Test_Ecu& ecu_;
    const int cell_;
    const uint8_t target_;
    int64_t frames_at_insert_ = -1;
};

// Real time; the first wait on the line 100 ms after the ECU received
// `command` stands still for `hold_ms` first, as a program held up by a busy
// machine in the middle of a burst would; the ECU goes on sending meanwhile.
class Held_Up_Clock final : public Real_Time_Clock {
public:
    Held_Up_Clock(Test_Ecu& ecu, char command, int64_t hold_ms) : ecu_(ecu), command_(command), hold_ms_(hold_ms) {}
    bool Wait_Readable(int fd, int ms) override
    {
        if (!Held && seen_ms_ < 0 && ecu_.Received().find(command_) != std::string::npos)
            seen_ms_ = Utc_Ms();
        if (!Held && seen_ms_ >= 0 && Utc_Ms() - seen_ms_ >= 100) {
            Held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms_));
        }
        return Real_Time_Clock::Wait_Readable(fd, ms);
    }
    bool Held = false;

private:
    Test_Ecu& ecu_;
    const char command_;
    const int64_t hold_ms_;
    int64_t seen_ms_ = -1;
};

class Ecu_Commands_Test : public Serial_Fixture {
protected:
    void SetUp() override
    {
        Serial_Fixture::SetUp();
        Serial.Default_Wait = 30; // as after a connection
        Connection.Baud_Rate = 57600;
    }

    // Live_Frame as the ECU shows it now; the wire starts empty. On a busy
    // machine a device just started may take a while to stream, and a search
    // for where its frames start gives up on a line that stood still briefly.
    void Take_Frame()
    {
        QElapsedTimer timer;
        timer.start();
        bool taken = Process_Frame(Get_Frame());
        while (!taken && timer.elapsed() < 10000)
            taken = Process_Frame(Get_Frame());
        ASSERT_TRUE(taken);
        ecu.Clear_Received();
    }
};

struct Step_Case {
    int from;
    int to;
    const char* burst; // after the cell command
};

class Set_Cell_Value_Bursts : public Ecu_Commands_Test, public ::testing::WithParamInterface<Step_Case> {};

} // namespace

TEST_P(Set_Cell_Value_Bursts, StepsInEightsThenOnes)
{
    const Step_Case c = GetParam();
    // Cell 40 is the ninth cell of the second shown page.
    ecu.Select_Page(4);
    ecu.Set_Cell(Ecu_Chip::Fuel, 5, 8, static_cast<uint8_t>(c.from));
    Take_Frame();

    EXPECT_TRUE(Set_Cell_Value(40, static_cast<int16_t>(c.to)));
    const std::string expected = Byte(40) + c.burst;
    EXPECT_EQ(Wire(expected.size()), expected);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 5 * 32 + 8), c.to);
    EXPECT_EQ(Live_Frame.Cells_B[8], c.to);
    EXPECT_TRUE(script.Boxes().empty());

    // The plan the ramp shares gives the same bursts, each going on from
    // where the one before leads.
    std::string planned;
    for (int value = c.from, bursts = 0; value != c.to && bursts < 4; ++bursts) {
        const Burst_Plan plan = Plan_Burst(value, c.to);
        planned += std::string(static_cast<size_t>(std::max(plan.Count, 0)), plan.Command.empty() ? '?' : plan.Command[0]);
        value = plan.Result;
    }
    EXPECT_EQ(planned, c.burst);
}

INSTANTIATE_TEST_SUITE_P(Gaps, Set_Cell_Value_Bursts,
                         ::testing::Values(Step_Case{10, 30, "UUIIII"}, Step_Case{10, 19, "UI"},
                                           Step_Case{10, 18, "IIIIIIII"}, Step_Case{200, 180, "BBDDDD"},
                                           Step_Case{1, 0, "D"}));

// How late the ECU carries a command out: after some frames, or by time.
struct Lag {
    int Frames = 0;
    int Ms = 0;
};

class Set_Cell_Value_Lag : public Ecu_Commands_Test, public ::testing::WithParamInterface<Lag> {};

TEST_P(Set_Cell_Value_Lag, AnEcuThatCarriesCommandsOutLateEndsExactlyOnTheTarget)
{
    // Trigger degrees from 0 to 40, as the setup read repairs them.
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 0);
    ecu.Select_Page(62);
    ecu.Set_Lag_Frames(GetParam().Frames);
    ecu.Set_Lag_Ms(GetParam().Ms);
    Take_Frame();
    EXPECT_TRUE(Set_Cell_Value(47, 40));
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 63 * 32 + 15), 40);
    EXPECT_EQ(Live_Frame.Cells_B[15], 40);
    EXPECT_TRUE(script.Boxes().empty());
    // Five steps of eight: never one more.
    EXPECT_EQ(ecu.Command_Count('U'), 5);
    EXPECT_EQ(ecu.Command_Count('B') + ecu.Command_Count('D') + ecu.Command_Count('I'), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames_Late, Set_Cell_Value_Lag,
                         ::testing::Values(Lag{0, 0}, Lag{3, 0}, Lag{5, 0}, Lag{8, 0}, Lag{12, 0}, Lag{17, 0},
                                           Lag{25, 0}, Lag{40, 0}, Lag{60, 0}));
INSTANTIATE_TEST_SUITE_P(Time_Late, Set_Cell_Value_Lag, ::testing::Values(Lag{0, 120}, Lag{0, 300}));

TEST_F(Ecu_Commands_Test, SetCellValueHeldUpPastTheSettleTimeJudgesTheFramesTheEcuSentAfterIt)
{
    // The program stands still in the middle of the burst of five "U",
    // longer than the line's settle time, while a lagging ECU still holds
    // what was sent: the frames waiting then were sent before the ECU carried
    // it out and show the old value, which is no sign of a lost step. More
    // steps on it would pass the target.
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 0);
    ecu.Select_Page(62);
    ecu.Set_Lag_Frames(40);
    Take_Frame();
    {
        Held_Up_Clock clock(ecu, 'U', Command_Settle_Ms() + 1500);
        EXPECT_TRUE(Set_Cell_Value(47, 40));
        EXPECT_TRUE(clock.Held);
    }
    ASSERT_TRUE(ecu.Wait_For_Frames(50, 20000)); // what the ECU still held
    EXPECT_EQ(ecu.Received(), Byte(47) + "UUUUU");
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 63 * 32 + 15), 40);
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Ecu_Commands_Test, SetCellValueSendsNothingWhenTheCellHoldsTheTarget)
{
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    ecu.Select_Page(62);
    Take_Frame();
    EXPECT_TRUE(Set_Cell_Value(47, 40));

    // With the cursor already on the cell, no cell command either.
    ecu.Set_Cursor(47);
    Take_Frame();
    EXPECT_TRUE(Set_Cell_Value(47, 42));
    ecu.Wait_For_Frames(3, 2000);
    EXPECT_EQ(ecu.Received(), "II");
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Ecu_Commands_Test, SetCellValueRefusesCellsOutsideTheFrameAndValuesNoByteHolds)
{
    Take_Frame();
    EXPECT_FALSE(Set_Cell_Value(64, 5));
    EXPECT_FALSE(Set_Cell_Value(-1, 5));
    EXPECT_FALSE(Set_Cell_Value(3, 256));
    EXPECT_FALSE(Set_Cell_Value(3, -32768));
    ecu.Wait_For_Frames(3, 2000);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Ecu_Commands_Test, SetCellValueTimesOutWhenTheEcuIgnoresTheSteps)
{
    ecu.Ignore_Command('I');
    ecu.Ignore_Command('U');
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 3, 10);
    ecu.Set_Cursor(3);
    Take_Frame();
    Leaping_Clock clock(1000);

    EXPECT_FALSE(Set_Cell_Value(3, 13));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Error setting Bar Value"));
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Time-Out Error"));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    const std::string wire = ecu.Received();
    // The burst was sent again on each pass, once the frames had shown for a
    // settle time that no step was still on its way.
    EXPECT_GE(wire.size(), 4u);
    EXPECT_EQ(wire.find_first_not_of('I'), std::string::npos);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 3), 10);
}

TEST_F(Ecu_Commands_Test, SetCellValueTimesOutOnASilentLine)
{
    ecu.Set_Cursor(3);
    Take_Frame();
    ecu.Stop_Streaming();
    Leaping_Clock clock(5000);

    EXPECT_FALSE(Set_Cell_Value(3, 2));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Time-Out Error"));
}

TEST_F(Ecu_Commands_Test, SetCellValueTakesNoValueThatOneFrameAloneShows)
{
    ecu.Ignore_Command('I'); // the cell never really moves
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 3, 10);
    ecu.Set_Cursor(3);
    Take_Frame();
    Target_Shown_Once_Clock clock(ecu, 3, 11);

    EXPECT_FALSE(Set_Cell_Value(3, 11));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Error setting Bar Value"));
    // The frames go back and forth between two values: not the ECU's answer to a step.
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Finalize Error"));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 3), 10);
}

TEST_F(Ecu_Commands_Test, SelectPageShowsThePageAndRefusesOnesWithoutACommand)
{
    ecu.Select_Page(5);
    Take_Frame();
    EXPECT_TRUE(Select_Page(-3));
    EXPECT_EQ(Wire(1), "a");
    EXPECT_EQ(Live_Frame.Page_Echo, 0);

    EXPECT_TRUE(Select_Page(64));
    EXPECT_EQ(Wire(2), "a" + Byte(161));
    EXPECT_EQ(Live_Frame.Page_Echo, 64);

    ecu.Clear_Received();
    EXPECT_FALSE(Select_Page(65));
    EXPECT_FALSE(Select_Page(1000));
    ecu.Wait_For_Frames(3, 2000);
    EXPECT_EQ(ecu.Received(), "");
}

TEST_F(Ecu_Commands_Test, SelectPageGivesUpAtTheThirdTimeOut)
{
    ecu.Ignore_Command('a' + 7);
    Take_Frame();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(Select_Page(7));
    EXPECT_GE(timer.elapsed(), 2000); // three one-second waits
    EXPECT_EQ(ecu.Received(), "hhh"); // the command and two resends
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Ecu_Commands_Test, SelectPageCellSendsTheCellCommandWithinTheTable)
{
    EXPECT_TRUE(Select_Page_Cell(0));
    EXPECT_TRUE(Select_Page_Cell(64));
    EXPECT_FALSE(Select_Page_Cell(65));
    EXPECT_FALSE(Select_Page_Cell(-1));
    EXPECT_EQ(Wire(2), Byte(0) + Byte(64));
    ecu.Wait_For_Frames(2, 2000);
    EXPECT_EQ(ecu.Cursor(), 64);
    EXPECT_EQ(ecu.Received(), Byte(0) + Byte(64));
}

TEST_F(Ecu_Commands_Test, GetFrameCellKeepsTheCellInsideTheFrame)
{
    Frame_Builder frame;
    frame.Set_Cell(0, 11).Set_Cell(31, 22).Set_Cell(32, 33).Set_Cell(63, 44);
    ASSERT_TRUE(Process_Frame(frame.Text()));

    struct Read {
        int cell, value, cell_after;
    };
    for (const Read r : {Read{0, 11, 0}, Read{31, 22, 31}, Read{32, 33, 32}, Read{63, 44, 63}, Read{70, 44, 63},
                         Read{-5, 11, 0}}) {
        int cell = r.cell;
        EXPECT_EQ(Get_Frame_Cell(cell), r.value) << r.cell;
        EXPECT_EQ(cell, r.cell_after) << r.cell;
    }
}

TEST_F(Ecu_Commands_Test, CycleRangeModeStepsThroughTheModes)
{
    Take_Frame();
    EXPECT_EQ(Cycle_Range_Mode('0'), '2');
    EXPECT_EQ(Cycle_Range_Mode(0), '1'); // reads the mode from a frame first
    EXPECT_EQ(Cycle_Range_Mode('1'), '0');
    EXPECT_EQ(Wire(3), "QNN");
    EXPECT_TRUE(script.Boxes().empty());

    // Any other code sends nothing and reports the mode shown.
    ecu.Clear_Received();
    EXPECT_EQ(Cycle_Range_Mode('7'), '0');
    ecu.Wait_For_Frames(3, 2000);
    EXPECT_EQ(ecu.Received(), "");
}

TEST_F(Ecu_Commands_Test, CycleRangeModeResendsThreeTimesThenTimesOut)
{
    ecu.Ignore_Command('Q');
    Take_Frame();
    EXPECT_EQ(Cycle_Range_Mode('0'), 0);
    EXPECT_EQ(ecu.Received(), "QQQQ");
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Time_Out"));
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ostrevane"));
    EXPECT_EQ(script.Boxes()[0].Buttons, Box_Buttons::Ok);
}

TEST_F(Ecu_Commands_Test, CycleRangeModeOnTheTrigChipReturnsAtOnce)
{
    ecu.Select_Chip(Ecu_Chip::Trig);
    ecu.Ignore_Command('Q'); // no change would ever come
    Take_Frame();
    std::optional<Manual_Clock> clock{std::in_place, QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    const int64_t start = clock->Utc_Ms();
    EXPECT_EQ(Cycle_Range_Mode('0'), 0);
    EXPECT_LT(clock->Utc_Ms() - start, 1000); // its pause and a frame, no echo time-out
    clock.reset();
    EXPECT_EQ(Wire(1), "Q");
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Ecu_Commands_Test, SendCommandWaitEchoWaitsForTheConfigurationPage)
{
    Take_Frame();
    EXPECT_FALSE(Send_Command_Wait_Echo("C", 1)); // always false
    EXPECT_EQ(Live_Frame.Page_Echo, 62);
    EXPECT_FALSE(Send_Command_Wait_Echo("a", 0));
    EXPECT_EQ(Live_Frame.Page_Echo, 0);
    EXPECT_EQ(Wire(2), "Ca");
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Ecu_Commands_Test, SendCommandWaitEchoWaitsForALaggingEcuToShowTheChipSelectedBeforeIt)
{
    // The configuration page already shows: only the chip tells that the ECU
    // carried the commands out, 40 frames late.
    ecu.Select_Page(62);
    Take_Frame();
    ecu.Set_Lag_Frames(40);
    Send_Command("X");
    EXPECT_FALSE(Send_Command_Wait_Echo("C", 1));
    EXPECT_EQ(Live_Frame.Chip_Code, Chip_Trig);
    EXPECT_EQ(Live_Frame.Page_Echo, 62);
    EXPECT_EQ(ecu.Command_Count('X'), 1);
    EXPECT_EQ(Wire(2), "XC"); // waited for, not sent again
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Ecu_Commands_Test, SendCommandWaitEchoRetriesOnceThenTellsTheUser)
{
    ecu.Select_Page(3);
    ecu.Ignore_Command('C');
    Take_Frame();
    EXPECT_FALSE(Send_Command_Wait_Echo("C", 1));
    EXPECT_EQ(Wire(2), "CC");
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Unable to Load Map, Comm Error, Loading Next Step"));
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ostrevane"));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::None);
    EXPECT_EQ(Live_Frame.Page_Echo, 3);
}
