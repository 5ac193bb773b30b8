// The default logging path dialog as the user meets it: opened with P, what
// it shows, and what it stores (or leaves alone) on each way out.
#include <functional>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/path_helpers.h"
#include "logging/frm_log_path.h"
#include "logging/log_path_setting.h"
#include "platform/settings_store.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/file_size_limit.h"
#include "support/program_fixture.h"

namespace {

// Drives the default logging path dialog with simulated keys and clicks, then compares what it
// shows with what is stored, which folders exist and which message boxes were recorded. Tests that
// care about the opener go through Run_Command, which acts from a timer while the opening command
// waits; the others call Show_Window and work on the dialog directly. The stored path and the
// dialog instance outlive a single test, so the setting is deleted before and after each one, and
// files go into a scratch folder.
class Log_Path_Test : public Program_Fixture {
protected:
    void SetUp() override
    {
        Delete_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Logging"), QStringLiteral("Default_Path"));
        // The process id keeps test programs running side by side out of each other's folder. Ids
        // are reused, so a leftover folder of that name is removed before a fresh one is made.
        folder = QDir::tempPath() + QStringLiteral("/log_path_%1").arg(QCoreApplication::applicationPid());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        Program_Fixture::TearDown();
        // Deleted after the base class has torn down, so a value written during that step would
        // not reach the next test either.
        Delete_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Logging"), QStringLiteral("Default_Path"));
        QDir(folder).removeRecursively();
    }

    // The same instance is used for every opening and can still be asked after closing; Is_Loaded,
    // not the reference, tells whether the dialog is open.
    static frm_Log_Path& Dialog() { return frm_Log_Path::Instance(); }
    static bool Keyboard_Polling() { return Main_Window().tmr_Keyboard->Enabled(); }
    // Reads the window flag only; the real stacking order on the screen is not looked at.
    static bool Top_Most() { return Dialog().windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    static void Type(const QString& text)
    {
        // The box opens with the stored path in it, so it is cleared before the keys are sent. An
        // empty text therefore just leaves the box empty.
        Dialog().txt_Path->clear();
        QTest::keyClicks(Dialog().txt_Path, text);
    }

    // Starts the main window's command; `while_open` acts in the open dialog
    // (the command itself is held until the dialog closes). True once the
    // dialog has been open and the command has finished: the events of the
    // test's own loop run only after the command's wait has returned.
    static bool Run_Command(const std::function<void()>& start, const std::function<void()>& while_open)
    {
        // Set before while_open is called, because that callback may process events itself: the
        // timer can then fire again with the dialog still visible, and the actions would run a
        // second time inside themselves.
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!acted && Dialog().Is_Loaded() && Dialog().isVisible()) {
                acted = true;
                while_open();
            }
        });
        // Has to run before start(), which may not return until the dialog closes. From then on
        // only the timer, served by the waiting event loop, can reach the dialog.
        poll.start(10);
        start();
        // Asking for acted as well keeps a dialog that never opened, and so is not loaded either,
        // from counting as finished.
        return Run_Until([&] { return acted && !Dialog().Is_Loaded(); }, 5000);
    }

    // Holds no trailing slash, so tests append parts that begin with one.
    QString folder;
};

QString Stored() { return Get_Log_Path(); }

} // namespace

TEST(Log_Path_Value, OslIsAppendedUnlessThePathEndsInItInAnyCase)
{
    // The dot belongs to the ending: "osl" alone becomes "osl.osl". Only the very end counts, so
    // "run.osl.txt" still gets the suffix, and a trailing dot is kept, which turns "/logs/run."
    // into "/logs/run..osl".
    const struct {
        const char* Given;
        const char* Stored;
    } cases[] = {
        {"/home/u/logs/run", "/home/u/logs/run.osl"}, {"/home/u/logs/RUN.OSL", "/home/u/logs/RUN.OSL"},
        {"run", "run.osl"},   {"run.Osl", "run.Osl"},   {"run.osl.txt", "run.osl.txt.osl"},
        {"osl", "osl.osl"},   {"/logs/run.", "/logs/run..osl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log_Path_Value(QString::fromUtf8(c.Given)), QString::fromUtf8(c.Stored)) << c.Given;
}

TEST_F(Log_Path_Test, TheKeyPOpensTheDialogOfflineAndATypedPathIsStored)
{
    Start_Program();
    frm_Main& main_window = Main_Window();
    main_window.Go_Offline();
    // Neither "new" nor "deeper" exists yet, so finding them later proves that storing made both
    // levels.
    const QString typed = folder + QStringLiteral("/new/deeper/run");

    // Starts as true so that the check after the command fails if the dialog's callback never got
    // as far as reading the real state.
    bool polling_while_typing = true;
    const bool finished = Run_Command(
        [&] {
            QApplication::setActiveWindow(&main_window);
            QTest::keyPress(&main_window, Qt::Key_P);
            QTest::keyRelease(&main_window, Qt::Key_P);
        },
        [&] {
            frm_Log_Path& dialog = Dialog();
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Default Logging Path"));
            EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
            EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_TRUE(Top_Most());
            EXPECT_EQ(dialog.lbl_prog_title->text(), QStringLiteral("Zelt(Version 1.0)"));
            // Labels are looked up by object name, and findChild gives null for an unknown one, so
            // these names must stay in step with the dialog.
            EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_Heading"))->text(),
                      QStringLiteral("Default Logging Path"));
            auto* band = dialog.findChild<QLabel*>(QStringLiteral("lbl_Band"));
            EXPECT_EQ(band->text(), QStringLiteral("Specifying the default logging path of Ostrevane."));
            EXPECT_EQ(band->palette().color(QPalette::Window), QColor(128, 0, 0));
            EXPECT_EQ(band->palette().color(QPalette::WindowText), QColor(Qt::white));
            EXPECT_TRUE(band->font().bold());
            EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_Help_List"))->text(),
                      QStringLiteral("Enter the path of the target file to wich you want to save your programs "
                                     "Logging Data."));
            EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_Help_Browse"))->text(),
                      QStringLiteral("Select your program's the default Logging file by using the Browse function."));
            // text() keeps the ampersand that marks the shortcut letter.
            EXPECT_EQ(dialog.com_Save->text(), QStringLiteral("&Set as path"));
            EXPECT_TRUE(dialog.com_Save->font().bold());
            EXPECT_EQ(dialog.com_Browse->text(), QStringLiteral("&Browse"));
            EXPECT_TRUE(dialog.com_Browse->font().bold());
            EXPECT_EQ(dialog.com_Cancel->text(), QStringLiteral("&Cancel"));
            EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(Qt::white));
            EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("lst_Recent")), nullptr); // no recent list

            // Nothing stored: an empty box, and the button waits for a path.
            EXPECT_EQ(dialog.txt_Path->text(), QString());
            EXPECT_FALSE(dialog.com_Save->isEnabled());
            // One letter and its removal show that the button follows the text both ways, not just
            // the state at opening.
            QTest::keyClicks(dialog.txt_Path, QStringLiteral("x"));
            EXPECT_TRUE(dialog.com_Save->isEnabled());
            QTest::keyClick(dialog.txt_Path, Qt::Key_Backspace);
            EXPECT_FALSE(dialog.com_Save->isEnabled());

            // The window's focus goes to the path box.
            QApplication::setActiveWindow(&dialog);
            QApplication::processEvents();
            EXPECT_EQ(dialog.focusWidget(), dialog.txt_Path);
            polling_while_typing = Keyboard_Polling(); // letters typed here are not commands
            QTest::keyClicks(dialog.txt_Path, typed);
            // Confirming closes the dialog, which lets the held command return and Run_Command
            // finish.
            QTest::keyClick(dialog.txt_Path, Qt::Key_Return);
        });
    ASSERT_TRUE(finished);
    EXPECT_FALSE(polling_while_typing);
    EXPECT_FALSE(Dialog().Is_Loaded());
    EXPECT_EQ(Stored(), typed + QStringLiteral(".osl"));
    EXPECT_EQ(Default_Log_File(), typed + QStringLiteral(".osl")); // what the recorder will write to
    EXPECT_TRUE(QDir(folder + QStringLiteral("/new/deeper")).exists());
    EXPECT_FALSE(QFile::exists(typed + QStringLiteral(".osl"))); // only the folders are made
    EXPECT_EQ(Links_Used, 0);
    EXPECT_TRUE(Keyboard_Polling());
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Log_Path_Test, EachWayToConfirmStoresThePathAsTheUserGaveIt)
{
    Start_Program();
    // Each way of confirming is paired with a different kind of path: one without the ending, one
    // whose capital ending must survive, and a bare name.
    const struct {
        const char* Way;
        QString Typed;
        QString Stored;
    } cases[] = {
        {"Enter", folder + QStringLiteral("/a/run"), folder + QStringLiteral("/a/run.osl")},
        {"Set as path", folder + QStringLiteral("/b/RUN.OSL"), folder + QStringLiteral("/b/RUN.OSL")},
        {"double click", QStringLiteral("run"), QStringLiteral("run.osl")}, // no folder to make
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Way);
        // Returns with the dialog still open, so the steps below can act on it without a timer.
        Dialog().Show_Window();
        Type(c.Typed);
        const QString way = QString::fromUtf8(c.Way);
        // Key_Enter is the keypad's key; the other tests confirm with Key_Return, so both are
        // covered.
        if (way == QLatin1String("Enter"))
            QTest::keyClick(Dialog().txt_Path, Qt::Key_Enter);
        else if (way == QLatin1String("Set as path"))
            QTest::mouseClick(Dialog().com_Save, Qt::LeftButton);
        else
            QTest::mouseDClick(Dialog().txt_Path, Qt::LeftButton);
        EXPECT_FALSE(Dialog().Is_Loaded());
        EXPECT_EQ(Stored(), c.Stored);
        // The next opening shows what is stored, ready to confirm again.
        Dialog().Show_Window();
        EXPECT_EQ(Dialog().txt_Path->text(), c.Stored);
        EXPECT_TRUE(Dialog().com_Save->isEnabled());
        Dialog().Unload();
    }
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Log_Path_Test, APathThatCannotBeMadeIsRefusedAndTheDialogStaysOpen)
{
    Start_Program();
    ASSERT_TRUE(Set_Log_Path(QStringLiteral("/old/run.osl")));
    // A plain file sits where the path "/file/run" needs a folder, so that folder cannot be
    // created.
    QFile blocker(folder + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The message quotes the text as typed, without ".osl". With nothing typed, the spaces on both
    // sides of the path meet, hence the two in a row.
    const struct {
        QString Typed;
        QString Box;
    } cases[] = {
        {QString(), QStringLiteral("The Path  is invalid.")}, // Enter on an empty box
        {folder + QStringLiteral("/file/run"),
         QStringLiteral("The Path ") + folder + QStringLiteral("/file/run is invalid.")},
    };
    Dialog().Show_Window();
    for (const auto& c : cases) {
        // Drops the previous round's box, so that the count of one below holds for each case by
        // itself.
        script.Clear();
        Type(c.Typed);
        QTest::keyClick(Dialog().txt_Path, Qt::Key_Return);
        ASSERT_EQ(script.Boxes().size(), 1u) << c.Typed.toStdString();
        EXPECT_EQ(script.Boxes()[0].Text, c.Box);
        EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ostrevane"));
        EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
        EXPECT_TRUE(Dialog().Is_Loaded());
        EXPECT_TRUE(Top_Most()); // on top again once the box is gone
        EXPECT_EQ(Dialog().txt_Path->text(), c.Typed);
        EXPECT_EQ(Stored(), QStringLiteral("/old/run.osl"));
    }
}

TEST_F(Log_Path_Test, AValueTheStoreRefusesIsReportedAndTheOldOneStays)
{
    Start_Program();
    ASSERT_TRUE(Set_Log_Path(QStringLiteral("/old/run.osl")));
    Dialog().Show_Window();
    Type(folder + QStringLiteral("/full/run"));
    {
        // The limit lasts only for this block: the old path is stored before it, and the checks
        // run after it has ended.
        File_Size_Limit full(16);
        QTest::keyClick(Dialog().txt_Path, Qt::Key_Return);
    }
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Settings Not Saved"));
    EXPECT_TRUE(script.Boxes()[0].Text.contains(Settings_File(QStringLiteral("Ostrevane"))))
        << script.Boxes()[0].Text.toStdString();
    EXPECT_EQ(Stored(), QStringLiteral("/old/run.osl"));
    EXPECT_TRUE(Dialog().Is_Loaded()); // the user may try again or cancel
    EXPECT_TRUE(Top_Most());
}

TEST_F(Log_Path_Test, CancelEscAndTheCloseButtonStoreNothingAndFreeTheOpener)
{
    Start_Program();
    ASSERT_TRUE(Set_Log_Path(QStringLiteral("/old/run.osl")));
    // The last entry closes the dialog from outside, by a broadcast to the forms, not by anything
    // done in it.
    const struct {
        const char* Way;
        std::function<void()> Close;
    } ways[] = {
        {"Cancel", [] { QTest::mouseClick(Dialog().com_Cancel, Qt::LeftButton); }},
        {"Esc", [] { QTest::keyClick(Dialog().txt_Path, Qt::Key_Escape); }},
        {"close button", [] { Dialog().close(); }},
        {"pause broadcast", [] { Pause_Other_Forms(QStringLiteral("Logged Maps")); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        const bool finished = Run_Command([] { Main_Window().submnu_Log_Path->trigger(); },
                                          [&] {
                                              // From the second round on, this also shows that the
                                              // text typed before the previous close was not kept.
                                              EXPECT_EQ(Dialog().txt_Path->text(), QStringLiteral("/old/run.osl"));
                                              Type(folder + QStringLiteral("/typed/run"));
                                              way.Close();
                                          });
        EXPECT_TRUE(finished);
        EXPECT_FALSE(Dialog().Is_Loaded());
        EXPECT_EQ(Stored(), QStringLiteral("/old/run.osl"));
        // Folders are made on confirming, so a path typed and then abandoned leaves none behind.
        EXPECT_FALSE(QDir(folder + QStringLiteral("/typed")).exists());
        EXPECT_EQ(Links_Used, 0);
        EXPECT_TRUE(Keyboard_Polling());
    }
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Log_Path_Test, BrowseFillsTheBoxFromTheSaveBoxAndACancelledOneChangesNothing)
{
    Start_Program();
    Dialog().Show_Window();
    Type(QStringLiteral("/kept/run.osl"));

    QTest::mouseClick(Dialog().com_Browse, Qt::LeftButton); // nothing queued: the user cancels
    EXPECT_EQ(Dialog().txt_Path->text(), QStringLiteral("/kept/run.osl"));
    EXPECT_TRUE(Top_Most());

    const QString chosen = folder + QStringLiteral("/picked/day1");
    // Queues one answer, which the next Browse click uses up; the click before it found none and
    // counted as cancelled.
    script.Answer_File(chosen);
    QTest::mouseClick(Dialog().com_Browse, Qt::LeftButton);
    // The box shows the chosen name unchanged; ".osl" is added only when the path is stored, as
    // the last checks show.
    EXPECT_EQ(Dialog().txt_Path->text(), chosen);
    EXPECT_TRUE(Top_Most());
    // The cancelled request is recorded too, so both must have asked with the same title, filter
    // and empty starting folder.
    ASSERT_EQ(script.File_Dialogs().size(), 2u);
    for (const File_Dialog_Request& request : script.File_Dialogs()) {
        EXPECT_TRUE(request.Save);
        EXPECT_EQ(request.Title, QStringLiteral("Default Ostrevane Logfile."));
        EXPECT_EQ(request.Filter, QStringLiteral("Ostrevane Logfile (*.osl)|*.osl"));
        EXPECT_EQ(request.Initial_Dir, QString());
    }
    EXPECT_TRUE(Stored().isEmpty()); // Browse alone stores nothing

    QTest::mouseClick(Dialog().com_Save, Qt::LeftButton);
    EXPECT_EQ(Stored(), chosen + QStringLiteral(".osl"));
    EXPECT_FALSE(Dialog().Is_Loaded());
}
