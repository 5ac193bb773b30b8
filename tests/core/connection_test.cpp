// The program finds the ECU by itself, keeps the connection, notices when
// it is lost and finds it again: the real program against Test_Ecu.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "core/connection.h"
#include "core/ecu_frame.h"
#include "core/frm_main.h"
#include "core/frm_prog_connect.h"
#include "core/serial_link.h"
#include "core/window_registry.h"
#include "map_screens/frm_tuner.h"
#include "platform/vb_timer.h"
#include "support/program_fixture.h"
#include "support/pty_pair.h"
#include "support/test_ecu.h"

namespace {

// Records what the progress window's step label shows each time it is drawn.
class Label_Recorder : public QObject {
public:
    // Watches paint events instead of polling, because a caption may be replaced before a test
    // gets to look at it. Qt drops the filter when either object is destroyed.
    explicit Label_Recorder(QLabel* label) : label_(label) { label->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Repaints of an unchanged text are folded into one entry. A text that is replaced before
        // it is painted leaves no entry.
        if (event->type() == QEvent::Paint && (Texts.isEmpty() || Texts.last() != label_->text()))
            Texts << label_->text();
        // False passes the event on, so the label still draws itself.
        return false;
    }
    QStringList Texts;

private:
    QLabel* label_;
};

class Connection_Test : public Program_Fixture {
protected:
    // The state alone is not enough: Comm_Busy must be down as well before a test may rely on the
    // connection.
    bool Connected(int timeout_ms = 15000)
    {
        return Run_Until([] { return Connection_State == State_Connected && !Comm_Busy; }, timeout_ms);
    }
};

// One simulated device and what the program must say about it. The chip_code is applied to
// Single_Chip devices alone; the 30 in the other rows has no effect.
struct Device_Case {
    const char* name;
    Ecu_Kind kind;
    int baud;
    int chip_code;
    const char* variant;
    const char* model;
    const char* setup_wire; // the first commands after the connection
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of raw bytes, so it has to stay in the namespace of Device_Case.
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
    // The cells are filled before the program starts, since it reads the setup by itself soon
    // after connecting.
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 7);  // four cylinders
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);  // ignition divide
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40); // trigger degrees (byte 47)
    // Port 1 exists but sends nothing and port 2 cannot be opened, so the search has to get past
    // both kinds of failure to reach the ECU on port 3.
    Pty_Pair silent;
    // Installed before the program starts, or the first rate could be missed.
    Label_Recorder steps(frm_Prog_Connect::Instance().lbl_Caption);

    Start_Program({{1, silent.Slave_Path()}, {2, "/nonexistent/ttyUSB7"}, {3, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected()) << Panel_Text(1).toStdString();

    const QString settings = QString::number(c.baud) + QStringLiteral(",N,8,1");
    EXPECT_EQ(Port_Number, 3);
    EXPECT_EQ(Baud_Rate, c.baud);
    EXPECT_EQ(Ecu_Variant_Name, QString::fromLatin1(c.variant));
    EXPECT_EQ(Ecu_Model_Name, QString::fromLatin1(c.model));
    EXPECT_EQ(Main_Window().windowTitle(),
              QStringLiteral("Zelt(Version 1.0), Comms with ") + QString::fromLatin1(c.model));
    EXPECT_EQ(Panel_Text(1), QStringLiteral("KV Corvantis ") + QString::fromLatin1(c.model) + QStringLiteral(", COM3 ")
                                 + settings);
    EXPECT_TRUE(Main_Window().submnu_Disconnect->isEnabled());

    // The progress window named every rate up to the one that answered.
    QStringList tried;
    // This is the expected search order, cut off at the device's own rate: for 57600 the list is
    // 115200, 19200, 57600. A change to the order in the program has to be repeated here.
    for (int baud : {115200, 19200, 57600, 38400, 230400}) {
        tried << QString::number(baud) + QStringLiteral(",N,8,1");
        if (baud == c.baud)
            break;
    }
    QStringList shown = steps.Texts;
    // Paints of the still empty label are not steps of the search.
    shown.removeAll(QString());
    ASSERT_GE(shown.size(), tried.size());
    // Compared as a prefix, because further captions follow the rates, at least the closing one
    // checked next.
    EXPECT_EQ(shown.mid(0, tried.size()), tried);
    EXPECT_EQ(shown.last(), QStringLiteral("KV Corvantis Zelt_Z Variant Connection Found."));
    EXPECT_FALSE(frm_Prog_Connect::Instance().Is_Loaded());

    // A position of 0 means the received bytes begin with the setup commands; whatever follows
    // them is ignored.
    EXPECT_TRUE(ecu.Wait_For_Received([&](const std::string& r) { return r.find(c.setup_wire) == 0; }, 5000))
        << "received: " << ecu.Received();
}

// The model names are compared literally, including the two blanks in "Tavi  V1.2". The last two
// devices count as connected although their model stays "Unknown ID". The lambda turns the names
// into test names, so they must be unique and use letters, digits and underscores.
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
        Device_Case{"short_frames", Ecu_Kind::Short_Frames, 57600, 30, "KV Corvantis Strale", "Unknown ID", "X"},
        Device_Case{"unknown_device", Ecu_Kind::Other_Stream, 57600, 30, "Unknown ECU", "Unknown ID", "X"}),
    [](const ::testing::TestParamInfo<Device_Case>& info) { return std::string(info.param.name); });

TEST_F(Connection_Test, ALostConnectionClosesTheWindowsAndIsFoundAgain)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());
    // Waits for the tuner window to be open, so that finding it unloaded later proves it was
    // closed.
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 3000));

    // The lost message is soon replaced by that of the new search, so it is recorded as it is
    // painted.
    Label_Recorder status(Main_Window().lbl_Panel(1));
    // No bad data arrives here: the loss has to be noticed from the silence.
    ecu.Stop_Streaming();
    ASSERT_TRUE(Run_Until([] { return Connection_State == State_Lost; }, 5000));
    EXPECT_TRUE(status.Texts.contains(QStringLiteral("  Connection was Lost")));
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    EXPECT_FALSE(Main_Window().submnu_Disconnect->isEnabled());
    EXPECT_FALSE(Main_Window().submnu_tuner->isEnabled());

    // The search starts again by itself and finds the ECU once it streams.
    ASSERT_TRUE(Run_Until([] { return Panel_Text(1) == QStringLiteral("Connecting to Zelt."); }, 3000));
    // The ECU resumes after the new search has shown itself, so the reconnection cannot be the old
    // connection carrying on.
    ecu.Resume_Streaming();
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(Main_Window().submnu_Disconnect->isEnabled());
    EXPECT_EQ(Panel_Text(1), QStringLiteral("KV Corvantis Zelt V1.2, COM1 57600,N,8,1"));
}

TEST_F(Connection_Test, F2DisconnectsAndNoSearchRunsUntilF1)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());

    QTest::keyClick(&Main_Window(), Qt::Key_F2);
    EXPECT_EQ(Connection_State, State_Disconnected);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Disconnected from Control Unit"));
    EXPECT_FALSE(PORT().PortOpen());
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());

    // A failed search starts again after about a second, so 2.5 seconds would expose one that ran
    // despite the disconnection.
    Run_For(2500);
    EXPECT_EQ(Connection_State, State_Disconnected);
    EXPECT_FALSE(PORT().PortOpen());

    QTest::keyClick(&Main_Window(), Qt::Key_F1);
    // F1 changes the state at once; the connection itself comes later, from the search this
    // allows.
    EXPECT_EQ(Connection_State, State_Not_Connected);
    ASSERT_TRUE(Connected());
}

TEST_F(Connection_Test, ARefusedFrameDeclaresTheConnectionLostAtOnce)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());

    // Hands the frame over directly, past the serial line. The checks follow without running the
    // event loop, so the loss must be declared inside this call.
    Process_Frame(std::string(10, 'x'));
    EXPECT_EQ(Connection_State, State_Lost);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Connection was Lost"));
    EXPECT_FALSE(PORT().PortOpen());
}

TEST_F(Connection_Test, NoAnswerAtAnyRateShowsNoConnectionsFoundAndSearchesAgain)
{
    Test_Ecu_Options noisy;
    noisy.Kind = Ecu_Kind::Noise;
    Test_Ecu noise(noisy);
    Label_Recorder steps(frm_Prog_Connect::Instance().lbl_Caption);
    Start_Program({{4, noise.Slave_Path()}});
    ASSERT_TRUE(Run_Until([&] { return steps.Texts.contains(QStringLiteral("No Connections Found.")); }, 15000));
    EXPECT_EQ(Connection_State, State_Not_Connected);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Not Connected to Control Unit"));
    EXPECT_EQ(Port_Number, 4);
    EXPECT_EQ(Baud_Rate, 0);
    // The program stays busy between two searches, which is why Connected() also asks for
    // Comm_Busy to be false.
    EXPECT_TRUE(Comm_Busy);
    for (const char* rate : {"115200,N,8,1", "19200,N,8,1", "57600,N,8,1", "38400,N,8,1", "230400,N,8,1"})
        EXPECT_TRUE(steps.Texts.contains(QString::fromLatin1(rate))) << rate;
    // A second later the search begins anew.
    ASSERT_TRUE(Run_Until([] { return Panel_Text(1) == QStringLiteral("Connecting to Zelt."); }, 3000));
}

TEST_F(Connection_Test, TheReceivePathKeepsUpAt230400Baud)
{
    Test_Ecu_Options options;
    options.Baud = 230400;
    Test_Ecu ecu(options);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 5, 'T');
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected());
    // Lets the traffic that follows a new connection settle before the counts are taken.
    Run_For(500);

    // A window that counts the frames broadcast to it. Has_Data_Ready() must return true for it to
    // be included.
    struct Counter : Link_Window {
        QString Caption() const override { return QStringLiteral("counter"); }
        void Process_Link_Data() override {}
        bool Has_Data_Ready() const override { return true; }
        void Data_Ready(bool) override { ++Frames; }
        int64_t Frames = 0;
    } counter;
    Window_Registry::Load(&counter);
    const uint64_t resyncs = Resync_Count;
    const int64_t sent_before = ecu.Frames_Sent();
    Run_For(10000);
    const int64_t sent = ecu.Frames_Sent() - sent_before;
    // The counter is a local object, so it has to leave the registry before the function ends.
    Window_Registry::Unload(&counter);

    // Not one frame went to a resynchronisation.
    EXPECT_EQ(Resync_Count, resyncs);
    // Guards the other checks: if the ECU had sent nothing, both would pass without proving
    // anything.
    EXPECT_GT(sent, 2000);
    // Every frame sent was taken: a few may still be on the way, and a machine
    // loaded by parallel tests may let the line's buffer overflow for a moment.
    EXPECT_GE(counter.Frames, sent - 3 - sent / 100);
    EXPECT_EQ(Connection_State, State_Connected);
}
