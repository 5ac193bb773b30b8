// The recorder's samples and time axis, driven by a test clock and a frame
// set by hand.
#include <string>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ecu/connection.h"
#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"
#include "logging/log_recorder.h"
#include "support/manual_clock.h"

namespace {

// The recorder reads the global frame, setup and connection, not arguments, so the fixture fills
// them before each test and clears them after it. Time comes only from the test clock, which moves
// only when a test moves it.
class Log_Recorder_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before anything is filled in, so that values left by an earlier test cannot
        // reach the samples.
        Live_Frame = Ecu_Frame{};
        ::Setup = Ecu_Setup{};
        Connection = Connection_Info{};
        ::Setup.Cylinder_Count = 4;
        ::Setup.Trigger_Degrees = 40;
        ::Setup.Inj_Ms_Per_Count = 0.029f;
        Live_Frame.Rpm_Period_Lo = 100;
        Live_Frame.Rpm_Period_Hi = 2;
        Live_Frame.Ignition_Raw = 50;
        Live_Frame.Injection_Count = 80;
        Live_Frame.Accel_Count = 12;
        // Stored counted from 0; the fuel chip's channel 9 is expected to show it as 10.
        Live_Frame.Load_Site = 9;
    }
    void TearDown() override
    {
        Live_Frame = Ecu_Frame{};
        ::Setup = Ecu_Setup{};
        Connection = Connection_Info{};
    }

    // Sets the chip in both places, the code in the frame and the family in the connection. Every
    // fuel chip code is folded to Chip_Fuel as its family, while other chips keep their own code.
    // Call it before the tick that should see the chip.
    static void On_Chip(int code)
    {
        Live_Frame.Chip_Code = static_cast<uint8_t>(code);
        Connection.Chip_Family = static_cast<int16_t>(Is_Fuel_Chip_Code(code) ? Chip_Fuel : code);
    }

    // A recording started at 23:30 UTC: an hour of it runs past midnight.
    Manual_Clock clock{QDateTime(QDate(2026, 12, 13), QTime(23, 30), Qt::UTC)};
    Log_Recorder recorder;
};

} // namespace

// Covers the edges of the split: 62030 ms is 1 min, 2 sec, 30 ms, and 3599999 ms is the last
// moment before a full hour. A negative time counts as 0.
TEST_F(Log_Recorder_Test, ElapsedTimeTextAndSplit)
{
    const struct {
        int64_t Ms;
        const char* Text;
    } cases[] = {
        {0, "Logged Time : 0 min, 0 sec, 0 ms."},
        {62030, "Logged Time : 1 min, 2 sec, 30 ms."},
        {3599999, "Logged Time : 59 min, 59 sec, 999 ms."},
        {-5, "Logged Time : 0 min, 0 sec, 0 ms."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Logged_Time_Text(Split_Elapsed(c.Ms)), QString::fromLatin1(c.Text)) << c.Ms;
    // The text has no place for hours, so a full hour is checked on the split itself.
    EXPECT_EQ(Split_Elapsed(3600000).Hours, 1);
}

// The same channel number can hold different things for different chips, such as channel 7 here.
// One recording changes chip between two ticks to show that the choice is made for each sample and
// not at the start.
TEST_F(Log_Recorder_Test, ChannelsFollowTheChipCode)
{
    On_Chip(Chip_Fuel);
    recorder.Start(clock.Monotonic_Ms());
    ASSERT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Sampled);
    // A copy, so the first sample stays usable whatever the second tick does to the recorder's
    // list.
    const Log_Sample fuel = recorder.Log_Samples().back();
    EXPECT_EQ(fuel.Channel_Value[0], Calculate_Rpm());
    EXPECT_EQ(fuel.Channel_Value[7], 30.0f);
    EXPECT_EQ(fuel.Channel_Value[5], fuel.Channel_Value[13]);
    EXPECT_EQ(fuel.Channel_Value[9], 10.0f); // load column counted from 1

    On_Chip(Chip_Single_A);
    // Needed for a second sample, since a tick in the same millisecond as the last sample adds
    // none.
    clock.Advance_Ms(30);
    ASSERT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Sampled);
    const Log_Sample single = recorder.Log_Samples().back();
    EXPECT_EQ(single.Channel_Value[7], Injection_Ms_2());
    EXPECT_EQ(single.Channel_Value[13], Coil_Duty_Percent());
    EXPECT_EQ(single.Channel_Value[14], Injector_Duty_Percent());
}

// For a chip that is not logged, the tick still fills in the time text but stores nothing. Time is
// not paused meanwhile: the first stored sample is at 1030 + 30 = 1060 ms, so it reads 1 sec, 60
// ms.
TEST_F(Log_Recorder_Test, OtherChipsAddNoSampleButTheTimeMovesOn)
{
    On_Chip(Chip_Trig);
    recorder.Start(clock.Monotonic_Ms());
    QString text;
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms(), &text), Log_Recorder::Tick_Result::No_Sample);
    clock.Advance_Ms(1030);
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms(), &text), Log_Recorder::Tick_Result::No_Sample);
    EXPECT_EQ(text, QStringLiteral("Logged Time : 0 min, 1 sec, 30 ms."));
    EXPECT_EQ(recorder.Log_Sample_Count(), 0);

    // Back on the fuel chip the samples carry their true times, with a gap.
    On_Chip(Chip_Fuel);
    clock.Advance_Ms(30);
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Sampled);
    ASSERT_EQ(recorder.Log_Sample_Count(), 1);
    EXPECT_EQ(recorder.Log_Samples()[0].Elapsed_Ms, 60);
    EXPECT_EQ(recorder.Log_Samples()[0].Elapsed_Sec, 1);
}

// The hour is measured on the monotonic time handed to Start and Tick, so neither midnight nor a
// change of the wall clock can shorten or stretch it.
TEST_F(Log_Recorder_Test, AnHourPastMidnightOrAWallClockSetBackStillEndsAtOneHour)
{
    On_Chip(Chip_Fuel);
    recorder.Start(clock.Monotonic_Ms());
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Sampled);

    clock.Advance_Ms(40 * 60000); // 00:10 on the wall clock
    clock.Set(QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC)); // and then set back by hand
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Sampled);
    EXPECT_EQ(recorder.Log_Samples().back().Elapsed_Min, 40);

    // 40 min and 19 min 59.999 sec add up to 3599999 ms, the last millisecond that still gives a
    // sample. One more makes 3600000, the limit.
    clock.Advance_Ms(19 * 60000 + 59999); // 59:59.999
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Sampled);
    clock.Advance_Ms(1);
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Limit_Reached);
    // Handled once: later ticks add nothing and raise no second limit.
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Idle);

    // The samples at 0, at 40 min and at 59:59.999; the tick that reached the limit stored
    // nothing.
    ASSERT_EQ(recorder.Log_Sample_Count(), 3);
    const Log_Sample& last = recorder.Log_Samples().back();
    EXPECT_EQ(last.Elapsed_Min, 59);
    EXPECT_EQ(last.Elapsed_Sec, 59);
    EXPECT_EQ(last.Elapsed_Ms, 999);
}

// The header must describe the chip that was recorded, even if another one is connected when the
// file is saved. The file is read back to check what was really written.
TEST_F(Log_Recorder_Test, TheHeaderCarriesTheChipCodeOfTheSamplesAndTheLambdaType)
{
    Current_Lambda = Lambda_Types[2];
    On_Chip(Chip_Single_B);
    recorder.Start(clock.Monotonic_Ms());
    recorder.Tick(clock.Monotonic_Ms());
    recorder.Stop();
    On_Chip(Chip_Aux); // the user moved to the aux chip before the file was written

    // The folder and the file in it are deleted when this object goes, so the log is read back
    // within the same test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.osl"));
    ASSERT_EQ(recorder.Save(path), QString());
    const auto log = Read_Log_File(path);
    // The lambda type is global and not part of the fixture's clean-up, so it is put back here,
    // ahead of the assertion that would leave the test if the file could not be read.
    Current_Lambda = Lambda_Type{};
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Header.Log_Chip_Code, 60);
    EXPECT_EQ(log->Header.Log_Lambda_Index, 2);
    EXPECT_EQ(log->Samples.size(), 1u);
    // The samples stay after saving; the next start drops them.
    EXPECT_EQ(recorder.Log_Sample_Count(), 1);
    recorder.Start(clock.Monotonic_Ms());
    EXPECT_EQ(recorder.Log_Sample_Count(), 0);
}

// Ticks go on after the line falls silent and repeat the last frame, so the end of the recording
// has to be cut back once the loss is known.
TEST_F(Log_Recorder_Test, SamplesRiseInTimeAndALostLineEndsWithItsLastFrame)
{
    On_Chip(Chip_Fuel);
    // The length is given because the frame is binary and may hold zero bytes, which would end a
    // plain C string. It is taken after On_Chip, so feeding it back keeps the fuel chip.
    const std::string frame(reinterpret_cast<const char*>(Live_Frame.Bytes()), Frame_Length);
    recorder.Start(clock.Monotonic_Ms());
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::Sampled);
    // A late timer that fires twice in one millisecond adds one sample.
    EXPECT_EQ(recorder.Tick(clock.Monotonic_Ms()), Log_Recorder::Tick_Result::No_Sample);
    for (int tick = 1; tick <= 4; ++tick) {
        clock.Advance_Ms(30);
        // Each frame comes in before its tick, so these four samples count as backed by a frame,
        // unlike the hundred that follow.
        ASSERT_TRUE(Process_Frame(frame));
        recorder.Tick(clock.Monotonic_Ms());
    }
    // The line falls silent: the samples hold the last frame until the loss is declared.
    for (int tick = 0; tick < 100; ++tick) {
        clock.Advance_Ms(30);
        recorder.Tick(clock.Monotonic_Ms());
    }
    // One at the start, 4 with frames and 100 on the silent line. The cut keeps the first 5, and
    // the last of them is at 4 x 30 = 120 ms.
    EXPECT_EQ(recorder.Log_Sample_Count(), 105);
    recorder.End_At_Last_Frame();
    recorder.Stop();
    ASSERT_EQ(recorder.Log_Sample_Count(), 5);
    EXPECT_EQ(recorder.Log_Samples().back().Elapsed_Ms, 120);
}
