// The map-file save and load dialogs against Test_Ecu: the chip commands on
// the wire, the files named and handed over, the recent list, and where a
// sequence stops.
#include <algorithm>
#include <sys/stat.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/path_helpers.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "map_screens/frm_tuner.h"
#include "platform/text_file.h"
#include "shell/frm_main.h"
#include "support/dialog_test_support.h"
#include "support/map_files.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_save.h"
#include "transfer/frm_pro_load.h"

using namespace Dialog_Test_Support;

namespace {

// A screen that notes the links it is handed, loaded beside the dialog.
class Recording_Window : public Link_Window {
public:
    QString Caption() const override { return QStringLiteral("Recorder"); }
    void Process_Link_Data() override
    {
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        Received << link.Link_Command;
        Stopped = link.Link_Command == QLatin1String("Pause");
    }
    QStringList Received;
};

std::string Image_Of(char seed)
{
    std::string image(Chip_Size, '\0');
    for (int i = 0; i < Chip_Size; ++i)
        image[static_cast<size_t>(i)] = static_cast<char>((i * 7 + seed) & 0xFF);
    return image;
}

// The chip commands among the bytes, each run of repeats shown once.
std::string Chip_Commands(const std::string& received)
{
    std::string commands;
    for (char c : received)
        if ((c == 'X' || c == 'Y' || c == 'W') && (commands.empty() || commands.back() != c))
            commands += c;
    return commands;
}

class Map_File_Dialogs_Test : public Program_Fixture {
protected:
    void SetUp() override
    {
        Clear_Recent();
        folder = QDir::tempPath() + QStringLiteral("/hE_maps_%1").arg(QCoreApplication::applicationPid());
        QDir(folder).removeRecursively();
    }
    void TearDown() override
    {
        Window_Registry::Unload(&recorder);
        Reset_Transfer_Access();
        Program_Fixture::TearDown();
        Clear_Recent();
        QDir(folder).removeRecursively();
    }


    // Opens the dialog beside a recording screen, types the path and presses Enter.
    void Run_Dialog(File_Dialog_Frame& dialog, const QString& path)
    {
        Window_Registry::Load(&recorder);
        dialog.Show_Window();
        // Typed where the keys are, as a user types: a letter sent past the
        // focus would count as a polled key of the main window.
        Run_Until([&] { return dialog.isActiveWindow(); }, 5000);
        dialog.cmb_Recent->setFocus();
        dialog.cmb_Recent->clear();
        QTest::keyClicks(dialog.cmb_Recent, path);
        QTest::keyClick(dialog.cmb_Recent, Qt::Key_Return);
    }

    static void Write_Map(const QString& path, const std::string& image)
    {
        QDir().mkpath(QFileInfo(path).path());
        Write_Map_File(path, image);
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString folder;
    Recording_Window recorder;
};

} // namespace

TEST_F(Map_File_Dialogs_Test, ThreeChipsSavedUnderOneNameLoadBackIntoABlankEcu)
{
    Test_Ecu ecu;
    const std::string trig = Image_Of(1), aux = Image_Of(3);
    std::string fuel = Image_Of(2);
    // Setup values the setup read after the load would otherwise repair in the ECU.
    fuel[62 * 32 + 1] = 1;
    fuel[63 * 32 + 15] = 40;
    ecu.Set_Chip_Image(Ecu_Chip::Trig, trig);
    ecu.Set_Chip_Image(Ecu_Chip::Fuel, fuel);
    ecu.Set_Chip_Image(Ecu_Chip::Aux, aux);
    Connect_To(ecu);

    // Saved: three files of one base name, each chip selected on the wire first.
    const QString base = folder + QStringLiteral("/sub/run");
    Run_Dialog(frm_File_Save::Instance(), base);
    EXPECT_TRUE(script.Boxes().empty()) << (script.Boxes().empty() ? "" : script.Boxes().front().Text.toStdString());
    // Each chip selected on the wire first, and the ECU back on its fuel
    // chip's page 0 after, where the screen that opened the dialog stands.
    EXPECT_EQ(Chip_Commands(ecu.Received()), "XYWY");
    EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Fuel);
    EXPECT_EQ(ecu.Page(), 0);
    for (const char* ext : {".kvt", ".kvf", ".kva"})
        EXPECT_TRUE(File_Exists(base + QLatin1String(ext))) << ext;
    EXPECT_EQ(Stored_Recent(), (QStringList{"L0=" + base + ".kva", "L1=" + base + ".kvf", "L2=" + base + ".kvt"}));
    EXPECT_FALSE(frm_File_Save::Instance().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
    EXPECT_FALSE(recorder.Stopped);
    EXPECT_TRUE(Read(base + ".kvt") != Read(base + ".kvf"));
    EXPECT_TRUE(Read(base + ".kvf") != Read(base + ".kva"));

    // A blank ECU gets them back chip by chip.
    const std::string blank(Chip_Size, '\0');
    for (Ecu_Chip chip : {Ecu_Chip::Trig, Ecu_Chip::Fuel, Ecu_Chip::Aux})
        ecu.Set_Chip_Image(chip, blank);
    ecu.Clear_Received();
    recorder.Received.clear();
    Run_Dialog(frm_File_Load::Instance(), base + QStringLiteral(".kva"));
    EXPECT_TRUE(script.Boxes().empty()) << (script.Boxes().empty() ? "" : script.Boxes().front().Text.toStdString());
    EXPECT_EQ(Chip_Commands(ecu.Received()).substr(0, 3), "XYW");
    // The write sends the few values the ECU would take for commands as their neighbours.
    EXPECT_TRUE(ecu.Chip_Image(Ecu_Chip::Trig) == As_Stored_By_Ecu(trig));
    EXPECT_TRUE(ecu.Chip_Image(Ecu_Chip::Fuel) == As_Stored_By_Ecu(fuel));
    EXPECT_TRUE(ecu.Chip_Image(Ecu_Chip::Aux) == As_Stored_By_Ecu(aux));
    EXPECT_NE(As_Stored_By_Ecu(trig), As_Stored_By_Ecu(fuel));
    EXPECT_TRUE(recorder.Received.contains(QStringLiteral("LReset")));
    EXPECT_FALSE(frm_File_Load::Instance().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Map_File_Dialogs_Test, ABareNameGoesToTheMapsFolderAndOneSavedBeforeIsStillFound)
{
    // A name without a folder: the set goes to Maps/Kvt in the data folder,
    // made for it. A set saved by a bare name in the data folder itself,
    // where such names went before, still loads by that name.
    Test_Ecu ecu;
    Connect_To(ecu);
    Fake_Transfer reader;
    reader.Install(Transfer_Kind::Chip_Read);
    Fake_Transfer writer;
    writer.Install(Transfer_Kind::Chip_Write);
    QDir(Kvt_Folder()).removeRecursively();

    Run_Dialog(frm_File_Save::Instance(), QStringLiteral("run"));
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    const QString saved = Kvt_Folder() + QStringLiteral("run");
    EXPECT_EQ(reader.Files(), (QStringList{saved + ".kvt", saved + ".kvf", saved + ".kva"}));
    EXPECT_TRUE(QFileInfo(Kvt_Folder()).isDir());

    const QString kept = App_Path() + QStringLiteral("old");
    for (const char* ext : {".kvt", ".kvf", ".kva"})
        Write_Map(kept + QLatin1String(ext), Image_Of(ext[3]));
    Run_Dialog(frm_File_Load::Instance(), QStringLiteral("old"));
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(writer.Files(), (QStringList{kept + ".kvt", kept + ".kvf", kept + ".kva"}));
}

TEST_F(Map_File_Dialogs_Test, TheTrigFileExistsAndTheAnswerIsNo)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Fake_Transfer reader;
    reader.Install(Transfer_Kind::Chip_Read);
    QDir().mkpath(folder);
    QFile existing(folder + QStringLiteral("/run.kvt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    Store_Recent({QStringLiteral("/old")});

    script.Answer(Box_Result::No);
    Run_Dialog(frm_File_Save::Instance(), folder + QStringLiteral("/run.KVA"));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, QStringLiteral("Over Write Existing File ") + folder + QStringLiteral("/run.kvt"));
    EXPECT_EQ(script.Boxes().front().Icon, Box_Icon::Question);
    EXPECT_EQ(script.Beeps(), 1);
    EXPECT_TRUE(reader.Calls.empty());
    EXPECT_EQ(Stored_Recent(), QStringList{QStringLiteral("L0=/old")});
    frm_File_Save& dialog = frm_File_Save::Instance();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog.Path_Text(), folder + QStringLiteral("/run.kvt"));
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Map_File_Dialogs_Test, TheSaveStopsWhenAChipDoesNotAnswerOrATransferFails)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Fake_Transfer reader;
    reader.Install(Transfer_Kind::Chip_Read);
    ecu.Ignore_Command('Y');
    Run_Dialog(frm_File_Save::Instance(), folder + QStringLiteral("/run"));
    EXPECT_EQ(reader.Files(), QStringList{folder + QStringLiteral("/run.kvt")});
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text,
              QStringLiteral("The ECU did not switch to the fuel chip (chip code 30) within 5 seconds. The save was stopped."));
    EXPECT_EQ(ecu.Received().find('W'), std::string::npos);
    EXPECT_FALSE(frm_File_Save::Instance().Is_Loaded()); // not left loaded and unseen
    EXPECT_EQ(Links_Used, 0);

    // The read of the trig chip fails: nothing more is read.
    ecu.Ignore_Command('Y', false);
    script.Clear();
    reader.Calls.clear();
    reader.Work = [](const QString&) { return false; };
    Run_Dialog(frm_File_Save::Instance(), folder + QStringLiteral("/two"));
    EXPECT_EQ(reader.Files(), QStringList{folder + QStringLiteral("/two.kvt")});
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, QStringLiteral("The save was stopped: the fuel and aux chips were not saved."));
    EXPECT_EQ(Links_Used, 0);
    // Only the file the read completed heads the recent list.
    EXPECT_EQ(Stored_Recent(), QStringList{"L0=" + folder + "/run.kvt"});
}

TEST_F(Map_File_Dialogs_Test, APathThatCannotBeMadeIsToldOnceForAllThreeChips)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Fake_Transfer reader;
    reader.Install(Transfer_Kind::Chip_Read);
    QDir().mkpath(folder);
    QFile plain(folder + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly)); // a file where the folder would have to be
    plain.close();
    Run_Dialog(frm_File_Save::Instance(), folder + QStringLiteral("/plain/run"));
    EXPECT_TRUE(reader.Calls.empty());
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes().front().Text, "The Path " + folder + "/plain/run.kvt is invalid.");
    EXPECT_TRUE(frm_File_Save::Instance().isVisible()); // the name can be mended
    EXPECT_TRUE(Stored_Recent().isEmpty());
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Map_File_Dialogs_Test, TheLoadSkipsAMissingFileAndAlwaysEndsWithTheReset)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Fake_Transfer writer;
    writer.Install(Transfer_Kind::Chip_Write);
    for (const char* ext : {".kvt", ".kva"})
        Write_Map(folder + QStringLiteral("/run") + QLatin1String(ext), Image_Of(1));
    Live_Frame.Chip_Code = Chip_Trig;
    Run_Dialog(frm_File_Load::Instance(), folder + QStringLiteral("/run.kvf"));
    EXPECT_EQ(writer.Files(), (QStringList{folder + "/run.kvt", folder + "/run.kva"}));
    ASSERT_EQ(writer.Calls.size(), 2u);
    EXPECT_EQ(writer.Calls[0].Source, QStringLiteral("LFile"));
    EXPECT_EQ(writer.Calls[0].Command, QStringLiteral("Start"));
    EXPECT_EQ(writer.Calls[0].Chip_Code, Chip_Trig);
    EXPECT_EQ(writer.Calls[1].Chip_Code, Chip_Aux);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, "The File " + folder + "/run.kvf does not exist.");
    EXPECT_EQ(script.Boxes().front().Icon, Box_Icon::Critical);
    EXPECT_EQ(recorder.Received.count(QStringLiteral("LReset")), 1);
    EXPECT_FALSE(frm_File_Load::Instance().Is_Loaded());
    EXPECT_EQ(Stored(0), folder + "/run.kva");
    EXPECT_EQ(Stored(1), folder + "/run.kvt");
    EXPECT_EQ(Links_Used, 0);

    // A failed write stops the chips after it; the end steps still run.
    script.Clear();
    writer.Calls.clear();
    recorder.Received.clear();
    writer.Work = [](const QString&) { return false; };
    Run_Dialog(frm_File_Load::Instance(), folder + QStringLiteral("/run"));
    EXPECT_EQ(writer.Files(), QStringList{folder + "/run.kvt"});
    // The whole set is looked at first: the missing file is named before any write.
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].Text, "The File " + folder + "/run.kvf does not exist.");
    EXPECT_EQ(script.Boxes()[1].Text, QStringLiteral("The load was stopped: the fuel and aux chips were not written."));
    EXPECT_EQ(recorder.Received.count(QStringLiteral("LReset")), 1);
    EXPECT_FALSE(frm_File_Load::Instance().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);

    // Stopped at the fuel chip, one chip is left out.
    Write_Map(folder + QStringLiteral("/run.kvf"), Image_Of(2));
    script.Clear();
    writer.Calls.clear();
    writer.Work = [](const QString& file) { return !file.endsWith(QStringLiteral(".kvf")); };
    Run_Dialog(frm_File_Load::Instance(), folder + QStringLiteral("/run"));
    EXPECT_EQ(writer.Files(), (QStringList{folder + "/run.kvt", folder + "/run.kvf"}));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, QStringLiteral("The load was stopped: the aux chip was not written."));
}

TEST_F(Map_File_Dialogs_Test, ADamagedFileOfASetIsFoundBeforeAnyChipIsWritten)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    const std::string images[] = {Image_Of(1), Image_Of(2), Image_Of(3)};
    const char* extensions[] = {".kvt", ".kvf", ".kva"};
    const std::string before = ecu.Chip_Image(Ecu_Chip::Trig) + ecu.Chip_Image(Ecu_Chip::Fuel)
                               + ecu.Chip_Image(Ecu_Chip::Aux);
    struct Row {
        int File;
        int Line; // from 0
        QByteArray Text;
    };
    // Line 2048 given a text is a 2049th number.
    const Row rows[] = {{1, 200, "5O"}, {2, 0, "256"}, {2, 2047, "-1"}, {2, 2048, ""}, {0, 7, "x"}, {2, 2048, "7"}};
    for (const Row& row : rows) {
        for (int i = 0; i < 3; ++i)
            Write_Map(folder + QStringLiteral("/run") + QLatin1String(extensions[i]), images[i]);
        const QString damaged = folder + QStringLiteral("/run") + QLatin1String(extensions[row.File]);
        QList<QByteArray> lines = Read(damaged).split('\n');
        if (row.Text.isEmpty())
            lines = lines.mid(0, 2047); // a line short
        else
            lines[row.Line] = row.Text + '\r';
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n'));
        file.close();
        script.Clear();
        ecu.Clear_Received();

        Run_Dialog(frm_File_Load::Instance(), folder + QStringLiteral("/run"));
        const std::string where = damaged.toStdString() + " line " + std::to_string(row.Line);
        ASSERT_EQ(script.Boxes().size(), 1u) << where << script.Box_Texts();
        const QString text = script.Boxes().front().Text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("The map file ") + damaged + QStringLiteral(" cannot be loaded: ")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(". No chip was written."))) << text.toStdString();
        Run_For(200);
        EXPECT_EQ(ecu.Received(), "") << where; // no chip command, no write
        EXPECT_TRUE(ecu.Chip_Image(Ecu_Chip::Trig) + ecu.Chip_Image(Ecu_Chip::Fuel) + ecu.Chip_Image(Ecu_Chip::Aux)
                    == before)
            << where;
        // The dialog stays with the damaged file's name for another try.
        EXPECT_TRUE(frm_File_Load::Instance().isVisible()) << where;
        EXPECT_EQ(frm_File_Load::Instance().Path_Text(), damaged);
        frm_File_Load::Instance().Unload();
    }
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Map_File_Dialogs_Test, ASetMemberThatIsThereButNoReadableFileIsNamedAndNothingIsSent)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    const std::string before = ecu.Chip_Image(Ecu_Chip::Trig) + ecu.Chip_Image(Ecu_Chip::Fuel)
                               + ecu.Chip_Image(Ecu_Chip::Aux);
    struct Row {
        const char* Member;
        void (*Make)(const QString& path);
        const char* Why;
    };
    const Row rows[] = {
        {".kva", [](const QString& path) { QDir().mkpath(path); }, "it is a folder"},
        // Never opened: an open for reading would wait for a writer.
        {".kvf", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
         "it is a named pipe, not a file"},
        {".kvt", [](const QString& path) { QFile::link(path, path); },
         "it cannot be opened: Too many levels of symbolic links"},
        // The process's own memory: a regular file whose first bytes fail to read.
        {".kva", [](const QString& path) { QFile::link(QStringLiteral("/proc/self/mem"), path); },
         "it cannot be read: Input/output error"},
    };
    for (const Row& row : rows) {
        QDir(folder).removeRecursively();
        for (const char* ext : {".kvt", ".kvf", ".kva"})
            if (qstrcmp(ext, row.Member) != 0)
                Write_Map(folder + QStringLiteral("/run") + QLatin1String(ext), Image_Of(1));
        const QString member = folder + QStringLiteral("/run") + QLatin1String(row.Member);
        row.Make(member);
        script.Clear();
        ecu.Clear_Received();

        Run_Dialog(frm_File_Load::Instance(), folder + QStringLiteral("/run"));
        ASSERT_EQ(script.Boxes().size(), 1u) << row.Why << script.Box_Texts();
        EXPECT_EQ(script.Boxes().front().Text.toStdString(),
                  ("The map file " + member + " cannot be loaded: " + row.Why + ". No chip was written.").toStdString());
        Run_For(200);
        EXPECT_EQ(ecu.Received(), "") << row.Why;
        EXPECT_TRUE(ecu.Chip_Image(Ecu_Chip::Trig) + ecu.Chip_Image(Ecu_Chip::Fuel) + ecu.Chip_Image(Ecu_Chip::Aux)
                    == before)
            << row.Why;
        EXPECT_TRUE(frm_File_Load::Instance().isVisible()) << row.Why;
        EXPECT_EQ(frm_File_Load::Instance().Path_Text(), member);
        frm_File_Load::Instance().Unload();
    }
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Map_File_Dialogs_Test, AChipIsWrittenOnlyOnceAFrameAfterItsCommandShowsIt)
{
    // The frame last drawn shows the aux chip, but the ECU has been switched
    // to its fuel chip since: the aux file still goes to the aux chip.
    Test_Ecu ecu;
    Connect_To(ecu);
    ASSERT_EQ(ecu.Selected_Chip(), Ecu_Chip::Fuel);
    const std::string fuel = ecu.Chip_Image(Ecu_Chip::Fuel);
    Write_Map(folder + QStringLiteral("/run.kva"), Image_Of(3));
    Live_Frame.Chip_Code = Chip_Aux;
    Run_Dialog(frm_File_Load::Instance(), folder + QStringLiteral("/run.kva"));
    EXPECT_EQ(script.Boxes().size(), 2u) << script.Box_Texts(); // the missing trig and fuel files
    EXPECT_EQ(Chip_Commands(ecu.Received()).substr(0, 1), "W");
    EXPECT_TRUE(ecu.Chip_Image(Ecu_Chip::Aux) == As_Stored_By_Ecu(Image_Of(3)));
    EXPECT_TRUE(ecu.Chip_Image(Ecu_Chip::Fuel) == fuel);
}

TEST_F(Map_File_Dialogs_Test, ADialogWhoseConnectionWasLostSendsNothing)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    for (const char* ext : {".kvt", ".kvf", ".kva", ".map"})
        Write_Map(folder + QStringLiteral("/run") + QLatin1String(ext), Image_Of(1));
    const QString lost =
        QStringLiteral("The connection to the ECU was lost while this dialog was open. Nothing was sent.");
    File_Dialog_Frame* dialogs[] = {&frm_File_Load::Instance(), &frm_File_Save::Instance(), &frm_Log_Save::Instance()};
    for (File_Dialog_Frame* dialog : dialogs) {
        SCOPED_TRACE(dialog->Caption().toStdString());
        Window_Registry::Load(&recorder);
        dialog->Show_Window();
        dialog->cmb_Recent->clear();
        QTest::keyClicks(dialog->cmb_Recent, folder + QStringLiteral("/run"));
        ecu.Clear_Received();
        script.Clear();
        // Lost under the open dialog (the search then probes other ports) ...
        Set_Connection_Status(State_Lost);
        QTest::keyClick(dialog->cmb_Recent, Qt::Key_Return);
        // ... and found again: the dialog still belongs to the lost connection.
        Set_Connection_Status(State_Connected);
        QTest::keyClick(dialog->cmb_Recent, Qt::Key_Return);
        Run_For(300);
        EXPECT_EQ(ecu.Received(), "");
        ASSERT_EQ(script.Boxes().size(), 2u) << script.Box_Texts();
        EXPECT_EQ(script.Boxes()[0].Text, lost);
        EXPECT_EQ(script.Boxes()[1].Text, lost);
        EXPECT_TRUE(dialog->Is_Loaded());
        dialog->Unload();
        Window_Registry::Unload(&recorder);
    }
    // The upload dialog outlives a loss the watchdog finds, while the search
    // probes the ports: Enter sends nothing anywhere.
    Window_Registry::Load(&recorder);
    frm_Log_Save& upload = frm_Log_Save::Instance();
    upload.Show_Window();
    upload.cmb_Recent->clear();
    QTest::keyClicks(upload.cmb_Recent, folder + QStringLiteral("/log"));
    ecu.Stop_Streaming();
    ASSERT_TRUE(Run_Until([] { return Connection.Connection_State != State_Connected; }, 15000));
    ecu.Clear_Received();
    script.Clear();
    if (upload.Is_Loaded()) {
        QTest::keyClick(upload.cmb_Recent, Qt::Key_Return);
        ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
        EXPECT_EQ(script.Boxes()[0].Text, lost);
    }
    Run_For(300);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_FALSE(File_Exists(folder + QStringLiteral("/log.kvl")));
}

TEST_F(Map_File_Dialogs_Test, ASingleChipEcuHasOneMapFileAndNoChipCommands)
{
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Single_Chip;
    Test_Ecu ecu(options);
    Connect_To(ecu);
    ASSERT_EQ(Live_Frame.Chip_Code, Chip_Single_A);
    Fake_Transfer reader;
    reader.Install(Transfer_Kind::Chip_Read);
    Fake_Transfer writer;
    writer.Install(Transfer_Kind::Chip_Write);

    Run_Dialog(frm_File_Save::Instance(), QStringLiteral("RUN.MAP"));
    EXPECT_EQ(reader.Files(), QStringList{Map_Folder() + QStringLiteral("RUN.map")});
    EXPECT_TRUE(script.Boxes().empty());

    Run_Dialog(frm_File_Load::Instance(), folder + QStringLiteral("/none"));
    EXPECT_TRUE(writer.Calls.empty());
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, "The File " + folder + "/none.map does not exist.");
    EXPECT_EQ(recorder.Received.count(QStringLiteral("LReset")), 1);
    EXPECT_EQ(Chip_Commands(ecu.Received()), "");
    EXPECT_EQ(Links_Used, 0);

    // An uploaded ECU log has the form of a map file, 26 times as long: it is
    // no chip image. A folder of the name is no file. Neither is written.
    QDir().mkpath(folder + QStringLiteral("/folder.map"));
    Write_Map(folder + QStringLiteral("/log.map"), std::string(53248, '\x05'));
    const struct {
        const char* Name;
        const char* Why;
    } refused[] = {{"/folder.map", "it is a folder"},
                   {"/log.map", "it holds 53248 numbers, a chip image needs exactly 2048"}};
    for (const auto& file : refused) {
        script.Clear();
        Run_Dialog(frm_File_Load::Instance(), folder + QLatin1String(file.Name));
        EXPECT_TRUE(writer.Calls.empty()) << file.Name;
        ASSERT_EQ(script.Boxes().size(), 1u) << file.Name;
        EXPECT_EQ(script.Boxes().front().Text.toStdString(),
                  ("The map file " + folder + file.Name + " cannot be loaded: " + file.Why + ". No chip was written.")
                      .toStdString());
        EXPECT_TRUE(frm_File_Load::Instance().isVisible()) << file.Name; // the name can be mended
        frm_File_Load::Instance().Unload();
    }
}

TEST_F(Map_File_Dialogs_Test, AnUploadOfAnEcuThatStaysOffItsAuxChipSaysSo)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    ecu.Ignore_Command('W');
    Main_Window().submenu_Data_Log->trigger();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, QStringLiteral("The ECU did not switch to its aux chip (chip code 40), which "
                                                          "keeps the log. The upload was not started."));
    // Nine tries, then one more "W".
    EXPECT_TRUE(ecu.Wait_For_Received(
        [](const std::string& received) { return std::count(received.begin(), received.end(), 'W') == 10; }, 3000));
}
