/*
 * Runs the whole program inside a test: shared state is reset, the COM devices are set up,
 * start-up runs, and the test then drives the widgets while serving the event loop. The program's
 * state lives in globals and single-instance windows, so it is cleared both before start-up and
 * after each test. Waiting is built on one loop that serves events until a condition holds or time
 * runs out.
 */
#include "support/program_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "core/broadcasts.h"
#include "core/file_dialog_frame.h"
#include "core/link_table.h"
#include "core/program_window.h"
#include "core/shell_services.h"
#include "core/shutdown.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/cut_read.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "platform/comm_port.h"
#include "shell/frm_main.h"
#include "shell/frm_menu.h"
#include "logging/frm_log.h"
#include "logging/log_recorder.h"
#include "map_screens/frm_tuner.h"
#include "shell/startup.h"
#include "support/test_ecu.h"
#include "support/wait_bound.h"

void Reset_Serial_Link()
{
    Serial = Serial_Link{};
    // The port outlives the link object, so replacing the link does not close it.
    if (PORT().PortOpen())
        PORT().Set_PortOpen(false);
    PORT().Set_InputLen(86);
}

void Reset_Program_State()
{
    Reset_Link_State();
    Reset_Broadcast_State();
    Reset_Shutdown_State();
    Reset_Serial_Link();
    Connection = Connection_Info{};
    Forget_Cut_Read();
    Live_Frame = Ecu_Frame{};
    ::Setup = Ecu_Setup{};
    Current_Lambda = Lambda_Type{};
    Window_Registry::Reset();
    frm_Main::Instance().Saved_Status_Text.clear();
    Realtime_Recorder = Log_Recorder{};
    frm_Log::Instance().Forget_Log();
}

bool Program_Fixture::Connected(int timeout_ms)
{
    return Run_Until([] { return Connection.Connection_State == State_Connected && !Connection.Comm_Busy; }, timeout_ms);
}

void Program_Fixture::Start_Program(const std::map<int, std::string>& devices)
{
    // Otherwise hiding or closing the last window could quit the application that later tests
    // still use.
    QApplication::setQuitOnLastWindowClosed(false);
    Reset_Program_State();
    // Must come before Main, so that start-up finds the test's devices behind the COM numbers.
    ports_ = std::make_unique<Com_Port_Setup>(devices);
    Main();
    QApplication::setActiveWindow(&frm_Main::Instance());
    QApplication::processEvents();
}

void Program_Fixture::Connect_To(Test_Ecu& ecu)
{
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected(15000));
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 3000));
    // Lets the traffic that follows loading pass before the record is cleared, so a test sees
    // mainly what it caused itself.
    Run_For(100);
    ecu.Clear_Received();
}

void Program_Fixture::TearDown()
{
    frm_Main& main_window = frm_Main::Instance();
    main_window.Unload();
    main_window.hide();
    // Windows that ignore "Close" (the dialogs) are still loaded: unload them too.
    const std::vector<Link_Window*> still_loaded = Window_Registry::Loaded();
    // Walks a local copy of the list, so windows can unload during the loop without disturbing it.
    for (Link_Window* window : still_loaded)
        if (auto* program_window = dynamic_cast<Program_Window*>(window))
            program_window->Unload();
    frm_Menu::Instance().hide();
    Reset_Program_State();
    // Released only after the reset above has closed the port that was using them.
    ports_.reset();
    QApplication::processEvents();
}

namespace {

bool Serve_Events_Until(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    // Sleeps between events rather than spinning: a spinning test takes a
    // core from the program it tests, and on a small machine from the others.
    // The wake keeps a condition that a thread changes (the test ECU's)
    // looked at every millisecond.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // The condition is looked at before the time, so one that already holds succeeds even with a
    // timeout of 0, and no events are served.
    while (!condition()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        // Without this timer the call below could sleep past the timeout when no event arrives.
        wake.start(1);
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

bool Program_Fixture::Run_Until(const std::function<bool()>& condition, int timeout_ms)
{
    return Serve_Events_Until(condition, Wait_Bound(timeout_ms));
}

void Program_Fixture::Run_For(int ms)
{
    // The condition never holds, so the full time is served; unlike Run_Until, the time is used as
    // given, without Wait_Bound.
    Serve_Events_Until([] { return false; }, ms);
}

void Program_Fixture::Type(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // With no focused widget the active window gets the key.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window of the program has the keyboard";
    QTest::keyClick(target, key, modifiers);
}

void Program_Fixture::Enter_File_Name(File_Dialog_Frame& dialog, const QString& name)
{
    ASSERT_TRUE(Run_Until([&] { return dialog.isActiveWindow(); }, 5000));
    QTest::mouseClick(dialog.cmb_Recent, Qt::LeftButton);
    // Checked because Return goes to whatever has the focus, not to the dialog as such.
    ASSERT_EQ(QApplication::focusWidget(), dialog.cmb_Recent);
    QTest::keyClicks(dialog.cmb_Recent, name);
    Type(Qt::Key_Return);
    ASSERT_TRUE(Run_Until([&] { return !dialog.Is_Loaded() && !Line_Held(); }, 120000));
}

frm_Main& Program_Fixture::Main_Window() { return frm_Main::Instance(); }

QString Program_Fixture::Panel_Text(int panel)
{
    const QString text = Status_Text(panel);
    // Removes exactly two blanks: three leading blanks leave one, and a single one stays.
    return text.startsWith(QStringLiteral("  ")) ? text.mid(2) : text;
}
