// The receive pace on plain values: line speeds, clock readings and the
// screens' beat in, rests out.
#include <gtest/gtest.h>

#include "ecu/receive_pace.h"

namespace {

constexpr int Frame = 86;
constexpr Pace_Line Fast{Frame, 230400, 10}; // 230 bytes in 10 ms, a frame in 3.7 ms
constexpr Pace_Line Slow{Frame, 19200, 10};  // a frame in 45 ms

// A pace with the usual rest `rest_ms` that has just begun one at `now`
// (the line's own length where `ms_to_beat` is -1).
Receive_Pace Resting(const Pace_Line& line, int rest_ms, int64_t now = 1000, int ms_to_beat = -1)
{
    Receive_Pace pace;
    pace.Set_Rest_Ms(rest_ms);
    EXPECT_TRUE(pace.Rest_Due(true, false));
    EXPECT_GT(pace.Begin_Rest(line, now, ms_to_beat), 0);
    EXPECT_TRUE(pace.Resting());
    return pace;
}

} // namespace

TEST(Receive_Pace, TheLinesTimeAndBytesFollowItsSpeedAndFraming)
{
    const struct {
        Pace_Line line;
        int64_t ms;
        int64_t bytes_in_ms;
        int64_t bytes;
        int64_t ms_for_bytes;
    } cases[] = {
        {Fast, 10, 230, 3 * Frame, 12},               // 11.2 ms rounds up
        {{Frame, 230400, 12}, 10, 192, Frame, 5},      // even parity, two stop bits
        {Slow, 20, 38, Frame, 45},
        {{Frame, 9600, 10}, 1000, 960, 960, 1000},
        {{Frame, 0, 0}, 10, 0, Frame, 0},              // settings that are no line speed
        {Fast, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line.Baud << " baud, " << c.line.Bits_Per_Byte << " bits");
        EXPECT_EQ(c.line.Bytes_In(c.ms), c.bytes_in_ms);
        EXPECT_EQ(c.line.Ms_For(c.bytes), c.ms_for_bytes);
    }
}

TEST(Receive_Pace, ARestRunsToTheBeatAtAnySpeedAndOtherwiseOnlyWhereTwoFramesFitInIt)
{
    const struct {
        const char* what;
        Pace_Line line;
        int rest_ms;
        int ms_to_beat;
        int timer_ms; // 0: no rest
    } cases[] = {
        {"two frames fit", Fast, 10, -1, 10},
        {"a frame takes 7.5 ms", {Frame, 115200, 10}, 10, -1, 0},
        {"a longer rest fits two", {Frame, 115200, 10}, 15, -1, 15},
        {"twelve bits a byte", {Frame, 230400, 12}, 8, -1, 0},
        {"slow line", Slow, 20, -1, 0},
        {"no rest asked for", Fast, 0, -1, 0},
        {"no threshold", {0, 230400, 10}, 10, -1, 0},
        {"slow line, to the beat", Slow, 20, 30, 30 + Receive_Pace::Late_Beat_Ms},
        {"unknown line, to the beat", {Frame, 0, 0}, 20, 12, 12 + Receive_Pace::Late_Beat_Ms},
        {"the beat just right", Fast, 20, 10, 10 + Receive_Pace::Late_Beat_Ms},
        {"the beat too soon: the one after", Fast, 20, 9, 59 + Receive_Pace::Late_Beat_Ms},
        {"the beat now: the one after", Fast, 20, 0, 50 + Receive_Pace::Late_Beat_Ms},
        {"to the beat, no rest asked for", Fast, 0, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Receive_Pace pace;
        pace.Set_Rest_Ms(c.rest_ms);
        ASSERT_TRUE(pace.Rest_Due(true, false));
        EXPECT_EQ(pace.Begin_Rest(c.line, 1000, c.ms_to_beat), c.timer_ms);
        EXPECT_EQ(pace.Resting(), c.timer_ms > 0);
        EXPECT_EQ(pace.Holds_Watch(), c.timer_ms > 0);
    }
}

TEST(Receive_Pace, NoRestBeginsInARestOnAnUnwatchedLineInAWaitOrWithinAWritesHoldOff)
{
    const struct {
        bool watched;
        bool nested;
        bool due;
    } dues[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : dues) {
        Receive_Pace pace;
        pace.Set_Rest_Ms(20);
        EXPECT_EQ(pace.Rest_Due(c.watched, c.nested), c.due) << c.watched << c.nested;
    }

    // A write at 1000 holds rests off for three frames' time on the line; a
    // paced window is shown, so the rest would apply at any speed.
    const struct {
        const char* what;
        Pace_Line line;
        int64_t at;
        bool rests;
    } cases[] = {
        {"after three frames", Fast, 1012, true},
        {"within them", Fast, 1011, false},
        {"slow line, within three frames", Slow, 1134, false},
        {"slow line, after them", Slow, 1135, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Receive_Pace pace;
        pace.Set_Rest_Ms(20);
        EXPECT_FALSE(pace.Before_Output(c.line, 1000)); // no rest under way to end
        ASSERT_TRUE(pace.Rest_Due(true, false));
        EXPECT_EQ(pace.Begin_Rest(c.line, c.at, 30) > 0, c.rests);
    }

    // A write ends the rest under way; the hold-off, once passed, is forgotten.
    Receive_Pace pace = Resting(Fast, 10);
    EXPECT_FALSE(pace.Rest_Due(true, false)); // resting already
    EXPECT_TRUE(pace.Before_Output(Fast, 1001));
    EXPECT_FALSE(pace.Resting());
    ASSERT_TRUE(pace.Rest_Due(true, false));
    EXPECT_EQ(pace.Begin_Rest(Fast, 1012, -1), 0);
    EXPECT_EQ(pace.Begin_Rest(Fast, 1013, -1), 10);
    EXPECT_TRUE(pace.Before_Output(Fast, 1014));
    EXPECT_EQ(pace.Begin_Rest(Fast, 1000, -1), 0); // a new write, a new hold-off

    // No rest is asked for: a write holds nothing off.
    Receive_Pace unpaced;
    EXPECT_FALSE(unpaced.Before_Output(Fast, 1000));
    unpaced.Set_Rest_Ms(10);
    EXPECT_EQ(unpaced.Begin_Rest(Fast, 1001, -1), 10);
}

TEST(Receive_Pace, ARestEndsByItsTimerOnTheProgramsClockOrAtItsBeat)
{
    // Its own length: the timer looks again while the clock says it is early.
    Receive_Pace own = Resting(Fast, 10, 1000);
    EXPECT_FALSE(own.Beat());
    EXPECT_EQ(own.Timer_Ran_Out(1004), 6);
    EXPECT_EQ(own.Timer_Ran_Out(990), 10); // never longer than a rest at a time
    EXPECT_EQ(own.Timer_Ran_Out(1010), 0);

    // To the beat after next: the first beat is passed over.
    Receive_Pace to_beat = Resting(Fast, 20, 1000, 3);
    EXPECT_FALSE(to_beat.Beat());
    EXPECT_TRUE(to_beat.Beat());
    // Its frames handed over, the next beat ends nothing.
    to_beat.End_Rest(Fast, Frame);
    EXPECT_FALSE(to_beat.Beat());
    EXPECT_FALSE(to_beat.May_End_Now());
    EXPECT_TRUE(to_beat.Holds_Watch()); // the line is not watched while they are
    to_beat.Handed_Over(Frame, 0, Frame);
    EXPECT_FALSE(to_beat.Holds_Watch());

    // Asking for no rest ends the one under way.
    Receive_Pace stopped = Resting(Fast, 10);
    EXPECT_TRUE(stopped.Set_Rest_Ms(0));
    EXPECT_FALSE(stopped.Resting());
    EXPECT_FALSE(stopped.Set_Rest_Ms(0));
}

TEST(Receive_Pace, WhatARestBroughtDecidesWhetherTheNextOneBeginsAndTheProgramCatchesUp)
{
    // A 10 ms rest at 230400 baud carries 230 bytes: over twice that is a
    // backlog, and no rest begins until a wake finds two frames or fewer.
    const struct {
        const char* what;
        uint64_t came;
        int waiting;      // left once its frames were handed over
        bool goes_on;     // a new rest begins at once
        bool catching_up;
    } cases[] = {
        {"nothing came", 0, 0, false, false},
        {"part of a frame", 40, 40, true, false},
        {"two frames, taken", 2 * Frame, 0, true, false},
        {"a whole frame left untaken", 2 * Frame, Frame, false, false},
        {"the line's most", 460, 30, true, false},
        {"more than the line carries", 461, 30, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Receive_Pace pace = Resting(Fast, 10);
        pace.End_Rest(Fast, c.came);
        EXPECT_FALSE(pace.Resting());
        EXPECT_EQ(pace.Handed_Over(c.came, c.waiting, Frame), c.goes_on);
        EXPECT_EQ(pace.Rest_Due(true, false), !c.catching_up);
        if (c.catching_up) {
            pace.Woke(Frame, 2 * Frame + 1);
            EXPECT_FALSE(pace.Rest_Due(true, false));
            pace.Woke(Frame, 2 * Frame);
            EXPECT_TRUE(pace.Rest_Due(true, false));
        }
    }

    // A rest that began as the frames were handed over is the next one.
    Receive_Pace pace = Resting(Fast, 10);
    pace.End_Rest(Fast, 2 * Frame);
    ASSERT_TRUE(pace.Rest_Due(true, false));
    EXPECT_GT(pace.Begin_Rest(Fast, 1010, -1), 0);
    EXPECT_FALSE(pace.Handed_Over(2 * Frame, 0, Frame));
    EXPECT_TRUE(pace.Holds_Watch());

    // A closed port carries no catching up or hold-off over to the next opening.
    pace = Resting(Fast, 10);
    pace.End_Rest(Fast, 1000);
    pace.Handed_Over(1000, 0, Frame);
    pace.Before_Output(Fast, 2000);
    pace.Closed();
    ASSERT_TRUE(pace.Rest_Due(true, false));
    EXPECT_GT(pace.Begin_Rest(Fast, 2001, -1), 0);
}
