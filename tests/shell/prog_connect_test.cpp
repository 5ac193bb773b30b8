/*
 * Checks the small progress window shown while a serial port is tried at one baud rate after
 * another. The tests play the scan's part: they call Prog_Connect_Start to load the window and set
 * the bar's maximum, then Prog_Connect_Text and Prog_Connect_Update for each step, and
 * Prog_Connect_Hide to show the result and close. After the calls they read the widgets, the link
 * table, the window registry and a manual clock. The window and the main window are single
 * instances, and the link, broadcast and registry state is shared too, so the fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include "controls/cnt_pro.h"
#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/window_registry.h"
#include "platform/picture_box.h"
#include "shell/frm_main.h"
#include "shell/frm_prog_connect.h"
#include "shell/prog_connect.h"
#include "support/label_recorder.h"
#include "support/dialog_script.h"
#include "support/manual_clock.h"

namespace {

// A screen that pauses on "Pause" and records what reached it.
class Screen_Window : public Link_Window {
public:
    explicit Screen_Window(QString caption) : caption_(std::move(caption)) {}
    QString Caption() const override { return caption_; }
    // Looks up the link being handled through Get_Current_Link and notes it before judging it, so
    // Seen also shows links this screen does not react to.
    void Process_Link_Data() override
    {
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        Seen << link.Link_Source + QLatin1Char('/') + link.Link_Command;
        // Both source and command must match: a "Pause" from another source is recorded but does
        // not stop the screen.
        if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Pause"))
            Stopped = true;
    }
    // One "Source/Command" entry for each link handled, in order of arrival, for example
    // "Auto/Pause". Repeats are kept, so the size tells how often the screen was reached.
    QStringList Seen;

private:
    QString caption_;
};

// The texts the step label shows each time it is drawn on the screen.
class Prog_Connect_Test : public ::testing::Test {
protected:
    // The shared state is cleared before the main window loads. Resetting the registry afterwards
    // would drop the main window from it and shift the indexes that the pause test expects.
    void SetUp() override
    {
        // The tests close windows themselves, and with this off Qt does not end the application
        // when the last visible one goes.
        QApplication::setQuitOnLastWindowClosed(false);
        Reset_Link_State();
        Reset_Broadcast_State();
        Window_Registry::Reset();
        frm_Main::Instance().Load();
    }
    void TearDown() override
    {
        // The progress window goes before its parent, the main window. It is a single instance
        // that outlives the test, so a test that stops halfway must not leave it loaded for the
        // next one.
        window.Unload();
        frm_Main::Instance().Unload();
        Window_Registry::Reset();
        Reset_Link_State();
        Reset_Broadcast_State();
    }
    int Bar_Width() const { return window.Pro->Bar()->width(); }
    // The area inside the box's frame, which is the width a full bar must reach.
    int Box_Width() const { return window.Pro->Box()->contentsRect().width(); }
    // Manual time that has passed since the fixture was built, so waits can be checked exactly
    // without depending on the machine's speed.
    int64_t Slept_Ms() { return clock.Utc_Ms() - start_ms; }

    frm_Prog_Connect& window = frm_Prog_Connect::Instance();
    // Screens a test may load; they outlive the closing of the main window.
    Screen_Window tuner{QStringLiteral("Fuel and Ignition Management")};
    Screen_Window namesake{QStringLiteral("Connecting...")};
    Dialog_Script script;
    Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    // Must stay below clock: members are initialised in order of declaration, and this one reads
    // the clock.
    const int64_t start_ms = clock.Utc_Ms();
};

const char* const Scan_Rates[] = {"115200", "19200", "57600", "38400", "230400"};

} // namespace

// Runs a whole scan of five steps with no connection found, checking the window's first state, its
// frame and place, each step, and what is left after closing.
TEST_F(Prog_Connect_Test, AScanThatFailsAtEveryRateShowsEachStepAndCloses)
{
    // The scan never yields between its steps: each text must reach the screen at once.
    Label_Recorder drawn(window.lbl_Caption, false);
    // Built up alongside the calls and compared at the end with what the label really drew, since
    // text() alone would not show that a text reached the screen.
    QStringList expected_drawn;
    Prog_Connect_Start(5, QString(), QStringLiteral("Scanning COM3"));
    ASSERT_TRUE(window.Is_Loaded());
    EXPECT_TRUE(window.isVisible());
    // The link that carried the start is already free again when the call returns; the same holds
    // after each step and after the hide.
    EXPECT_EQ(Links_Used, 0);
    EXPECT_EQ(window.Caption(), QStringLiteral("Scanning COM3"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Scanning COM3"));
    EXPECT_EQ(window.lbl_prog_title->text(), QStringLiteral("Zelt(Version 1.0)"));
    EXPECT_EQ(window.lbl_prog_title->size(), window.lbl_prog_title->sizeHint()); // sized to its text
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Connecting to Control Unit..."));
    EXPECT_EQ(window.Label2->text(), QStringLiteral("Serial activity was detected on one of your communication "
                                                    "ports and is being scanned for the correct Baud settings."));
    EXPECT_EQ(window.lbl_Caption->text(), QString());
    EXPECT_EQ(window.Pro->Max, 5);
    EXPECT_EQ(window.Pro->Value, 0);
    EXPECT_EQ(Bar_Width(), 0);

    // A fixed tool window of the main window, centred at 400 twips from the top.
    EXPECT_EQ(window.size(), QSize(391, 148));
    // Equal minimum and maximum sizes are what keep the user from resizing it.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.parentWidget(), &frm_Main::Instance());
    const Qt::WindowFlags flags = window.windowFlags();
    // Qt::Tool shares bits with other window types, so the masked type is compared as a whole;
    // testing for a common bit would also accept a dialog or a plain window.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowSystemMenuHint));
    const int screen_width = QGuiApplication::primaryScreen()->geometry().width();
    // An odd difference leaves half a pixel: on a screen 1920 wide the middle is 764.5, and both
    // 764 and 765 pass.
    EXPECT_NEAR(window.x(), (screen_width - 391) / 2.0, 0.5);
    // At 15 twips to the pixel, 400 twips are 26.67 pixels, rounded to 27.
    EXPECT_EQ(window.y(), 27);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(window.Pro->Bar()->palette().color(QPalette::Window), QColor(150, 150, 170));

    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        const QString settings = QLatin1String(Scan_Rates[step - 1]) + QStringLiteral(",N,8,1");
        Prog_Connect_Text(settings, QStringLiteral("Scanning COM3"));
        EXPECT_EQ(window.lbl_Caption->text(), settings);
        expected_drawn << settings;
        Prog_Connect_Update(static_cast<float>(step));
        EXPECT_EQ(window.Pro->Value, step);
        // The bar's share of the box, rounded to whole pixels: in a box 300 wide, step 2 of 5
        // gives 300 / 5 * 2 = 120.
        EXPECT_EQ(Bar_Width(), static_cast<int>(std::lround(Box_Width() / 5.0f * step)));
        EXPECT_EQ(Links_Used, 0);
        EXPECT_EQ(window.Caption(), QStringLiteral("Scanning COM3"));
    }
    EXPECT_EQ(Bar_Width(), Box_Width());
    // None of the five steps waited on the clock; the only waits come with the hide below.
    EXPECT_EQ(Slept_Ms(), 0);

    Prog_Connect_Hide(QStringLiteral("No Connections Found."), QStringLiteral("Scan Completed."));
    EXPECT_FALSE(window.Is_Loaded());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(Window_Registry::Is_Loaded(&window));
    EXPECT_EQ(Links_Used, 0);
    // The instance outlives its unloading, so the last caption, text and bar can still be read
    // here.
    EXPECT_EQ(window.Caption(), QStringLiteral("Scan Completed."));
    EXPECT_EQ(window.lbl_Caption->text(), QStringLiteral("No Connections Found."));
    EXPECT_EQ(Bar_Width(), Box_Width());
    EXPECT_EQ(Slept_Ms(), 600); // 100 ms in the window, 500 ms in the main window
    expected_drawn << QStringLiteral("No Connections Found.");
    // Six texts in order, the five settings and the result. The empty text given at the start is
    // not among them.
    EXPECT_EQ(drawn.Texts, expected_drawn);
    EXPECT_TRUE(script.Boxes().empty());
}

// Ends a scan at its second rate, then starts another on the same instance to show that nothing of
// the first remains.
TEST_F(Prog_Connect_Test, AFoundConnectionFillsTheBarAndTheNextScanStartsAfresh)
{
    Prog_Connect_Start(5, QString(), QStringLiteral("Scanning COM4"));
    Prog_Connect_Text(QStringLiteral("115200,N,8,1"), QStringLiteral("Scanning COM4"));
    Prog_Connect_Update(1);
    Prog_Connect_Text(QStringLiteral("19200,N,8,1"), QStringLiteral("Scanning COM4"));
    Prog_Connect_Hide(QStringLiteral("KV Corvantis Zelt_Z Variant Connection Found."),
                      QStringLiteral("Scan Completed."));
    EXPECT_FALSE(window.Is_Loaded());
    // The last update was 1, so it is the hide that takes the bar to its maximum of 5.
    EXPECT_EQ(window.Pro->Value, 5);
    EXPECT_EQ(Bar_Width(), Box_Width());
    EXPECT_EQ(window.lbl_Caption->text(), QStringLiteral("KV Corvantis Zelt_Z Variant Connection Found."));

    // The bar's maximum is rounded half to even, and so are the values.
    Prog_Connect_Start(4.5f, QStringLiteral("first"), QStringLiteral("Scanning COM1"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Caption(), QStringLiteral("Scanning COM1"));
    EXPECT_EQ(window.lbl_Caption->text(), QStringLiteral("first"));
    // 4.5 lies midway between 4 and 5 and goes to the even 4; rounding halves up would give 5.
    EXPECT_EQ(window.Pro->Max, 4);
    // The 5 left by the previous scan is gone.
    EXPECT_EQ(window.Pro->Value, 0);
    EXPECT_EQ(Bar_Width(), 0);
    Prog_Connect_Update(2.5f);
    // 2.5 goes to the even 2, where std::lround would give 3.
    EXPECT_EQ(window.Pro->Value, 2);
    Prog_Connect_Update(9.0f); // beyond the maximum: a full bar
    EXPECT_EQ(window.Pro->Value, 4);
    EXPECT_EQ(Links_Used, 0);
}

// Feeds the window links whose source is "Auto" and calls its link processing directly, without a
// broadcast.
TEST_F(Prog_Connect_Test, LinksFromOtherSourcesAreIgnoredAndLeftInTheTable)
{
    Prog_Connect_Start(5, QStringLiteral("115200,N,8,1"), QStringLiteral("Scanning COM3"));
    for (const char* command : {"Pause", "Hide", "Start"}) {
        SCOPED_TRACE(command);
        const int slot = Set_Link(QStringLiteral("Auto"), QLatin1String(command));
        // Caption and text differ from what the window shows, so a link acted on by mistake would
        // be visible in the checks below.
        Link_Table[static_cast<size_t>(slot)].Link_Caption = QStringLiteral("other");
        Link_Table[static_cast<size_t>(slot)].Link_Text = QStringLiteral("other");
        window.Activate_Link_Processing();
        // The entry still counts as used: the window must not free a link that belongs to another
        // source.
        EXPECT_EQ(Links_Used, 1);
        EXPECT_EQ(Link_Table[static_cast<size_t>(slot)].Link_Source, QStringLiteral("Auto"));
        EXPECT_TRUE(window.Is_Loaded());
        EXPECT_EQ(window.Caption(), QStringLiteral("Scanning COM3"));
        EXPECT_EQ(window.lbl_Caption->text(), QStringLiteral("115200,N,8,1"));
        // The test set the link, so it frees it; otherwise the next pass would count two.
        Clear_Link(slot);
    }
    // With no link in use the window reads the free slot 0 and does nothing.
    window.Activate_Link_Processing();
    EXPECT_TRUE(window.Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Prog_Connect_Test, LoadingPausesTheOtherWindowsOnceAndClosingSendsNoRun)
{
    Window_Registry::Load(&tuner);
    // The order of loading matters, as the indexes checked below follow it.
    Window_Registry::Load(&namesake);

    Prog_Connect_Start(5, QString(), QStringLiteral("Scanning COM3"));
    EXPECT_EQ(tuner.Seen, QStringList{QStringLiteral("Auto/Pause")});
    EXPECT_TRUE(tuner.Stopped);
    EXPECT_EQ(Paused_Form_Index, 1);
    EXPECT_TRUE(namesake.Seen.isEmpty()); // same caption: passed over
    EXPECT_EQ(Links_Used, 0);

    tuner.Stopped = false;
    Prog_Connect_Start(5, QString(), QStringLiteral("Scanning COM5")); // already shown: only refreshed
    // Still the one pause from the first start, since refreshing a loaded window does not pause
    // the others again.
    EXPECT_EQ(tuner.Seen.size(), 1);
    EXPECT_EQ(window.Caption(), QStringLiteral("Scanning COM5"));
    // The main window, tuner and namesake were loaded before it, so counting from 0 it stands at
    // 3, and the second start has not moved it.
    EXPECT_EQ(Window_Registry::Index_Of(&window), 3);

    Prog_Connect_Hide(QStringLiteral("No Connections Found."), QStringLiteral("Scan Completed."));
    // Seen records whatever link arrives, so a "Run" sent on closing would make this 2.
    EXPECT_EQ(tuner.Seen.size(), 1);
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Prog_Connect_Test, EveryLaterScanDrawsItsTextsAtOnceToo)
{
    // The search repeats every second while no ECU answers; the window is
    // shown again each time and must draw before the scan holds the thread.
    for (int scan = 1; scan <= 3; ++scan) {
        SCOPED_TRACE(scan);
        // Made before the start and anew in each pass, so it catches the first drawing and holds
        // the texts of one scan only.
        Label_Recorder drawn(window.lbl_Caption, false);
        Prog_Connect_Start(5, QString(), QStringLiteral("Scanning COM3"));
        Prog_Connect_Text(QStringLiteral("115200,N,8,1"), QStringLiteral("Scanning COM3"));
        Prog_Connect_Hide(QStringLiteral("No Connections Found."), QStringLiteral("Scan Completed."));
        EXPECT_EQ(drawn.Texts, QStringList({QStringLiteral("115200,N,8,1"), QStringLiteral("No Connections Found.")}));
    }
}

TEST_F(Prog_Connect_Test, ItHasNoWindowButtonsAndOnlyTheScanClosesIt)
{
    // The second showing too: each load sets its frame up again.
    for (int scan = 1; scan <= 2; ++scan) {
        SCOPED_TRACE(scan);
        Prog_Connect_Start(5, QString(), QStringLiteral("Scanning COM3"));
        const Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                        Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
        // Qt has no window handle until the native window exists, and the loop below dereferences
        // it, so the test must stop here if it is null.
        ASSERT_NE(window.windowHandle(), nullptr);
        // What the window system is given: a title bar of its own choosing, no button on it.
        for (const Qt::WindowFlags flags : {window.windowFlags(), window.windowHandle()->flags()}) {
            // Without this hint Qt adds its default title bar buttons.
            EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
            EXPECT_TRUE(flags & Qt::WindowTitleHint);
            EXPECT_FALSE(flags & buttons);
        }

        // A close asked of the window system (Alt+F4, its own menu) is refused mid-scan.
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.Is_Loaded());
        EXPECT_TRUE(window.isVisible());
        // The refused close must leave the window working: it still takes the scan's next text.
        Prog_Connect_Text(QStringLiteral("19200,N,8,1"), QStringLiteral("Scanning COM3"));
        EXPECT_EQ(window.lbl_Caption->text(), QStringLiteral("19200,N,8,1"));

        // The scan's own hide gets through where close() was refused.
        Prog_Connect_Hide(QStringLiteral("No Connections Found."), QStringLiteral("Scan Completed."));
        EXPECT_FALSE(window.Is_Loaded());
        EXPECT_FALSE(window.isVisible());
    }
}
