// The main window as a user sees it: menus, shortcuts, the status bar.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "logging/frm_log_path.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"
#include "support/timer_ticks.h"

namespace {

// Program_Fixture supplies the started program, the scripted dialogs and the status bar readers;
// this class adds a view of the menus by caption, as the user reads them.
class Main_Window_Test : public Program_Fixture {
protected:
    // Every entry of the menu bar by its caption, with its enabled state.
    std::map<QString, bool> Menu_States()
    {
        // Only entries that can be chosen are recorded; submenus are entered and separators
        // skipped. The caption is the key, so two entries with the same caption would count as
        // one.
        std::map<QString, bool> states;
        // A std::function and not auto, because the lambda calls itself for submenus.
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    walk(action->menu());
                else if (!action->isSeparator())
                    states[action->text()] = action->isEnabled();
            }
        };
        // Each entry on the bar itself must have a menu, as walk uses the pointer unchecked.
        for (QAction* top : Main_Window().menuBar()->actions())
            walk(top->menu());
        return states;
    }
};

// The entries that are off while there is no connection. The captions must match the menu to the
// character, including the run of spaces before the F.
const QStringList Connection_Entries = {
    QStringLiteral("Fuel Correction Maps 2"),
    QStringLiteral("Configuration and Setup"),
    QStringLiteral("Disconnect"),
    QStringLiteral("Load from File..."),
    QStringLiteral("Activate Logging - L"),
    QStringLiteral("Save to File..."),
    QStringLiteral("Fuel and Ignition Management   -   F"),
    QStringLiteral("Auxillary Maps"),
    QStringLiteral("Fuel Correction Maps 1"),
};

} // namespace

TEST_F(Main_Window_Test, StartsWithoutPortsNotConnectedWithTheConnectionEntriesOff)
{
    Start_Program(); // every COM number without a device
    frm_Main& main_window = Main_Window();
    EXPECT_EQ(main_window.windowTitle(), QStringLiteral("Zelt(Version 1.0)"));
    EXPECT_TRUE(main_window.isMaximized());
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Not Connected to Control Unit"));

    const std::map<QString, bool> states = Menu_States();
    EXPECT_EQ(states.size(), 21u);
    // Expects an entry to be off exactly when it is in the list: "Disconnect" off, "Exit" on. With
    // 21 entries and 9 listed, 12 are on.
    for (const auto& [caption, enabled] : states)
        EXPECT_EQ(enabled, !Connection_Entries.contains(caption)) << caption.toStdString();
    EXPECT_TRUE(states.count(QStringLiteral("Logging Screen                 ")));

    // Two ticks of auto-detect later nothing has changed: there is no port to search.
    Timer_Ticks ticks(main_window.tmr_Auto_Detect);
    // Waits for ticks and not for a fixed time, so a slow machine does not check too early; 5000
    // bounds the wait.
    ASSERT_TRUE(Run_Until([&] { return ticks.Count() >= 2; }, 5000));
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Not Connected to Control Unit"));
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Main_Window_Test, MenuSwitchesFollowTheirLists)
{
    Start_Program();
    frm_Main& main_window = Main_Window();
    main_window.Enable_Menus();
    for (const auto& [caption, enabled] : Menu_States())
        EXPECT_TRUE(enabled) << caption.toStdString();

    main_window.Disable_all_Menus();
    // Not const, since operator[] is used below. It adds a false entry for an unknown caption, so
    // the captions have to match the menu exactly.
    std::map<QString, bool> states = Menu_States();
    EXPECT_FALSE(states[QStringLiteral("Exit")]);
    EXPECT_FALSE(states[QStringLiteral("Connect")]);
    EXPECT_FALSE(states[QStringLiteral("Show Logged Data - S")]);
    // Disable_all_Menus() does not reach these two entries, whatever its name suggests.
    EXPECT_TRUE(states[QStringLiteral("Logging Screen                 ")]);
    EXPECT_TRUE(states[QStringLiteral("Save Map to Map1")]);
    EXPECT_FALSE(states[QStringLiteral("Load from File...")]);

    main_window.Enable_all_Menus();
    for (const auto& [caption, enabled] : Menu_States())
        EXPECT_TRUE(enabled) << caption.toStdString();
}

TEST_F(Main_Window_Test, StatusTextKeepsTheReplacedTextForItsRestore)
{
    Start_Program();
    Set_Status_Text(QStringLiteral("Auto Ramping Graph..."), 2, 0);
    // The panel shows the text behind two spaces, while Saved_Status_Text holds it without them.
    EXPECT_EQ(Status_Text(2), QStringLiteral("  Auto Ramping Graph..."));
    Set_Status_Text(QStringLiteral("Logged Time : 1 min, 2 sec, 30 ms."), 3, 0);
    EXPECT_EQ(Main_Window().Saved_Status_Text, QString()); // panel 3 was empty
    Set_Status_Text(QStringLiteral("Logged Time : 1 min, 2 sec, 60 ms."), 3, 0);
    // The text that was replaced is kept, not the new one.
    EXPECT_EQ(Main_Window().Saved_Status_Text, QStringLiteral("Logged Time : 1 min, 2 sec, 30 ms."));
    Set_Status_Text(QStringLiteral("Logged Time : 1 min, 2 sec, 60 ms."), 3, 0); // already shown
    // Showing the same text again must not save it, or the 60 ms text would overwrite the 30 ms
    // one and the restore below would change nothing.
    EXPECT_EQ(Main_Window().Saved_Status_Text, QStringLiteral("Logged Time : 1 min, 2 sec, 30 ms."));
    // With 1 as the last argument the saved text comes back and the text passed in is not shown.
    Set_Status_Text(QString(), 3, 1);
    EXPECT_EQ(Status_Text(3), QStringLiteral("  Logged Time : 1 min, 2 sec, 30 ms."));
    Set_Status_Text(QString(), 2, 0);
    EXPECT_EQ(Status_Text(2), QStringLiteral("  "));
    // Clearing panel 2 leaves nothing to restore, not even the "Auto Ramping Graph..." it was
    // showing.
    EXPECT_EQ(Main_Window().Saved_Status_Text, QString());
}

TEST_F(Main_Window_Test, StatusPanelsShareTheBarInThirds)
{
    Start_Program();
    frm_Main& main_window = Main_Window();
    // The program starts maximized, and the sizes set below are meant for a normal window.
    main_window.showNormal();
    const struct {
        int window_width;
        int w;
    } cases[] = {{1003, 333}, {1004, 333}, {1005, 334}};
    // The expected width is (window width - 3) / 3 rounded down: 1000, 1001 and 1002 give 333, 333
    // and 334. One pixel lies between panels, so at 1003 they start at 0, 334 and 668.
    for (const auto& c : cases) {
        main_window.resize(c.window_width, 600);
        QApplication::processEvents();
        main_window.Layout_Status_Bar();
        EXPECT_EQ(main_window.pic_Panel(1)->geometry().x(), 0) << c.window_width;
        EXPECT_EQ(main_window.pic_Panel(2)->geometry().x(), c.w + 1) << c.window_width;
        EXPECT_EQ(main_window.pic_Panel(3)->geometry().x(), 2 * c.w + 2) << c.window_width;
        EXPECT_EQ(main_window.pic_Panel(3)->width(), c.w) << c.window_width;
    }
    // The window does not shrink below 8000 x 6000 twips.
    main_window.resize(100, 100);
    QApplication::processEvents();
    // At 15 twips to the pixel, 8000 / 15 is 533 rounded down and 6000 / 15 is 400.
    EXPECT_EQ(main_window.width(), 533);
    EXPECT_EQ(main_window.height(), 400);

    // And nothing goes negative should the bar ever be tiny.
    main_window.setMinimumSize(0, 0);
    // Works only because the minimum was lifted just before; otherwise the window would stop at
    // 533. At a width of 3 the formula leaves 0 for a panel.
    main_window.resize(3, 30);
    QApplication::processEvents();
    main_window.Layout_Status_Bar();
    for (int panel = 1; panel <= 3; ++panel) {
        EXPECT_GE(main_window.pic_Panel(panel)->width(), 0);
        EXPECT_GE(main_window.lbl_Panel(panel)->width(), 0);
    }
    // Puts back the minimum checked above, so that lifting it does not outlast this check.
    main_window.setMinimumSize(533, 400);
}

TEST_F(Main_Window_Test, TheFirstActivationSharesTheWholeBarAndShowsTheStatusText)
{
    Start_Program();
    frm_Main& main_window = Main_Window();
    main_window.showNormal();
    main_window.resize(1003, 600);
    QApplication::processEvents();
    // As before the first activation: the bar hidden, so never measured.
    QWidget* bar = main_window.pic_Panel(1)->parentWidget()->parentWidget();
    bar->hide();
    // A stale width that the layout must ignore. Taken from the bar, a panel would be (100 - 3) /
    // 3 = 32 wide; from the window it is 333.
    bar->resize(100, 30);
    main_window.Layout_Status_Bar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 1003);
    EXPECT_EQ(main_window.pic_Panel(3)->geometry().x(), 2 * 333 + 2);
    EXPECT_EQ(main_window.pic_Panel(3)->width(), 333);
    Set_Status_Text(QStringLiteral("Not Connected to Control Unit"), 1, 0);
    const QLabel* text = main_window.lbl_Panel(1);
    // The label must be at least as wide as its text, or the user would see it cut off.
    EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()));
}

TEST_F(Main_Window_Test, ExitEndsTheProgramThroughTheCloseSteps)
{
    Start_Program();
    Main_Window().submnu_Exit->trigger();
    // Lets events that the exit has queued run before the window's state is checked.
    QApplication::processEvents();
    EXPECT_FALSE(Window_Registry::Is_Loaded(&Main_Window()));
    EXPECT_FALSE(Main_Window().isVisible());
}

TEST_F(Main_Window_Test, TheCloseBroadcastStopsARunningRecording)
{
    Start_Program();
    frm_Main& main_window = Main_Window();
    // Taken as found, because the first broadcast is checked for changing nothing and not for a
    // particular colour.
    const QColor untouched = main_window.pic_Panel(3)->palette().color(QPalette::Window);
    Close_All_Forms(); // not recording: nothing changes
    EXPECT_EQ(main_window.pic_Panel(3)->palette().color(QPalette::Window), untouched);

    main_window.Enable_Menus();
    // Starts the recording; the same call stops it again when one is running.
    main_window.submnu_Log_Click();
    ASSERT_TRUE(main_window.Logging_Active);
    EXPECT_EQ(main_window.submnu_Log->text(), QStringLiteral("Deactivate Logging - L"));
    EXPECT_EQ(main_window.pic_Panel(3)->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Gives panel 3 a text, so that its clearing by the broadcast can be seen.
    Set_Status_Text(QStringLiteral("Logged Time : 0 min, 1 sec, 30 ms."), 3, 0);

    Close_All_Forms();
    EXPECT_FALSE(main_window.Logging_Active);
    EXPECT_FALSE(main_window.tmr_Log->Enabled());
    EXPECT_EQ(main_window.submnu_Log->text(), QStringLiteral("Activate Logging - L"));
    EXPECT_EQ(main_window.pic_Panel(3)->palette().color(QPalette::Window), QColor(255, 255, 255));
    // Truly empty: Set_Status_Text() with an empty text would have left the two leading spaces.
    EXPECT_EQ(Status_Text(3), QString());
    // Unlike the logging command, the broadcast leaves the file entries to its sender.
    EXPECT_FALSE(main_window.submnu_Load->isEnabled());
    // Enable_Menus() had switched both file entries on, and starting the recording switched them
    // off; they stay off here.
    EXPECT_FALSE(main_window.submnu_Save->isEnabled());
    EXPECT_EQ(Count_Links(), 0);
}

TEST_F(Main_Window_Test, OnlyAClickOnPanelThreeWhileRecordingAsksForTheLoggingPath)
{
    Start_Program();
    frm_Main& main_window = Main_Window();
    // Gives the panel labels their places before they are clicked.
    main_window.Layout_Status_Bar();
    const struct {
        int panel;
        bool logging;
        bool opens;
    } cases[] = {{3, true, true}, {3, false, false}, {1, true, false}, {2, true, false}};
    for (const auto& c : cases) {
        // The click toggles, so it is made only when the state differs: it starts for the first
        // case, stops for the second, starts for the third and is skipped for the fourth.
        if (main_window.Logging_Active != c.logging)
            main_window.submnu_Log_Click();
        // Set by the timer below, which is armed before the click because the click does not
        // return while the dialog is open.
        bool opened = false;
        // The dialog holds its opener until it closes: look, then cancel it.
        QTimer::singleShot(50, [&opened] {
            frm_Log_Path& dialog = frm_Log_Path::Instance();
            opened = dialog.Is_Loaded();
            // In the cases where no dialog opens there is nothing to cancel, and the timer only
            // records that.
            if (opened)
                QTest::mouseClick(dialog.com_Cancel, Qt::LeftButton);
        });
        QTest::mouseClick(main_window.lbl_Panel(c.panel), Qt::LeftButton);
        // Longer than the timer's 50, so it has fired even when no dialog ran its events, and
        // before the variable it refers to goes out of scope.
        Run_For(100);
        EXPECT_EQ(opened, c.opens) << "panel " << c.panel << (c.logging ? ", logging" : "");
        // A dialog left open would make the next case read as opened.
        EXPECT_FALSE(frm_Log_Path::Instance().Is_Loaded());
    }
}
