// Saves that fail on a full disk or in a read-only folder, as the user meets
// them in the running program: the file kept before is untouched, no partial
// copy lies beside it, and a message names the file.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/link_table.h"
#include "core/path_helpers.h"
#include "ecu/ecu_frame.h"
#include "logging/frm_log.h"
#include "logging/log_command_button.h"
#include "logging/frm_log_path.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "platform/settings_store.h"
#include "platform/text_file.h"
#include "shell/frm_main.h"
#include "support/failing_writes.h"
#include "support/log_files.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"
#include "transfer/frm_log_data.h"

namespace {

// A file that is missing or cannot be opened reads as an empty array, so a kept file that vanished
// compares unequal to the non-empty bytes read before the save.
QByteArray Read_File(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test reads the target's bytes and its folder listing, makes the save fail inside a block of
// its own, and compares both once that block has closed. The parameter picks the kind of failure.
class Interrupted_Save_Test : public Program_Fixture, public ::testing::WithParamInterface<Failure> {
protected:
    // A fatal failure here keeps the test body from running, so no test builds paths from a folder
    // that was never made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void TearDown() override
    {
        // The viewer is reached through a shared instance that outlives the test, so it is
        // unloaded here, before the base class takes the program down.
        frm_Log::Instance().Unload();
        Program_Fixture::TearDown();
    }

    // The file holds what it held, and nothing else appeared in its folder.
    static void Expect_Untouched(const QString& path, const QByteArray& before, const QStringList& folder_before)
    {
        EXPECT_EQ(Read_File(path), before) << path.toStdString();
        EXPECT_EQ(Folder_Files(path), folder_before) << path.toStdString();
    }

    // Takes the file's path and lists the folder around it. Hidden and system entries count too,
    // so a leftover copy with a dot name is seen, and sorting by name makes two listings
    // comparable.
    static QStringList Folder_Files(const QString& path)
    {
        return QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    void Expect_One_Box_Naming(const QString& path, const QString& start)
    {
        // Exactly one box may have appeared. The count is asserted first because front() on an
        // empty list is undefined.
        ASSERT_EQ(script.Boxes().size(), 1u);
        const QString& text = script.Boxes().front().Text;
        EXPECT_TRUE(text.startsWith(start)) << text.toStdString();
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_P(Interrupted_Save_Test, ARecordingThatCannotBeWrittenAtItsStopKeepsTheOldLogAndItsSamples)
{
    Start_Program();
    std::vector<Log_Sample> old_samples = Make_Log_Samples(40, [](int sample, int) { return float(sample); });
    const QString path = dir.filePath(QStringLiteral("run.osl"));
    Write_Test_Log(path, old_samples);
    // Taken after the old log is written and before anything can fail, so the listing already
    // includes run.osl itself.
    const QByteArray before = Read_File(path);
    const QStringList folder_before = Folder_Files(path);
    ASSERT_TRUE(Set_Log_Path(path).Saved);
    frm_Main& main_window = Main_Window();
    main_window.Enable_Menus();
    Live_Frame.Chip_Code = Chip_Fuel;

    // The same menu action starts the recording here and stops it below; the stop is what writes
    // the file.
    main_window.submnu_Log->trigger();
    ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 3; }, 3000));
    {
        const Failing_Writes failing(GetParam(), path, 256); // two of the file's 128-byte slots
        main_window.submnu_Log->trigger();
    }

    Expect_One_Box_Naming(path, QStringLiteral("Cannot write the file ") + path + QStringLiteral(": "));
    EXPECT_TRUE(script.Boxes().front().Text.endsWith(QStringLiteral("The logged data is kept until logging starts again.")));
    Expect_Untouched(path, before, folder_before);
    EXPECT_FALSE(main_window.Logging_Active);
    EXPECT_TRUE(Realtime_Recorder.Unsaved());
    // At least three, not exactly three: more samples can arrive between the wait above and the
    // stop.
    EXPECT_GE(Realtime_Recorder.Log_Sample_Count(), 3);
}

TEST_P(Interrupted_Save_Test, TheViewersSaveOverAFileThatCannotBeWrittenKeepsThatFile)
{
    Start_Program();
    QDir().mkpath(App_Path());
    // This log is the one the viewer loads. Its values differ from those of the file to be
    // overwritten, which holds 20 samples equal to their channel number, so a replaced file would
    // show.
    Write_Test_Log(Default_Log_File(), Make_Log_Samples(500, [](int sample, int channel) {
                       return float((sample + channel) % 100);
                   }));
    const QString path = dir.filePath(QStringLiteral("kept.osl"));
    Write_Test_Log(path, Make_Log_Samples(20, [](int, int channel) { return float(channel); }));
    const QByteArray before = Read_File(path);
    const QStringList folder_before = Folder_Files(path);
    Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    frm_Log::Instance().Activate_Link_Processing();
    ASSERT_TRUE(frm_Log::Instance().Is_Loaded());

    // Both answers are queued before the click, because the dialogs open and are answered while
    // the click is being handled.
    script.Answer_File(path);
    script.Answer(Box_Result::Yes); // overwrite it
    {
        const Failing_Writes failing(GetParam(), path, 4096); // the 500 samples need far more
        QTest::mouseClick(frm_Log::Instance().pic_Save, Qt::LeftButton);
    }

    // The overwrite question comes first and the failure second; the count is asserted before
    // either is indexed.
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith(QStringLiteral("Are u sure you want to Overwrite")));
    const QString& text = script.Boxes()[1].Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot write the file ") + path + QStringLiteral(": ")))
        << text.toStdString();
    Expect_Untouched(path, before, folder_before);
    EXPECT_TRUE(frm_Log::Instance().Is_Loaded());
}

TEST_P(Interrupted_Save_Test, ALogPathTheSettingsFileCannotTakeLeavesThatFileAsItWas)
{
    Start_Program();
    // A first save that succeeds gives the settings file contents to compare and a path to fall
    // back to.
    ASSERT_TRUE(Set_Log_Path(QStringLiteral("/old/run.osl")).Saved);
    const QString settings = Settings_File(QStringLiteral("Ostrevane"));
    const QByteArray before = Read_File(settings);
    const QStringList folder_before = Folder_Files(settings);
    // Starts as true, so only a false returned by the save itself can satisfy the check below.
    bool stored = true;
    {
        const Failing_Writes failing(GetParam(), settings, 16);
        stored = frm_Log_Path::Instance().Save_Default_Log_Path(dir.filePath(QStringLiteral("new/run.osl")));
    }

    EXPECT_FALSE(stored);
    Expect_One_Box_Naming(settings, QStringLiteral("The settings could not be saved in ") + settings);
    EXPECT_EQ(script.Boxes().front().Title, QStringLiteral("Settings Not Saved"));
    Expect_Untouched(settings, before, folder_before);
    EXPECT_EQ(Get_Log_Path(), QStringLiteral("/old/run.osl"));
}

TEST_P(Interrupted_Save_Test, AnUploadedLogThatCannotBeWrittenKeepsTheOldKvl)
{
    Test_Ecu_Options options;
    options.Baud = 115200;
    options.Bulk_Timeout_Ms = 15000; // an ECU that waits for a program a busy machine holds up
    Test_Ecu ecu(options);
    ecu.Set_Log_Buffer(std::string(1000, '\x41'));
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const QString path = dir.filePath(QStringLiteral("log.kvl"));
    // An empty result means the write succeeded. The old file is 8 bytes repeated 100 times, 800
    // bytes in all.
    ASSERT_TRUE(Write_Bytes_Atomic(path, QByteArray("12\r\n34\r\n").repeated(100)).isEmpty());
    const QByteArray before = Read_File(path);
    const QStringList folder_before = Folder_Files(path);
    {
        // Each line takes at least a digit and its line ending, 3 bytes, so the log needs at least
        // 159,744 bytes against the 2000 allowed.
        const Failing_Writes failing(GetParam(), path, 2000); // the 53,248 lines need far more
        const int slot = Set_Link(QStringLiteral("SFile"), QStringLiteral("Start"));
        // The target path goes into the link's row before the link is processed, since processing
        // it starts the upload.
        Link_Table[static_cast<size_t>(slot)].Link_File = path;
        frm_Log_Data::Instance().Activate_Link_Processing();
    }

    Expect_One_Box_Naming(path, QStringLiteral("The log file ") + path + QStringLiteral(" could not be written"));
    EXPECT_TRUE(script.Boxes().front().Text.endsWith(QStringLiteral("Control Unit data was not saved to file.")));
    Expect_Untouched(path, before, folder_before);
    EXPECT_TRUE(Main_Window().menuBar()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Failures, Interrupted_Save_Test,
                         ::testing::Values(Failure::Full_Disk, Failure::Read_Only_Folder),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so each failure gets a plain word of its own.
                             return info.param == Failure::Full_Disk ? "FullDisk" : "ReadOnlyFolder";
                         });
