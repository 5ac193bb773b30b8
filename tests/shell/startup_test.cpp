/*
 * Checks how the program starts: Main() on a PC without ports, the end forced by running out of
 * link space, the parsing of options, and the built executable run as a child process.
 * Startup_Test works on the same global connection, link, shutdown and window state as the
 * program, so it resets that state before and after each test. The last test passes parsed options
 * to Start_As_Asked and tells the port search from offline mode. Closing and connecting happen in
 * the event loop, which a test must serve before it looks at the outcome.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/shutdown.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/sim/port_sim.h"
#include "platform/comm_port.h"
#include "platform/vb_timer.h"
#include "shell/command_line.h"
#include "shell/frm_main.h"
#include "shell/startup.h"
#include "support/com_ports.h"
#include "support/debug_log_lines.h"
#include "support/dialog_script.h"
#include "support/program_fixture.h"

namespace {

// Stands in for an open screen: it unloads itself when the current link carries Close from Auto,
// and counts how often that happens.
class Closing_Window : public Link_Window {
public:
    QString Caption() const override { return QStringLiteral("Fuel and Ignition Management"); }
    void Process_Link_Data() override
    {
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Close")) {
            ++Closes;
            Window_Registry::Unload(this);
        }
    }
    int Closes = 0;
};

class Startup_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Otherwise hiding the last window could make Qt quit the application that later tests
        // still need.
        QApplication::setQuitOnLastWindowClosed(false);
        Reset_Link_State();
        Reset_Shutdown_State();
        Reset_Serial_Link();
        // Cleared before the stale values below go in; the other way round they would be wiped and
        // the test could not show that Main() resets them.
        Connection = Connection_Info{};
        Window_Registry::Reset();
        Connection.Connection_State = State_Connected; // start-up must set it back
        Connection.Ecu_Model_Name = QStringLiteral("stale");
        Connection.Port_Number = 4;
        Connection.Baud_Rate = 57600;
    }
    void TearDown() override
    {
        // The main window is a single instance that outlives the test, so it is unloaded and
        // hidden here or the next test would start with it open.
        frm_Main::Instance().Unload();
        frm_Main::Instance().hide();
        Window_Registry::Reset();
        Reset_Link_State();
        Reset_Shutdown_State();
        Reset_Serial_Link();
    }
    // Built with the fixture before SetUp runs and destroyed after TearDown, so the port settings
    // hold for the whole test.
    Com_Port_Setup no_ports; // a PC without serial ports
    Dialog_Script script;
};

} // namespace

TEST_F(Startup_Test, APcWithoutPortsStartsNotConnected)
{
    Main();
    EXPECT_EQ(Connection.Connection_State, State_Not_Connected);
    EXPECT_EQ(Connection.Ecu_Variant_Name, QStringLiteral("Not Detected"));
    EXPECT_EQ(Connection.Ecu_Model_Name, QStringLiteral("Not Detected"));
    EXPECT_EQ(Connection.Port_Number, 0);
    EXPECT_EQ(Connection.Baud_Rate, 0);
    // COM numbers index the array directly, so the loop starts at 1 and leaves element 0 alone.
    for (int n = 1; n <= 15; ++n)
        EXPECT_FALSE(Serial.Port_Present[static_cast<size_t>(n)]);
    EXPECT_EQ(PORT().InputLen(), 86);
    EXPECT_EQ(PORT().RThreshold(), 86);

    // Compared as exactly one byte of value 161, not as the two bytes UTF-8 would use for that
    // character.
    EXPECT_EQ(Page_Command_Table[64], std::string(1, static_cast<char>(161)));
    EXPECT_EQ(Links_Used, 0);
    EXPECT_EQ(Link_Table[20].Link_Source, QStringLiteral("NULL"));
    EXPECT_EQ(Debug_Log_Lines().size(), 5);

    frm_Main& main_window = frm_Main::Instance();
    EXPECT_EQ(Window_Registry::At(0), &main_window);
    EXPECT_EQ(main_window.windowTitle(), QStringLiteral("Zelt(Version 1.0)"));
    EXPECT_TRUE(main_window.isVisible());
    EXPECT_NE(objPortSim, nullptr);
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Startup_Test, NoLinkSpaceEndsTheProgramThroughTheCloseSteps)
{
    Main();
    Closing_Window screen;
    Window_Registry::Load(&screen);
    // Twenty-one links are set without serving the event loop, so none is taken off by events in
    // between; together they must raise a single box.
    for (int i = 0; i < 21; ++i)
        Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("No Link Space"));
    EXPECT_EQ(screen.Closes, 0); // nothing ends under the caller's feet

    // The close steps wait for the event loop: Closes is still 0 after the last Set_Link and
    // becomes 1 only here, once the screen has received its Close link.
    QApplication::processEvents();
    EXPECT_EQ(screen.Closes, 1);
    EXPECT_FALSE(Window_Registry::Is_Loaded(&frm_Main::Instance()));
    EXPECT_FALSE(frm_Main::Instance().isVisible());
    EXPECT_EQ(script.Boxes().size(), 1u);
}

TEST(Command_Line, OfflineOnlyWhenAskedAndEverythingUnknownRefused)
{
    struct Case {
        QStringList Arguments;
        bool Offline;
        bool Help;
        QString Error; // a part of the message; empty when the line is taken
    };
    const Case cases[] = {
        {{"ostrevane"}, false, false, {}},
        {{"ostrevane", "--offline"}, true, false, {}},
        {{"ostrevane", "--offline", "--offline"}, true, false, {}},
        {{"ostrevane", "--help"}, false, true, {}},
        {{"ostrevane", "-h"}, false, true, {}},
        {{"ostrevane", "--ofline"}, false, false, "Unknown option 'ofline'"},
        {{"ostrevane", "-offline"}, false, false, "Unknown options"}, // read as -o -f -f ...
        {{"ostrevane", "offline"}, false, false, "Unexpected argument 'offline'"},
        {{"ostrevane", "--offline", "COM1"}, false, false, "Unexpected argument 'COM1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const Command_Line line = Parse_Command_Line(c.Arguments);
        EXPECT_EQ(line.Offline, c.Offline);
        EXPECT_EQ(line.Show_Help, c.Help);
        // Any string contains the empty one, so an accepted line needs its own check that no error
        // was set.
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(line.Error.isEmpty()) << line.Error.toStdString();
        } else {
            EXPECT_TRUE(line.Error.contains(c.Error)) << line.Error.toStdString();
        }
    }
    EXPECT_TRUE(Usage_Text().contains(QStringLiteral("--offline")));
    EXPECT_TRUE(Usage_Hint().contains(QStringLiteral("--help")));
}

TEST(Command_Line, HelpAndARefusedOptionNeedNoDisplay)
{
    // The built program, run as over ssh: no display of any kind.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/ostrevane");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString() << " is not built";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child would inherit these from the test process, and a usable display could hide that it
    // needs one before it handles its options.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));

    struct Case {
        QStringList Arguments;
        int Exit_Code;
        const char* Out; // a part of what it prints on standard output
        const char* Err; // ... and on standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: ostrevane [options]", ""},
        {{"-h"}, 0, "--offline", ""},
        {{"-platform", "xcb", "--style=fusion", "--help"}, 0, "--offline", ""}, // Qt's own options pass
        {{"--ofline"}, 2, "", "ostrevane: Unknown option 'ofline'.\nTry 'ostrevane --help'.\n"},
        {{"COM1"}, 2, "", "Unexpected argument 'COM1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        // QProcess supplies the program name itself, so these lists begin with the first option,
        // unlike those given to Parse_Command_Line.
        process.start(program, c.Arguments);
        // Also false when the program could not be started; the assertion then leaves the test
        // before any output is read.
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // The exit code means something only after a normal exit, so a crash is told apart first.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(process.exitCode(), c.Exit_Code) << err.toStdString();
        // An empty expected part matches whatever was printed. For COM1 this line therefore proves
        // nothing about standard output, and the check under the non-zero exit code does.
        EXPECT_TRUE(out.contains(QString::fromLatin1(c.Out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.Err))) << err.toStdString();
        if (c.Exit_Code != 0) {
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        }
    }
}

namespace {

class Start_As_Asked_Test : public Program_Fixture {};

} // namespace

TEST_F(Start_As_Asked_Test, OfflineStartsOnTheSimulatedEcuAndOtherwiseSearches)
{
    Com_Port_Setup no_ports;
    Reset_Program_State();
    QApplication::setQuitOnLastWindowClosed(false);
    Start_As_Asked(Parse_Command_Line({"ostrevane"}));
    QApplication::processEvents();
    EXPECT_FALSE(Serial.Offline_Mode);
    EXPECT_TRUE(frm_Main::Instance().tmr_Auto_Detect->Enabled()); // the search runs
    // Ends the first run by hand so that the second starts afresh; gtest calls TearDown once more
    // after the test.
    TearDown();

    Reset_Program_State();
    Start_As_Asked(Parse_Command_Line({"ostrevane", "--offline"}));
    // Both conditions are needed: offline mode alone does not show that the simulated ECU has
    // answered and the connection stands.
    ASSERT_TRUE(Run_Until([] { return Serial.Offline_Mode && Connection.Connection_State == State_Connected; }, 3000));
    EXPECT_FALSE(frm_Main::Instance().tmr_Auto_Detect->Enabled());
    EXPECT_TRUE(Panel_Text(1).endsWith(QStringLiteral(", Offline"))) << Panel_Text(1).toStdString();
}
