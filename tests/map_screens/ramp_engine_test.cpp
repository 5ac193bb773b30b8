// The ramp's targets, computed from the marks and the cells of the frame
// record, with the tuning screen's limits and with those of the other screens;
// the ramp's steps against an ECU behind its host.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "ecu/ecu_frame.h"
#include "map_screens/ramp_engine.h"

namespace {

class Ramp_Calculation_Test : public ::testing::Test {
protected:
    void SetUp() override { Live_Frame = Ecu_Frame{}; }
    void TearDown() override { Live_Frame = Ecu_Frame{}; }

    static void Cell(int c, uint8_t value) { (c < 32 ? Live_Frame.Cells_A[c] : Live_Frame.Cells_B[c - 32]) = value; }
    std::vector<int> Targets(int first, int last) const
    {
        std::vector<int> out;
        for (int c = first; c <= last; ++c)
            out.push_back(engine.Ramp_Target[static_cast<size_t>(c)]);
        return out;
    }
    void Expect_Cells(int first, int last)
    {
        EXPECT_EQ(engine.Ramp_First_Cell, first);
        EXPECT_EQ(engine.Ramp_Current_Cell, first);
        EXPECT_EQ(engine.Ramp_Last_Cell, last);
    }

    Ramp_Engine engine;
};

// The rules of the correction and auxiliary screens: no hold between marks,
// a continued run ends where it leaves 0..255, a start on cell 0 stays there.
Ramp_Engine::Rules Other_Screen_Rules()
{
    Ramp_Engine::Rules rules;
    rules.Mark_Count = 32;
    rules.Hold_Within_1_254 = false;
    rules.Skip_Half_Start = false;
    rules.Two_Halves = false;
    return rules;
}

} // namespace

TEST_F(Ramp_Calculation_Test, TwoMarksGiveAStraightLineRoundedHalfToEven)
{
    Cell(3, 10);
    Cell(7, 20);
    engine.Set_Mark(4, true);
    engine.Set_Mark(8, true);
    engine.Calculate();
    EXPECT_EQ(Targets(3, 7), (std::vector<int>{10, 12, 15, 18, 20}));
    Expect_Cells(3, 7);
    EXPECT_EQ(engine.Ramp_Target[2], 0);
    EXPECT_EQ(engine.Ramp_Target[8], 0);
}

TEST_F(Ramp_Calculation_Test, EachPairOfMarksIsOneSegment)
{
    Cell(0, 50);
    Cell(1, 7); // cells between marks are brought onto the line whatever they hold
    Cell(4, 50);
    Cell(8, 90);
    for (int mark : {1, 5, 9})
        engine.Set_Mark(mark, true);
    engine.Calculate();
    EXPECT_EQ(Targets(0, 8), (std::vector<int>{50, 50, 50, 50, 50, 60, 70, 80, 90}));
    Expect_Cells(0, 8);
}

TEST_F(Ramp_Calculation_Test, NoTargetIsTheFrameEndAndTheTuningScreenHoldsOneTo254)
{
    Cell(40, 80);
    Cell(42, 88);
    engine.Set_Mark(41, true);
    engine.Set_Mark(43, true);
    engine.Calculate();
    EXPECT_EQ(Targets(40, 42), (std::vector<int>{80, 83, 88}));

    // The marks keep their own values, held as every target is.
    engine.Clear_Marks();
    Cell(10, 255);
    Cell(12, 0);
    engine.Set_Mark(11, true);
    engine.Set_Mark(13, true);
    engine.Calculate();
    EXPECT_EQ(Targets(10, 12), (std::vector<int>{254, 127, 1})); // 255 + Round(-127.5)
}

TEST_F(Ramp_Calculation_Test, WithoutMarksTheCursorCellStartsARunToTheEndOfItsHalf)
{
    // Cell 0: a flat run from cell 1 at cell 0's value; cell 0 itself is not stepped.
    Cell(0, 30);
    Cell(1, 99);
    Live_Frame.Cursor_Cell = 0;
    engine.Calculate();
    Expect_Cells(1, 31);
    EXPECT_EQ(Targets(1, 31), std::vector<int>(31, 30));

    // One mark counts as the start instead of the cursor; the step of the start continues.
    Cell(4, 40);
    Cell(5, 43);
    engine.Set_Mark(6, true);
    engine.Calculate();
    Expect_Cells(5, 31);
    EXPECT_EQ(Targets(5, 8), (std::vector<int>{43, 46, 49, 52}));
    EXPECT_EQ(engine.Ramp_Target[31], 43 + 26 * 3);
}

TEST_F(Ramp_Calculation_Test, TheIgnitionLimitEndsARunOnTheSecondHalf)
{
    Cell(39, 100);
    Cell(40, 110);
    Live_Frame.Cursor_Cell = 40;
    Ramp_Engine::Host host;
    host.Run_Limit = [] { return Live_Frame.Cursor_Cell > 31 ? std::optional<int>(140) : std::nullopt; };
    engine.Set_Host(host);
    engine.Calculate();
    EXPECT_EQ(Targets(40, 44), (std::vector<int>{110, 120, 130, 140, 140}));
    Expect_Cells(40, 44);
    EXPECT_EQ(engine.Ramp_Target[45], 0);

    // Cell 32 starts the second half as cell 0 starts the first.
    Cell(32, 60);
    Live_Frame.Cursor_Cell = 32;
    engine.Calculate();
    Expect_Cells(33, 63);
    EXPECT_EQ(engine.Ramp_Target[63], 60);
}

TEST_F(Ramp_Calculation_Test, AContinuedStepIsHeldAt254AndAt1)
{
    Cell(19, 200);
    Cell(20, 230);
    Live_Frame.Cursor_Cell = 20;
    engine.Calculate();
    EXPECT_EQ(Targets(20, 23), (std::vector<int>{230, 254, 254, 254}));
    Expect_Cells(20, 31); // held, not ended

    Cell(19, 60);
    Cell(20, 30);
    engine.Calculate();
    EXPECT_EQ(Targets(20, 23), (std::vector<int>{30, 1, 1, 1}));
}

TEST_F(Ramp_Calculation_Test, OtherScreensEndARunThatLeavesTheByteRange)
{
    engine.Set_Rules(Other_Screen_Rules());
    Cell(9, 100);
    Cell(10, 110);
    Live_Frame.Cursor_Cell = 10;
    engine.Calculate();
    Expect_Cells(10, 25);
    EXPECT_EQ(engine.Ramp_Target[24], 250);
    EXPECT_EQ(engine.Ramp_Target[25], 255);
    EXPECT_EQ(engine.Ramp_Target[26], 0);

    // Falling: 0 ends the run; between marks only 84 is changed.
    Cell(9, 120);
    Cell(10, 64);
    engine.Calculate();
    Expect_Cells(10, 12);
    EXPECT_EQ(Targets(10, 12), (std::vector<int>{64, 8, 0}));

    Cell(0, 0);
    Cell(1, 2);
    engine.Set_Mark(1, true);
    engine.Set_Mark(2, true);
    engine.Calculate();
    EXPECT_EQ(Targets(0, 1), (std::vector<int>{0, 2}));

    // With no mark on cell 0 the run starts on cell 0 itself, flat.
    engine.Clear_Marks();
    Cell(0, 70);
    Live_Frame.Cursor_Cell = 0;
    engine.Calculate();
    Expect_Cells(0, 31);
    EXPECT_EQ(engine.Ramp_Target[31], 70);
}

TEST_F(Ramp_Calculation_Test, MarksOutsideTheScreensRangeAreIgnored)
{
    engine.Set_Rules(Other_Screen_Rules());
    for (int index : {0, 33, 64, 65, -1})
        engine.Set_Mark(index, true);
    for (int index : {0, 33, 64, 65, -1})
        EXPECT_FALSE(engine.Mark(index)) << index;
    EXPECT_TRUE(engine.Toggle_Mark(32));
    EXPECT_FALSE(engine.Toggle_Mark(32));

    // A one-point run that a host limits to cells 0-31 starts nothing on the second half.
    Ramp_Engine::Host host;
    host.Last_Run_Cell = [](int) { return 31; };
    int ended = 0;
    host.End_Ramp = [&] { ++ended; };
    host.Show_Status = [](bool) {};
    engine.Set_Host(host);
    Live_Frame.Cursor_Cell = 40;
    engine.Start(true);
    EXPECT_EQ(engine.Ramp_Last_Cell, engine.Ramp_First_Cell - 1);
    EXPECT_EQ(ended, 1); // nothing to do: the ramp ends at once
}

namespace {

// An ECU behind the ramp's host: a value step shows in the next frame, a
// cell command in the frame after it.
struct Lagging_Ecu {
    Ecu_Frame Memory{};
    std::vector<std::string> Sent;
    int Pending_Cursor = -1;
    int Frames_To_Cursor = 0;

    // A frame after the commands sent so far: a cell command moves the cursor.
    const Ecu_Frame& Next_Frame()
    {
        if (Pending_Cursor >= 0 && --Frames_To_Cursor == 0)
            Memory.Cursor_Cell = static_cast<uint8_t>(std::exchange(Pending_Cursor, -1));
        return Memory;
    }
    Ramp_Engine::Host Host(int& ended)
    {
        Ramp_Engine::Host host;
        host.Show_Status = [](bool) {};
        host.End_Ramp = [&ended] { ++ended; };
        host.Send = [this](const std::string& text, int count) {
            Sent.push_back(text + std::to_string(count));
            const int c = Memory.Cursor_Cell;
            uint8_t& cell = c < 32 ? Memory.Cells_A[c] : Memory.Cells_B[c - 32];
            const int step = text == "I" ? 1 : text == "D" ? -1 : text == "U" ? 8 : -8;
            cell = static_cast<uint8_t>(std::clamp(cell + step * count, 0, 255));
        };
        host.Select_Cell = [this](int cell) {
            Sent.push_back("cell " + std::to_string(cell));
            Pending_Cursor = cell;
            Frames_To_Cursor = 2;
        };
        host.Fresh_Frame = [this] {
            Live_Frame = Next_Frame();
            return true;
        };
        host.Pass_Frame = [] {};
        return host;
    }
};

} // namespace

TEST_F(Ramp_Calculation_Test, ARampStepsEachCellToItsTargetOnlyThroughItsHostAndOnlyUnderTheCursor)
{
    Lagging_Ecu ecu;
    ecu.Memory.Page_Echo = 12;
    ecu.Memory.Chip_Code = Chip_Fuel;
    for (int c = 0; c < 32; ++c)
        ecu.Memory.Cells_A[c] = 100;
    ecu.Memory.Cells_A[3] = 100;
    ecu.Memory.Cells_A[6] = 130; // marks on cells 3 and 6: 100, 110, 120, 130
    Live_Frame = ecu.Memory;
    int ended = 0;
    engine.Set_Host(ecu.Host(ended));
    engine.Set_Mark(4, true);
    engine.Set_Mark(7, true);
    engine.Start(true);
    for (int step = 0; step < 40 && ended == 0; ++step) {
        Live_Frame = ecu.Next_Frame(); // the frame broadcast
        engine.Note_Cursor(Live_Frame.Cursor_Cell);
        engine.Step();
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ecu.Memory.Cells_A[3], 100);
    EXPECT_EQ(ecu.Memory.Cells_A[4], 110);
    EXPECT_EQ(ecu.Memory.Cells_A[5], 120);
    EXPECT_EQ(ecu.Memory.Cells_A[6], 130);
    EXPECT_EQ(ecu.Memory.Cells_A[2], 100); // no cell outside the marks moved
    EXPECT_EQ(ecu.Memory.Cells_A[7], 100);
    EXPECT_EQ(ecu.Sent, (std::vector<std::string>{"cell 3", "cell 4", "U1", "I2", "cell 5", "U2", "I4", "cell 6"}));

    // A frame of another page ends a running ramp before anything is sent.
    ecu.Sent.clear();
    ended = 0;
    engine.Set_Mark(4, false);
    engine.Set_Mark(7, false);
    ecu.Memory.Cursor_Cell = 10;
    Live_Frame = ecu.Memory;
    engine.Start(true);
    ecu.Memory.Page_Echo = 13;
    Live_Frame = ecu.Memory;
    engine.Step();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ecu.Sent, (std::vector<std::string>{"cell 10"}));
}
