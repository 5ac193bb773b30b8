// The cell stepper with a recording host: what each screen's rules send for
// a step or a move from a given cursor, and the step limit near a ceiling.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "ecu/ecu_frame.h"
#include "map_screens/cell_stepper.h"

namespace {

// Drives Cell_Stepper with neither an ECU nor a window: the stepper reads the cursor and the cell
// values from the global Live_Frame, and its host callbacks write into a Recorder instead of a
// serial line. The tests fill Live_Frame, build a stepper from one screen's rules, step or move
// it, and compare the text sent, where a directly selected cell shows as "@" and its number.
// Frame_Arrived plays the next frame and releases a pending move; until then further moves are
// dropped.
struct Recorder {
    std::string sent;
    int fresh_frames = 0;
    int fresh_cursor = -1; // the cursor a fresh frame shows (-1: unchanged)
    int waits = 0;
};

// The host's callbacks hold the recorder by reference, so it must outlive the stepper. Without a
// limit Step_Limit stays unassigned and steps up are not slowed down; lock is the answer
// Lock_Steps gives when the stepper asks whether value steps must wait for a frame too.
Cell_Stepper Make(const Cell_Stepper::Rules& rules, Recorder& r, std::optional<int> limit = std::nullopt,
                  bool lock = false)
{
    Cell_Stepper::Host host;
    host.Send = [&r](const std::string& text) { r.sent += text; };
    host.Fresh_Frame = [&r] {
        ++r.fresh_frames;
        if (r.fresh_cursor >= 0)
            Live_Frame.Cursor_Cell = static_cast<uint8_t>(r.fresh_cursor);
    };
    host.Select_Cell = [&r](int cell) { r.sent += "@" + std::to_string(cell); };
    if (limit)
        host.Step_Limit = [limit] { return limit; };
    host.Lock_Steps = [lock] { return lock; };
    host.Wait_Near_Limit = [&r] { ++r.waits; };
    return Cell_Stepper(rules, host);
}

// The start lies above the end because the page has two halves, 0..31 and 32..63: a move left
// stops at 32 and a move right at 31. With Edge_Cells_Only just those two cells stop a move, so 40
// still goes right and 0 still sends its L.
const Cell_Stepper::Rules Tuner_Rules{.Start_Cell = 32, .End_Cell = 31, .Edge_Cells_Only = true,
                                      .Fresh_Frame_Left = true, .Steps_Set_Pending = true};
const Cell_Stepper::Rules Bar_Screen_Rules{};
// The window is 16..31. A move that begins outside it sends no R or L but selects an edge cell:
// right from 40 gives "@31", left from 3 gives "@16".
const Cell_Stepper::Rules Accel_State_1{.Start_Cell = 16, .End_Cell = 31, .Fresh_Frame_Left = true,
                                        .Window_Check = true};

struct Move_Case {
    const char* name;
    Cell_Stepper::Rules rules;
    bool right;
    int cursor;
    int fresh_cursor; // what a fresh frame shows
    std::string sent;
    int fresh_frames;
};

} // namespace

TEST(Cell_Stepper_Test, MovesStopAtTheEdgesOfEachScreen)
{
    // Live_Frame can lag behind the ECU's cursor, so one cell short of an edge a fresh frame is
    // read before anything is sent: from 30 the R goes out if that frame still shows 30 and is
    // dropped if it shows 31. Leftward this takes Fresh_Frame_Left, which is why the bar screen at
    // 1 reads none.
    const Move_Case cases[] = {
        {"bar screen right mid", Bar_Screen_Rules, true, 10, -1, "R", 0},
        {"bar screen right at 30 reads a frame", Bar_Screen_Rules, true, 30, 30, "R", 1},
        {"bar screen right: the frame shows 31", Bar_Screen_Rules, true, 30, 31, "", 1},
        {"bar screen right at 31", Bar_Screen_Rules, true, 31, -1, "", 0},
        {"bar screen right beyond the page", Bar_Screen_Rules, true, 40, -1, "", 0},
        {"bar screen left at 0", Bar_Screen_Rules, false, 0, -1, "", 0},
        {"bar screen left at 1, no frame read", Bar_Screen_Rules, false, 1, -1, "L", 0},
        {"tuner right on the ignition half", Tuner_Rules, true, 40, -1, "R", 0},
        {"tuner right at 31", Tuner_Rules, true, 31, -1, "", 0},
        {"tuner left at 33 reads a frame", Tuner_Rules, false, 33, 33, "L", 1},
        {"tuner left at 32", Tuner_Rules, false, 32, -1, "", 0},
        {"tuner left at 0: the ECU stops it", Tuner_Rules, false, 0, -1, "L", 0},
        {"accel left at 17 reads a frame", Accel_State_1, false, 17, 16, "", 1},
        {"accel right from outside the window", Accel_State_1, true, 40, -1, "@31", 0},
        {"accel left from below the window", Accel_State_1, false, 3, -1, "@16", 0},
    };
    for (const Move_Case& c : cases) {
        // Live_Frame is shared by the whole program, so it is cleared to keep one case's cursor
        // out of the next.
        Live_Frame = Ecu_Frame{};
        Live_Frame.Cursor_Cell = static_cast<uint8_t>(c.cursor);
        Recorder r;
        r.fresh_cursor = c.fresh_cursor;
        Cell_Stepper stepper = Make(c.rules, r);
        c.right ? stepper.Cursor_Right() : stepper.Cursor_Left();
        EXPECT_EQ(r.sent, c.sent) << c.name;
        EXPECT_EQ(r.fresh_frames, c.fresh_frames) << c.name;
        EXPECT_TRUE(stepper.Move_Pending) << c.name << ": a move locks even when nothing went out";
    }
}

TEST(Cell_Stepper_Test, OneMovePerFrameAndValueStepsUnlockedUnlessTheRulesSaySo)
{
    Live_Frame = Ecu_Frame{};
    Live_Frame.Cursor_Cell = 5;
    Recorder r;
    Cell_Stepper stepper = Make(Bar_Screen_Rules, r);
    // The first move leaves Move_Pending set, so the second R and the L are dropped rather than
    // queued: neither turns up after Frame_Arrived below.
    stepper.Cursor_Right();
    stepper.Cursor_Right();
    stepper.Cursor_Left();
    EXPECT_EQ(r.sent, "R");
    for (int i = 0; i < 5; ++i)
        stepper.Step(true, false);
    stepper.Step(false, true);
    stepper.Step(true, true);
    stepper.Step(false, false);
    EXPECT_EQ(r.sent, "RIIIIIBUD");
    stepper.Frame_Arrived();
    stepper.Cursor_Left();
    EXPECT_EQ(r.sent, "RIIIIIBUDL");

    // The tuning screen in a range mode: one value step per frame.
    Recorder t;
    Cell_Stepper tuner = Make(Tuner_Rules, t, std::nullopt, true);
    tuner.Step(true, false);
    tuner.Step(true, false);
    tuner.Step(false, true);
    EXPECT_EQ(t.sent, "I");
    tuner.Frame_Arrived();
    tuner.Step(false, true);
    EXPECT_EQ(t.sent, "IB");
}

TEST(Cell_Stepper_Test, StepsUpSlowDownNearTheLimitAndStopAtIt)
{
    using S = Cell_Stepper::Limited_Step;
    // Fields left out of an expected value keep their defaults, so S{} is a step of 1 that is sent
    // with no wait and no need of a free line.
    struct Case {
        int value;
        bool eight;
        S expected;
    } const cases[] = {
        {10, false, S{}},                                                    // far below: as asked, no lock
        {10, true, S{.Eight = true, .Needs_Free = true}},                    // steps of 8 always wait for a free line
        {69, true, S{.Eight = true, .Needs_Free = true}},                    // below 70%
        {70, true, S{.Eight = true, .Wait = true, .Needs_Free = true}},      // 70%..90%: alone, waited for
        {90, true, S{.Eight = true, .Wait = true, .Needs_Free = true}},
        {91, true, S{.Eight = false, .Wait = true, .Needs_Free = true}},     // above 90%: a step of 1
        {89, false, S{}},
        {90, false, S{.Wait = true, .Needs_Free = true}},
        {99, false, S{.Wait = true, .Needs_Free = true}},
        {100, false, S{.Send = false}},                                      // at the limit: nothing
        {140, true, S{.Send = false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cell_Stepper::Near_Limit(c.value, 100, c.eight), c.expected) << c.value << (c.eight ? " by 8" : "");

    // Through the stepper: the limit turns a step of 8 into a waited step of 1.
    Live_Frame = Ecu_Frame{};
    Live_Frame.Cursor_Cell = 40;
    // Cell 40 is column 8 of the upper half (40 - 32), so its value is read from Cells_B[8]. 95
    // lies above 90% of the limit of 100, which cuts the step of 8 to 1.
    Live_Frame.Cells_B[8] = 95;
    Recorder r;
    Cell_Stepper stepper = Make(Tuner_Rules, r, 100);
    stepper.Step(true, true);
    EXPECT_EQ(r.sent, "I");
    EXPECT_EQ(r.waits, 1);
    stepper.Step(true, true); // pending: refused near the limit
    stepper.Step(false, true); // down is never limited
    EXPECT_EQ(r.sent, "IB");
    Live_Frame.Cells_B[8] = 100;
    stepper.Frame_Arrived();
    stepper.Step(true, false);
    EXPECT_EQ(r.sent, "IB");
}
