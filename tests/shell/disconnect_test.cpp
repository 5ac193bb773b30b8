// Disconnect while the connection is still being set up: during the setup
// read and during the tuning screen's first page select, both of which let
// the user's commands run; and during the long exchanges, which it ends.
#include <algorithm>
#include <thread>
#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ecu/connection.h"
#include "map_screens/frm_tuner.h"
#include "platform/comm_port.h"
#include "platform/vb_timer.h"
#include "ecu/serial_link.h"
#include "shell/frm_main.h"
#include "support/test_ecu.h"
#include "support/timer_ticks.h"
#include "support/user_exchanges.h"

namespace {

class Disconnect_Test : public User_Exchanges {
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
    // No search runs until Connect: auto-detect has two chances to start one.
    Timer_Ticks ticks(Main_Window().tmr_Auto_Detect);
    ASSERT_TRUE(Run_Until([&] { return ticks.Count() >= 2; }, 5000));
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

namespace {

// A long exchange the user disconnects from part way.
struct Disconnected_Exchange {
    const char* Name;
    // Starts it as the user does; returns once it has ended.
    void (*Run)(Test_Ecu& ecu, const QString& folder);
    // F2 goes once `Bytes` bytes have followed `Letter` on the line.
    char Letter;
    long Bytes;
    Bulk_Mode Mode; // where the ECU is left
    const char* Told; // the box
};

void PrintTo(const Disconnected_Exchange& row, std::ostream* out) { *out << row.Name; }

class Disconnect_During_Exchange_Test : public Disconnect_Test,
                                        public ::testing::WithParamInterface<Disconnected_Exchange> {};

} // namespace

// Disconnect ends a transfer as it ends any exchange. The ECU stays where the
// transfer left it: inside its read, which the next Connect finishes before
// it finds the ECU, or inside its write, which only switching it off and on
// ends (the box says so, and nothing is sent into it meanwhile).
TEST_P(Disconnect_During_Exchange_Test, EndsItAndConnectFindsTheEcuAgain)
{
    const Disconnected_Exchange& row = GetParam();
    Test_Ecu ecu(Real_Ecu_Options(115200));
    const std::string log = Sample_Log();
    ecu.Set_Log_Buffer(log);
    ASSERT_NO_FATAL_FAILURE(Connect_Then_Search_Again(ecu));
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 5000));
    const std::string fuel = ecu.Chip_Image(Ecu_Chip::Fuel);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ecu.Clear_Received();
    std::thread press([&] {
        Wait_For_Bytes_After(ecu, row.Letter, row.Bytes);
        QMetaObject::invokeMethod(qApp, [] { QTest::keyClick(&Main_Window(), Qt::Key_F2); }, Qt::QueuedConnection);
    });
    row.Run(ecu, dir.path());
    press.join();
    Run_For(300);

    ASSERT_FALSE(script.Boxes().empty());
    EXPECT_EQ(script.Boxes()[0].Text, QString::fromLatin1(row.Told));
    Expect_Disconnected();
    EXPECT_EQ(ecu.Bulk(), row.Mode);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("save*"), QStringLiteral("log*")}, QDir::Files).isEmpty());

    const size_t sent_before_connect = ecu.Received().size();
    Main_Window().submnu_Connect->trigger();
    if (row.Mode == Bulk_Mode::Chip_Write) {
        Run_For(3000); // searches, and nothing goes into the write
        EXPECT_EQ(ecu.Received().substr(sent_before_connect), "");
        EXPECT_EQ(ecu.Bulk(), Bulk_Mode::Chip_Write);
        ecu.Power_Cycle(300);
    }
    EXPECT_TRUE(Connected(60000)) << Panel_Text(1).toStdString();
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), fuel);
    EXPECT_EQ(ecu.Log_Buffer(), log);
    if (row.Mode != Bulk_Mode::Chip_Write) {
        EXPECT_EQ(ecu.Bulk_Completed(row.Mode), 1);
        EXPECT_LE(ecu.Command_Count('.'), 1); // the rest asked for, and no more
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, Disconnect_During_Exchange_Test,
    ::testing::Values(
        Disconnected_Exchange{"LogUpload", User_Exchanges::Upload_Log, 'P', 20000, Bulk_Mode::Log_Upload,
                              "Disconnected from Control Unit.\r\nControl Unit data was not saved to file."},
        Disconnected_Exchange{"MapLoad", User_Exchanges::Load_Maps, 'O', 1000, Bulk_Mode::Chip_Write,
                              "Disconnected from Control Unit.\r\nCould not write file data to Control Unit. The trig "
                              "chip may be incomplete.\r\nSwitch the Engine Control Unit off and on again (until then "
                              "it waits for the rest of the write and cannot be found), then load the file again."}),
    [](const ::testing::TestParamInfo<Disconnected_Exchange>& info) { return std::string(info.param.Name); });
