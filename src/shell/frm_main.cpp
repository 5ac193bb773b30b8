#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/shutdown.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/serial_link.h"
#include "ecu/sim/port_sim.h"
#include "ecu/sim/sim_end.h"
#include "logging/log_recorder.h"
#include "platform/comm_port.h"
#include "platform/key_state.h"
#include "platform/screen_pace.h"
#include "platform/vb_timer.h"
#include "shell/connection_status.h"

namespace {

// 8000 x 6000 twips.
constexpr int Minimum_Width_Px = 533;
constexpr int Minimum_Height_Px = 400;

QAction* Add_Entry(QMenu* menu, const QString& caption, const QKeySequence& shortcut = QKeySequence())
{
    QAction* action = menu->addAction(caption);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    return action;
}

} // namespace

frm_Main& frm_Main::Instance()
{
    static frm_Main* window = new frm_Main(); // lives until the program ends
    return *window;
}

frm_Main::frm_Main()
{
    setMinimumSize(Minimum_Width_Px, Minimum_Height_Px);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdi_ = new QMdiArea(central);
    layout->addWidget(mdi_, 1);
    setCentralWidget(central);
    Build_Status_Bar();
    layout->addWidget(pic_Status);
    Build_Menus();
    Build_Timers();
    Connect_Receive_Event(Serial_Port_End());
    // Queued: the port finds its device gone inside whatever read or wait
    // noticed it, and the loss closes windows whose code may be on the stack.
    connect(&PORT(), &Comm_Port::Device_Gone, this, [this] { Main_Port_Gone(); }, Qt::QueuedConnection);
    // The screens change on every frame of the line (270 a second at
    // 230400 baud); the window shows them at the screen's pace.
    new Screen_Pace(this);
}

void frm_Main::Build_Menus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    submnu_Load = Add_Entry(file, QStringLiteral("Load from File..."), Qt::Key_F3);
    submnu_Save = Add_Entry(file, QStringLiteral("Save to File..."), Qt::Key_F4);
    submenu_Flash = Add_Entry(file, QStringLiteral("Save Map to Map1"), Qt::Key_F11);
    submenu_Flash1 = Add_Entry(file, QStringLiteral("Save Map to Map2"), Qt::SHIFT | Qt::Key_F11);
    submenu_EEprom = Add_Entry(file, QStringLiteral("Load Map from Map1"), Qt::Key_F12);
    submenu_EEprom1 = Add_Entry(file, QStringLiteral("Load Map from Map2"), Qt::SHIFT | Qt::Key_F12);
    submenu_Data_Log = Add_Entry(file, QStringLiteral("Upload Datalogging"));
    file->addSeparator();
    submnu_Exit = Add_Entry(file, QStringLiteral("Exit"));

    QMenu* ecu = menuBar()->addMenu(QStringLiteral("&Engine Control Unit"));
    submnu_Connect = Add_Entry(ecu, QStringLiteral("Connect"), Qt::Key_F1);
    submnu_Disconnect = Add_Entry(ecu, QStringLiteral("Disconnect"), Qt::Key_F2);
    ecu->addSeparator();
    submnu_Config = Add_Entry(ecu, QStringLiteral("Configuration and Setup"), Qt::Key_F5);

    QMenu* maps = menuBar()->addMenu(QStringLiteral("&Map Screens"));
    submnu_Manage = maps->addMenu(QStringLiteral("Managing Maps            "));
    submnu_tuner = Add_Entry(submnu_Manage, QStringLiteral("Fuel and Ignition Management   -   F"));
    submnu_Correct = maps->addMenu(QStringLiteral("Correction Maps           "));
    submnu_Fuel_Correction = Add_Entry(submnu_Correct, QStringLiteral("Fuel Correction Maps 1"), Qt::Key_F6);
    submnu_Ignition_Correction = Add_Entry(submnu_Correct, QStringLiteral("Fuel Correction Maps 2"), Qt::Key_F7);
    submnu_Auxillary_Maps = Add_Entry(submnu_Correct, QStringLiteral("Auxillary Maps"), Qt::Key_F8);

    QMenu* logging = menuBar()->addMenu(QStringLiteral("&Logging"));
    submnu_Log = Add_Entry(logging, QStringLiteral("Activate Logging - L"));
    submnu_View_Log = Add_Entry(logging, QStringLiteral("Show Logged Data - S"));
    submnu_Log_Path = Add_Entry(logging, QStringLiteral("Default Logging Path - P"));
    submnu_Log_RpmTime = Add_Entry(logging, QStringLiteral("RPM Time Logging - T"), Qt::CTRL | Qt::Key_T);
    submnu_Data_Log = Add_Entry(logging, QStringLiteral("Logging Screen                 "), Qt::Key_F9);
    logging->addSeparator();
    submnu_Key = Add_Entry(logging, QStringLiteral("Key Assignment Menu - M"));

    Connect_Menu_Commands();
}

void frm_Main::Build_Timers()
{
    auto make = [this](int interval) {
        auto* timer = new Vb_Timer(this);
        timer->Set_Interval(interval);
        return timer;
    };
    tmr_Keyboard = make(50);
    static_assert(Screen_Show_Interval_Ms == 50);
    tmr_Keyboard->Set_Coarse_At(50); // polls at the screens' beat, at one wake
    tmr_Auto_Detect = make(1000);
    tmr_PortActivetyCheck = make(50);
    tmr_Status = make(Watchdog_Ms);
    tmr_Log = make(30);
    connect(tmr_Auto_Detect, &Vb_Timer::Timer, this, [this] { tmr_Auto_Detect_Timer(); });
    connect(tmr_PortActivetyCheck, &Vb_Timer::Timer, this, [this] { tmr_PortActivetyCheck_Timer(); });
    connect(tmr_Status, &Vb_Timer::Timer, this, [this] { tmr_Status_Timer(); });
    connect(tmr_Keyboard, &Vb_Timer::Timer, this, [this] { tmr_Keyboard_Timer(); });
    connect(tmr_Log, &Vb_Timer::Timer, this, [this] { Log_Tick(); });
    logged_time_shown_ = new Paced_Work(this, [this] { Show_Status_Text(logged_time_, 3, 0, false); });
}

void frm_Main::Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    unloading_ = false;
    Window_Registry::Load(this);
    Set_Shell_Services(this);
    if (!objPortSim) {
        objPortSim = new cPortSim(this);
        sim_end_ = new Sim_End(*objPortSim);
        Connect_Receive_Event(*sim_end_);
    }
    setWindowTitle(QStringLiteral("Zelt(Version 1.0)"));
    Disable_Menus();
    // Until a search finds something, the state shows as it is.
    Show_Connection_Picture(1);
    Show_Connection_Status(QString());
    Reset_Search_State();
    Watch_Key_Taps();
    Set_Keyboard_Timer(true);
    tmr_Auto_Detect->Set_Enabled(true);
}

void frm_Main::Unload()
{
    if (!loaded_ || unloading_)
        return;
    unloading_ = true;
    Close_All_Forms();
    if (objPortSim) {
        objPortSim->StopSimControle();
        Use_End(nullptr);
        delete sim_end_;
        sim_end_ = nullptr;
        delete objPortSim;
        objPortSim = nullptr;
    }
    for (Vb_Timer* timer : {tmr_Keyboard, tmr_Auto_Detect, tmr_PortActivetyCheck, tmr_Status, tmr_Log})
        timer->Set_Enabled(false);
    Close_Port();
    Window_Registry::Unload(this);
    if (&Shell() == this)
        Set_Shell_Services(nullptr);
    loaded_ = false;
    unloading_ = false;
}

void frm_Main::Set_Keyboard_Timer(bool enabled)
{
    // Keys pressed while polling was off are not carried into the first poll.
    if (enabled && !tmr_Keyboard->Enabled())
        Key_State::Start_New_Poll();
    tmr_Keyboard->Set_Enabled(enabled);
}

void frm_Main::Reset_Search_State()
{
    Scan_Running = false;
    Scan_Port_Index = 0;
    Port_Listening = false;
    search_waits_for_log_picker_ = false;
    search_start_after_ = 0;
    ports_left_ = 0;
    refusals_logged_.clear();
    refusal_shown_ = 0;
    key_pending_.fill(false);
    key_pending_press_.fill(0);
}

bool frm_Main::eventFilter(QObject* watched, QEvent* event)
{
    // A click on panel 3's text while recording asks for the logging path.
    if (watched == lbl_Panel(3) && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lbl_Panel(3)->rect().contains(mouse->position().toPoint())
            && Logging_Active)
            submnu_Log_Path_Click();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frm_Main::closeEvent(QCloseEvent* event)
{
    Unload();
    event->accept();
}

void frm_Main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Layout_Status_Bar();
}

void frm_Main::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The panels follow the window's size; laid out only at activation they
    // would stay cut off or short after a resize.
    if (pic_Status->isVisible())
        Layout_Status_Bar();
}

void frm_Main::Process_Link_Data()
{
    // Only "Auto"/"Close" matters here: it stops a running real-time
    // recording. The menus are left to the sender, and so is the link.
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    const Link_Entry& link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source != QLatin1String("Auto") || link.Link_Command != QLatin1String("Close"))
        return;
    if (Logging_Active) {
        // A lost line's last seconds repeat its last frame. On the way out or
        // a disconnect the line was alive: a sample that repeats a frame
        // still late on a busy machine is as true as any before it.
        if (Connection.Connection_State == State_Lost)
            Realtime_Recorder.End_At_Last_Frame();
        Stop_Logging();
    }
}

void frm_Main::Disable_Menus()
{
    for (QAction* entry : {submnu_Ignition_Correction, submnu_Config, submnu_Disconnect, submnu_Load, submnu_Log,
                           submnu_Save, submnu_tuner, submnu_Auxillary_Maps, submnu_Fuel_Correction})
        entry->setEnabled(false);
    for (QAction* entry : {submnu_Data_Log, submnu_Exit, submnu_Connect, submnu_View_Log})
        entry->setEnabled(true);
}

void frm_Main::Enable_Menus()
{
    for (QAction* entry : {submnu_Ignition_Correction, submnu_Config, submnu_Disconnect, submnu_Load, submnu_Log,
                           submnu_Save, submnu_tuner, submnu_Auxillary_Maps, submnu_Fuel_Correction, submnu_Data_Log,
                           submnu_Exit, submnu_Connect, submnu_View_Log})
        entry->setEnabled(true);
    // A recording keeps the map transfers off until it stops.
    if (Logging_Active) {
        submnu_Load->setEnabled(false);
        submnu_Save->setEnabled(false);
    }
}

void frm_Main::Disable_all_Menus()
{
    Disable_Menus();
    for (QAction* entry : {submnu_Exit, submnu_Connect, submnu_View_Log})
        entry->setEnabled(false);
    // Disconnect still ends the connection, and the transfer with it.
    submnu_Disconnect->setEnabled(true);
}

void frm_Main::Enable_Main_Window(bool enabled)
{
    // A menu that is off takes its shortcuts with it: the one holding
    // Disconnect stays on, its other entries off by their own switches.
    for (QAction* menu : menuBar()->actions())
        menu->setEnabled(enabled || (menu->menu() && menu->menu()->actions().contains(submnu_Disconnect)));
    centralWidget()->setEnabled(enabled);
}

void frm_Main::Enable_all_Menus()
{
    Enable_Menus();
    for (QAction* entry : {submnu_Exit, submnu_Connect, submnu_View_Log})
        entry->setEnabled(true);
}
