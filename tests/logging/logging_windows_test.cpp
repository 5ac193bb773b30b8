// The log viewers and the default logging path dialog as the other windows
// meet them: captions, links, and the dialog holding its opener until it closes.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/shutdown.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "logging/frm_log.h"
#include "logging/frm_log_path.h"
#include "logging/frm_logged_maps.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/log_files.h"
#include "support/program_fixture.h"

namespace {

// The windows are single shared instances that outlive a test, and the link table is shared too.
// Tests therefore check that Links_Used is back to 0, since a link left behind would still be
// there for the next window.
class Logging_Windows_Test : public Program_Fixture {
protected:
    // The windows are unloaded before the base fixture takes down the program they run in.
    void TearDown() override
    {
        frm_Log_Path::Instance().Unload();
        frm_Log::Instance().Unload();
        frm_Logged_Maps::Instance().Unload();
        Program_Fixture::TearDown();
    }

    // A link as its sender hands it over; a broadcast's sender releases it itself.
    static void Send(Link_Window& window, const QString& source, const QString& command)
    {
        const int slot = Set_Link(source, command);
        window.Activate_Link_Processing();
        if (source == QLatin1String("Auto"))
            Clear_Link(slot);
    }

    // What the main window's "Default Logging Path" command does.
    static void Open_Log_Path()
    {
        frm_Log_Path& dialog = frm_Log_Path::Instance();
        dialog.Show_Window();
        Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
        dialog.Activate_Link_Processing();
    }

    // A real mouse click on the button, so the closing runs through the same path as for a user.
    static void Click_Cancel() { QTest::mouseClick(frm_Log_Path::Instance().com_Cancel, Qt::LeftButton); }

    static bool Keyboard_Polling() { return Main_Window().tmr_Keyboard->Enabled(); }
};

} // namespace

// A "Main" link loads, shows and activates the viewer and is then released by it. Broadcasts
// afterwards pause, wake or close it.
TEST_F(Logging_Windows_Test, LoggedMapsShowsItselfOnAMainLinkAndAnswersTheBroadcasts)
{
    Start_Program();
    frm_Logged_Maps& viewer = frm_Logged_Maps::Instance();
    EXPECT_EQ(viewer.Caption(), QStringLiteral("Logged Maps"));
    EXPECT_TRUE(viewer.Has_Data_Ready());

    Send(viewer, QStringLiteral("Main"), QStringLiteral("Start"));
    EXPECT_EQ(Links_Used, 0);
    ASSERT_TRUE(viewer.Is_Loaded());
    // Kept in a variable because it is needed again after the viewer has been unloaded, to check
    // that its frame has gone from view.
    auto* frame = qobject_cast<QMdiSubWindow*>(viewer.Frame_Widget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Main_Window().Mdi_Area()->activeSubWindow(), frame);

    for (const char* wake : {"Run", "LReset", "CFReset"}) {
        // Paused again before every wake command, so each one has to clear the flag itself.
        Send(viewer, QStringLiteral("Auto"), QStringLiteral("Pause"));
        EXPECT_TRUE(viewer.Stopped);
        Send(viewer, QStringLiteral("Auto"), QString::fromLatin1(wake));
        EXPECT_FALSE(viewer.Stopped) << wake;
    }
    Send(viewer, QStringLiteral("Auto"), QStringLiteral("Close"));
    EXPECT_FALSE(viewer.Is_Loaded());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(Links_Used, 0);
}

// Unlike the logged maps viewer, this one takes no notice of broadcasts: it is neither paused nor
// closed by them, not even when all forms are told to close.
TEST_F(Logging_Windows_Test, LogViewerAnswersMainLinksOnlyAndIgnoresBroadcasts)
{
    Start_Program();
    // Written before the viewer is opened, so there is a log for it to find.
    Write_Default_Test_Log();
    frm_Log& viewer = frm_Log::Instance();
    EXPECT_EQ(viewer.Caption(), QStringLiteral("View Logged Data"));
    EXPECT_FALSE(viewer.Has_Data_Ready());

    Send(viewer, QStringLiteral("Main"), QStringLiteral("Start"));
    EXPECT_EQ(Links_Used, 0);
    ASSERT_TRUE(viewer.Is_Loaded());
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(viewer.Frame_Widget()), nullptr);
    EXPECT_TRUE(viewer.Frame_Widget()->isVisible());

    for (const char* command : {"Pause", "Close", "Run"}) {
        Send(viewer, QStringLiteral("Auto"), QString::fromLatin1(command));
        EXPECT_TRUE(viewer.Is_Loaded()) << command;
        EXPECT_FALSE(viewer.Stopped) << command;
    }
    Close_All_Forms();
    EXPECT_TRUE(viewer.Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}

// Showing the dialog pauses a window that is already open but clears its own flag. It is a tool
// window of its own with the main window as its parent, not a frame inside the main window's area.
TEST_F(Logging_Windows_Test, LogPathPausesTheOthersAndStaysOnTop)
{
    Start_Program();
    frm_Logged_Maps& viewer = frm_Logged_Maps::Instance();
    viewer.Show_Window();
    frm_Log_Path& dialog = frm_Log_Path::Instance();
    dialog.Stopped = true; // whatever it was, opening clears it
    dialog.Show_Window();

    EXPECT_EQ(dialog.Caption(), QStringLiteral("Default Logging Path"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Default Logging Path"));
    EXPECT_TRUE(viewer.Stopped);
    EXPECT_FALSE(dialog.Stopped);
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_EQ(dialog.parentWidget(), &Main_Window());
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.isVisible());
    // Showing alone creates no link; that is left to whoever opens the dialog.
    EXPECT_EQ(Links_Used, 0);
}

// The opener is held in Activate_Link_Processing while events keep running. Closing the dialog
// must release the link, wake the paused viewer and start the keyboard timer again.
TEST_F(Logging_Windows_Test, LogPathHoldsItsOpenerUntilClosedThenReleasesTheLink)
{
    Start_Program();
    frm_Logged_Maps& viewer = frm_Logged_Maps::Instance();
    viewer.Show_Window();
    // Turned off first, so that finding it on at the end proves that closing the dialog did it.
    Disable_Keyboard_Timer();

    // A value the table can never report, so the check below fails if the timer did not run.
    int links_while_open = -1;
    bool viewer_paused_while_open = false;
    // Set before the blocking call, so it fires while the dialog waits. The locals it captures by
    // reference are still alive, because this function cannot go on until the dialog has closed.
    QTimer::singleShot(50, [&] {
        links_while_open = Links_Used;
        viewer_paused_while_open = viewer.Stopped;
        Click_Cancel();
    });
    Open_Log_Path(); // returns only once the dialog has closed

    EXPECT_EQ(links_while_open, 1);
    EXPECT_TRUE(viewer_paused_while_open);
    EXPECT_FALSE(frm_Log_Path::Instance().Is_Loaded());
    EXPECT_FALSE(frm_Log_Path::Instance().isVisible());
    EXPECT_FALSE(viewer.Stopped); // the window paused last is woken
    EXPECT_TRUE(Keyboard_Polling());
    EXPECT_EQ(Links_Used, 0);

    // Any number of openings leaves the table as it was.
    for (int opening = 0; opening < 5; ++opening) {
        QTimer::singleShot(10, [] { Click_Cancel(); });
        Open_Log_Path();
    }
    EXPECT_EQ(Links_Used, 0);
}

// The second opening runs from a timer inside the wait of the first, so two waits are nested on
// one dialog. A single click must end both, and each must release its own link.
TEST_F(Logging_Windows_Test, ASecondOpeningWaitsInsideTheFirstAndBothRelease)
{
    Start_Program();
    int links_in_second_wait = -1;
    QTimer::singleShot(30, [&] {
        // Scheduled ahead of the second opening, since that call blocks as well.
        QTimer::singleShot(30, [&] {
            links_in_second_wait = Links_Used;
            Click_Cancel();
        });
        Open_Log_Path(); // the same dialog, no second load
    });
    Open_Log_Path();
    // Each opening holds a slot until its wait ends.
    EXPECT_EQ(links_in_second_wait, 2);
    EXPECT_FALSE(frm_Log_Path::Instance().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}

// The dialog outlasts the broadcast that closes other forms but gives way when another window
// pauses the rest. No button is clicked here, so the return of Open_Log_Path itself shows that the
// pause ended the wait.
TEST_F(Logging_Windows_Test, LogPathClosesOnPauseButNotOnClose)
{
    Start_Program();
    frm_Log_Path& dialog = frm_Log_Path::Instance();
    QTimer::singleShot(30, [&] {
        Close_All_Forms();
        EXPECT_TRUE(dialog.Is_Loaded());
        // Another window pausing the others closes the dialog, and the opener goes on.
        Pause_Other_Forms(QStringLiteral("Logged Maps"));
    });
    Open_Log_Path();
    EXPECT_FALSE(dialog.Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}

// A shutdown asked for during the wait has to end it, or the opener would never get back to let
// the program finish.
TEST_F(Logging_Windows_Test, TheProgramEndingWhileLogPathIsOpenEndsTheWait)
{
    Start_Program();
    bool shut_down = false;
    // Replaces the real ending with a flag, so the test goes on after the shutdown.
    Set_Shutdown_Handler([&] { shut_down = true; });
    QTimer::singleShot(30, [] { Request_Orderly_Shutdown(); });
    Open_Log_Path();
    EXPECT_FALSE(frm_Log_Path::Instance().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
    // The handler need not have run when the dialog returns, so events are processed until it has,
    // for at most a second.
    Run_Until([&] { return shut_down; }, 1000);
    EXPECT_TRUE(shut_down);
}
