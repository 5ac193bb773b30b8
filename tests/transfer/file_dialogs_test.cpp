// The four file dialogs as the other windows meet them: captions, kept on
// top, pausing the other windows while open and waking the last one after.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/broadcasts.h"
#include "core/file_dialog_frame.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/path_helpers.h"
#include "core/top_most.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "logging/frm_log_load.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/dialog_test_support.h"
#include "support/program_fixture.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_save.h"

namespace {

// A window that notes every link it is handed and pauses like a screen.
class Recording_Window : public Link_Window {
public:
    explicit Recording_Window(QString caption) : caption_(std::move(caption)) {}
    QString Caption() const override { return caption_; }
    // Notes the link as source and command, such as "Auto/Pause", then lets Pause and Run move
    // Stopped as they would on a screen. Other commands are noted and leave Stopped as it is.
    void Process_Link_Data() override
    {
        // Refers to the entry in the shared table, which the sender clears once the link has been
        // handled; that is why Received keeps text of its own.
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        Received << link.Link_Source + QLatin1Char('/') + link.Link_Command;
        if (link.Link_Command == QLatin1String("Pause"))
            Stopped = true;
        else if (link.Link_Command == QLatin1String("Run"))
            Stopped = false;
    }
    // In order of arrival. The window never empties it, so a test that compares the whole list
    // clears it first.
    QStringList Received;

private:
    QString caption_;
};

// What each dialog is expected to show and do. The tests loop over these, so a new dialog needs an
// entry here to be covered by them.
struct Dialog_Case {
    // Must be the exact class name, as the first test compares it with the name Qt reports. It
    // also labels failures, because captions are shared between dialogs.
    const char* Name;
    // A function, not a reference: the table is filled before main() runs, when no QApplication
    // exists and no widget may be created. The dialog is fetched when a test calls it.
    File_Dialog_Frame& (*Window)();
    QPushButton* (*Cancel)();
    QString Caption;
    QString Action; // the action button's caption
    QString Empty_Text;
    // How many names the dialog writes to the store. The list in the open window may be longer.
    int Limit;
    QString Browse_Folder; // under the program's folder
    // The label and the pattern, parted by "|", as expected with Chip_Fuel in the live frame;
    // another chip code can change them.
    QString Browse_Filter;
    QString Browse_Title;
    bool Save_Box;
};

// The two load dialogs share a caption, trailing space included, and so do the two save dialogs.
// DialogsOfTheSameCaptionLeaveEachOtherOpen depends on that.
const Dialog_Case Dialogs[] = {
    {"frm_File_Load", [] () -> File_Dialog_Frame& { return frm_File_Load::Instance(); },
     [] { return frm_File_Load::Instance().com_Cancel; }, QStringLiteral("Load File "), QStringLiteral("&Load"),
     QStringLiteral("No Recently loaded files found."), 10, QStringLiteral("Maps/Kvt/"),
     QStringLiteral("KV Corvantis ECU map file (*.kvt)|*.kvt"), QStringLiteral("Load KV Corvantis ECU Mapfile."), false},
    {"frm_File_Save", [] () -> File_Dialog_Frame& { return frm_File_Save::Instance(); },
     [] { return frm_File_Save::Instance().com_Cancel; }, QStringLiteral("Save to File"), QStringLiteral("&Save"),
     QStringLiteral("No Recently Saved files found."), 30, QStringLiteral("Maps/Kvt/"),
     QStringLiteral("KV Corvantis ECU map file (*.kvt)|*.kvt"), QStringLiteral("Save to KV Corvantis ECU map file."), true},
    {"frm_Log_Load", [] () -> File_Dialog_Frame& { return frm_Log_Load::Instance(); },
     [] { return frm_Log_Load::Instance().com_Cancel; }, QStringLiteral("Load File "),
     QStringLiteral("&Select Data File to View"), QStringLiteral("No Recently loaded files found."), 10,
     QStringLiteral("Maps/Kvl/"), QStringLiteral("KV Corvantis ECU map file (*.kvl)|*.kvl"),
     QStringLiteral("Load KV Corvantis ECU Mapfile."), false},
    {"frm_Log_Save", [] () -> File_Dialog_Frame& { return frm_Log_Save::Instance(); },
     [] { return frm_Log_Save::Instance().com_Cancel; }, QStringLiteral("Save to File"), QStringLiteral("&Save"),
     QStringLiteral("No Recently Saved files found."), 30, QStringLiteral("Maps/Kvl/"),
     QStringLiteral("KV Corvantis ECU map file (*.kvl)|*.kvl"), QStringLiteral("Save to KV Corvantis ECU map file."), true},
};

// Runs the real dialogs beside two recording screens. Each test calls Start_Program() itself,
// which leaves room to fill the store of recent names first. The dialogs come from Instance() and
// the store is shared by them, so what one test leaves behind would reach the next; SetUp() and
// TearDown() clear it away.
class File_Dialogs_Test : public Program_Fixture {
protected:
    // Cleared before the test as well as after it, since a run that broke off may have left names
    // in the store.
    void SetUp() override { Dialog_Test_Support::Clear_Recent(); }
    // Runs even when an ASSERT left a test early with a dialog still open. The windows go before
    // the base class takes the program down, and the two screens must leave the registry while
    // they still exist, as they are members of this fixture. Unloading also has to work for
    // windows that this test never loaded.
    void TearDown() override
    {
        Dialog_Test_Support::Clear_Recent();
        for (const Dialog_Case& dialog : Dialogs)
            dialog.Window().Unload();
        Window_Registry::Unload(&first);
        Window_Registry::Unload(&second);
        Program_Fixture::TearDown();
    }

    // Two screens open beside the main window, as when a menu command opens a dialog.
    void Load_Screens()
    {
        // The order counts: `second` is loaded last, is therefore paused last, and is the one the
        // tests expect to wake when a dialog closes.
        Window_Registry::Load(&first);
        Window_Registry::Load(&second);
    }

    // Hands one link to one window directly, without a broadcast to the others. The slot is taken,
    // handled at once and given back, so Links_Used ends where it began even when the command
    // closes the window.
    static void Send(Link_Window& window, const QString& command)
    {
        const int slot = Set_Link(QStringLiteral("Auto"), command);
        window.Activate_Link_Processing();
        Clear_Link(slot);
    }

    // Built anew for each test along with the fixture, so Received starts empty. The captions
    // differ from those of the dialogs, so that opening a dialog pauses both screens.
    Recording_Window first{QStringLiteral("First")};
    Recording_Window second{QStringLiteral("Second")};
};

} // namespace

TEST_F(File_Dialogs_Test, EachDialogIsAToolWindowOnTopWithItsCaption)
{
    Start_Program();
    for (const Dialog_Case& dialog : Dialogs) {
        Program_Window& window = dialog.Window();
        window.Stopped = true; // whatever it was, opening clears it
        window.Show_Window();
        EXPECT_EQ(window.Caption(), dialog.Caption) << dialog.Name;
        EXPECT_EQ(window.windowTitle(), dialog.Caption) << dialog.Name;
        // Qt gives the name of the nearest class that has Q_OBJECT, so a dialog without the macro
        // would report its base class here.
        EXPECT_EQ(QString::fromLatin1(window.metaObject()->className()), QString::fromLatin1(dialog.Name));
        // A widget with a parent is normally drawn inside it. The Tool type makes it a window of
        // its own that still belongs to the main window.
        EXPECT_TRUE(window.isWindow()) << dialog.Name;
        EXPECT_EQ(window.parentWidget(), &Main_Window()) << dialog.Name;
        EXPECT_EQ(window.windowType(), Qt::Tool) << dialog.Name;
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << dialog.Name;
        EXPECT_TRUE(window.isVisible()) << dialog.Name;
        EXPECT_FALSE(window.Stopped) << dialog.Name;
        window.Unload();
    }
}

TEST_F(File_Dialogs_Test, OpeningPausesTheOthersAndCancelWakesTheOnePausedLast)
{
    Start_Program();
    Load_Screens();
    for (const Dialog_Case& dialog : Dialogs) {
        first.Received.clear();
        second.Received.clear();
        // The last round left `first` stopped. Without this reset the check after opening would
        // pass although no Pause had arrived.
        first.Stopped = second.Stopped = false;
        // Switched off here so that finding it on again below proves that closing the dialog did
        // it.
        Disable_Keyboard_Timer();
        Program_Window& window = dialog.Window();
        window.Show_Window();
        EXPECT_TRUE(first.Stopped) << dialog.Name;
        EXPECT_TRUE(second.Stopped) << dialog.Name;

        QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
        EXPECT_FALSE(window.Is_Loaded()) << dialog.Name;
        EXPECT_FALSE(window.isVisible()) << dialog.Name;
        EXPECT_TRUE(first.Stopped) << dialog.Name; // only the last one paused wakes
        EXPECT_FALSE(second.Stopped) << dialog.Name;
        // The whole list is compared, so a second Pause or a Run too many fails too.
        EXPECT_EQ(second.Received, (QStringList{QStringLiteral("Auto/Pause"), QStringLiteral("Auto/Run")}));
        EXPECT_TRUE(Main_Window().tmr_Keyboard->Enabled()) << dialog.Name;
        // The links sent by opening and closing have given their slots back; one left behind would
        // pile up with each dialog.
        EXPECT_EQ(Links_Used, 0);
    }
}

TEST_F(File_Dialogs_Test, APauseClosesTheDialogAndOtherLinksAreIgnored)
{
    Start_Program();
    Load_Screens();
    for (const Dialog_Case& dialog : Dialogs) {
        Program_Window& window = dialog.Window();
        window.Show_Window();
        // None of these may close the dialog. The check comes after each command, so a failure
        // names the one that did.
        for (const char* ignored : {"Close", "Run", "CFReset", "LReset"}) {
            Send(window, QString::fromLatin1(ignored));
            EXPECT_TRUE(window.Is_Loaded()) << dialog.Name << " " << ignored;
        }
        Disable_Keyboard_Timer();
        // Must end the same way as Cancel: the dialog closes, the screen paused last runs again
        // and key polling is back on.
        Send(window, QStringLiteral("Pause"));
        EXPECT_FALSE(window.Is_Loaded()) << dialog.Name;
        EXPECT_FALSE(second.Stopped) << dialog.Name;
        EXPECT_TRUE(Main_Window().tmr_Keyboard->Enabled()) << dialog.Name;
        EXPECT_EQ(Links_Used, 0) << dialog.Name;
    }
}

TEST_F(File_Dialogs_Test, DialogsOfTheSameCaptionLeaveEachOtherOpen)
{
    Start_Program();
    // Opening a dialog pauses the other windows, and a Pause closes a dialog. Windows with the
    // caption of the one being opened are passed over, so what decides here is the caption and not
    // the class.
    frm_File_Load::Instance().Show_Window();
    frm_Log_Load::Instance().Show_Window(); // also "Load File "
    EXPECT_TRUE(frm_File_Load::Instance().Is_Loaded());

    frm_File_Save::Instance().Show_Window(); // another caption: the load dialogs close
    EXPECT_FALSE(frm_File_Load::Instance().Is_Loaded());
    EXPECT_FALSE(frm_Log_Load::Instance().Is_Loaded());
    frm_Log_Save::Instance().Show_Window(); // also "Save to File"
    EXPECT_TRUE(frm_File_Save::Instance().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}

using namespace Dialog_Test_Support;

TEST_F(File_Dialogs_Test, AnEmptyStoreShowsTheEmptyListTextAndTheButtonFollowsTheText)
{
    Start_Program();
    for (const Dialog_Case& dialog : Dialogs) {
        File_Dialog_Frame& window = dialog.Window();
        window.Show_Window();
        EXPECT_TRUE(window.pic_No_Recent->isVisible()) << dialog.Name;
        EXPECT_EQ(window.lbl_No_Recent->text(), dialog.Empty_Text) << dialog.Name;
        // The text stands whole on the list, which the panel covers.
        Run_For(50);
        // geometry() is measured in the parent and rect() in the list itself, so the two agree
        // when the panel is a child of the list and fills it.
        EXPECT_EQ(window.pic_No_Recent->geometry(), window.lst_Recent->rect()) << dialog.Name;
        const QLabel* empty = window.lbl_No_Recent;
        // A label cuts off text that is too wide without any sign in text(), so the width is
        // measured in the label's own font.
        EXPECT_LE(empty->fontMetrics().horizontalAdvance(empty->text()), empty->contentsRect().width()) << dialog.Name;
        EXPECT_EQ(window.com_Action->text(), dialog.Action) << dialog.Name;
        EXPECT_TRUE(window.Path_Text().isEmpty()) << dialog.Name;
        EXPECT_FALSE(window.com_Action->isEnabled()) << dialog.Name;

        // Enter with no name does nothing at all.
        QTest::keyClick(window.cmb_Recent, Qt::Key_Return);
        EXPECT_TRUE(window.Is_Loaded()) << dialog.Name;
        // An empty name must not even bring up a message box.
        EXPECT_TRUE(script.Boxes().empty()) << dialog.Name;
        EXPECT_EQ(Links_Used, 0) << dialog.Name;

        // One character enables the button and removing it disables it again, so the state follows
        // the text both ways and is not just set at opening.
        QTest::keyClicks(window.cmb_Recent, QStringLiteral("a"));
        EXPECT_TRUE(window.com_Action->isEnabled()) << dialog.Name;
        QTest::keyClick(window.cmb_Recent, Qt::Key_Backspace);
        EXPECT_FALSE(window.com_Action->isEnabled()) << dialog.Name;

        QTest::keyClick(window.cmb_Recent, Qt::Key_Escape);
        EXPECT_FALSE(window.Is_Loaded()) << dialog.Name;
    }
}

TEST_F(File_Dialogs_Test, TheListIsReadUpToTheFirstGapNewestSelected)
{
    // Reading stops at the empty sixth entry, so "/m/g" is never reached, and the second "/m/a" is
    // dropped as a double. That leaves a, b, c and d, with the first as the newest.
    Store_Recent({"/m/a", "/m/b", "/m/a", "/m/c", "/m/d", "", "/m/g"});
    Start_Program();
    for (const Dialog_Case& dialog : Dialogs) {
        File_Dialog_Frame& window = dialog.Window();
        window.Show_Window();
        EXPECT_EQ(window.Recent_Entries(), (QStringList{"/m/a", "/m/b", "/m/c", "/m/d"})) << dialog.Name;
        EXPECT_FALSE(window.pic_No_Recent->isVisible()) << dialog.Name;
        EXPECT_EQ(window.Path_Text(), QStringLiteral("/m/a")) << dialog.Name;
        EXPECT_TRUE(window.com_Action->isEnabled()) << dialog.Name;

        // A click on an entry puts it in the box.
        QListWidget* list = window.lst_Recent;
        // visualItemRect() is in the coordinates of the viewport, so the click has to go there and
        // not to the list widget. Item 2 is "/m/c".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        EXPECT_EQ(window.Path_Text(), QStringLiteral("/m/c")) << dialog.Name;
        window.Unload();
    }
}

TEST_F(File_Dialogs_Test, EachDialogOffersTheRecentNamesItCanUseAndKeepsTheOthers)
{
    // An upload's log and a saved map in the one list the dialogs share.
    Store_Recent({"/m/run1.kvl", "/m/day1.kva", "/m/plain", "/m/old.KVL"});
    Start_Program();
    for (const Dialog_Case& dialog : Dialogs) {
        File_Dialog_Frame& window = dialog.Window();
        window.Show_Window();
        // Asking about a ".kvl" name sorts the log dialogs from the map dialogs without naming
        // classes.
        const bool log = window.Uses_Name(QStringLiteral("/m/run1.kvl"));
        // The ending decides, in either case of letters: "old.KVL" counts as a log. A name without
        // an ending is offered by all four.
        const QStringList usable = log ? QStringList{"/m/run1.kvl", "/m/plain", "/m/old.KVL"}
                                       : QStringList{"/m/day1.kva", "/m/plain"};
        EXPECT_EQ(window.Recent_Entries(), usable) << dialog.Name;
        EXPECT_EQ(window.Path_Text(), usable.front()) << dialog.Name;
        window.Unload();
    }
    // A name remembered by one dialog leaves the others' names in the store.
    File_Dialog_Frame& map_load = frm_File_Load::Instance();
    map_load.Show_Window();
    map_load.Add_Recent(QStringLiteral("/m/day2.kvt"));
    map_load.Save_Recent_List();
    // The map dialog held day1.kva and plain and puts day2.kvt before them. The two log names it
    // never showed follow in their old order. Writing just its own three would lose them for the
    // log dialogs.
    EXPECT_EQ(Stored_Recent(), (QStringList{"L0=/m/day2.kvt", "L1=/m/day1.kva", "L2=/m/plain", "L3=/m/run1.kvl",
                                            "L4=/m/old.KVL"}));
}

TEST_F(File_Dialogs_Test, AnEntryLongerThanTheListLosesFoldersNotItsNameAndIsUsedWhole)
{
    const QString path = QStringLiteral("/home/tuner/.local/share/Ostrevane/Maps/Kvt/customers/the red car of 2025/"
                                        "after the second dyno day/run1");
    Store_Recent({path, QStringLiteral("/m/b")});
    Start_Program();
    for (const Dialog_Case& dialog : Dialogs) {
        File_Dialog_Frame& window = dialog.Window();
        window.Show_Window();
        // Lets the layout settle; the width of the viewport, which the shortened text must fit, is
        // final only then.
        Run_For(50);
        const QListWidget* list = window.lst_Recent;
        const QString shown = list->item(0)->text();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("/run1"))) << shown.toStdString();
        // U+2026 is the ellipsis. With the start and the end checked above, it shows that the cut
        // fell in the middle of the path.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(list->fontMetrics().horizontalAdvance(shown), list->viewport()->width()) << dialog.Name;
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("/m/b"));
        // The box and the list the dialog keeps hold the whole path.
        EXPECT_EQ(window.Path_Text(), path) << dialog.Name;
        // The entries must not be read back from the shortened texts in the list, which name no
        // real file.
        EXPECT_EQ(window.Recent_Entries(), (QStringList{path, QStringLiteral("/m/b")})) << dialog.Name;
        window.Unload();
    }
}

TEST_F(File_Dialogs_Test, EachDialogWritesItsListUpToItsLimit)
{
    QStringList paths;
    for (int i = 0; i < 35; ++i)
        paths << QStringLiteral("/m/f%1").arg(i);
    Start_Program();
    for (const Dialog_Case& dialog : Dialogs) {
        // The dialogs share one store, so the names written in the last round would otherwise be
        // in the list already.
        Clear_Recent();
        File_Dialog_Frame& window = dialog.Window();
        window.Show_Window();
        // Added from the back because each new name goes to the front: f34 comes first and f0
        // last, which leaves f0 to f34 in order.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            window.Add_Recent(*it);
        window.Add_Recent(QStringLiteral("/m/f3")); // moved, not doubled
        // Still 35, since f3 was there before, and more than any limit: the limit applies to
        // writing, not to the open list.
        EXPECT_EQ(window.Recent_Entries().size(), 35) << dialog.Name;
        window.Save_Recent_List();
        const QStringList stored = Stored_Recent();
        ASSERT_EQ(stored.size(), dialog.Limit) << dialog.Name;
        EXPECT_EQ(stored.front(), QStringLiteral("L0=/m/f3")) << dialog.Name;
        // Moving f3 to the front shifts just f0, f1 and f2, so from place 4 on the place and the
        // number agree again. A limit of 10 ends with L9=/m/f9, one of 30 with L29=/m/f29.
        EXPECT_EQ(stored.back(), QStringLiteral("L%1=/m/f%2").arg(dialog.Limit - 1).arg(dialog.Limit - 1)) << dialog.Name;
        window.Unload();
    }
}

TEST_F(File_Dialogs_Test, BrowseOpensTheFileBoxInTheDialogsFolder)
{
    Start_Program();
    // The filter and folder in the table hold for this chip; the next test shows the load dialog
    // with another.
    Live_Frame.Chip_Code = Chip_Fuel;
    for (const Dialog_Case& dialog : Dialogs) {
        File_Dialog_Frame& window = dialog.Window();
        window.Show_Window();
        QTest::keyClicks(window.cmb_Recent, QStringLiteral("/kept"));
        // Drops the requests of the dialogs before, so that front() below is the one this click
        // makes.
        script.Clear();
        QTest::mouseClick(window.com_Browse, Qt::LeftButton); // cancelled: nothing queued
        ASSERT_EQ(script.File_Dialogs().size(), 1u) << dialog.Name;
        const File_Dialog_Request& request = script.File_Dialogs().front();
        EXPECT_EQ(request.Title, dialog.Browse_Title) << dialog.Name;
        EXPECT_EQ(request.Filter, dialog.Browse_Filter) << dialog.Name;
        EXPECT_EQ(request.Save, dialog.Save_Box) << dialog.Name;
        // The two are joined without a separator, so App_Path() has to end in one.
        EXPECT_EQ(request.Initial_Dir, App_Path() + dialog.Browse_Folder) << dialog.Name;
        EXPECT_TRUE(QDir(request.Initial_Dir).exists()) << dialog.Name;
        // Cancelling the file box must leave the typed name alone.
        EXPECT_EQ(window.Path_Text(), QStringLiteral("/kept")) << dialog.Name;
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << dialog.Name;

        // Queued before the click, because the file box is asked for and answered while the click
        // is being handled.
        script.Answer_File(QStringLiteral("/chosen/file"));
        QTest::mouseClick(window.com_Browse, Qt::LeftButton);
        EXPECT_EQ(window.Path_Text(), QStringLiteral("/chosen/file")) << dialog.Name;
        window.Unload();
    }
}

TEST_F(File_Dialogs_Test, TheLoadDialogBrowsesForMapFilesOnASingleChipEcu)
{
    Start_Program();
    // The chip code alone turns the load dialog from "*.kvt" in Maps/Kvt/ to "*.map" in Maps/Map/,
    // so it must be set before Browse is pressed.
    Live_Frame.Chip_Code = Chip_Single_B;
    frm_File_Load& window = frm_File_Load::Instance();
    window.Show_Window();
    QTest::mouseClick(window.com_Browse, Qt::LeftButton);
    ASSERT_EQ(script.File_Dialogs().size(), 1u);
    EXPECT_EQ(script.File_Dialogs().front().Filter, QStringLiteral("KV Corvantis ECU map file (*.map)|*.map"));
    EXPECT_EQ(script.File_Dialogs().front().Initial_Dir, App_Path() + QStringLiteral("Maps/Map/"));
}

TEST_F(File_Dialogs_Test, TheTitleLabelAndTheBoxKeepTheKeyPollingOffWhileTyping)
{
    Start_Program();
    frm_File_Save& save = frm_File_Save::Instance();
    save.Show_Window();
    ASSERT_NE(save.lbl_prog_title, nullptr);
    EXPECT_EQ(save.lbl_prog_title->text(), QStringLiteral("Zelt(Version 1.0)"));
    // This dialog has no title label, so code that works on any of the four must expect a null
    // pointer here.
    EXPECT_EQ(frm_Log_Load::Instance().lbl_prog_title, nullptr);

    save.activateWindow();
    save.cmb_Recent->setFocus();
    // Focus changes arrive as events; until these are handled the box has not yet switched the
    // timer off.
    QApplication::processEvents();
    if (save.cmb_Recent->hasFocus()) { // focus moves only where the platform gives windows focus
        EXPECT_FALSE(Main_Window().tmr_Keyboard->Enabled());
        save.com_Cancel->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(Main_Window().tmr_Keyboard->Enabled());
    }
}

TEST_F(File_Dialogs_Test, EachOpeningPutsTheKeysInThePathBoxWhateverHadThemBefore)
{
    Store_Recent({"/m/a", "/m/b"});
    Start_Program();
    // Another window of the desktop (a screenshot tool, a notification).
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(100, 100);
    for (const Dialog_Case& dialog : Dialogs) {
        File_Dialog_Frame& window = dialog.Window();
        // Between the openings the keys were in the list, then another
        // window took them while the dialog was open, then the list again
        // with the other window over the dialog at its closing.
        for (int opening = 0; opening < 4; ++opening) {
            const std::string where = std::string(dialog.Name) + " opening " + std::to_string(opening);
            window.Show_Window();
            // The window system activates windows in its own time, so this waits for it; keys
            // typed sooner could go elsewhere.
            ASSERT_TRUE(Run_Until([&] { return window.isActiveWindow(); }, 5000)) << where;
            Run_For(20);
            EXPECT_EQ(QApplication::focusWidget(), window.cmb_Recent) << where;
            // Typed text goes to the box, not to the list's search, and
            // replaces the newest name, which the box shows selected.
            QWidget* keys = QApplication::focusWidget();
            ASSERT_NE(keys, nullptr) << where;
            QTest::keyClicks(keys, QStringLiteral("z"));
            // Exactly "z": if the newest name were not selected, the box would read "/m/az" or the
            // like.
            EXPECT_EQ(window.Path_Text().toStdString(), "z") << where;
            // Opening 0 ends with the keys in the list, 1 and 3 with the other window active, and
            // 2 with both, so each later opening starts from a different history.
            if (opening == 0 || opening == 2)
                window.lst_Recent->setFocus(Qt::MouseFocusReason);
            if (opening >= 1) {
                other.show();
                other.activateWindow();
                Run_Until([&] { return other.isActiveWindow(); }, 5000);
            }
            window.Unload();
            // Hidden before the next round, so that it does not compete with the dialog for
            // activation.
            other.hide();
            Run_For(20);
        }
    }
}
