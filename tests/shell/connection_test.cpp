// The program finds the ECU by itself, keeps the connection, notices when
// it is lost and finds it again: the real program against Test_Ecu.
#include <array>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <thread>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_link.h"
#include "ecu/tables.h"
#include "map_screens/frm_tuner.h"
#include "platform/clock.h"
#include "platform/comm_port.h"
#include "platform/settings_store.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/label_recorder.h"
#include "support/slow_progress_window.h"
#include "support/wait_bound.h"
#include "shell/frm_prog_connect.h"
#include "support/com_ports.h"
#include "support/without_permission_override.h"
#include "support/program_fixture.h"
#include "support/pty_pair.h"
#include "support/test_ecu.h"
#include "support/timer_ticks.h"

namespace {

// Records what the progress window's step label shows each time it is drawn.
// Records each caption a window is given.
class Caption_Recorder : public QObject {
public:
    explicit Caption_Recorder(QWidget* window) : window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            Texts << window_->windowTitle();
        return false;
    }
    QStringList Texts;

private:
    QWidget* window_;
};

// When the status panel first showed "Connection was Lost" (the monotonic clock).
class Loss_Clock : public QObject {
public:
    explicit Loss_Clock(QLabel* label) : label_(label) { label->installEventFilter(this); }
    ~Loss_Clock() override { label_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && At_Ms == 0 && label_->text().endsWith(QStringLiteral("Connection was Lost")))
            At_Ms = Now_Monotonic_Ms();
        return false;
    }
    int64_t At_Ms = 0;

private:
    QLabel* label_;
};

class Connection_Test : public Program_Fixture {
protected:

    // An ECU that gives the setup read nothing to repair.
    static void Sound_Setup(Test_Ecu& ecu)
    {
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    }

    // A three-chip ECU at `baud` whose bytes at any other speed are garbage of
    // every value, "T" included, as on a real line; each seed its own garbage.
    static Test_Ecu_Options Ecu_At(int baud, uint32_t seed)
    {
        Test_Ecu_Options options;
        options.Baud = baud;
        options.Garbage_Holds_Every_Byte = true;
        options.Garbage_Seed = seed;
        return options;
    }

    static QString Connected_Text(int baud)
    {
        return QStringLiteral("KV Corvantis Zelt V1.2, COM1 %1,N,8,1").arg(baud);
    }

    // Waits, without serving the event queue, until `count` bytes wait in the open port.
    static bool Port_Holds(int count, int timeout_ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (PORT().InBufferCount() < count) {
            if (timer.elapsed() > timeout_ms)
                return false;
            PORT().Wait_For_Input(10);
        }
        return true;
    }

    // The scan's steps on the open port, rate by rate in its order: the rate
    // at which the ECU was identified, 0 when at none.
    static int Scan_Open_Port()
    {
        for (const int32_t baud : Baud_Rates) {
            if (!Set_Port_Settings(std::to_string(baud) + ",N,8,1"))
                return -1;
            Clear_Input();
            if (Identify_ECU() == 0)
                return baud;
        }
        return 0;
    }

    // The menus as an ended connection leaves them.
    static void Expect_Connection_Menus_Off()
    {
        frm_Main& w = Main_Window();
        for (QAction* entry : {w.submnu_Ignition_Correction, w.submnu_Config, w.submnu_Disconnect, w.submnu_Load,
                               w.submnu_Log, w.submnu_Save, w.submnu_tuner, w.submnu_Auxillary_Maps,
                               w.submnu_Fuel_Correction})
            EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
        for (QAction* entry : {w.submnu_Data_Log, w.submnu_Exit, w.submnu_Connect, w.submnu_View_Log})
            EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    }
};

struct Device_Case {
    const char* name;
    Ecu_Kind kind;
    int baud;
    int chip_code;
    const char* variant;
    const char* model;
    const char* setup_wire; // the first commands after the connection
};

void PrintTo(const Device_Case& c, std::ostream* os) { *os << c.name; }

class Device_Identification : public Connection_Test, public ::testing::WithParamInterface<Device_Case> {};

} // namespace

TEST_P(Device_Identification, ConnectsByItselfAndReadsTheSetup)
{
    const Device_Case c = GetParam();
    Test_Ecu_Options options;
    options.Kind = c.kind;
    options.Baud = c.baud;
    if (c.kind == Ecu_Kind::Single_Chip)
        options.Single_Chip_Code = c.chip_code;
    Test_Ecu ecu(options);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 7);  // four cylinders
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);  // ignition divide
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40); // trigger degrees (byte 47)
    Pty_Pair silent;
    Label_Recorder steps(frm_Prog_Connect::Instance().lbl_Caption);
    Caption_Recorder captions(&frm_Prog_Connect::Instance());

    Start_Program({{1, silent.Slave_Path()}, {2, "/nonexistent/ttyUSB7"}, {3, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected()) << Panel_Text(1).toStdString();

    const QString settings = QString::number(c.baud) + QStringLiteral(",N,8,1");
    EXPECT_EQ(Connection.Port_Number, 3);
    EXPECT_EQ(Connection.Baud_Rate, c.baud);
    EXPECT_EQ(Connection.Ecu_Variant_Name, QString::fromLatin1(c.variant));
    EXPECT_EQ(Connection.Ecu_Model_Name, QString::fromLatin1(c.model));
    EXPECT_EQ(Main_Window().windowTitle(),
              QStringLiteral("Zelt(Version 1.0), Comms with ") + QString::fromLatin1(c.model));
    EXPECT_EQ(Panel_Text(1), QStringLiteral("KV Corvantis ") + QString::fromLatin1(c.model) + QStringLiteral(", COM3 ")
                                 + settings);
    EXPECT_TRUE(Main_Window().submnu_Disconnect->isEnabled());

    // The progress window named every rate up to the one that answered.
    QStringList tried;
    for (int baud : {115200, 19200, 57600, 38400, 230400}) {
        tried << QString::number(baud) + QStringLiteral(",N,8,1");
        if (baud == c.baud)
            break;
    }
    QStringList shown = steps.Texts;
    shown.removeAll(QString());
    ASSERT_GE(shown.size(), tried.size());
    EXPECT_EQ(shown.mid(0, tried.size()), tried);
    EXPECT_EQ(shown.last(), QStringLiteral("KV Corvantis Zelt_Z Variant Connection Found."));
    EXPECT_FALSE(frm_Prog_Connect::Instance().Is_Loaded());
    captions.Texts.removeAll(QStringLiteral("Connecting...")); // its own caption, at load
    // A machine too busy to let the ECU answer in time sees COM3 scanned again
    // by the next search; each scan still names the same port and ends.
    captions.Texts.removeDuplicates();
    EXPECT_EQ(captions.Texts, (QStringList{QStringLiteral("Scanning COM3"), QStringLiteral("Scan Completed.")}));

    EXPECT_TRUE(ecu.Wait_For_Received([&](const std::string& r) { return r.find(c.setup_wire) == 0; }, 5000))
        << "received: " << ecu.Received();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Device_Identification,
    ::testing::Values(
        Device_Case{"three_chip_115200", Ecu_Kind::Three_Chip, 115200, 30, "KV Corvantis Zelt_Z", "Zelt V1.2", "XCYCC"},
        Device_Case{"three_chip_19200", Ecu_Kind::Three_Chip, 19200, 30, "KV Corvantis Zelt_Z", "Zelt V1.2", "XCYCC"},
        Device_Case{"three_chip_57600", Ecu_Kind::Three_Chip, 57600, 30, "KV Corvantis Zelt_Z", "Zelt V1.2", "XCYCC"},
        Device_Case{"three_chip_38400", Ecu_Kind::Three_Chip, 38400, 30, "KV Corvantis Zelt_Z", "Zelt V1.2", "XCYCC"},
        Device_Case{"three_chip_230400", Ecu_Kind::Three_Chip, 230400, 30, "KV Corvantis Zelt_Z", "Zelt V1.2", "XCYCC"},
        Device_Case{"single_chip_50", Ecu_Kind::Single_Chip, 57600, 50, "KV Corvantis Zelt_Z", "Renu V1.2", "C"},
        Device_Case{"single_chip_60", Ecu_Kind::Single_Chip, 38400, 60, "KV Corvantis Zelt_Z", "Tavi  V1.2", "C"},
        Device_Case{"short_frames", Ecu_Kind::Short_Frames, 57600, 30, "KV Corvantis Strale", "Unknown ID", "X"}),
    [](const ::testing::TestParamInfo<Device_Case>& info) { return std::string(info.param.name); });

TEST_F(Connection_Test, ALostConnectionClosesTheWindowsAndIsFoundAgain)
{
    Test_Ecu ecu;
    Sound_Setup(ecu);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 3000));
    Main_Window().submnu_Log_Click(); // real-time logging runs

    Label_Recorder status(Main_Window().lbl_Panel(1));
    ecu.Stop_Streaming();
    ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 5000));
    EXPECT_TRUE(status.Texts.contains(QStringLiteral("  Connection was Lost")));
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    Expect_Connection_Menus_Off();
    // The "Close" that reached the main window stopped the recording.
    EXPECT_FALSE(Main_Window().Logging_Active);
    EXPECT_FALSE(Main_Window().tmr_Log->Enabled());
    EXPECT_EQ(Main_Window().submnu_Log->text(), QStringLiteral("Activate Logging - L"));

    // The search starts again by itself and finds the ECU once it streams.
    ASSERT_TRUE(Run_Until([] { return Panel_Text(1) == QStringLiteral("Connecting to Zelt."); }, 3000));
    ecu.Resume_Streaming();
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(Main_Window().submnu_Disconnect->isEnabled());
    EXPECT_EQ(Panel_Text(1), QStringLiteral("KV Corvantis Zelt V1.2, COM1 57600,N,8,1"));
}

TEST_F(Connection_Test, AProgramHeldUpPastTheWatchdogIsLostOnlyIfItReadsNothingMore)
{
    // The program is held up (a machine too busy to run it) for longer than
    // the watchdog's span while the ECU streams on: when the watchdog looks,
    // the frames wait unread. The silence was the program's: the line is
    // judged again once it has read them. A program that reads nothing more
    // by the next look has nobody reading the line: lost then.
    for (const bool reads_meanwhile : {true, false}) {
        SCOPED_TRACE(reads_meanwhile ? "reads between the looks" : "reads nothing between the looks");
        Test_Ecu ecu;
        Sound_Setup(ecu);
        Start_Program({{1, ecu.Slave_Path()}});
        ASSERT_TRUE(Connected());
        ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, Wait_Bound(3000)));

        std::this_thread::sleep_for(std::chrono::milliseconds(Watchdog_Ms + 500));
        Main_Window().tmr_Status_Timer();
        EXPECT_EQ(Connection.Connection_State, State_Connected);
        if (reads_meanwhile) {
            // The frames it reads now keep the connection, and a line
            // fallen silent is lost.
            Run_For(Watchdog_Ms + 500);
            EXPECT_EQ(Connection.Connection_State, State_Connected);
            EXPECT_TRUE(frm_Tuner::Instance().Is_Loaded());
            ecu.Stop_Streaming();
            EXPECT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, Wait_Bound(5000)));
        } else {
            Main_Window().tmr_Status_Timer();
            EXPECT_EQ(Connection.Connection_State, State_Lost);
        }
        TearDown();
    }
}

TEST_F(Connection_Test, F2DisconnectsAndNoSearchRunsUntilF1)
{
    Test_Ecu ecu;
    Sound_Setup(ecu);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());

    QTest::keyClick(&Main_Window(), Qt::Key_F2);
    EXPECT_EQ(Connection.Connection_State, State_Disconnected);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Disconnected from Control Unit"));
    EXPECT_FALSE(PORT().PortOpen());
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    Expect_Connection_Menus_Off();

    // Two chances for auto-detect to start a search.
    Timer_Ticks ticks(Main_Window().tmr_Auto_Detect);
    ASSERT_TRUE(Run_Until([&] { return ticks.Count() >= 2; }, 5000));
    EXPECT_EQ(Connection.Connection_State, State_Disconnected);
    EXPECT_FALSE(PORT().PortOpen());

    QTest::keyClick(&Main_Window(), Qt::Key_F1);
    EXPECT_EQ(Connection.Connection_State, State_Not_Connected);
    ASSERT_TRUE(Connected());
}

TEST_F(Connection_Test, F1WhileConnectedSearchesAgainAndReconnects)
{
    // The port is reopened at the ECU's own rate, so frames wait at that
    // speed when the scan starts at the rates that fail; the rates tried
    // third, fourth and last.
    for (const int rate : {57600, 38400, 230400}) {
        SCOPED_TRACE(rate);
        Test_Ecu ecu(Ecu_At(rate, static_cast<uint32_t>(rate)));
        Sound_Setup(ecu);
        Start_Program({{1, ecu.Slave_Path()}});
        ASSERT_TRUE(Connected());

        Label_Recorder status(Main_Window().lbl_Panel(1));
        QTest::keyClick(&Main_Window(), Qt::Key_F1);
        ASSERT_TRUE(Connected()) << Panel_Text(1).toStdString();
        EXPECT_TRUE(status.Texts.contains(QStringLiteral("  Scanning Port for Baud Settings...")));
        EXPECT_EQ(Connection.Baud_Rate, rate);
        EXPECT_EQ(Panel_Text(1), Connected_Text(rate));
        EXPECT_TRUE(script.Boxes().empty());
        TearDown();
    }
}

TEST_F(Connection_Test, AnEcuWhoseWrongRateGarbageHoldsEveryByteIsFoundAtItsOwnRateTenOfTen)
{
    ASSERT_EQ(Baud_Rates, (std::array<int32_t, 5>{115200, 19200, 57600, 38400, 230400}));
    constexpr int Trials = 10;
    uint32_t seed = 0;
    for (const int32_t rate : Baud_Rates) {
        SCOPED_TRACE(rate);
        QStringList outcomes; // what each trial found
        // The first trial through the whole program: its listener and its scan.
        {
            Test_Ecu ecu(Ecu_At(rate, ++seed));
            Sound_Setup(ecu);
            Start_Program({{1, ecu.Slave_Path()}});
            const bool connected = Connected();
            outcomes << (connected ? QString::number(Connection.Baud_Rate) + QLatin1Char(' ') + Connection.Ecu_Model_Name
                                   : QStringLiteral("none: ") + Panel_Text(1));
            EXPECT_TRUE(script.Boxes().empty());
            TearDown();
        }
        // The others through the scan's steps on a port opened as the listener
        // opens it, at the speed it had last (at times the ECU's own), with
        // the bytes that came at that speed still waiting.
        for (int trial = 2; trial <= Trials; ++trial) {
            Test_Ecu ecu(Ecu_At(rate, ++seed));
            Com_Port_Setup ports({{1, ecu.Slave_Path()}});
            Connection = Connection_Info{};
            const int32_t last_speed = Baud_Rates[static_cast<size_t>(trial) % Baud_Rates.size()];
            ASSERT_TRUE(PORT().Set_CommPort(1));
            ASSERT_TRUE(Set_Port_Settings(std::to_string(last_speed) + ",N,8,1"));
            ASSERT_TRUE(Open_Port());
            ASSERT_TRUE(Port_Holds(2 * Frame_Length, 5000));
            const int found = Scan_Open_Port();
            outcomes << (found > 0 ? QString::number(found) + QLatin1Char(' ') + Connection.Ecu_Model_Name
                                   : QStringLiteral("none"));
            Close_Port();
        }
        const QString expected = QString::number(rate) + QStringLiteral(" Zelt V1.2");
        EXPECT_EQ(outcomes.count(expected), Trials) << outcomes.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(Connection_Test, AScanWithOldSpeedBytesWaitingAndASlowProgressWindowConnectsAtTheEcusRate)
{
    // 100 ms of line time at the ECU's 57600 baud, ten bits a byte.
    constexpr int Bytes_In_100_Ms = 57600 / 10 / 10;

    // The port last set to the ECU's own speed (its frames wait when the scan
    // starts at 115200) or to another one (garbage waits).
    for (const char* last_speed : {"57600,N,8,1", "38400,N,8,1"}) {
        SCOPED_TRACE(last_speed);
        Test_Ecu ecu(Ecu_At(57600, 99));
        Sound_Setup(ecu);
        Start_Program(); // no port present: the program searches none by itself
        Point_Port(1, ecu.Slave_Path());
        ASSERT_TRUE(PORT().Set_CommPort(1));
        ASSERT_TRUE(Set_Port_Settings(last_speed));
        ASSERT_TRUE(Open_Port());
        ASSERT_TRUE(Port_Holds(Bytes_In_100_Ms, 5000));

        Slow_Progress_Window slow_show;
        Main_Window().Scan_Port(1);
        EXPECT_EQ(slow_show.Shows, 1);
        EXPECT_EQ(Connection.Baud_Rate, 57600);
        EXPECT_EQ(Connection.Ecu_Model_Name, QStringLiteral("Zelt V1.2"));
        ASSERT_TRUE(Connected()) << Panel_Text(1).toStdString();
        EXPECT_EQ(Panel_Text(1), Connected_Text(57600));
        EXPECT_TRUE(script.Boxes().empty());
        TearDown();
    }
}

TEST_F(Connection_Test, AnEcuUnpluggedAndPluggedInAgainAtEachRateIsFoundAtThatRate)
{
    uint32_t seed = 0;
    auto ecu = std::make_unique<Test_Ecu>(Ecu_At(57600, ++seed));
    Sound_Setup(*ecu);
    Start_Program({{1, ecu->Slave_Path()}});
    ASSERT_TRUE(Connected());

    for (const int32_t rate : Baud_Rates) {
        SCOPED_TRACE(rate);
        // Unplugged: the line hangs up and the device is gone.
        ecu->Hang_Up();
        Point_Port(1, "/nonexistent/ttyUSB9");
        ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 10000));

        // Plugged in again under the same COM number, now at this rate.
        ecu = std::make_unique<Test_Ecu>(Ecu_At(rate, ++seed));
        Sound_Setup(*ecu);
        Point_Port(1, ecu->Slave_Path());
        ASSERT_TRUE(Connected(20000)) << Panel_Text(1).toStdString();
        EXPECT_EQ(Connection.Baud_Rate, rate);
        EXPECT_EQ(Connection.Port_Number, 1);
        EXPECT_EQ(Panel_Text(1), Connected_Text(rate));
    }
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Connection_Test, F2StopsASearchUnderWay)
{
    Test_Ecu ecu;
    Sound_Setup(ecu);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());

    // Connect while connected searches again; with the ECU silent the
    // listener keeps opening and closing COM1.
    ecu.Stop_Streaming();
    QTest::keyClick(&Main_Window(), Qt::Key_F1);
    ASSERT_TRUE(Run_Until([] { return Main_Window().Port_Listening && PORT().PortOpen(); }, 3000));
    QTest::keyClick(&Main_Window(), Qt::Key_F2);
    EXPECT_EQ(Connection.Connection_State, State_Disconnected);
    EXPECT_FALSE(PORT().PortOpen());
    EXPECT_FALSE(Main_Window().Scan_Running);
    EXPECT_FALSE(Main_Window().tmr_PortActivetyCheck->Enabled());
    Expect_Connection_Menus_Off();

    ecu.Resume_Streaming();
    const bool port_opened = Run_Until([] { return PORT().PortOpen(); }, 2500);
    EXPECT_FALSE(port_opened);
    EXPECT_EQ(Connection.Connection_State, State_Disconnected);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Disconnected from Control Unit"));

    QTest::keyClick(&Main_Window(), Qt::Key_F1);
    ASSERT_TRUE(Connected());
}

TEST_F(Connection_Test, ADisconnectWaitingForTheScanToEndLeavesNoConnectionBehind)
{
    Test_Ecu_Options options;
    options.Baud = 115200; // found at the first rate
    Test_Ecu ecu(options);
    Sound_Setup(ecu);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());

    // F2 pressed while the scan holds the program runs when the progress
    // window yields as it closes, before the setup read.
    struct Disconnect_At_The_End : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const auto* label = static_cast<QLabel*>(watched);
            if (event->type() == QEvent::Paint && !Posted
                && label->text() == QStringLiteral("KV Corvantis Zelt_Z Variant Connection Found.")) {
                Posted = true;
                QTimer::singleShot(0, [] { QTest::keyClick(&Main_Window(), Qt::Key_F2); });
            }
            return false;
        }
        bool Posted = false;
    } disconnect;
    frm_Prog_Connect::Instance().lbl_Caption->installEventFilter(&disconnect);
    QTest::keyClick(&Main_Window(), Qt::Key_F1);
    ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Disconnected; }, 15000));
    frm_Prog_Connect::Instance().lbl_Caption->removeEventFilter(&disconnect);
    ecu.Clear_Received();
    Run_For(1500);

    EXPECT_EQ(Connection.Connection_State, State_Disconnected);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Disconnected from Control Unit"));
    EXPECT_FALSE(PORT().PortOpen());
    EXPECT_TRUE(Connection.Comm_Busy);
    EXPECT_FALSE(Main_Window().tmr_Status->Enabled());
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    Expect_Connection_Menus_Off();
    EXPECT_EQ(ecu.Received(), ""); // no setup read
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Connection_Test, AStaleUnknownEcuNameDoesNotEndALaterScanEarly)
{
    Test_Ecu_Options fastest;
    fastest.Baud = 230400; // the last rate tried
    Test_Ecu ecu(fastest);
    Sound_Setup(ecu);
    Label_Recorder steps(frm_Prog_Connect::Instance().lbl_Caption);
    Start_Program({{1, ecu.Slave_Path()}});
    Connection.Ecu_Variant_Name = Variant_Unknown; // a name left from before
    ASSERT_TRUE(Connected(30000)) << steps.Texts.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(Connection.Ecu_Variant_Name, Variant_Long_Frames);
    EXPECT_EQ(Connection.Baud_Rate, 230400);
    for (const char* rate : {"115200,N,8,1", "19200,N,8,1", "57600,N,8,1", "38400,N,8,1", "230400,N,8,1"})
        EXPECT_TRUE(steps.Texts.contains(QString::fromLatin1(rate))) << rate;
    EXPECT_FALSE(steps.Texts.contains(QStringLiteral("Found Unknown ECU Connection.")));
}

TEST_F(Connection_Test, ALineOfGarbageIsLostThreeSecondsAfterTheLastFrameAndTheEcuIsFoundAgain)
{
    // A babbling line (here an ECU gone to another speed: garbage of every
    // byte value, "T" included) keeps no connection alive: refused reads
    // restart no watchdog, and a hunt never holds past its time.
    for (uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        Test_Ecu ecu(Ecu_At(57600, seed));
        Sound_Setup(ecu);
        Start_Program({{1, ecu.Slave_Path()}});
        ASSERT_TRUE(Connected());
        Loss_Clock loss(Main_Window().lbl_Panel(1));
        Run_For(300);
        const int64_t switched_at = Now_Monotonic_Ms();
        ecu.Set_Baud(38400);
        ASSERT_TRUE(Run_Until([&] { return loss.At_Ms != 0; }, 15000));
        // The last frame came just before the switch (within a frame's time).
        EXPECT_GE(loss.At_Ms - switched_at, Watchdog_Ms - 100);
        EXPECT_GE(loss.At_Ms - Serial.Last_Frame_Ms, Watchdog_Ms);
        // A busy machine serves the timer late, but never seconds late.
        EXPECT_LE(loss.At_Ms - Serial.Last_Frame_Ms, Watchdog_Ms + 1000);
        EXPECT_EQ(Connection.Connection_State, State_Lost);
        // Frames come again at a speed the search tries: connected by itself.
        ASSERT_TRUE(Connected(60000));
        EXPECT_EQ(Connection.Baud_Rate, 38400);
        TearDown();
    }
}

TEST_F(Connection_Test, NoAnswerAtAnyRateShowsNoConnectionsFoundAndSearchesAgain)
{
    // Noise without "T", a stream whose end markers come after chip codes
    // but whose reads are no frames, and a device of nothing but "T": none
    // of them is an ECU at any speed.
    Test_Ecu_Options noisy;
    noisy.Kind = Ecu_Kind::Noise;
    Test_Ecu_Options other;
    other.Kind = Ecu_Kind::Other_Stream;
    Test_Ecu_Options all_t;
    all_t.Kind = Ecu_Kind::Other_Stream;
    all_t.Pattern = "T";
    for (const Test_Ecu_Options& options : {noisy, other, all_t}) {
        SCOPED_TRACE(options.Pattern.empty() ? static_cast<int>(options.Kind) : 'T');
        Test_Ecu device(options);
        Label_Recorder steps(frm_Prog_Connect::Instance().lbl_Caption);
        Start_Program({{4, device.Slave_Path()}});
        ASSERT_TRUE(Run_Until([&] { return steps.Texts.contains(QStringLiteral("No Connections Found.")); }, 15000));
        EXPECT_EQ(Connection.Connection_State, State_Not_Connected);
        EXPECT_EQ(Panel_Text(1), QStringLiteral("Not Connected to Control Unit"));
        EXPECT_EQ(Connection.Port_Number, 4);
        EXPECT_EQ(Connection.Baud_Rate, 0);
        EXPECT_TRUE(Connection.Comm_Busy);
        for (const char* rate : {"115200,N,8,1", "19200,N,8,1", "57600,N,8,1", "38400,N,8,1", "230400,N,8,1"})
            EXPECT_TRUE(steps.Texts.contains(QString::fromLatin1(rate))) << rate;
        EXPECT_EQ(device.Received(), ""); // no setup read
        EXPECT_TRUE(script.Boxes().empty());
        EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
        // A second later the search begins anew.
        ASSERT_TRUE(Run_Until([] { return Panel_Text(1) == QStringLiteral("Connecting to Zelt."); }, 3000));
        TearDown();
    }
}

TEST_F(Connection_Test, TheReceivePathKeepsUpAt230400Baud)
{
    Test_Ecu_Options options;
    options.Baud = 230400;
    Test_Ecu ecu(options);
    Sound_Setup(ecu);
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 5, 'T');
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());
    // A machine too busy to let the program read lets the line's buffer
    // overflow, and the program judges the damaged stretch only once it
    // caught up, maybe seconds later. So the overflows are counted from
    // before the settling time, the resynchronisations from once the program
    // has read all that waits.
    const int overflows = ecu.Overflows();
    Run_For(500);
    ASSERT_TRUE(Run_Until([] { return Live_End().Bytes_Waiting() < Frame_Length; }, Wait_Bound(5000)));

    struct Counter : Link_Window {
        QString Caption() const override { return QStringLiteral("counter"); }
        void Process_Link_Data() override {}
        bool Has_Data_Ready() const override { return true; }
        void Data_Ready(bool) override { ++Frames; }
        int64_t Frames = 0;
    } counter;
    Window_Registry::Load(&counter);
    const uint64_t resyncs = Serial.Resync_Count;
    const int64_t sent_before = ecu.Frames_Sent();
    // Ten seconds of the line: about 2700 frames, however long a busy
    // machine lets the ECU take to send them.
    Run_Until([&] { return ecu.Frames_Sent() - sent_before >= 2700; }, 20000);
    EXPECT_EQ(Connection.Connection_State, State_Connected);
    // The ECU falls silent, and what was on its way is taken: within a beat
    // or two, later on a busy machine.
    ecu.Stop_Streaming();
    const int64_t sent = ecu.Frames_Sent() - sent_before;
    Run_Until([&] { return counter.Frames >= sent || Live_End().Bytes_Waiting() == 0; }, Wait_Bound(3000));
    Window_Registry::Unload(&counter);

    // Not one frame went to a resynchronisation, unless a machine too busy to
    // let the program read let the line's buffer overflow and lose bytes: then
    // each loss costs one search, no more.
    const int overflowed = ecu.Overflows() - overflows;
    const uint64_t searches = Serial.Resync_Count - resyncs;
    EXPECT_LE(searches, static_cast<uint64_t>(overflowed));
    EXPECT_GT(sent, 2000);
    // Every frame sent was taken, but for a few; and but for those an
    // overflow lost (one a frame) and the frames each search took.
    EXPECT_GE(counter.Frames, sent - 3 - sent / 100 - overflowed - 4 * static_cast<int64_t>(searches))
        << overflowed << " overflows";
}

TEST_F(Connection_Test, AnEcuOfUnknownChipCodeConnectsUnderTheModelNameItHad)
{
    // Its frames pass every field check but carry a chip code of no model.
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Single_Chip;
    options.Single_Chip_Code = 99;
    Test_Ecu ecu(options);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected(25000)) << Panel_Text(1).toStdString();

    EXPECT_EQ(Connection.Baud_Rate, 57600);
    EXPECT_EQ(Connection.Ecu_Variant_Name, Variant_Long_Frames);
    EXPECT_EQ(Connection.Ecu_Model_Name, Not_Detected);
    EXPECT_EQ(Connection.Chip_Family, 0);
    EXPECT_EQ(Main_Window().windowTitle(), QStringLiteral("Zelt(Version 1.0), Comms with Not Detected"));
    EXPECT_EQ(Panel_Text(1), QStringLiteral("KV Corvantis Not Detected, COM1 57600,N,8,1"));

    // Its frames reach the windows without a search, and the connection holds.
    struct Counter : Link_Window {
        QString Caption() const override { return QStringLiteral("counter"); }
        void Process_Link_Data() override {}
        bool Has_Data_Ready() const override { return true; }
        void Data_Ready(bool) override
        {
            ++Frames;
            if (Live_Frame.Chip_Code != 99 || Live_Frame.End_Marker != 'T')
                ++Wrong_Frames;
        }
        int Frames = 0;
        int Wrong_Frames = 0;
    } counter;
    Run_For(300);
    Window_Registry::Load(&counter);
    const uint64_t resyncs = Serial.Resync_Count;
    // Counted in frames, not seconds: a busy machine lets the ECU send fewer.
    const int64_t until = ecu.Frames_Sent() + 40;
    EXPECT_TRUE(Run_Until([&] { return ecu.Frames_Sent() >= until && counter.Frames > 30; }, 20000))
        << counter.Frames << " frames taken";
    Window_Registry::Unload(&counter);
    EXPECT_EQ(Serial.Resync_Count, resyncs);
    EXPECT_EQ(counter.Wrong_Frames, 0);
    EXPECT_EQ(Connection.Connection_State, State_Connected);
}

TEST_F(Connection_Test, OfflineDisconnectThenConnectOrConnectAloneSearchesThePorts)
{
    const struct {
        const char* Name;
        bool Disconnect_First;
    } ways[] = {{"F2 then F1", true}, {"F1", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        Test_Ecu ecu;
        Sound_Setup(ecu);
        Start_Program({{1, ecu.Slave_Path()}});
        Main_Window().Go_Offline(); // before the search has found it
        ASSERT_TRUE(Serial.Offline_Mode);

        if (way.Disconnect_First) {
            QTest::keyClick(&Main_Window(), Qt::Key_F2);
            EXPECT_FALSE(Serial.Offline_Mode);
            EXPECT_EQ(Connection.Connection_State, State_Disconnected);
            EXPECT_EQ(Panel_Text(1), QStringLiteral("Disconnected from Control Unit"));
            EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
            Expect_Connection_Menus_Off();
        }
        QTest::keyClick(&Main_Window(), Qt::Key_F1);
        ASSERT_TRUE(Connected()) << Panel_Text(1).toStdString();
        EXPECT_FALSE(Serial.Offline_Mode);
        EXPECT_EQ(Connection.Port_Number, 1);
        EXPECT_EQ(Panel_Text(1), Connected_Text(57600));
        EXPECT_TRUE(Main_Window().submnu_Disconnect->isEnabled());
        TearDown();
    }
}

TEST_F(Connection_Test, APortThatStreamsSomethingElseDoesNotHoldTheSearch)
{
    for (const Ecu_Kind babble : {Ecu_Kind::Noise, Ecu_Kind::Other_Stream}) {
        SCOPED_TRACE(static_cast<int>(babble));
        Test_Ecu_Options options;
        options.Kind = babble;
        Test_Ecu babbler(options);
        Test_Ecu ecu;
        Sound_Setup(ecu);
        Label_Recorder steps(frm_Prog_Connect::Instance().lbl_Caption);
        Caption_Recorder captions(&frm_Prog_Connect::Instance());
        Start_Program({{1, babbler.Slave_Path()}, {2, ecu.Slave_Path()}});

        ASSERT_TRUE(Connected(60000)) << Panel_Text(1).toStdString();
        EXPECT_EQ(Connection.Port_Number, 2);
        EXPECT_EQ(Panel_Text(1), QStringLiteral("KV Corvantis Zelt V1.2, COM2 57600,N,8,1"));
        // COM1 was scanned first and given up.
        EXPECT_TRUE(captions.Texts.contains(QStringLiteral("Scanning COM1")));
        EXPECT_TRUE(steps.Texts.contains(QStringLiteral("No Connections Found.")));
        EXPECT_EQ(babbler.Received(), "");
        TearDown();
    }
}

TEST_F(Connection_Test, AnAdapterPluggedInAfterStartIsFoundByItself)
{
    Test_Ecu ecu;
    Sound_Setup(ecu);
    // COM3 names an adapter that is not plugged in yet.
    Start_Program({{3, "/nonexistent/ttyUSB0"}});
    ASSERT_TRUE(Run_Until([] { return Panel_Text(1) == QStringLiteral("COM3 (/nonexistent/ttyUSB0) does not exist"); }, 5000))
        << Panel_Text(1).toStdString();

    // Plugged in: the setting names a device that is there now. The program is not told.
    ASSERT_TRUE(Save_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Ports"), QStringLiteral("COM3"),
                             QString::fromStdString(ecu.Slave_Path())));
    ASSERT_TRUE(Connected()) << Panel_Text(1).toStdString();
    EXPECT_EQ(Connection.Port_Number, 3);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("KV Corvantis Zelt V1.2, COM3 57600,N,8,1"));
}


TEST_F(Connection_Test, PortsThatCannotBeOpenedSayWhyInTheStatusPanelEachInTurnAndWhole)
{
    // COM1 is missing, COM2 is held by another program, COM3 may not be opened.
    Pty_Pair held;
    const int holder = ::open(held.Slave_Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    Pty_Pair forbidden;
    ASSERT_EQ(::chmod(forbidden.Slave_Path().c_str(), 0), 0);
    Without_Permission_Override as_a_user;

    const QSize window = Main_Window().size();
    QLabel* panel = Main_Window().lbl_Panel(1);
    Label_Recorder status(panel);
    const auto whole = [panel] {
        return panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width()
               && panel->geometry().right() < panel->parentWidget()->width();
    };
    bool always_whole = true;
    Start_Program({{1, "/nonexistent/ttyUSB5"}, {2, held.Slave_Path()}, {3, forbidden.Slave_Path()}});
    Main_Window().resize(1024, 768);
    const QString missing = QStringLiteral("  COM1 (/nonexistent/ttyUSB5) does not exist");
    const QString in_use = QStringLiteral("  COM2 (%1) is in use by another program").arg(QString::fromStdString(held.Slave_Path()));
    const QString not_permitted = QStringLiteral("  COM3 (%1) may not be opened: add your user to the dialout group")
                                      .arg(QString::fromStdString(forbidden.Slave_Path()));
    const auto shown = [&](const QString& text) { return status.Texts.contains(text); };
    EXPECT_TRUE(Run_Until(
        [&] {
            always_whole = always_whole && whole();
            return shown(missing) && shown(in_use) && shown(not_permitted);
        },
        8000))
        << status.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(always_whole);
    EXPECT_EQ(Connection.Connection_State, State_Not_Connected);

    // Once the other program lets go, COM2 is a port again: the search listens
    // to it, and only the two others are refused.
    ::close(holder);
    EXPECT_TRUE(Run_Until([] { return Main_Window().Port_Listening && PORT().CommPort() == 2; }, 5000));
    status.Texts.clear();
    EXPECT_TRUE(Run_Until([&] { return shown(missing) && shown(not_permitted); }, 8000))
        << status.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shown(in_use));
    EXPECT_TRUE(script.Boxes().empty());
    Main_Window().resize(window);
}
