// The correction, acceleration and auxiliary maps screens as the other
// windows meet them: their captions, and how they answer links and broadcasts.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/window_registry.h"
#include "map_screens/frm_accel.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"

namespace {

// Runs the three map screens inside the real main window and checks how they behave towards the
// rest of the program. One table, Screens, feeds the loops, so the screens are held to the same
// rules for captions, links and broadcasts. Commands reach a window through a slot in the link
// table followed by an activation, and the effects are read from its Stopped flag, the window
// registry and Links_Used, which must return to 0. Start_Program has to come before a screen is
// first shown. The last test checks the layout of the number strips instead.
struct Screen_Case {
    const char* Name;
    // A function rather than a reference, so that the table can be built during static
    // initialisation without creating a widget, which Qt allows only once the application object
    // exists.
    Program_Window& (*Window)();
    QString Caption;
};

// The second caption differs from the first by its leading space alone. Pausing tells windows
// apart by caption, so trimming it would make the two screens count as one. The order matters too:
// the reset test loads the screens in this order and expects the first to stay awake.
const Screen_Case Screens[] = {
    {"frm_Correct_Fuel", [] () -> Program_Window& { return frm_Correct_Fuel::Instance(); }, QStringLiteral("Map Misc")},
    {"frm_Accel", [] () -> Program_Window& { return frm_Accel::Instance(); }, QStringLiteral(" Map Misc")},
    {"frm_Auxillary_Maps", [] () -> Program_Window& { return frm_Auxillary_Maps::Instance(); },
     QStringLiteral("Auxillary Maps")},
};

class Map_Screens_Test : public Program_Fixture {
protected:
    // The screens are reached through Instance() and outlive a single test, so they are unloaded
    // here, while the program they belong to is still up; the base fixture takes that down
    // afterwards. This also runs for screens that a test never opened or has already closed.
    void TearDown() override
    {
        for (const Screen_Case& screen : Screens)
            screen.Window().Unload();
        Program_Fixture::TearDown();
    }

    // A link as its sender hands it over; a broadcast's sender releases it itself.
    static void Send(Link_Window& window, const QString& source, const QString& command)
    {
        // The link must be in its slot before the activation, which takes no argument and leaves
        // the window to find the command in the table. The slot is cleared here for "Auto" only; a
        // "Main" link left behind by the window would show up as Links_Used above 0.
        const int slot = Set_Link(source, command);
        window.Activate_Link_Processing();
        if (source == QLatin1String("Auto"))
            Clear_Link(slot);
    }
};

} // namespace

TEST_F(Map_Screens_Test, EachScreenIsAChildOfTheMainWindowWithItsCaption)
{
    Start_Program();
    for (const Screen_Case& screen : Screens) {
        Program_Window& window = screen.Window();
        window.Show_Window();
        EXPECT_EQ(window.Caption(), screen.Caption) << screen.Name;
        // The cast gives null if the frame is not an MDI child window, and the assertion then ends
        // the test before the pointer is used.
        auto* frame = qobject_cast<QMdiSubWindow*>(window.Frame_Widget());
        ASSERT_NE(frame, nullptr) << screen.Name;
        EXPECT_TRUE(Main_Window().Mdi_Area()->subWindowList().contains(frame)) << screen.Name;
        EXPECT_EQ(frame->windowTitle(), screen.Caption) << screen.Name;
        EXPECT_TRUE(frame->isVisible()) << screen.Name;
        EXPECT_TRUE(window.Has_Data_Ready()) << screen.Name;
        // className() names the nearest class with its own Q_OBJECT macro, so a screen class
        // without it would report its base's name here.
        EXPECT_EQ(QString::fromLatin1(window.metaObject()->className()), QString::fromLatin1(screen.Name));
    }
    Broadcast_Data_Ready(); // every frame reaches them; nothing to draw yet
    for (const Screen_Case& screen : Screens)
        EXPECT_TRUE(screen.Window().Is_Loaded()) << screen.Name;
}

TEST_F(Map_Screens_Test, PauseStopsEveryActivationRunsAgainAndCloseUnloads)
{
    Start_Program();
    const auto auto_source = QStringLiteral("Auto");
    for (const Screen_Case& screen : Screens) {
        Program_Window& window = screen.Window();
        window.Show_Window();
        // Each wake command gets a Pause of its own first, so that none passes on the strength of
        // the one before it.
        for (const char* wake : {"Run", "LReset", "CFReset"}) {
            Send(window, auto_source, QStringLiteral("Pause"));
            EXPECT_TRUE(window.Stopped) << screen.Name;
            Send(window, auto_source, QStringLiteral("Hide")); // not one of theirs
            EXPECT_TRUE(window.Stopped) << screen.Name;
            Send(window, auto_source, QString::fromLatin1(wake));
            EXPECT_FALSE(window.Stopped) << screen.Name << " " << wake;
        }
        EXPECT_EQ(Links_Used, 0);

        // A "Main" link of any command brings it to the front and is released by it.
        Send(window, QStringLiteral("Main"), QStringLiteral("Anything"));
        EXPECT_EQ(Links_Used, 0) << screen.Name;
        EXPECT_TRUE(window.Frame_Widget()->isVisible()) << screen.Name;

        // Closing unloads the screen but does not destroy it: the window and its frame are still
        // asked about below. It also leaves the next round of the loop with no earlier screen
        // loaded.
        Send(window, auto_source, QStringLiteral("Close"));
        EXPECT_FALSE(window.Is_Loaded()) << screen.Name;
        EXPECT_FALSE(Window_Registry::Is_Loaded(&window)) << screen.Name;
        EXPECT_FALSE(window.Frame_Widget()->isVisible()) << screen.Name;
        EXPECT_EQ(Links_Used, 0);
    }
}

TEST_F(Map_Screens_Test, TheTwoMiscScreensNeverCountAsEachOther)
{
    Start_Program();
    frm_Correct_Fuel& correction = frm_Correct_Fuel::Instance();
    frm_Accel& accel = frm_Accel::Instance();
    correction.Show_Window();
    accel.Show_Window();
    // The acceleration screen's opening paused the correction screen: their
    // captions differ. Both awake again for what follows.
    EXPECT_TRUE(correction.Stopped);
    // The flags are set directly because waking a screen through a link would activate it, and an
    // activation pauses the other screens again.
    correction.Stopped = false;
    accel.Stopped = false;

    // The argument is the caption of the window to spare, so "Map Misc" leaves the correction
    // screen running and stops the acceleration screen.
    Pause_Other_Forms(QStringLiteral("Map Misc"));
    EXPECT_FALSE(correction.Stopped);
    EXPECT_TRUE(accel.Stopped);
    // The index of the paused window is what Resume_Paused_Form has to go by, as it takes no
    // argument.
    EXPECT_EQ(Paused_Form_Index, Window_Registry::Index_Of(&accel));

    Resume_Paused_Form();
    EXPECT_FALSE(accel.Stopped);

    // The same in the other direction, so that a comparison ignoring the leading space would fail
    // on either side.
    Pause_Other_Forms(QStringLiteral(" Map Misc"));
    EXPECT_TRUE(correction.Stopped);
    EXPECT_FALSE(accel.Stopped);
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Map_Screens_Test, CloseToAllUnloadsEveryScreenAndTheConfigurationResetWakesThem)
{
    Start_Program();
    for (const Screen_Case& screen : Screens)
        screen.Window().Show_Window();
    // No screen has this caption, so none is spared and all three start the reset paused.
    Pause_Other_Forms(QStringLiteral("Other"));
    for (const Screen_Case& screen : Screens)
        EXPECT_TRUE(screen.Window().Stopped) << screen.Name;
    Send_Config_Reset();
    // Each screen's activation pauses the other screens, so the one the reset
    // reaches last (the first loaded) is the one left awake.
    EXPECT_FALSE(Screens[0].Window().Stopped) << Screens[0].Name;
    for (const Screen_Case& screen : Screens) {
        // Windows are compared by address, which leaves out the first loaded screen whatever its
        // caption.
        if (&screen.Window() != &Screens[0].Window()) {
            EXPECT_TRUE(screen.Window().Stopped) << screen.Name;
        }
    }

    Close_All_Forms();
    for (const Screen_Case& screen : Screens)
        EXPECT_FALSE(screen.Window().Is_Loaded()) << screen.Name;
    EXPECT_EQ(Window_Registry::Count(), 1); // the main window only
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Map_Screens_Test, TheNumbersOfTheStripsUnderTheGraphsStandUnderTheirBars)
{
    Start_Program();
    frm_Correct_Fuel::Instance().Show_Window();
    frm_Auxillary_Maps::Instance().Show_Window();
    const struct {
        Bar_Map_Screen& Screen;
        QWidget* Strip;
        // With a unit of 250 the number 1000 belongs to bar 1 + 1000 / 250 = 5. Where Cells is set
        // the number is already the bar, since bars count from 1, and this value is not used.
        double Bars_Per_Unit; // bar = 1 + number / unit, or the number itself
        bool Cells;
    } strips[] = {
        {frm_Correct_Fuel::Instance(), frm_Correct_Fuel::Instance().Label4, 1, true},
        {frm_Auxillary_Maps::Instance(), frm_Auxillary_Maps::Instance().Label4, 1, true},
        {frm_Auxillary_Maps::Instance(), frm_Auxillary_Maps::Instance().Label6, 250, false},
    };
    for (const auto& strip : strips) {
        const QList<QLabel*> numbers = strip.Strip->findChildren<QLabel*>();
        // Without a minimum the loop below would pass on a strip that has no labels at all.
        ASSERT_GE(numbers.size(), 5);
        for (const QLabel* number : numbers) {
            SCOPED_TRACE(number->text().toStdString());
            const double value = number->text().toDouble();
            // The cast drops the fraction, so a number between two units falls to the lower bar:
            // 1100 / 250 = 4.4 gives bar 5.
            const int bar = strip.Cells ? static_cast<int>(value) : 1 + static_cast<int>(value / strip.Bars_Per_Unit);
            const QLabel* under = strip.Screen.Bar[static_cast<size_t>(bar)];
            // Numbers and bars can sit in different parent widgets, so both are mapped to the
            // screen's coordinates before they are compared. The right edge is exclusive, so a
            // centre on the border between two adjoining bars counts for one of them only.
            const int centre = number->mapTo(&strip.Screen, number->rect().center()).x();
            const int left = under->mapTo(&strip.Screen, QPoint(0, 0)).x();
            EXPECT_GE(centre, left);
            EXPECT_LT(centre, left + under->width());
            // A text wider than its label would be cut off even with its centre in the right
            // place.
            EXPECT_LE(number->fontMetrics().horizontalAdvance(number->text()), number->width());
        }
    }
    // The last cell's number is there, under the last bar.
    EXPECT_EQ(frm_Correct_Fuel::Instance().Label4->findChildren<QLabel*>().back()->text(), "32");
}
