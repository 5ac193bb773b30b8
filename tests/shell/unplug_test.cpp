// The USB adapter pulled while a window opens and plugged in again, with
// keys pressed in quick turns meanwhile; an end signal while the program
// waits on the line. What the user is told, that the program finds the ECU
// again by itself, and that it ends in order with its recording kept.
#include <algorithm>
#include <csignal>
#include <iterator>
#include <optional>
#include <thread>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "configuration/frm_configtune.h"
#include "core/program_window.h"
#include "core/shutdown.h"
#include "ecu/connection.h"
#include "ecu/serial_link.h"
#include "logging/log_file.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "platform/comm_port.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"

namespace {

class Unplug_Test : public Program_Fixture {
protected:
    // The ECU as a user's: a configuration the setup read finds sound.
    static void Sound_Setup(Test_Ecu& ecu)
    {
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    }

    static bool Recording() { return Main_Window().Logging_Active; }
};

// F5, F6, F7, F8 and F pressed in quick turns on whatever window has the
// keys, for as long as the object lives.
class Keys_In_Turn {
public:
    Keys_In_Turn()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            static constexpr Qt::Key keys[] = {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F};
            QWidget* target = QApplication::activeWindow();
            QTest::keyClick(target ? target : &frm_Main::Instance(), keys[next_++ % std::size(keys)]);
        });
        timer_.start(60);
    }
    int Pressed() const { return next_; }

private:
    QTimer timer_;
    int next_ = 0;
};

// A window that opens with a key, and what pulling the adapter while it
// opens tells the user.
struct Opening {
    const char* Name;
    Qt::Key Key;
    char Unplug_At; // the command at which the adapter goes; 0: the first the key sends
    Program_Window& (*Window)();
    const char* Told; // the box; empty: the status alone tells the loss
};

void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.Name; }

class Unplug_While_Opening_Test : public Unplug_Test, public ::testing::WithParamInterface<Opening> {};

} // namespace

TEST_P(Unplug_While_Opening_Test, TellsTheLossClosesTheWindowAndFindsTheEcuAgainWhileKeysArePressed)
{
    const Opening& opening = GetParam();
    Test_Ecu ecu;
    Sound_Setup(ecu);
    // COM1 names the adapter's device node, which goes with the adapter.
    Start_Program({{1, ecu.Device_Path()}});
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 3000));
    Run_For(100);
    ecu.Clear_Received();
    std::thread pull([&] {
        ecu.Wait_For_Received(
            [&](const std::string& r) {
                return opening.Unplug_At ? r.find(opening.Unplug_At) != std::string::npos : !r.empty();
            },
            20000);
        ecu.Unplug();
    });
    QTest::keyClick(&Main_Window(), opening.Key);
    pull.join();

    {
        // Keys pressed in turns meanwhile, as a user does when nothing answers.
        const Keys_In_Turn keys;
        ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 10000))
            << Panel_Text(1).toStdString();
        EXPECT_FALSE(opening.Window().Is_Loaded());
        // The loss is told until the search that follows it tries the port, which is gone.
        const QString told = Panel_Text(1);
        EXPECT_TRUE(told == QStringLiteral("Connection was Lost") || told.endsWith(QStringLiteral(") does not exist")))
            << told.toStdString();
        ASSERT_EQ(script.Boxes().size(), *opening.Told ? 1u : 0u) << script.Box_Texts();
        if (*opening.Told) {
            EXPECT_EQ(script.Boxes()[0].Text, QString::fromLatin1(opening.Told));
            EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
        }

        // Plugged in again: found while the keys go on.
        ecu.Plug_In();
        const int pressed = keys.Pressed();
        EXPECT_TRUE(Connected(20000)) << Panel_Text(1).toStdString();
        EXPECT_GT(keys.Pressed(), pressed);
        EXPECT_EQ(Connection.Port_Number, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Unplug_While_Opening_Test,
    ::testing::Values(
        Opening{"Configuration", Qt::Key_F5, 'C', [] () -> Program_Window& { return frm_Configtune::Instance(); },
                "The connection to the Engine Control Unit was lost while reading the configuration."},
        Opening{"FuelCorrection", Qt::Key_F6, 0, [] () -> Program_Window& { return frm_Correct_Fuel::Instance(); }, ""},
        Opening{"AuxillaryMaps", Qt::Key_F8, 0, [] () -> Program_Window& { return frm_Auxillary_Maps::Instance(); },
                ""}),
    [](const ::testing::TestParamInfo<Opening>& info) { return std::string(info.param.Name); });

TEST_F(Unplug_Test, AnEndSignalWhileTheConfigurationIsReadEndsTheProgramAtOnceAndKeepsTheRecording)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log_path = dir.filePath(QStringLiteral("run.osl"));
    Test_Ecu ecu;
    Sound_Setup(ecu);
    Connect_To(ecu);
    ASSERT_TRUE(Set_Log_Path(log_path).Saved);
    Main_Window().submnu_Log->trigger();
    ASSERT_TRUE(Run_Until([] { return Recording(); }, 2000));
    ASSERT_TRUE(Run_Until([] { return Realtime_Recorder.Log_Sample_Count() >= 3; }, 3000));

    // The ECU never shows its configuration page: the read waits on the
    // line, and the signal comes while it does.
    ecu.Ignore_Command('C');
    ecu.Clear_Received();
    size_t received_at_signal = 0;
    QTimer signal_once;
    QObject::connect(&signal_once, &QTimer::timeout, [&] {
        const std::string received = ecu.Received();
        if (received.find('C') == std::string::npos)
            return;
        signal_once.stop();
        received_at_signal = received.size();
        ASSERT_EQ(::raise(SIGTERM), 0);
    });
    signal_once.start(5);
    QTest::keyClick(&Main_Window(), Qt::Key_F5);
    ASSERT_GT(received_at_signal, 0u) << "the read ended before the signal: " << ecu.Received();

    // The read stopped at the signal: no "C" after it but one on its way.
    const std::string after = ecu.Received().substr(received_at_signal);
    EXPECT_LE(std::count(after.begin(), after.end(), 'C'), 1) << after;
    EXPECT_FALSE(frm_Configtune::Instance().Is_Loaded());
    // The program ends in order: the recording is written, the port let go.
    ASSERT_TRUE(Run_Until([&] { return QFile::exists(log_path); }, 5000));
    EXPECT_TRUE(Shutdown_Requested());
    EXPECT_FALSE(Recording());
    QString error;
    const std::optional<Log_File_Data> log = Read_Log_File(log_path, &error);
    ASSERT_TRUE(log) << error.toStdString();
    EXPECT_GE(log->Samples.size(), 3u);
    EXPECT_FALSE(PORT().PortOpen());
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts(); // an ending program tells nothing of what it cut
}
