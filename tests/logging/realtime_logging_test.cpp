// Real-time logging in the running program: the L key, the status panel, the
// file written at the end, the hour's limit, a lost connection and Exit.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <optional>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/shutdown.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "logging/log_file.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "platform/comm_port.h"
#include "shell/frm_main.h"
#include "support/manual_clock.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"

namespace {

class Realtime_Logging_Test : public Program_Fixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        log_path = dir.filePath(QStringLiteral("run.osl"));
    }

    static void Use_Log_Path(const QString& path) { ASSERT_TRUE(Set_Log_Path(path).Saved); }

    // A polled letter as a user types it: held past one poll, then let go.
    static void Tap(Qt::Key key)
    {
        QApplication::setActiveWindow(&Main_Window());
        QTest::keyPress(&Main_Window(), key);
        Run_For(120);
        QTest::keyRelease(&Main_Window(), key);
    }

    // The line settings of a serial device as the system holds them now.
    static std::optional<termios> Line_Settings(const std::string& device)
    {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return std::nullopt;
        termios settings {};
        const bool read = ::tcgetattr(fd, &settings) == 0;
        ::close(fd);
        return read ? std::optional<termios>(settings) : std::nullopt;
    }

    static QString Log_Caption() { return Main_Window().submnu_Log->text(); }
    static QColor Panel_3_Colour() { return Main_Window().pic_Panel(3)->palette().color(QPalette::Window); }
    static bool Recording() { return Main_Window().Logging_Active; }

    std::optional<Log_File_Data> Written_Log() const
    {
        QString error;
        auto log = Read_Log_File(log_path, &error);
        EXPECT_TRUE(log) << error.toStdString();
        return log;
    }

    // The file is (n + 1) slots long, and its samples are in time order.
    void Expect_Whole_File(const Log_File_Data& log) const
    {
        EXPECT_EQ(QFile(log_path).size(), static_cast<qint64>(log.Samples.size() + 1) * 128);
        int64_t previous = -1;
        for (const Log_Sample& sample : log.Samples) {
            const int64_t at = (sample.Elapsed_Min * 60 + sample.Elapsed_Sec) * 1000 + sample.Elapsed_Ms;
            EXPECT_GT(at, previous);
            previous = at;
        }
    }

    QTemporaryDir dir;
    QString log_path;
};

} // namespace

TEST_F(Realtime_Logging_Test, TheLKeyRecordsTheFuelChipAndWritesTheFileAtStop)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Use_Log_Path(log_path);
    ASSERT_EQ(Live_Frame.Chip_Code, Chip_Fuel);

    Tap(Qt::Key_L);
    ASSERT_TRUE(Run_Until([] { return Recording(); }, 2000));
    EXPECT_EQ(Log_Caption(), QStringLiteral("Deactivate Logging - L"));
    EXPECT_EQ(Panel_3_Colour(), QColor(255, 0, 0));
    EXPECT_FALSE(Main_Window().submnu_Load->isEnabled());
    EXPECT_FALSE(Main_Window().submnu_Save->isEnabled());
    ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 5; }, 3000));
    EXPECT_TRUE(Main_Window().lbl_Panel(3)->text().startsWith(QStringLiteral("  Logged Time : 0 min, ")))
        << Main_Window().lbl_Panel(3)->text().toStdString();
    EXPECT_TRUE(Main_Window().lbl_Panel(3)->text().endsWith(QStringLiteral(" ms.")));
    EXPECT_FALSE(QFile::exists(log_path)); // written only when the recording ends

    Tap(Qt::Key_L);
    ASSERT_TRUE(Run_Until([] { return !Recording(); }, 2000));
    EXPECT_EQ(Log_Caption(), QStringLiteral("Activate Logging - L"));
    EXPECT_EQ(Panel_3_Colour(), QColor(255, 255, 255));
    EXPECT_EQ(Main_Window().lbl_Panel(3)->text(), QString());
    EXPECT_TRUE(Main_Window().submnu_Load->isEnabled());
    EXPECT_TRUE(Main_Window().submnu_Save->isEnabled());
    EXPECT_TRUE(script.Boxes().empty());

    const auto log = Written_Log();
    ASSERT_TRUE(log);
    EXPECT_EQ(static_cast<int>(log->Samples.size()), Realtime_Recorder.Log_Sample_Count());
    EXPECT_GE(log->Samples.size(), 5u);
    EXPECT_EQ(log->Header.Log_Chip_Code, 30);
    EXPECT_EQ(log->Samples.front().Elapsed_Min * 60000 + log->Samples.front().Elapsed_Sec * 1000
                  + log->Samples.front().Elapsed_Ms,
              0); // the start's own sample
    for (const Log_Sample& sample : log->Samples) {
        EXPECT_EQ(sample.Channel_Value[7], 30.0f);
        EXPECT_EQ(sample.Channel_Value[5], sample.Channel_Value[13]);
    }
    Expect_Whole_File(*log);
}

TEST_F(Realtime_Logging_Test, EachSampleShowsTheNewestFrameAlsoOnALineThatRests)
{
    // A fast line is read in rests that run to the screens' next beat,
    // longer than the 30 ms between samples; the ECU's values change every
    // few milliseconds.
    Test_Ecu_Options options;
    options.Baud = 230400;
    Test_Ecu ecu(options);
    Connect_To(ecu);
    Use_Log_Path(log_path);
    std::atomic<bool> stop{false};
    std::thread engine([&] {
        // On time as a real ECU's values are, as far as the system allows.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
        for (int step = 0; !stop; ++step) {
            ecu.Set_Live_Byte(Frame_Byte::Battery_Raw, static_cast<uint8_t>(100 + step % 128));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    Tap(Qt::Key_L);
    const bool recorded = Run_Until([] { return Recording(); }, 2000)
                          && Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 60; }, 8000);
    Tap(Qt::Key_L);
    const bool stopped = Run_Until([] { return !Recording(); }, 2000);
    stop = true;
    engine.join();
    ASSERT_TRUE(recorded && stopped);
    const auto log = Written_Log();
    ASSERT_TRUE(log);
    // A sample that repeats the one before took a frame from before it. A
    // busy machine may hold the changing of the value back now and then;
    // samples that wait out the line's rest repeat about one in four.
    int repeats = 0;
    for (size_t i = 1; i < log->Samples.size(); ++i)
        repeats += log->Samples[i].Channel_Value[3] == log->Samples[i - 1].Channel_Value[3] ? 1 : 0;
    EXPECT_LE(repeats, static_cast<int>(log->Samples.size()) / 8) << "of " << log->Samples.size();
}

TEST_F(Realtime_Logging_Test, ALostConnectionWritesTheFileWithoutAMessage)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Use_Log_Path(log_path);
    Main_Window().submnu_Log->trigger();
    ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 3; }, 3000));

    ecu.Stop_Streaming();
    const int at_silence = Realtime_Recorder.Log_Sample_Count();
    ASSERT_TRUE(Run_Until([] { return !Recording(); }, 8000));
    EXPECT_EQ(Log_Caption(), QStringLiteral("Activate Logging - L"));
    EXPECT_TRUE(script.Boxes().empty());
    const auto log = Written_Log();
    ASSERT_TRUE(log);
    EXPECT_EQ(static_cast<int>(log->Samples.size()), Realtime_Recorder.Log_Sample_Count());
    // The samples end with the last frame received (frames on their way when
    // the ECU fell silent), not with the seconds until the loss was declared.
    EXPECT_LE(static_cast<int>(log->Samples.size()), at_silence + 5);
    Expect_Whole_File(*log);
}

TEST_F(Realtime_Logging_Test, AnEmptyRecordingOfflineKeepsTheLastLog)
{
    Start_Program();
    Use_Log_Path(log_path);
    const QByteArray last_log("the last recording's bytes");
    {
        QFile file(log_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(last_log);
    }
    frm_Main& main_window = Main_Window();
    main_window.Go_Offline();
    ASSERT_TRUE(main_window.submnu_Log->isEnabled());
    Tap(Qt::Key_L);
    ASSERT_TRUE(Run_Until([] { return Recording(); }, 2000));
    Run_For(100);
    Tap(Qt::Key_L);
    ASSERT_TRUE(Run_Until([] { return !Recording(); }, 2000));
    EXPECT_EQ(Realtime_Recorder.Log_Sample_Count(), 0);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(main_window.lbl_Panel(3)->text(), QStringLiteral("  Nothing was logged: the last log is kept."));
    QFile file(log_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), last_log);
    EXPECT_FALSE(Realtime_Recorder.Unsaved());
}

TEST_F(Realtime_Logging_Test, ExitWhileRecordingSavesTheRecording)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Use_Log_Path(log_path);
    Tap(Qt::Key_L);
    ASSERT_TRUE(Run_Until([] { return Recording(); }, 2000));
    ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 3; }, 3000));
    // The last samples repeat the last frame, as they do while frames come
    // late on a busy machine; the line is not lost, so the exit keeps them.
    ecu.Stop_Streaming();
    const int at_silence = Realtime_Recorder.Log_Sample_Count();
    ASSERT_TRUE(Run_Until([at_silence] { return Realtime_Recorder.Log_Sample_Count() >= at_silence + 8; }, 2000));

    Tap(Qt::Key_X);
    ASSERT_TRUE(Run_Until([this] { return QFile::exists(log_path); }, 3000));
    EXPECT_FALSE(Recording());
    const auto log = Written_Log();
    ASSERT_TRUE(log);
    EXPECT_GE(log->Samples.size(), static_cast<size_t>(at_silence + 8));
    EXPECT_EQ(static_cast<int>(log->Samples.size()), Realtime_Recorder.Log_Sample_Count());
    Expect_Whole_File(*log);
}

TEST_F(Realtime_Logging_Test, TermIntAndHupEndTheProgramAsExitDoes)
{
    // A session logging out, `kill`, Ctrl+C or a closed terminal: the
    // recording is saved and the serial line gets its settings back.
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        QFile::remove(log_path);
        Test_Ecu ecu;
        const std::optional<termios> before = Line_Settings(ecu.Slave_Path());
        ASSERT_TRUE(before);
        Connect_To(ecu);
        Use_Log_Path(log_path);
        Tap(Qt::Key_L);
        ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 3; }, 3000));

        ASSERT_EQ(::raise(signal_number), 0);
        ASSERT_TRUE(Run_Until([this] { return QFile::exists(log_path); }, 5000));
        EXPECT_TRUE(Shutdown_Requested());
        EXPECT_FALSE(Recording());
        const auto log = Written_Log();
        ASSERT_TRUE(log);
        EXPECT_GE(log->Samples.size(), 3u);
        Expect_Whole_File(*log);
        EXPECT_FALSE(PORT().PortOpen());
        const std::optional<termios> after = Line_Settings(ecu.Slave_Path());
        ASSERT_TRUE(after);
        EXPECT_EQ(after->c_iflag, before->c_iflag);
        EXPECT_EQ(after->c_oflag, before->c_oflag);
        EXPECT_EQ(after->c_cflag, before->c_cflag);
        EXPECT_EQ(after->c_lflag, before->c_lflag);
        EXPECT_EQ(cfgetospeed(&*after), cfgetospeed(&*before));
        EXPECT_EQ(std::memcmp(after->c_cc, before->c_cc, sizeof before->c_cc), 0);
        TearDown();
    }
}

TEST_F(Realtime_Logging_Test, TheHourEndsTheRecordingAcrossMidnightWithItsMessage)
{
    Start_Program();
    Use_Log_Path(log_path);
    frm_Main& main_window = Main_Window();
    main_window.Enable_Menus();
    Live_Frame.Chip_Code = Chip_Single_A; // no ECU: the frame stays as set
    Manual_Clock clock{QDateTime(QDate(2026, 12, 13), QTime(23, 20), Qt::UTC)};

    main_window.submnu_Log->trigger();
    ASSERT_EQ(Realtime_Recorder.Log_Sample_Count(), 1);
    clock.Advance_Ms(59 * 60000 + 59000); // 00:19:59 on the wall clock
    ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 2; }, 2000));
    // Shown at the window's pace.
    EXPECT_TRUE(Run_Until(
        [&] { return main_window.lbl_Panel(3)->text().startsWith(QStringLiteral("  Logged Time : 59 min, 59 sec, ")); },
        2000))
        << main_window.lbl_Panel(3)->text().toStdString();
    EXPECT_TRUE(Recording());

    clock.Advance_Ms(1000);
    ASSERT_TRUE(Run_Until([this] { return !script.Boxes().empty(); }, 2000));
    const Box_Request& box = script.Boxes().front();
    EXPECT_EQ(box.Text, QStringLiteral("The Data Logger has reached it's time limit of one hour.\r\n\r\n"
                                       "To save your data press 'Ok'\r\n"
                                       "After saving Press 'S' on the keyboard to view your Logging."));
    EXPECT_EQ(box.Icon, Box_Icon::Information);
    EXPECT_EQ(box.Title, QStringLiteral("Ostrevane"));
    EXPECT_FALSE(Recording());
    EXPECT_EQ(Log_Caption(), QStringLiteral("Activate Logging - L"));
    EXPECT_TRUE(main_window.submnu_Load->isEnabled());

    Run_For(150); // no second message, no further sample
    EXPECT_EQ(script.Boxes().size(), 1u);
    const auto log = Written_Log();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Header.Log_Chip_Code, 50);
    for (const Log_Sample& sample : log->Samples)
        EXPECT_LE(sample.Elapsed_Min, 59);
    EXPECT_EQ(log->Samples.back().Elapsed_Min, 59);
    EXPECT_EQ(log->Samples.back().Elapsed_Sec, 59);
}

TEST_F(Realtime_Logging_Test, AFailedSaveIsReportedAndTheSamplesCanBeSavedAgain)
{
    Start_Program();
    const QString unreachable = dir.filePath(QStringLiteral("no such folder/run.osl"));
    Use_Log_Path(unreachable);
    frm_Main& main_window = Main_Window();
    main_window.Enable_Menus();
    Live_Frame.Chip_Code = Chip_Fuel;

    main_window.submnu_Log->trigger();
    ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 3; }, 3000));
    main_window.submnu_Log->trigger();
    ASSERT_EQ(script.Boxes().size(), 1u);
    const Box_Request& box = script.Boxes().front();
    EXPECT_TRUE(box.Text.startsWith(QStringLiteral("Cannot write the file %1: ").arg(unreachable))) << box.Text.toStdString();
    EXPECT_TRUE(box.Text.endsWith(QStringLiteral("\r\n\r\nThe logged data is kept until logging starts again.")));
    EXPECT_EQ(box.Icon, Box_Icon::Exclamation);

    const int kept = Realtime_Recorder.Log_Sample_Count();
    EXPECT_GE(kept, 3);
    Use_Log_Path(log_path);
    main_window.Save_Recorded_Log();
    EXPECT_EQ(script.Boxes().size(), 1u);
    const auto log = Written_Log();
    ASSERT_TRUE(log);
    EXPECT_EQ(static_cast<int>(log->Samples.size()), kept);
}
