/*
 * Exercises the table of links through which windows send each other commands, and the broadcasts
 * built on it. A sender takes a slot with Set_Link(), the target reads the newest slot while it
 * acts, and Clear_Link() frees it again. Broadcasts walk the Window_Registry in load order or its
 * reverse, with the main window loaded first at index 0. Table, registry and shutdown request are
 * global, so the fixture resets them around each test, and most tests end by checking that no slot
 * stayed in use.
 */
#include <functional>
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/shutdown.h"
#include "core/window_registry.h"
#include "support/dialog_script.h"

namespace {

// A window that records the links it saw and can react by unloading itself.
class Fake_Window : public Link_Window {
public:
    explicit Fake_Window(QString caption, bool has_data_ready = true)
        : caption_(std::move(caption)), has_data_ready_(has_data_ready) {}

    QString Caption() const override { return caption_; }
    void Process_Link_Data() override
    {
        // The newest slot is this window's link just while it acts, so its source and command are
        // copied into Seen at once.
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        Seen.push_back(link.Link_Source + QLatin1Char('/') + link.Link_Command);
        // Counts the slot being served too: 1 for a plain link, 2 when it was sent from inside
        // another window's handler.
        Slots_In_Use_While_Acting.push_back(Links_Used);
        // Stopped is kept up to date as a window in the program would do it, because the pause
        // broadcast passes over windows that are already stopped.
        if (link.Link_Command == QLatin1String("Pause"))
            Stopped = true;
        if (link.Link_Command == QLatin1String("Run"))
            Stopped = false;
        // Runs last, so the link is on record even if the hook unloads the window or throws.
        if (On_Link)
            On_Link(link.Link_Command);
    }
    bool Has_Data_Ready() const override { return has_data_ready_; }
    void Data_Ready(bool Refresh_Only) override
    {
        ++Frames;
        // A broadcast frame must not ask for a mere refresh; a true here fails the test that is
        // running.
        EXPECT_FALSE(Refresh_Only);
        if (On_Frame)
            On_Frame();
    }

    QStringList Seen;
    std::vector<int> Slots_In_Use_While_Acting;
    int Frames = 0;
    std::function<void(const QString&)> On_Link;
    std::function<void()> On_Frame;

private:
    QString caption_;
    bool has_data_ready_;
};

class Link_Table_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset_Link_State();
        Reset_Broadcast_State();
        Window_Registry::Reset();
        Reset_Shutdown_State();
        // Counts the shutdown instead of ending the test program. The handler captures the
        // fixture, so it must not run after the fixture is gone.
        Set_Shutdown_Handler([this] { ++shutdowns; });
    }
    void TearDown() override
    {
        Window_Registry::Reset();
        Reset_Link_State();
        Reset_Shutdown_State();
    }
    // The order of the list decides each window's index in the registry, on which the expected
    // results depend.
    void Load(std::initializer_list<Fake_Window*> windows)
    {
        for (Fake_Window* w : windows)
            Window_Registry::Load(w);
    }
    Dialog_Script script;
    int shutdowns = 0;
};

} // namespace

TEST_F(Link_Table_Test, TakesTheLowestFreeSlotAndReleasesInReverse)
{
    // 0 is also the number of the first slot, so the return value cannot tell an empty table from
    // one link; Links_Used can.
    EXPECT_EQ(Get_Current_Link(), 0); // none in use
    EXPECT_EQ(Set_Link(QStringLiteral("Main"), QStringLiteral("Start")), 0);
    Link_Table[0].Link_File = QStringLiteral("/tmp/a.kvf");
    EXPECT_EQ(Set_Link(QStringLiteral("Auto"), QStringLiteral("Run")), 1);
    EXPECT_EQ(Get_Current_Link(), 1);
    EXPECT_EQ(Links_Used, 2);
    Clear_Link(1);
    EXPECT_EQ(Get_Current_Link(), 0);
    Clear_Link(0);
    EXPECT_EQ(Links_Used, 0);
    EXPECT_EQ(Link_Table[0].Link_Source, QStringLiteral("NULL"));
    EXPECT_EQ(Link_Table[0].Link_Command, QStringLiteral("NULL"));
    EXPECT_EQ(Link_Table[0].Link_File, QStringLiteral("/tmp/a.kvf")); // kept until taken again

    Clear_Link(0); // a free slot with nothing in use: the count stays at 0
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Link_Table_Test, TheTwentyFirstLinkEndsTheProgramInOrder)
{
    // Fills slots 0 to 18. The twentieth link gets slot 19 and still raises no message.
    for (int i = 0; i < 19; ++i)
        Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    EXPECT_EQ(Set_Link(QStringLiteral("Main"), QStringLiteral("Start")), 19);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_FALSE(Shutdown_Requested());

    // The caller still gets the spare slot; the program ends once back in the event loop.
    EXPECT_EQ(Set_Link(QStringLiteral("Main"), QStringLiteral("Start")), 20);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("No Link Space"));
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Error!"));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::None);
    EXPECT_TRUE(Shutdown_Requested());
    EXPECT_EQ(shutdowns, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(Link_Table_Test, ClearingASlotOutsideTheTableBeepsAndChangesNothing)
{
    Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    // Slots run from 0 to 20, including the spare one, so 21 and -1 lie just outside either end.
    // Each call beeps once and shows one box.
    Clear_Link(21);
    Clear_Link(-1);
    EXPECT_EQ(Links_Used, 1);
    EXPECT_EQ(script.Beeps(), 2);
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("ERR: Link No 21"));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ostrevane"));
}

TEST_F(Link_Table_Test, CloseVisitsEveryWindowLastLoadedFirstWhileEachUnloads)
{
    Fake_Window main_window(QStringLiteral("Zelt(Version 1.0)")), tuner(QStringLiteral("Fuel and Ignition Management")),
        correction(QStringLiteral("Map Misc")), dialog(QStringLiteral("Load File "));
    QStringList order;
    // Each of these windows leaves the registry while the broadcast is still walking it. Going
    // from the last to the first keeps the places of the windows still to come.
    for (Fake_Window* w : {&tuner, &correction, &dialog}) {
        w->On_Link = [w, &order](const QString& command) {
            order << w->Caption();
            if (command == QLatin1String("Close"))
                Window_Registry::Unload(w);
        };
    }
    // The main window notes its turn but does not unload, which is why one window remains.
    main_window.On_Link = [&order](const QString&) { order << QStringLiteral("main"); };
    Load({&main_window, &tuner, &correction, &dialog});

    Close_All_Forms();
    EXPECT_EQ(order, (QStringList{QStringLiteral("Load File "), QStringLiteral("Map Misc"),
                                  QStringLiteral("Fuel and Ignition Management"), QStringLiteral("main")}));
    EXPECT_EQ(Window_Registry::Count(), 1);
    EXPECT_EQ(Links_Used, 0);
    // One slot in use at the main window's turn shows that the links to the three windows before
    // it had been cleared.
    EXPECT_EQ(main_window.Slots_In_Use_While_Acting, std::vector<int>{1});
}

TEST_F(Link_Table_Test, PauseSkipsEqualCaptionsAndPausedWindowsAndRunWakesTheLast)
{
    Fake_Window main_window(QStringLiteral("main")), tuner(QStringLiteral("Fuel and Ignition Management")),
        twin_a(QStringLiteral("Save to File")), twin_b(QStringLiteral("Save to File")), paused(QStringLiteral("Map Misc"));
    // Set directly, so the window counts as paused without having received a link.
    paused.Stopped = true;
    Load({&main_window, &tuner, &paused, &twin_a, &twin_b});

    // The sender is recognised by its caption alone, so both windows with that caption are left
    // out, not just one.
    Pause_Other_Forms(QStringLiteral("Save to File"));
    EXPECT_EQ(main_window.Seen, QStringList{QStringLiteral("Auto/Pause")});
    EXPECT_EQ(tuner.Seen, QStringList{QStringLiteral("Auto/Pause")});
    EXPECT_TRUE(paused.Seen.isEmpty());
    EXPECT_TRUE(twin_a.Seen.isEmpty());
    EXPECT_TRUE(twin_b.Seen.isEmpty());
    // The places are main 0, tuner 1, paused 2 and the twins 3 and 4. The last window that took
    // the Pause is the tuner.
    EXPECT_EQ(Paused_Form_Index, 1);
    EXPECT_EQ(Links_Used, 0);

    Resume_Paused_Form();
    EXPECT_EQ(tuner.Seen.last(), QStringLiteral("Auto/Run"));
    EXPECT_FALSE(tuner.Stopped);
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Link_Table_Test, AWindowThatUnloadsOnPauseDoesNotHideItsNeighbour)
{
    Fake_Window main_window(QStringLiteral("main")), dialog(QStringLiteral("Default Logging Path")),
        viewer(QStringLiteral("Logged Maps"));
    // Once the dialog at place 1 unloads, the viewer moves from 2 to 1. A walk that simply went on
    // to place 2 would miss it.
    dialog.On_Link = [&dialog](const QString& command) {
        if (command == QLatin1String("Pause"))
            Window_Registry::Unload(&dialog);
    };
    Load({&main_window, &dialog, &viewer});

    Pause_Other_Forms(QStringLiteral("Connecting..."));
    EXPECT_EQ(viewer.Seen, QStringList{QStringLiteral("Auto/Pause")});
    EXPECT_EQ(Paused_Form_Index, 1); // the viewer's place once the dialog has gone
    Resume_Paused_Form();
    EXPECT_EQ(viewer.Seen.last(), QStringLiteral("Auto/Run"));
}

TEST_F(Link_Table_Test, ResumeBeforeAnyPauseGoesToTheMainWindow)
{
    Fake_Window main_window(QStringLiteral("main"));
    Load({&main_window});
    // Nothing has been paused since the reset, so the stored index still points at place 0.
    Resume_Paused_Form();
    EXPECT_EQ(main_window.Seen, QStringList{QStringLiteral("Auto/Run")});
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Link_Table_Test, LoadResetGoesToTheWindowLoadedJustBefore)
{
    Fake_Window main_window(QStringLiteral("main")), tuner(QStringLiteral("Fuel and Ignition Management")),
        loader(QStringLiteral("Load File "));
    Load({&main_window, &tuner, &loader});
    // The caption names the sender, found at place 2; the link goes to the window at place 1.
    Send_Load_Reset(QStringLiteral("Load File "));
    EXPECT_EQ(tuner.Seen, QStringList{QStringLiteral("Auto/LReset")});
    EXPECT_TRUE(main_window.Seen.isEmpty());
    EXPECT_TRUE(loader.Seen.isEmpty());

    Send_Load_Reset(QStringLiteral("main")); // index 0 has no window before it
    EXPECT_EQ(Links_Used, 0);
    EXPECT_EQ(Count_Links(), 0);
}

TEST_F(Link_Table_Test, DataReadySkipsTheMainWindowAndWindowsThatUnloadMeanwhile)
{
    Fake_Window main_window(QStringLiteral("main")), tuner(QStringLiteral("Fuel and Ignition Management")),
        config(QStringLiteral(" Setup Z"), false), viewer(QStringLiteral("Logged Maps"));
    // The viewer is unloaded during the tuner's turn, before its own, so it must not be called
    // from a list made at the start.
    tuner.On_Frame = [&viewer] { Window_Registry::Unload(&viewer); };
    Load({&main_window, &tuner, &config, &viewer});

    Broadcast_Data_Ready();
    EXPECT_EQ(main_window.Frames, 0);
    EXPECT_EQ(tuner.Frames, 1);
    EXPECT_EQ(viewer.Frames, 0);
}

TEST_F(Link_Table_Test, ABroadcastPassesOverAWindowThatFails)
{
    Fake_Window main_window(QStringLiteral("main")), failing(QStringLiteral("Map Misc")),
        tuner(QStringLiteral("Fuel and Ignition Management"));
    // Loaded last and therefore closed first, so the tuner gets its link after the exception. The
    // failed window's slot must be freed as well.
    failing.On_Link = [](const QString&) { throw std::runtime_error("failed while acting"); };
    Load({&main_window, &tuner, &failing});
    Close_All_Forms();
    EXPECT_EQ(tuner.Seen, QStringList{QStringLiteral("Auto/Close")});
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Link_Table_Test, NestedLinksReadTheNewestSlot)
{
    // A dialog keeps its sender's link while the resume inside it takes another.
    Fake_Window main_window(QStringLiteral("main")), tuner(QStringLiteral("Fuel and Ignition Management")),
        path_dialog(QStringLiteral("Default Logging Path"));
    Load({&main_window, &tuner, &path_dialog});
    // Leaves the tuner at place 1 as the window to resume, which the handler below relies on.
    Pause_Other_Forms(QStringLiteral("Default Logging Path"));

    path_dialog.On_Link = [](const QString& command) {
        if (command != QLatin1String("Start"))
            return;
        // Remembered before the resume takes a slot of its own. Get_Current_Link() returns the
        // newest slot, so the number is noted while that is still the dialog's.
        const int mine = Get_Current_Link();
        Resume_Paused_Form();
        Clear_Link(mine);
    };
    const int slot = Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    EXPECT_EQ(slot, 0);
    // Makes the dialog act on the link in slot 0. Its handler, not this test, clears that slot.
    path_dialog.Activate_Link_Processing();
    EXPECT_EQ(tuner.Seen.last(), QStringLiteral("Auto/Run"));
    // The dialog's link in slot 0 and the Run in slot 1 were in use together, and the tuner still
    // read its own.
    EXPECT_EQ(tuner.Slots_In_Use_While_Acting.back(), 2);
    EXPECT_EQ(Links_Used, 0);
}
