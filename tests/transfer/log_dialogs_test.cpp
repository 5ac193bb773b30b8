// The ECU-log target dialog and the ECU-log file dialog: what they hand on,
// what they refuse, and what they tell the user.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "core/link_table.h"
#include "core/path_helpers.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "logging/frm_log_load.h"
#include "logging/frm_logged_maps.h"
#include "support/dialog_test_support.h"
#include "support/program_fixture.h"
#include "transfer/frm_log_save.h"

using namespace Dialog_Test_Support;

namespace {

// Drives the ECU-log target dialog and the ECU-log file dialog as a user would, by typed paths and
// mouse clicks. The fixture gives each test an empty recent list and a folder of its own, and
// marks the connection as up without an ECU behind it. A Fake_Transfer takes the uploads, while
// the log viewer is the program's own window. After each action the tests compare the scripted
// message boxes, the stored recent list and the count of links still in use.
class Log_Dialogs_Test : public Program_Fixture {
protected:
    void SetUp() override
    {
        Clear_Recent();
        // The process id keeps test programs running side by side out of each other's folder; the
        // removal below clears what an earlier process with the same id left.
        folder = QDir::tempPath() + QStringLiteral("/hE_logs_%1").arg(QCoreApplication::applicationPid());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Start_Program();
        Connection.Connection_State = State_Connected;
    }
    void TearDown() override
    {
        Reset_Transfer_Access();
        Program_Fixture::TearDown();
        Clear_Recent();
        QDir(folder).removeRecursively();
    }
    static void Enter(File_Dialog_Frame& dialog, const QString& path)
    {
        dialog.Show_Window();
        // Typed keys join the text already in the field, so a leftover path would become part of
        // the new one.
        dialog.cmb_Recent->clear();
        QTest::keyClicks(dialog.cmb_Recent, path);
        QTest::keyClick(dialog.cmb_Recent, Qt::Key_Return);
    }
    void Make_File(const QString& path)
    {
        QFile file(path);
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString folder;
};

} // namespace

TEST_F(Log_Dialogs_Test, TheUploadTargetIsCompletedAndHandedOnOnlyFromTheAuxChip)
{
    Fake_Transfer upload;
    upload.Install(Transfer_Kind::Log_Upload);
    frm_Log_Save& dialog = frm_Log_Save::Instance();

    Live_Frame.Chip_Code = Chip_Fuel; // the user switched chips meanwhile
    Enter(dialog, folder + QStringLiteral("/run"));
    EXPECT_TRUE(upload.Calls.empty());
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, QStringLiteral("The ECU is not on its aux chip (chip code 40), which keeps "
                                                          "the log. Nothing was uploaded."));
    EXPECT_TRUE(dialog.isVisible());
    // Still the text as typed, without .kvl: the refusal leaves the field alone.
    EXPECT_EQ(dialog.Path_Text(), folder + QStringLiteral("/run"));
    EXPECT_TRUE(Stored_Recent().isEmpty());

    Live_Frame.Chip_Code = Chip_Aux;
    script.Clear();
    Enter(dialog, folder + QStringLiteral("/new/run.txt"));
    ASSERT_EQ(upload.Calls.size(), 1u);
    EXPECT_EQ(upload.Calls[0].Source, QStringLiteral("SFile"));
    EXPECT_EQ(upload.Calls[0].Command, QStringLiteral("Start"));
    // Only .kvl counts as the ending, so run.txt keeps its .txt and becomes run.txt.kvl.
    EXPECT_EQ(upload.Calls[0].File, folder + QStringLiteral("/new/run.txt.kvl"));
    EXPECT_TRUE(QDir(folder + QStringLiteral("/new")).exists());
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Stored(0), folder + QStringLiteral("/new/run.txt.kvl"));
    EXPECT_FALSE(dialog.Is_Loaded());
    EXPECT_EQ(Links_Used, 0);

    // An existing target: No keeps the dialog open and hands nothing on.
    Make_File(folder + QStringLiteral("/old.kvl"));
    script.Clear();
    // Queued before Enter, because the question is asked and answered while the key press is still
    // being handled.
    script.Answer(Box_Result::No);
    // The typed .KVL is turned into .kvl, which is how the name meets the existing old.kvl even
    // where file names are case-sensitive.
    Enter(dialog, folder + QStringLiteral("/old.KVL"));
    // Still the one call from the upload above, as clearing the script does not empty the fake's
    // list.
    EXPECT_EQ(upload.Calls.size(), 1u);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, "Over Write Existing File " + folder + "/old.kvl");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Log_Dialogs_Test, TheLogFileIsCompletedThenTestedAndOnlyAFileReachesTheViewer)
{
    frm_Log_Load& dialog = frm_Log_Load::Instance();
    {
        // A whole log: the viewer tells the user about a file it cannot show.
        QFile file(folder + QStringLiteral("/run.kvl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 53248 lines are 26 times the 2048 numbers of a chip image. The enclosing block then
        // destroys the QFile, which flushes and closes it before the dialog looks.
        file.write(QByteArray("0\r\n").repeated(53248));
    }

    // No such file: the completed name is named, the dialog stays, nothing is handed on.
    Enter(dialog, folder + QStringLiteral("/gone"));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, "The File " + folder + "/gone.kvl does not exist.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(frm_Logged_Maps::Instance().Is_Loaded());
    EXPECT_NE(frm_Logged_Maps::Instance().Log_Path(), folder + QStringLiteral("/gone.kvl"));
    EXPECT_TRUE(Stored_Recent().isEmpty());

    // The name without its ending finds the file: no box, the viewer opens on it.
    script.Clear();
    Enter(dialog, folder + QStringLiteral("/run"));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(frm_Logged_Maps::Instance().Log_Path(), folder + QStringLiteral("/run.kvl"));
    EXPECT_TRUE(frm_Logged_Maps::Instance().Is_Loaded());
    EXPECT_FALSE(dialog.Is_Loaded());
    EXPECT_EQ(Stored(0), folder + QStringLiteral("/run.kvl"));
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Log_Dialogs_Test, ADoubleClickOnAnEntryOpensItAndTheListStaysSingle)
{
    // Empty files are enough here: the test checks the path handed on and the list, not whether
    // the viewer can show them.
    Make_File(folder + QStringLiteral("/a.kvl"));
    Make_File(folder + QStringLiteral("/b.kvl"));
    Store_Recent({folder + "/a.kvl", folder + "/b.kvl"});
    frm_Log_Load& dialog = frm_Log_Load::Instance();
    dialog.Show_Window();
    QListWidget* list = dialog.lst_Recent;
    // The rectangle is in viewport coordinates, so the clicks go to the viewport. Row 1 is b.kvl,
    // not the head, so a change of order can be seen.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(frm_Logged_Maps::Instance().Log_Path(), folder + QStringLiteral("/b.kvl"));
    // b.kvl moves from L1 to L0 and a.kvl slips to L1; a second entry for b.kvl would make three.
    EXPECT_EQ(Stored_Recent(), (QStringList{"L0=" + folder + "/b.kvl", "L1=" + folder + "/a.kvl"}));
    EXPECT_EQ(Links_Used, 0);
}
