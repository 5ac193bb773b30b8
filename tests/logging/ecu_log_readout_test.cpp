// The ECU log viewer's cursor read-outs: the frames under a line, their times
// and the differences between the cursors, the values and header captions a
// read-out leaves, and the viewer's own cylinder count.
#include <gtest/gtest.h>

#include "ecu/setup_read.h"
#include "logging/ecu_log_frame.h"
#include "logging/ecu_log_readout.h"

namespace {

// Moves cursors over hand-made logs and checks which labels of Ecu_Log_Readout change and which
// keep their old text. Begin_Move starts a move and resets the cylinder count to 8; Read_Out then
// walks the frames under the line in order, so where several frames write the same label the last
// one stays. State carries over between read-outs: times feed the differences, a header's cylinder
// count feeds later engine speeds, and a missing value leaves the label alone. The order of calls
// within a test therefore matters.
void Put_Frame(Ecu_Log_Bytes& log, int64_t position, std::initializer_list<uint8_t> channels)
{
    // A list shorter than 16 leaves the remaining channels as the log held them, which is 0 in a
    // fresh log.
    int64_t at = position;
    for (uint8_t b : channels)
        log[static_cast<size_t>(at++)] = b;
}

// Reads out just the frame at p: at zoom 1 the line at x 0 covers one frame.
void Read_Frame(Ecu_Log_Readout& readout, Ecu_Log_Cursor cursor, const Ecu_Log_Bytes& log, int64_t p)
{
    // Resets the cylinder count to 8, so a header read in an earlier call has no effect on this
    // frame. Tests that need the count to carry on call Read_Out directly.
    readout.Begin_Move();
    readout.Read_Out(cursor, log, 0, Ecu_Log_View{1, p});
}

TEST(Ecu_Log_Readout, TheWalkReadsEveryFrameWhoseWidenedColumnsHoldTheLineInOrder)
{
    struct Case {
        double x;
        Ecu_Log_View view;
        std::vector<int64_t> frames;
    };
    // On the border between two columns both frames count: at zoom 2, x 4 ends frame 1 and starts
    // frame 2, while x 5 lies in frame 2 alone. The widening shows at x 0.5, which also reaches
    // the frame whose own column starts at 1.
    const Case cases[] = {
        {100, {1, 0}, {99 * 16, 100 * 16}},
        {4, {2, 0}, {16, 32}},
        {5, {2, 0}, {32}},
        {0, {1, 0}, {0}},
        {3328, {1, 0}, {3327 * 16, 3328 * 16}},
        {0.5, {1, 160}, {160, 176}},
        {-1, {1, 0}, {}},
        {3330, {1, 0}, {}},
        {16384, {16384, 0}, {0}}, // the view holds 3.25 frames, rounded to 3 positions
        {10, {0, 0}, {144, 160}}, // zoom 0 is taken as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Frames_Under_Line(c.x, c.view), c.frames);
    }
    // Not a number lies in no column, so the walk must end with an empty list.
    EXPECT_TRUE(Frames_Under_Line(std::nan(""), {1, 0}).empty());
}

TEST(Ecu_Log_Readout, AFramesTimeIsItsPositionOver300Seconds)
{
    struct Case {
        int64_t position;
        const char* text;
        int32_t ms;
    };
    // 16 / 300 = 0.0533 s gives 0.05 in the text and 53 ms. The text keeps growing for huge
    // positions, while the milliseconds stop at INT32_MAX.
    const Case cases[] = {
        {0, "0 Seconds", 0},
        {16, "0.05 Seconds", 53},
        {48, "0.16 Seconds", 160},
        {1600, "5.33 Seconds", 5333},
        {53248, "177.49 Seconds", 177493},
        {60000, "200 Seconds", 200000},
        {int64_t{1} << 40, "3665038759.25 Seconds", INT32_MAX}, // held saturated, not wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(Ecu_Log_Time_Text(c.position), QString::fromLatin1(c.text));
        EXPECT_EQ(Ecu_Log_Time_Ms(c.position), c.ms);
    }
}

TEST(Ecu_Log_Readout, TheDifferencesFollowEachCursorsLatestFrame)
{
    const Ecu_Log_Bytes log{};
    Ecu_Log_Readout readout;
    EXPECT_EQ(readout.Time_Text[0], QStringLiteral("0 mS"));
    EXPECT_EQ(readout.Difference_Text[0], QStringLiteral("0 mS"));
    EXPECT_EQ(readout.Pointer_Text, QStringLiteral("0 - 0"));

    Read_Frame(readout, Ecu_Log_Cursor::T1, log, 0);
    Read_Frame(readout, Ecu_Log_Cursor::T2, log, 48);
    EXPECT_EQ(readout.Time_Text[1], QStringLiteral("0.16 Seconds"));
    // A difference is the second cursor's time minus the first's, 160 - 0 here. T3 has not been
    // read yet and counts as 0, hence the -160 two lines below.
    EXPECT_EQ(readout.Difference_Text[0], QStringLiteral("T1 - T2 160 mS"));
    EXPECT_EQ(readout.Difference_Text[1], QStringLiteral("T1 - T3 0 mS"));
    EXPECT_EQ(readout.Difference_Text[2], QStringLiteral("T2 - T3 -160 mS"));

    // T1 at x 100 ends on frame 100; T3 past the end of the log still gets a time.
    readout.Read_Out(Ecu_Log_Cursor::T1, log, 100, {1, 0});
    Read_Frame(readout, Ecu_Log_Cursor::T3, log, 60000);
    EXPECT_EQ(readout.Time_Text[0], QStringLiteral("5.33 Seconds"));
    // Frames 99 and 100 both lie under x 100, and the later one sets T1: 1600 / 300 = 5.333 s.
    EXPECT_EQ(readout.Time_Ms, (std::array<int32_t, 3>{5333, 160, 200000}));
    EXPECT_EQ(readout.Difference_Text[0], QStringLiteral("T1 - T2 -5173 mS"));
    EXPECT_EQ(readout.Difference_Text[1], QStringLiteral("T1 - T3 194667 mS"));
    EXPECT_EQ(readout.Difference_Text[2], QStringLiteral("T2 - T3 199840 mS"));

    // A view zoomed far beyond the log: saturated times still subtract without wrapping.
    Read_Frame(readout, Ecu_Log_Cursor::T3, log, int64_t{1} << 40);
    // T3 is held at INT32_MAX: 2,147,483,647 - 5,333 = 2,147,478,314.
    EXPECT_EQ(readout.Difference_Text[1], QStringLiteral("T1 - T3 2147478314 mS"));
    readout.Read_Out(Ecu_Log_Cursor::T1, log, 0, {1, -(int64_t{1} << 40)});
    // T1 is now held at INT32_MIN, so the difference is 2^32 - 1, which needs more than 32 signed
    // bits.
    EXPECT_EQ(readout.Difference_Text[1], QStringLiteral("T1 - T3 4294967295 mS"));
}

TEST(Ecu_Log_Readout, DuringAZoomDragOnlyTheTopTimeLabelMovesButTheValuesAreReadOut)
{
    Ecu_Log_Bytes log{};
    // The ninth byte is channel 8, the TPS, so a label of 100 % proves that the frame was read
    // out.
    Put_Frame(log, 48, {0, 0, 0, 0, 0, 0, 0, 0, 255});
    Ecu_Log_Readout readout;
    readout.Begin_Move();
    // The last argument marks a zoom drag: the time label follows the line, but the stored time
    // behind the differences stays at 0.
    readout.Read_Out(Ecu_Log_Cursor::T1, log, 0, {1, 48}, true);
    EXPECT_EQ(readout.Time_Text[0], QStringLiteral("0.16 Seconds"));
    EXPECT_EQ(readout.Time_Ms[0], 0);
    EXPECT_EQ(readout.Difference_Text[0], QStringLiteral("0 mS"));
    EXPECT_EQ(readout.Value_Text[Tps_Channel], QStringLiteral("100 %"));
}

TEST(Ecu_Log_Readout, AFrameOfZerosWithEightCylinders)
{
    const Ecu_Log_Bytes log{};
    Ecu_Log_Readout readout;
    // Channel 13 of this frame is 0 and is the divisor of both cam angles, so no angle exists and
    // these two texts must survive.
    readout.Value_Text[14] = QStringLiteral("kept 14");
    readout.Value_Text[15] = QStringLiteral("kept 15");
    Read_Frame(readout, Ecu_Log_Cursor::T1, log, 16);
    EXPECT_EQ(readout.Cylinder_Count, 8);

    // Labels 7, 16 and 17 stay empty. Label 3 is the engine speed for period 1 and eight
    // cylinders, the same text as Rpm_Text.
    const char* expected[Ecu_Log_Value_Label_Count] = {
        "0°", "0°", "0", "510500", "103°c", "103°c", "103°c", "", "0 %", "0", "20 AFR",
        "-1 kPa", "103°c", "0", "kept 14", "kept 15", "", "", "0", "0", "0", "0"};
    for (int i = 0; i < Ecu_Log_Value_Label_Count; ++i)
        EXPECT_EQ(readout.Value_Text[static_cast<size_t>(i)], QString::fromUtf8(expected[i])) << i;
    EXPECT_EQ(readout.Rpm_Text, QStringLiteral("510500"));
    EXPECT_EQ(readout.Header_Caption[2], QStringLiteral("CYL"));
}

TEST(Ecu_Log_Readout, AFrameOf255IsAHeaderWhoseCylinderCountServesItsOwnEngineSpeed)
{
    Ecu_Log_Bytes log{};
    // Fills all 16 channels of the frame at 32, so channel 1 is 255 as well and makes it a header.
    std::fill(log.begin() + 32, log.begin() + 48, uint8_t{255});
    Ecu_Log_Readout readout;
    Read_Frame(readout, Ecu_Log_Cursor::T1, log, 32);

    EXPECT_EQ(readout.Cylinder_Count, 255);
    const char* captions[] = {"CYL 255", "LAMBDA 255", "MAP 255", "LOG Hz 255", "MODE 255", "GEARS 255", "INDEX 255"};
    for (int c = 2; c <= 8; ++c)
        EXPECT_EQ(readout.Header_Caption[static_cast<size_t>(c)], QString::fromLatin1(captions[c - 2]));
    // The engine speed of 0 shows that the header's count is applied first: 4,084,000 / (65,281 x
    // 255) is about 0.25, while eight cylinders would give 8.
    const char* expected[Ecu_Log_Value_Label_Count] = {
        "180°", "180°", "255", "0", "-6°c", "-6°c", "-6°c", "", "100 %", "16.61", "10 AFR",
        "1.7 kPa", "-6°c", "255", "180 °", "180 °", "", "", "1", "1", "1", "1"};
    for (int i = 0; i < Ecu_Log_Value_Label_Count; ++i)
        EXPECT_EQ(readout.Value_Text[static_cast<size_t>(i)], QString::fromUtf8(expected[i])) << i;
}

TEST(Ecu_Log_Readout, OnlyT1TakesHeadersAndTheSharedSetupIsNeverTouched)
{
    // Setup is global, so it is saved here and put back on the last line. The checks in between
    // are EXPECTs, which do not leave the test early; an ASSERT would skip the restore. Its count
    // of 6 differs from both the default 8 and the header's 4, so a mix-up would show.
    const Ecu_Setup saved = ::Setup;
    ::Setup.Cylinder_Count = 6;
    Ecu_Log_Bytes log{};
    // Frame 1 a header with CYL 4 and period bytes 0, 0; frame 2 an ordinary frame.
    Put_Frame(log, 16, {0, 255, 4, 0, 0, 0, 0, 0, 0});
    Put_Frame(log, 32, {0, 10, 1, 0});

    Ecu_Log_Readout readout;
    // Both cursors stand on the header frame, yet the caption and the count must keep their
    // starting values.
    Read_Frame(readout, Ecu_Log_Cursor::T3, log, 16);
    Read_Frame(readout, Ecu_Log_Cursor::T2, log, 16);
    EXPECT_EQ(readout.Header_Caption[2], QStringLiteral("CYL"));
    EXPECT_EQ(readout.Cylinder_Count, 8);

    // At x 32 (zoom 16) frame 1 is read out before frame 2: the header's count stays.
    readout.Read_Out(Ecu_Log_Cursor::T1, log, 32, {16, 0});
    EXPECT_EQ(readout.Header_Caption[2], QStringLiteral("CYL 4"));
    EXPECT_EQ(readout.Header_Caption[8], QStringLiteral("INDEX 0"));
    EXPECT_EQ(readout.Cylinder_Count, 4);
    // 4,084,000 / (256 x 4) = 3,988.28. With the default of eight cylinders it would be 1,994.
    EXPECT_EQ(readout.Rpm_Text, QStringLiteral("3988")); // frame 2, period 256, four cylinders
    // Frame 1 has 4 in this channel and frame 2 has 1, so the frame read last decides the label.
    EXPECT_EQ(readout.Value_Text[2], QStringLiteral("1"));
    EXPECT_EQ(::Setup.Cylinder_Count, 6);
    ::Setup = saved;
}

TEST(Ecu_Log_Readout, AHeaderWithNoCylindersKeepsTheEngineSpeedUntilTheNextMove)
{
    Ecu_Log_Bytes log{};
    Put_Frame(log, 16, {0, 255, 0, 0});
    Ecu_Log_Readout readout;
    // A text that no calculation here gives, so that keeping it can be told from working it out
    // again.
    readout.Rpm_Text = QStringLiteral("1234");
    Read_Frame(readout, Ecu_Log_Cursor::T1, log, 16);
    EXPECT_EQ(readout.Cylinder_Count, 0);
    EXPECT_EQ(readout.Rpm_Text, QStringLiteral("1234"));
    // Label 3 takes over the kept engine speed text rather than going blank.
    EXPECT_EQ(readout.Value_Text[3], QStringLiteral("1234"));
    readout.Begin_Move();
    EXPECT_EQ(readout.Cylinder_Count, 8);
}

TEST(Ecu_Log_Readout, T2AndT3ShowOnlyTheirOwnChannels)
{
    Ecu_Log_Bytes log{};
    // Apart from channel 4 the bytes are not 0, and channel 1 is 128, so the frame is no header.
    // Channel 13 is 180, which makes the cam angles equal to their own bytes, 90 and 45.
    Put_Frame(log, 64, {255, 128, 1, 1, 0, 240, 255, 15, 255, 255, 255, 255, 100, 180, 90, 45});
    Ecu_Log_Readout readout;

    Read_Frame(readout, Ecu_Log_Cursor::T2, log, 64);
    // These labels started empty, so any text here would mean that T2 wrote a channel it does not
    // show.
    for (int c : {0, 1, 2, 3, 8, 9, 10, 11, 13, 14, 15, 18})
        EXPECT_TRUE(readout.Value_Text[static_cast<size_t>(c)].isEmpty()) << c;
    EXPECT_EQ(readout.Value_Text[4], QStringLiteral("103°c"));
    EXPECT_EQ(readout.Value_Text[5], QStringLiteral("0°c"));
    EXPECT_EQ(readout.Value_Text[6], QStringLiteral("-6°c"));
    EXPECT_EQ(readout.Value_Text[12], QStringLiteral("60°c"));

    Read_Frame(readout, Ecu_Log_Cursor::T3, log, 64);
    // T3 adds channels 0, 1, 14 and 15. Channel 13 serves as the divisor but gets no text of its
    // own.
    EXPECT_EQ(readout.Value_Text[0], QStringLiteral("180°"));
    EXPECT_EQ(readout.Value_Text[1], QStringLiteral("90°"));
    EXPECT_EQ(readout.Value_Text[14], QStringLiteral("90 °"));
    EXPECT_EQ(readout.Value_Text[15], QStringLiteral("45 °"));
    EXPECT_TRUE(readout.Value_Text[13].isEmpty());
    EXPECT_TRUE(readout.Rpm_Text.isEmpty());

    // Channel 13 of 0 leaves the two angles as they were.
    Put_Frame(log, 80, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 30});
    Read_Frame(readout, Ecu_Log_Cursor::T3, log, 80);
    // Label 0 has changed, so the frame was read; the angles below stay because 30 / 0 has no
    // value.
    EXPECT_EQ(readout.Value_Text[0], QStringLiteral("0°"));
    EXPECT_EQ(readout.Value_Text[14], QStringLiteral("90 °"));
    EXPECT_EQ(readout.Value_Text[15], QStringLiteral("45 °"));
}

TEST(Ecu_Log_Readout, OfTheLastFrameOnlyChannel0ChangesAndFramesBeyondTheLogChangeNoValue)
{
    Ecu_Log_Bytes log{};
    log.fill(51);
    Ecu_Log_Readout readout;
    readout.Begin_Move();
    // The line at 3,328 covers the last full frame and the one behind it, which holds just channel
    // 0. The other labels therefore come from the full frame.
    readout.Read_Out(Ecu_Log_Cursor::T1, log, 3328, {1, 0});
    EXPECT_EQ(readout.Time_Text[0], QStringLiteral("177.49 Seconds"));
    EXPECT_EQ(readout.Time_Ms[0], 177493);
    // 51 x 180 / 255 = 36.
    EXPECT_EQ(readout.Value_Text[0], QStringLiteral("36°"));
    const Ecu_Log_Readout after_last = readout;

    // Clears channel 0 in both frames under the line, at 3,328 x 16 and 3,327 x 16, so label 0
    // must change and labels 1 to 21 must not.
    log[53248] = 0;
    log[53232] = 0;
    readout.Read_Out(Ecu_Log_Cursor::T1, log, 3328, {1, 0});
    EXPECT_EQ(readout.Value_Text[0], QStringLiteral("0°"));
    for (int i = 1; i < Ecu_Log_Value_Label_Count; ++i)
        EXPECT_EQ(readout.Value_Text[static_cast<size_t>(i)], after_last.Value_Text[static_cast<size_t>(i)]) << i;

    const auto before_beyond = readout.Value_Text;
    // Position 60,000 is past the log: the time still follows, but there is no byte to put into a
    // label.
    readout.Read_Out(Ecu_Log_Cursor::T1, log, 0, {1, 60000});
    EXPECT_EQ(readout.Time_Text[0], QStringLiteral("200 Seconds"));
    EXPECT_EQ(readout.Value_Text, before_beyond);
    EXPECT_EQ(readout.Rpm_Text, after_last.Rpm_Text);
}

TEST(Ecu_Log_Readout, AReadOutOfT1OrT3SwitchesTheBottomCaptionsToCamForGood)
{
    const Ecu_Log_Bytes log{};
    Ecu_Log_Readout readout;
    EXPECT_EQ(readout.Channel_Caption[0], QStringLiteral("Load Site"));
    EXPECT_EQ(readout.Channel_Caption[9], QStringLiteral("Voltage "));
    EXPECT_TRUE(readout.Channel_Caption[2].isEmpty());

    // T2 is read first, while the captions still have their starting texts, because the next
    // read-out switches them.
    Read_Frame(readout, Ecu_Log_Cursor::T2, log, 16);
    EXPECT_FALSE(readout.Cam_Captions);
    EXPECT_EQ(readout.Channel_Caption[1], QStringLiteral("Gear Selected"));

    Read_Frame(readout, Ecu_Log_Cursor::T3, log, 16);
    EXPECT_TRUE(readout.Cam_Captions);
    EXPECT_EQ(readout.Channel_Caption[0], QStringLiteral("Cam2 SetP"));
    EXPECT_EQ(readout.Channel_Caption[1], QStringLiteral("Cam1 SetP"));
    EXPECT_EQ(readout.Channel_Caption[14], QStringLiteral("Cam1 Deg"));
    EXPECT_EQ(readout.Channel_Caption[15], QStringLiteral("Cam2 Deg"));
    // The switch changes captions 0, 1, 14 and 15; a caption such as number 4 stays.
    EXPECT_EQ(readout.Channel_Caption[4], QStringLiteral("Water Temp"));
}

TEST(Ecu_Log_Readout, ThePointerShowsTheMouseAndKeepsAPositionThatDoesNotFit)
{
    Ecu_Log_Readout readout;
    readout.Pointer_Step(12.5, 10.4);
    // The height is counted from the bottom edge: 255 - 10.4 = 244.6 gives 245. The 12.5 is a half
    // and goes to the even 12.
    EXPECT_EQ(readout.Pointer_Text, QStringLiteral("12 - 245"));
    EXPECT_EQ(readout.Pointer, 12);
    readout.Pointer_Step(-40.6, 300);
    // A pointer below the chart gives a negative height, 255 - 300 = -45, and is not held at 0.
    EXPECT_EQ(readout.Pointer_Text, QStringLiteral("-41 - -45"));
    EXPECT_EQ(readout.Pointer, -41);
    readout.Pointer_Step(40000, 0);
    EXPECT_EQ(readout.Pointer_Text, QStringLiteral("40000 - 255"));
    // The text takes the 40000, but the stored position stays at the last one that fitted.
    EXPECT_EQ(readout.Pointer, -41);
}

} // namespace
