// Disconnect while the connection is still being set up: during the setup
// read and during the tuning screen's first page select, both of which let
// the user's commands run.
#include <gtest/gtest.h>
#include <QAction>
#include <QEvent>
#include <QTimer>

#include "ecu/connection.h"
#include "map_screens/frm_tuner.h"
#include "platform/comm_port.h"
#include "platform/vb_timer.h"
#include "ecu/serial_link.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"

namespace {

class Disconnect_Test : public Program_Fixture {
protected:
    // Connected, then F1: the search runs again with Disconnect enabled, as
    // it is while connected.
    void Connect_Then_Search_Again(Test_Ecu& ecu)
    {
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);   // ignition divide
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40); // trigger degrees: nothing to repair
        Start_Program({{1, ecu.Slave_Path()}});
        ASSERT_TRUE(Connected(15000));
        ASSERT_TRUE(Main_Window().submnu_Disconnect->isEnabled());
    }

    // What a Disconnect leaves, wherever it came.
    static void Expect_Disconnected()
    {
        frm_Main& w = Main_Window();
        EXPECT_EQ(Connection.Connection_State, State_Disconnected);
        EXPECT_EQ(Panel_Text(1), QStringLiteral("Disconnected from Control Unit"));
        EXPECT_TRUE(Connection.Comm_Busy);
        EXPECT_FALSE(w.tmr_Status->Enabled()); // the watchdog
        EXPECT_FALSE(PORT().PortOpen());
        for (QAction* entry : {w.submnu_Config, w.submnu_Disconnect, w.submnu_Load, w.submnu_Save, w.submnu_tuner})
            EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
        EXPECT_TRUE(w.submnu_Connect->isEnabled());
    }
};

// Disconnects once the tuning screen shows, at the first turn of the event
// loop after (its first page select yields while it waits for the echo).
class Disconnect_When_Shown : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !fired) {
            fired = true;
            QTimer::singleShot(0, [] { frm_Main::Instance().submnu_Disconnect->trigger(); });
        }
        return false;
    }
    bool fired = false;
};

} // namespace

TEST_F(Disconnect_Test, DuringTheSetupReadItsBoxIsTheLastAndNothingIsEnabled)
{
    Test_Ecu ecu;
    Connect_Then_Search_Again(ecu);
    ecu.Ignore_Command('C'); // the configuration page never shows: the read's first "C" ends in a box
    script.While_Next_Box_Open([] { Main_Window().submnu_Disconnect->trigger(); });
    Main_Window().submnu_Connect->trigger();
    ASSERT_TRUE(Run_Until([this] { return !script.Boxes().empty(); }, 15000));
    Run_For(500);

    ASSERT_EQ(script.Boxes().size(), 1u); // nothing more is reported once disconnected
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Unable to Load Map, Comm Error, Loading Next Step"));
    Expect_Disconnected();
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    // No search runs until Connect.
    Run_For(1500);
    EXPECT_EQ(Connection.Connection_State, State_Disconnected);
}

TEST_F(Disconnect_Test, DuringTheTuningScreensFirstPageSelect)
{
    Test_Ecu ecu;
    Connect_Then_Search_Again(ecu);
    frm_Tuner::Instance().Unload(); // it shows again once the ECU is found
    Disconnect_When_Shown disconnect;
    frm_Tuner::Instance().installEventFilter(&disconnect);
    Main_Window().submnu_Connect->trigger();
    ASSERT_TRUE(Run_Until([&] { return disconnect.fired && Connection.Connection_State == State_Disconnected; }, 20000));
    // The scan ends after the screen's page select has given up.
    ASSERT_TRUE(Run_Until([] { return !Main_Window().Scan_Running; }, 10000));
    Run_For(300);
    frm_Tuner::Instance().removeEventFilter(&disconnect);

    Expect_Disconnected();
    EXPECT_TRUE(script.Boxes().empty());
}
