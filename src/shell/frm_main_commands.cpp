// The commands behind the main window's menu entries. Most send one-letter
// ECU commands or open a screen after unloading those that must not stay
// open beside it.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "configuration/frm_configtune.h"
#include "core/link_table.h"
#include "core/picture_store.h"
#include "core/shell_services.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "logging/frm_log.h"
#include "logging/frm_log_load.h"
#include "logging/frm_log_path.h"
#include "logging/frm_logged_maps.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "map_screens/frm_accel.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "shell/frm_menu.h"
#include "shell/startup.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_save.h"
#include "transfer/map_file_names.h"

namespace {

// Shows the tuning screen and brings it to the front with a "Main"/"Start" link.
void Show_Tuner_In_Front()
{
    frm_Tuner& tuner = frm_Tuner::Instance();
    tuner.Show_Window();
    Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    tuner.Activate_Link_Processing();
}

void Unload_All(std::initializer_list<Program_Window*> windows)
{
    for (Program_Window* window : windows)
        window->Unload();
}

bool Ask(const QString& question)
{
    return Message_Box(question, Box_Buttons::Yes_No, Box_Icon::Question, QStringLiteral("Quit")) == Box_Result::Yes;
}

} // namespace

void frm_Main::Connect_Menu_Commands()
{
    const std::pair<QAction*, void (frm_Main::*)()> commands[] = {
        {submnu_Load, &frm_Main::submnu_Load_Click},
        {submnu_Save, &frm_Main::submnu_Save_Click},
        {submenu_Flash, &frm_Main::submenu_Flash_Click},
        {submenu_Flash1, &frm_Main::submenu_Flash1_Click},
        {submenu_EEprom, &frm_Main::submenu_EEprom_Click},
        {submenu_EEprom1, &frm_Main::submenu_EEprom1_Click},
        {submenu_Data_Log, &frm_Main::submenu_Data_Log_Click},
        {submnu_Exit, &frm_Main::submnu_Exit_Click},
        {submnu_Connect, &frm_Main::submnu_Connect_Click},
        {submnu_Disconnect, &frm_Main::submnu_Disconnect_Click},
        {submnu_Config, &frm_Main::submnu_Config_Click},
        {submnu_tuner, &frm_Main::submnu_tuner_Click},
        {submnu_Fuel_Correction, &frm_Main::submnu_Fuel_Correction_Click},
        {submnu_Ignition_Correction, &frm_Main::submnu_Ignition_Correction_Click},
        {submnu_Auxillary_Maps, &frm_Main::submnu_Auxillary_Maps_Click},
        {submnu_Log, &frm_Main::submnu_Log_Click},
        {submnu_View_Log, &frm_Main::submnu_View_Log_Click},
        {submnu_Log_Path, &frm_Main::submnu_Log_Path_Click},
        {submnu_Data_Log, &frm_Main::submnu_Data_Log_Click},
        {submnu_Key, &frm_Main::submnu_Key_Click},
    };
    // While an exchange holds the line (a write, a transfer, a ramp, ...) no
    // menu command or shortcut acts: a beep, and nothing reaches the ECU.
    // Disconnect and Exit talk to no ECU: they end the exchange with the
    // connection, Exit once an exchange on its way has ended.
    for (const auto& [action, command] : commands) {
        const bool always = action == submnu_Disconnect || action == submnu_Exit;
        connect(action, &QAction::triggered, this, [this, command = command, always] {
            if (Line_Held() && !always) {
                Beep();
                return;
            }
            (this->*command)();
        });
    }
    // "RPM Time Logging - T" has no action.
}

void frm_Main::submnu_Load_Click()
{
    Show_Tuner_In_Front();
    frm_File_Load::Instance().Show_Window();
}

void frm_Main::submnu_Save_Click()
{
    Show_Tuner_In_Front();
    frm_File_Save::Instance().Show_Window();
}

void frm_Main::Map_Store_Command(const QString& question, const std::string& command)
{
    if (Connection.Connection_State != State_Connected)
        return;
    if (Ask(question))
        Send_Command(command);
}

void frm_Main::Save_Map_Command(int map, const std::string& command)
{
    if (Connection.Connection_State != State_Connected)
        return;
    const QString number = QString::number(map);
    if (Setup.Dual_Map_Mode == map) {
        if (Ask(QStringLiteral("Are you sure you want to Overwrite Map%1 data?").arg(number)))
            Send_Command(command);
        return;
    }
    if (Ask(QStringLiteral("Select Map%1 Enable in Config (9) then Overwrite, Proceed?").arg(number))) {
        Send_Command(command);
        Read_ECU_Setup();
    }
}

void frm_Main::submenu_Flash_Click() { Save_Map_Command(1, "A"); }
void frm_Main::submenu_Flash1_Click() { Save_Map_Command(2, "M"); }

void frm_Main::submenu_EEprom_Click()
{
    Map_Store_Command(QStringLiteral("Are you sure you want to Overwrite Map with Map1 data?"), "F");
}

void frm_Main::submenu_EEprom1_Click()
{
    Map_Store_Command(QStringLiteral("Are you sure you want to Overwrite Map with Map2 data?"), "H");
}

void frm_Main::submenu_Data_Log_Click()
{
    // As the map stores: only a connected (or simulated) ECU is asked; a dead
    // link or a port a search has open gets no "W" and no window opens.
    if (Connection.Connection_State != State_Connected)
        return;
    // A single-chip ECU (the simulated one too) has no aux chip: no "W" could
    // bring it there, and none is sent.
    if (Is_Single_Chip_Code(Live_Frame.Chip_Code)) {
        Message_Box(QStringLiteral("This ECU has a single chip and no aux chip, which keeps the log. "
                                   "Nothing can be uploaded from it."),
                    Box_Buttons::Ok, Box_Icon::Exclamation);
        return;
    }
    // Switch the ECU to its aux chip, which keeps the log. Each "W" is given
    // the time the line's commands take to show, and judged by a frame sent
    // after it, not by one still waiting or on its way from before.
    {
        const Line_Exchange line(QStringLiteral("chip switch"));
        if (!line.Taken())
            return;
        // The upload brings the ECU back here, where the screen in front stands.
        frm_Log_Save::Instance().Keep_Return_Place();
        for (int i = 0; i < 9 && Live_Frame.Chip_Code != Chip_Aux && !Line_Gone(); ++i) {
            Send_Confirmed("W", Settle_Deadline());
        }
        // The connection ended meanwhile (the loss is told), or the program is.
        if (Line_Gone())
            return;
        Send_Command("W");
    }
    if (Live_Frame.Chip_Code != Chip_Aux) {
        Message_Box(QStringLiteral("The ECU did not switch to its aux chip (chip code 40), which keeps the log. "
                                   "The upload was not started."),
                    Box_Buttons::Ok, Box_Icon::Exclamation);
        return;
    }
    Sleep_Ms(200);
    Show_Tuner_In_Front();
    frm_Log_Save::Instance().Show_Window();
}

void frm_Main::submnu_Exit_Click() { End_Program(); }

void frm_Main::submnu_Config_Click()
{
    Send_Command("Y");
    Sleep_Ms(100);
    Send_Command("C");
    Unload_All({&frm_Tuner::Instance(), &frm_Auxillary_Maps::Instance(), &frm_Accel::Instance(),
                &frm_Correct_Fuel::Instance(), &frm_Logged_Maps::Instance()});
    frm_Configtune::Instance().Show_Window();
}

void frm_Main::submnu_tuner_Click()
{
    Unload_All({&frm_Auxillary_Maps::Instance(), &frm_Correct_Fuel::Instance(), &frm_Logged_Maps::Instance()});
    Show_Tuner_In_Front();
}

void frm_Main::submnu_Fuel_Correction_Click()
{
    frm_Correct_Fuel& correction = frm_Correct_Fuel::Instance();
    const bool again = correction.Is_Loaded();
    if (!again) {
        Send_Command("Y");
        Sleep_Ms(200);
        Send_Command(Page_Command_Table[48]);
        Sleep_Ms(200);
    }
    Unload_All({&frm_Tuner::Instance(), &frm_Accel::Instance(), &frm_Auxillary_Maps::Instance(),
                &frm_Logged_Maps::Instance()});
    // Open already: it comes to the front where it was, not on the opening's page.
    again ? correction.Show_Again() : correction.Show_Window();
}

void frm_Main::submnu_Ignition_Correction_Click()
{
    frm_Accel& accel = frm_Accel::Instance();
    const bool again = accel.Is_Loaded();
    if (!again) {
        // Its maps are on the fuel chip, whichever chip the ECU shows now.
        Send_Command("Y");
        Sleep_Ms(200);
    }
    Unload_All({&frm_Auxillary_Maps::Instance(), &frm_Correct_Fuel::Instance(), &frm_Logged_Maps::Instance(),
                &frm_Configtune::Instance(), &frm_Tuner::Instance()});
    again ? accel.Show_Again() : accel.Show_Window();
}

void frm_Main::submnu_Auxillary_Maps_Click()
{
    const int chip = Live_Frame.Chip_Code;
    if (chip != Chip_Fuel && chip != Chip_Trig && chip != Chip_Aux)
        return;
    frm_Auxillary_Maps& aux = frm_Auxillary_Maps::Instance();
    const bool again = aux.Is_Loaded();
    if (!again) {
        aux.Load();
        Send_Command("W");
        Sleep_Ms(200);
        Send_Command(Page_Command_Table[Setup.Aux_Vvti_Mode ? 0 : 33]);
    }
    Unload_All({&frm_Accel::Instance(), &frm_Correct_Fuel::Instance(), &frm_Logged_Maps::Instance()});
    again ? aux.Show_Again() : aux.Show_Window();
}

void frm_Main::submnu_Log_Click()
{
    if (Logging_Active) {
        Stop_Logging();
        submnu_Load->setEnabled(true);
        submnu_Save->setEnabled(true);
        if (Realtime_Recorder.Log_Sample_Count() == 0)
            Set_Status_Text(QStringLiteral("Nothing was logged: the last log is kept."), 3, 0);
        return;
    }
    // The recorder's switch: panel 3 turns red while it records.
    submnu_Log->setText(QStringLiteral("Deactivate Logging - L"));
    QWidget* panel = pic_Panel(3);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Vb_Color(Vb_Rgb(255, 0, 0)));
    panel->setPalette(palette);
    Repaint_Now(panel);
    Logging_Active = true;
    tmr_Log->Set_Enabled(true);
    submnu_Load->setEnabled(false);
    submnu_Save->setEnabled(false);
    // The elapsed time runs on the monotonic clock: a wall clock set back or
    // passing midnight changes neither the time axis nor the hour's limit.
    // The start's own sample is at 0 ms: the frames that wait are taken
    // before the clock is read, not between the start and its sample.
    if (Serial.Offline_Mode) {
        Realtime_Recorder.Start(Now_Monotonic_Ms());
        return;
    }
    Live_End().Hand_Over_Waiting();
    const int64_t start_ms = Now_Monotonic_Ms();
    Realtime_Recorder.Start(start_ms);
    Log_Sample_At(start_ms);
}

void frm_Main::Log_Tick()
{
    if (Serial.Offline_Mode)
        return;
    // A sample shows the newest frame: what waits out the line's rest is
    // taken first (a rest runs to the screens' next beat, longer
    // than the time between samples).
    if (Realtime_Recorder.Running())
        Live_End().Hand_Over_Waiting();
    Log_Sample_At(Now_Monotonic_Ms());
}

void frm_Main::Log_Sample_At(int64_t monotonic_ms)
{
    QString text;
    switch (Realtime_Recorder.Tick(monotonic_ms, &text)) {
    case Log_Recorder::Tick_Result::Sampled:
    case Log_Recorder::Tick_Result::No_Sample:
        // The tick runs from the event loop: the logged time is shown at the
        // window's pace, not set and drawn on every tick.
        logged_time_ = text;
        logged_time_shown_->Request();
        break;
    case Log_Recorder::Tick_Result::Limit_Reached:
        Message_Box(QStringLiteral("The Data Logger has reached it's time limit of one hour.\r\n\r\n"
                                   "To save your data press 'Ok'\r\n"
                                   "After saving Press 'S' on the keyboard to view your Logging."),
                    Box_Buttons::Ok, Box_Icon::Information);
        // A lost connection or the user may have ended it (or begun another)
        // while the box was open.
        if (!Logging_Active || !Realtime_Recorder.Limit_Reached())
            return;
        Stop_Logging();
        submnu_Load->setEnabled(true);
        submnu_Save->setEnabled(true);
        break;
    case Log_Recorder::Tick_Result::Idle:
        break;
    }
}

void frm_Main::Stop_Logging()
{
    submnu_Log->setText(QStringLiteral("Activate Logging - L"));
    QWidget* panel = pic_Panel(3);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Vb_Color(Vb_Rgb(255, 255, 255)));
    panel->setPalette(palette);
    logged_time_shown_->Cancel(); // no logged time after the recording
    lbl_Panel(3)->setText(QString());
    Repaint_Now(panel);
    Logging_Active = false;
    tmr_Log->Set_Enabled(false);
    Realtime_Recorder.Stop();
    Save_Recorded_Log();
}

void frm_Main::Save_Recorded_Log()
{
    // A recording without a sample (offline, or the ECU never on a fuel chip)
    // never replaces the last log.
    if (Realtime_Recorder.Log_Sample_Count() == 0) {
        Realtime_Recorder.Mark_Saved();
        return;
    }
    // Written whole and renamed over the old file; on failure the samples
    // stay in memory, so nothing recorded is lost.
    const QString reason = Realtime_Recorder.Save(Default_Log_File());
    if (!reason.isEmpty())
        Message_Box(reason + QStringLiteral("\r\n\r\nThe logged data is kept until logging starts again."),
                    Box_Buttons::Ok, Box_Icon::Exclamation);
}

void frm_Main::submnu_View_Log_Click()
{
    Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    frm_Log::Instance().Activate_Link_Processing();
}

void frm_Main::submnu_Log_Path_Click()
{
    frm_Log_Path& dialog = frm_Log_Path::Instance();
    dialog.Show_Window();
    Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    dialog.Activate_Link_Processing(); // returns when the dialog has closed
}

void frm_Main::submnu_Data_Log_Click()
{
    tmr_PortActivetyCheck->Set_Enabled(false);
    if (Scan_Running && Connection.Connection_State != State_Connected) {
        // A search was under way: its probe port closes, and the search goes
        // on once the picker has closed (stopped for good it never would).
        Close_Port();
        Port_Listening = false;
        Scan_Running = false;
        search_waits_for_log_picker_ = true;
        tmr_Auto_Detect->Set_Enabled(true);
    }
    Unload_All({&frm_Tuner::Instance(), &frm_Auxillary_Maps::Instance(), &frm_Correct_Fuel::Instance(),
                &frm_Logged_Maps::Instance()});
    frm_Log_Load::Instance().Show_Window();
    Send_Command("Y");
}

void frm_Main::submnu_Key_Click() { frm_Menu::Instance().Show_Window(); }

bool frm_Main::Is_Form_Loaded(const QString& name) const
{
    // The key-assignment window takes no part in the links, so it is not among
    // the registered windows; it counts as loaded all the same.
    if (frm_Menu::Is_Loaded() && name == QLatin1String(frm_Menu::staticMetaObject.className()))
        return true;
    for (Link_Window* window : Window_Registry::Loaded()) {
        const auto* object = dynamic_cast<const QObject*>(window);
        if (object && QString::fromLatin1(object->metaObject()->className()) == name)
            return true;
    }
    return false;
}

void frm_Main::Set_Menu_Bitmaps()
{
    // The first submenu of the third menu: its first entry gets the plug
    // picture, a second entry (if any) the tuning picture.
    const QList<QAction*> menus = menuBar()->actions();
    QMenu* third = menus.size() >= 3 ? menus[2]->menu() : nullptr;
    QMenu* first_submenu = nullptr;
    int submenus = 0;
    if (third) {
        for (QAction* entry : third->actions()) {
            if (entry->menu()) {
                if (!first_submenu)
                    first_submenu = entry->menu();
                ++submenus;
            }
        }
    }
    if (!first_submenu || submenus < 2) {
        Beep();
        return;
    }
    const QList<QAction*> entries = first_submenu->actions();
    if (entries.size() >= 1)
        entries[0]->setIcon(QIcon(QPixmap::fromImage(Stored_Picture(Picture_Id::pic_mnuSPlug))));
    if (entries.size() >= 2)
        entries[1]->setIcon(QIcon(QPixmap::fromImage(Stored_Picture(Picture_Id::pic_mnuING))));
}
