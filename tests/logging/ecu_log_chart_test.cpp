// The ECU log viewer's chart and navigation maths: the traces' segments and
// their levels, the zoom captions and percentage, the zoom pair, scrolling and
// the drag selection.
#include <gtest/gtest.h>

#include "logging/ecu_log_chart.h"
#include "logging/ecu_log_frame.h"

namespace {

Ecu_Log_Bytes Filled(uint8_t b)
{
    Ecu_Log_Bytes log{};
    log.fill(b);
    log[0] = 0; // never part of the log
    return log;
}

} // namespace

TEST(Ecu_Log_Chart, WholeLogAtZoomOneHasOneSegmentAFrameAndALevelEnd)
{
    const Ecu_Log_Bytes log = Filled(100);
    const auto ch0 = Ecu_Log_Trace(log, 0, {1, 0}, 8);
    ASSERT_EQ(ch0.size(), 3329u);
    EXPECT_DOUBLE_EQ(ch0.front().X1, 0);
    EXPECT_DOUBLE_EQ(ch0.front().Y1, 255); // element 0 is 0
    EXPECT_DOUBLE_EQ(ch0.front().Y2, 155);
    EXPECT_DOUBLE_EQ(ch0.back().X2, 3329);
    EXPECT_DOUBLE_EQ(ch0.back().Y1, ch0.back().Y2);
    for (int c = 1; c < 16; ++c) {
        const auto trace = Ecu_Log_Trace(log, c, {1, 0}, 8);
        ASSERT_EQ(trace.size(), 3328u) << c;
        EXPECT_DOUBLE_EQ(trace.back().X2, 3328) << c;
        EXPECT_DOUBLE_EQ(trace.back().Y1, trace.back().Y2) << c;
    }
}

TEST(Ecu_Log_Chart, EachChannelStandsOnItsOwnScale)
{
    struct Case {
        int channel;
        uint8_t b;
        double y;
    };
    const Case cases[] = {
        {8, 0, 255},   {8, 255, 0},    // raw bytes: 0 at the bottom
        {4, 0, 0},     {12, 255, 255}, // temperatures: 0 at the top
        {14, 180, 0},  {15, 90, 127},  {14, 255, -106}, // 180 reaches the top; 127.5 rounds to 128
    };
    for (const Case& c : cases) {
        Ecu_Log_Bytes log = Filled(c.b);
        const auto trace = Ecu_Log_Trace(log, c.channel, {1, 160}, 8);
        ASSERT_FALSE(trace.empty());
        EXPECT_DOUBLE_EQ(trace.front().Y1, c.y) << c.channel << " " << int(c.b);
    }
}

TEST(Ecu_Log_Chart, EngineSpeedTraceNeedsCylindersAndStandsAtTwiceItsValue)
{
    Ecu_Log_Bytes log{};
    // Frame at 16: hi 0, lo 0 with one cylinder gives 51,000, far above the top.
    log[18] = 0;
    log[19] = 0;
    EXPECT_DOUBLE_EQ(Ecu_Log_Trace(log, 3, {1, 16}, 1).front().Y1, 255 - 2 * 51000);
    // hi 255, lo 255, four cylinders: 51,000 / 261,124 rounds to 0, the bottom edge.
    log[18] = 255;
    log[19] = 255;
    EXPECT_DOUBLE_EQ(Ecu_Log_Trace(log, 3, {1, 16}, 4).front().Y1, 255);
    // No cylinders: no point has a value, the trace lies on the bottom edge.
    for (const Ecu_Log_Segment& s : Ecu_Log_Trace(Filled(7), 3, {1, 0}, 0))
        ASSERT_DOUBLE_EQ(s.Y1, 255);
}

TEST(Ecu_Log_Chart, AViewPastTheLogRunsLevelAtTheLastValueOrOnTheBottomEdge)
{
    Ecu_Log_Bytes log = Filled(50);
    log[Ecu_Log_Size - 16 + 8] = 200; // the last frame's TPS
    // Scroll 300 at zoom 1 starts at 48,000: past the end the trace keeps 200.
    const auto tail = Ecu_Log_Trace(log, 8, {1, Scroll_Start(300)}, 8);
    EXPECT_DOUBLE_EQ(tail.back().Y1, 55);
    EXPECT_DOUBLE_EQ(tail.back().Y2, 55);
    // A view that starts beyond the log: every point keeps the first value, 0.
    for (const Ecu_Log_Segment& s : Ecu_Log_Trace(log, 8, {2, 60000}, 8))
        ASSERT_DOUBLE_EQ(s.Y2, 255);
}

TEST(Ecu_Log_Chart, TheDeepestZoomDrawsOneSegmentOfTheFirstFourChannels)
{
    const Ecu_Log_Bytes log = Filled(1);
    EXPECT_EQ(View_End({16384, 0}), 3);
    for (int c = 0; c < 16; ++c) {
        const auto trace = Ecu_Log_Trace(log, c, {16384, 0}, 8);
        if (c <= 3) {
            ASSERT_EQ(trace.size(), 1u) << c;
            EXPECT_DOUBLE_EQ(trace[0].X2, 16384);
        } else {
            EXPECT_TRUE(trace.empty()) << c;
        }
    }
}

TEST(Ecu_Log_Chart, ChannelsGoToTheirChartsInTheirColours)
{
    EXPECT_EQ(Chart_Of_Channel(0), Ecu_Log_Chart::Bottom);
    EXPECT_EQ(Chart_Of_Channel(3), Ecu_Log_Chart::Top);
    EXPECT_EQ(Chart_Of_Channel(12), Ecu_Log_Chart::Middle);
    EXPECT_EQ(Chart_Of_Channel(15), Ecu_Log_Chart::Bottom);
    EXPECT_EQ(Ecu_Log_Channel_Colour(8), 0xFF80FFu);
    EXPECT_EQ(Ecu_Log_Channel_Colour(1), 0xC04000u);
}

TEST(Ecu_Log_Chart, CaptionsAndPercentage)
{
    EXPECT_EQ(Zoom_In_Caption(4), QStringLiteral("Zoom + 4"));
    EXPECT_EQ(Zoom_Out_Caption(16384), QStringLiteral("Zoom - 16384"));
    EXPECT_EQ(View_Percent_Text({1, 0}), QStringLiteral("50%"));
    EXPECT_EQ(View_Percent_Text({0, 0}), QStringLiteral("50%")); // 0 is taken as 1
    EXPECT_EQ(View_Percent_Text({1, 48000}), QStringLiteral("140%"));
    EXPECT_EQ(View_Percent_Text({4, 26624}), QStringLiteral("62%")); // 62.5, half to even
}

TEST(Ecu_Log_Chart, ZoomInDoublesZoomAndStartAndZoomOutRestoresThePair)
{
    Ecu_Log_Zoom_State s;
    s.Start = 160;
    Zoom_In_Step(s);
    EXPECT_EQ(s.Zoom, 2);
    EXPECT_EQ(s.Start, 320);
    EXPECT_EQ(s.Saved_Zoom, 1);
    EXPECT_EQ(s.Saved_Start, 160);
    Zoom_Out_Step(s);
    EXPECT_EQ(s.Zoom, 1);
    EXPECT_EQ(s.Start, 160);
    EXPECT_EQ(s.Saved_Zoom, 0); // half of 1 rounds to the even 0
    EXPECT_EQ(s.Saved_Start, 80);

    // From 1 to 16,384, the first zoom not below 15,000; then it stays.
    Ecu_Log_Zoom_State deep;
    for (int i = 0; i < 14; ++i)
        Zoom_In_Step(deep);
    EXPECT_EQ(deep.Zoom, 16384);
    Zoom_In_Step(deep);
    EXPECT_EQ(deep.Zoom, 16384);
    EXPECT_EQ(deep.Saved_Zoom, 16384);

    // A new window's pair (0, 0).
    Ecu_Log_Zoom_State fresh{4, 640, 0, 0};
    Zoom_Out_Step(fresh);
    EXPECT_EQ(fresh.Zoom, 0);
    EXPECT_EQ(fresh.Start, 0);

    // A start far out never wraps.
    Ecu_Log_Zoom_State far{2, 2000000000, 0, 0};
    Zoom_In_Step(far);
    EXPECT_EQ(far.Start, INT32_MAX);
}

TEST(Ecu_Log_Chart, DragSelectionFillsTheChartWithTheSelectedFrames)
{
    EXPECT_EQ(Scroll_Start(300), 48000);
    EXPECT_EQ(Frame_Under_Pointer(0, {1, 160}), 160);
    EXPECT_EQ(Frame_Under_Pointer(1662, {1, 0}), 26624);
    EXPECT_EQ(Frame_Under_Pointer(1662, {2, 0}), 13312);

    Ecu_Log_Zoom_State s;
    EXPECT_TRUE(Drag_Zoom(1600, 3184, s)); // frames 100 to 199
    EXPECT_EQ(s.Zoom, 33);                  // 53,248 / 1,600 = 33.28
    EXPECT_EQ(s.Start, 1600);
    Ecu_Log_Zoom_State same{3, 480, 0, 0};
    EXPECT_FALSE(Drag_Zoom(1600, 1600, same));
    EXPECT_FALSE(Drag_Zoom(1600, 160, same));
    EXPECT_EQ(same.Zoom, 3);
    EXPECT_EQ(same.Start, 480);
}
