// The USB adapter pulled while a window opens and plugged in again, with
// keys pressed in quick turns meanwhile; pulled in the middle of a transfer
// or a configuration write, and what the ECU it leaves behind needs to be
// found again; an end signal while the program waits on the line. What the
// user is told, that the program finds the ECU again by itself, and that it
// ends in order with its recording kept.
#include <algorithm>
#include <csignal>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "configuration/frm_configtune.h"
#include "core/program_window.h"
#include "core/shutdown.h"
#include "ecu/connection.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "logging/log_file.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "platform/comm_port.h"
#include "shell/frm_main.h"
#include "support/test_ecu.h"
#include "support/user_exchanges.h"

namespace {

class Unplug_Test : public User_Exchanges {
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

namespace {

using Images = std::vector<std::string>; // trig, fuel, aux

Images Images_Of(const Test_Ecu& ecu)
{
    return {ecu.Chip_Image(Ecu_Chip::Trig), ecu.Chip_Image(Ecu_Chip::Fuel), ecu.Chip_Image(Ecu_Chip::Aux)};
}

// Something the user started that talks to the ECU for a while.
struct Cut_Exchange {
    const char* Name;
    // Starts it as the user does; returns once it has ended.
    void (*Run)(Test_Ecu& ecu, const QString& folder);
    // The adapter goes once `Bytes` bytes have followed `Letter` on the line.
    char Letter;
    long Bytes;
    Bulk_Mode Mode; // where it leaves the ECU (None: in none of its bulk modes)
    int64_t Answers; // characters of the ECU's read, its end included
    const char* Told; // how the box about the cut begins
};

void PrintTo(const Cut_Exchange& cut, std::ostream* out) { *out << cut.Name; }

class Unplug_During_Exchange_Test : public Unplug_Test, public ::testing::WithParamInterface<Cut_Exchange> {};

} // namespace

// The adapter comes back 1 to 4 s after the pull, while the box about the cut
// is still open: the search goes on meanwhile. An ECU left inside its read
// streams nothing until asked for the rest, which the program asks for and
// drops; one left inside its write takes any byte into its chip, so nothing
// is sent until it has been switched off and on as the box asks.
TEST_P(Unplug_During_Exchange_Test, TheEcuLeftBehindIsFoundAgainWhileTheBoxIsOpen)
{
    const Cut_Exchange& cut = GetParam();
    Test_Ecu ecu(Real_Ecu_Options(115200));
    Sound_Setup(ecu);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 6); // six cylinders, as the setup read finds
    const std::string log = Sample_Log();
    ecu.Set_Log_Buffer(log);
    Start_Program({{1, ecu.Device_Path()}});
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 3000));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Images before = Images_Of(ecu);
    ecu.Clear_Received();
    std::thread pull([&] {
        Wait_For_Bytes_After(ecu, cut.Letter, cut.Bytes);
        ecu.Unplug();
    });

    struct {
        bool Lost = false;
        bool Still_Writing = false;
        std::string Sent_Into_Write;
        bool Found = false;
        uint8_t Cylinders = 0;
        Images Memory;
    } in_box;
    script.While_Next_Box_Open([&] {
        // The loss may be told before it is declared (and the windows it
        // closes put their values back).
        in_box.Lost = Run_Until([] { return Connection.Connection_State != State_Connected; }, 10000);
        ::Setup.Cylinder_Count = 0;
        const size_t before_plug = ecu.Received().size();
        ecu.Plug_In();
        if (cut.Mode == Bulk_Mode::Chip_Write) {
            Run_For(3000); // searches, and nothing goes into the write
            in_box.Sent_Into_Write = ecu.Received().substr(before_plug);
            in_box.Still_Writing = ecu.Bulk() == Bulk_Mode::Chip_Write;
            ecu.Power_Cycle(300);
        }
        in_box.Found = Connected(60000);
        in_box.Cylinders = ::Setup.Cylinder_Count;
        in_box.Memory = Images_Of(ecu);
    });
    cut.Run(ecu, dir.path());
    pull.join();
    Run_For(1000);

    ASSERT_FALSE(script.Boxes().empty());
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith(QString::fromLatin1(cut.Told))) << script.Box_Texts();
    EXPECT_TRUE(in_box.Lost);
    EXPECT_TRUE(in_box.Found) << Panel_Text(1).toStdString();
    EXPECT_EQ(in_box.Cylinders, 6) << "the setup read waited for the box";
    // What ran before the box, resumed after it, sent nothing on the new connection.
    EXPECT_EQ(Images_Of(ecu), in_box.Memory);
    EXPECT_EQ(Connection.Connection_State, State_Connected);
    EXPECT_EQ(Connection.Port_Number, 1);
    if (cut.Mode == Bulk_Mode::Chip_Write) {
        EXPECT_TRUE(script.Boxes()[0].Text.contains("Switch the Engine Control Unit off and on again"))
            << script.Box_Texts();
        EXPECT_TRUE(in_box.Still_Writing);
        EXPECT_EQ(in_box.Sent_Into_Write, "");
        EXPECT_EQ(Images_Of(ecu)[1], before[1]) << "the fuel chip was written";
        EXPECT_EQ(Images_Of(ecu)[2], before[2]) << "the aux chip was written";
        return;
    }
    EXPECT_EQ(ecu.Log_Buffer(), log);
    if (cut.Mode == Bulk_Mode::None)
        return;
    // The ECU's read was ended by asking for the rest: at most a question
    // reached it after, and no more were asked than it may have held.
    EXPECT_EQ(Images_Of(ecu), before);
    EXPECT_EQ(ecu.Bulk_Completed(cut.Mode), 1);
    EXPECT_LE(ecu.Command_Count('.'), 1);
    const std::string sent = ecu.Received();
    EXPECT_LE(std::count(sent.begin(), sent.end(), '.'), cut.Answers + 9);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{}) << "a file of what was cut";
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, Unplug_During_Exchange_Test,
    ::testing::Values(
        Cut_Exchange{"MapSave", User_Exchanges::Save_Maps, 'G', 700, Bulk_Mode::Chip_Read, Chip_Size + 1,
                     "The Connection to your Engine Control Unit was interrupted.\r\nControl Unit data was not saved "
                     "to file."},
        Cut_Exchange{"LogUpload", User_Exchanges::Upload_Log, 'P', 20000, Bulk_Mode::Log_Upload,
                     Ecu_Log_Size + 1,
                     "The Connection to your Engine Control Unit was interrupted.\r\nControl Unit data was not saved "
                     "to file."},
        Cut_Exchange{"MapLoad", User_Exchanges::Load_Maps, 'O', 1000, Bulk_Mode::Chip_Write, 0,
                     "The Connection to your Engine Control Unit was interrupted.\r\nCould not write file data to "
                     "Control Unit. The trig chip may be incomplete."},
        Cut_Exchange{"Apply", User_Exchanges::Apply, 'U', 0, Bulk_Mode::None, 0,
                     "The connection to the Engine Control Unit was lost while writing Engine RPM Limit"}),
    [](const ::testing::TestParamInfo<Cut_Exchange>& info) { return std::string(info.param.Name); });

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
