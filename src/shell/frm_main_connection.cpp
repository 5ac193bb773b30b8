// The main window's side of the connection: the automatic search (auto-detect
// tick, port listener, baud scan), Connect and Disconnect, and the watchdog.
#include <algorithm>

#include "core/broadcasts.h"
#include "core/debug_log.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "core/shutdown.h"
#include "ecu/connection.h"
#include "ecu/cut_read.h"
#include "ecu/ecu_port.h"
#include "ecu/line_watch.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "ecu/tables.h"
#include "logging/frm_log_load.h"
#include "map_screens/frm_tuner.h"
#include "platform/clock.h"
#include "platform/comm_port.h"
#include "platform/vb_timer.h"
#include "shell/connection_status.h"
#include "shell/frm_main.h"
#include "shell/prog_connect.h"

namespace {

// Why the ports with a device that did not open at the last probe were refused.
QStringList Port_Refusals()
{
    QStringList texts;
    for (const QString& refusal : Serial.Port_Refusal)
        if (!refusal.isEmpty())
            texts << refusal;
    return texts;
}

} // namespace

QString frm_Main::Next_Refusal(const QStringList& refusals)
{
    if (refusals.isEmpty())
        return QString();
    const QString text = refusals[static_cast<qsizetype>(refusal_shown_ % static_cast<size_t>(refusals.size()))];
    ++refusal_shown_;
    return text;
}

void frm_Main::tmr_Auto_Detect_Timer()
{
    // An ending program searches no more.
    if ((Connection.Connection_State != State_Not_Connected && Connection.Connection_State != State_Lost) || Scan_Running
        || End_Requested())
        return;
    if (search_waits_for_log_picker_) {
        if (frm_Log_Load::Instance().Is_Loaded())
            return;
        search_waits_for_log_picker_ = false;
    }
    // Every search looks at the ports afresh: an adapter plugged in, or a COM
    // setting changed, since the program started is found by itself.
    Probe_Com_Ports();
    const QStringList refusals = Port_Refusals();
    const QString all_refusals = refusals.join(QStringLiteral("; "));
    if (all_refusals != refusals_logged_) {
        if (!all_refusals.isEmpty())
            Debug_Log(all_refusals, true);
        refusals_logged_ = all_refusals;
    }
    if (std::none_of(Serial.Port_Present.begin(), Serial.Port_Present.end(), [](bool present) { return present; })) {
        // Nothing to listen to: the state, or why the ports were refused, until the next tick looks again.
        Show_Connection_Picture(1);
        Show_Connection_Status(Next_Refusal(refusals));
        return;
    }
    Scan_Running = true;
    // Connect pressed while connected leaves the receive event live: it would
    // take every byte the listener waits for, and no search could succeed.
    Set_Comm_Busy();
    tmr_Auto_Detect->Set_Enabled(false);
    Yield_Events();
    // A Disconnect handled in the yield has called the search off.
    if (!Scan_Running)
        return;
    Show_Connection_Picture(2);
    // Once per search: why a port was refused, else that the search runs.
    Show_Connection_Status(refusals.isEmpty() ? QStringLiteral("Connecting to Zelt.") : Next_Refusal(refusals));
    Close_Port();
    Scan_Port_Index = std::clamp(search_start_after_, 0, static_cast<int>(Port_Count));
    ports_left_ = Port_Count;
    Port_Listening = false;
    tmr_PortActivetyCheck->Set_Enabled(true);
}

void frm_Main::tmr_PortActivetyCheck_Timer()
{
    if (Serial.Offline_Mode)
        return;
    tmr_PortActivetyCheck->Set_Enabled(false);

    if (!Port_Listening) {
        // Open the next present port after the one listened to last.
        bool opened = false;
        int number = Scan_Port_Index;
        while (ports_left_ > 0 && !opened) {
            number = number >= Port_Count ? 1 : number + 1;
            --ports_left_;
            if (number < 1 || number >= static_cast<int>(Serial.Port_Present.size()) || !Serial.Port_Present[static_cast<size_t>(number)])
                continue;
            PORT().Set_CommPort(number);
            opened = Open_Port();
        }
        if (!opened) {
            // Every present port has been listened to once (or is in use by
            // now): the search ends, and the next auto-detect tick looks at
            // the ports afresh and searches again.
            Scan_Running = false;
            tmr_Auto_Detect->Set_Enabled(true);
            return;
        }
        Scan_Port_Index = number;
        PORT().Clear_Input();
        tmr_PortActivetyCheck->Set_Enabled(true);
        Port_Listening = true;
        return;
    }

    Port_Listening = false;
    if (PORT().InBufferCount() == 0) {
        if (Finish_Cut_Read_Here()) {
            Port_Listening = true; // its frames, next tick
        } else {
            Close_Port();
        }
        tmr_PortActivetyCheck->Set_Enabled(true);
        return;
    }
    // It streams: whatever read was left there has ended.
    if (Cut_Read_On(Scan_Port_Index))
        Forget_Cut_Read();
    PORT().Clear_Input();
    Scan_Port(Scan_Port_Index);
    // A port that talks but is no ECU must not hold the search: the next one
    // starts after it. After a connection the next search starts at COM1.
    search_start_after_ = Connection.Connection_State == State_Connected ? 0 : Scan_Port_Index;
    Scan_Running = false;
    tmr_Auto_Detect->Set_Enabled(true);
}

bool frm_Main::Finish_Cut_Read_Here()
{
    if (!Cut_Read_On(Scan_Port_Index))
        return false;
    Show_Connection_Status(QStringLiteral("Ending the read the ECU was left in..."));
    const Read_Finish finish = Finish_Cut_Read();
    return PORT().PortOpen() && (finish == Read_Finish::Finished || finish == Read_Finish::Streaming);
}

void frm_Main::Scan_Port(int port)
{
    // Auto-detect and the watchdog keep away while the scan holds the port,
    // whoever started it.
    struct Scan_Guard {
        explicit Scan_Guard(bool& running) : running_(running), set_here_(!running) { running_ = true; }
        ~Scan_Guard()
        {
            if (set_here_)
                running_ = false;
        }
        bool& running_;
        bool set_here_;
    } guard(Scan_Running);

    Set_Comm_Busy();
    Disable_Status_Timer();
    Show_Connection_Status(QStringLiteral("Scanning Port for Baud Settings..."));
    const QString caption = QStringLiteral("Scanning COM") + QString::number(port);
    Prog_Connect_Start(5, QString(), caption);

    for (int i = 1; i <= 5 && !End_Requested(); ++i) {
        const int32_t baud = Baud_Rates[static_cast<size_t>(i - 1)];
        const std::string settings = std::to_string(baud) + ",N,8,1";
        Prog_Connect_Text(QString::fromStdString(settings), caption);
        // A rate that fails goes on to the next one: the scan ends early only
        // on an answer of this scan's own, never on a name left from before.
        // Bytes that came before the speed changed (also while the progress
        // window was drawn) are never judged at the new speed.
        if (!Set_Port_Settings(settings)) {
            Prog_Connect_Update(static_cast<float>(i));
            continue;
        }
        Clear_Input();
        if (Identify_ECU() == 0) {
            Forget_Cut_Read(); // an ECU streams here: none is left inside a read
            Connection.Baud_Rate = baud;
            Connection.Port_Number = static_cast<int16_t>(port);
            setWindowTitle(QStringLiteral("Zelt(Version 1.0), Comms with ") + Connection.Ecu_Model_Name);
            Set_Connection_Status(State_Connected);
            Show_Connection_Picture(0);
            Show_Connection_Status(QStringLiteral("KV Corvantis ") + Connection.Ecu_Model_Name + QStringLiteral(", COM")
                                   + QString::number(Connection.Port_Number) + QLatin1Char(' ') + QString::number(Connection.Baud_Rate)
                                   + QStringLiteral(",N,8,1"));
            Prog_Connect_Hide(QStringLiteral("KV Corvantis Zelt_Z Variant Connection Found."),
                              QStringLiteral("Scan Completed."));
            // The progress window yields as it closes: a Disconnect queued
            // during the scan runs there and has ended the connection already.
            if (Connection.Connection_State != State_Connected)
                return;
            Calculate_Timing();
            // The setup read and the tuning screen's first page yield: a
            // Disconnect meanwhile has ended the connection already.
            if (Connection.Connection_State != State_Connected)
                return;
            Enable_Menus();
            Enable_Status_Timer();
            Clear_Comm_Busy();
            return;
        }
        Prog_Connect_Update(static_cast<float>(i));
    }

    Connection.Ecu_Variant_Name = Not_Detected;
    Connection.Ecu_Model_Name = Not_Detected;
    Connection.Port_Number = static_cast<int16_t>(port);
    Connection.Baud_Rate = 0;
    Set_Connection_Status(State_Not_Connected);
    Show_Connection_Picture(1);
    Show_Connection_Status(QString());
    Prog_Connect_Hide(QStringLiteral("No Connections Found."), QStringLiteral("Scan Completed."));
    Sleep_Ms(50);
    Close_Port();
    Disable_Menus();
    // Comm_Busy stays raised and the watchdog stopped until a scan succeeds.
}

void frm_Main::Calculate_Timing()
{
    Serial.Repeat_Wait = 2;
    Serial.Default_Wait = 30;
    Read_ECU_Setup();
    Set_Status_Text(QString(), 2, 2);
}

void frm_Main::Read_ECU_Setup()
{
    Load_ECU_Setup();
    if (Connection.Tuner_Opened || !Live_End().Is_Open())
        return;
    Connection.Tuner_Opened = true;
    frm_Tuner& tuner = frm_Tuner::Instance();
    tuner.Show_Window();
    Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    tuner.Activate_Link_Processing();
}

void frm_Main::tmr_Status_Timer()
{
    // Only a live connection can be lost.
    if (Scan_Running || Serial.Offline_Mode || Connection.Connection_State != State_Connected)
        return;
    // A program held up by a busy machine finds the line's bytes waiting:
    // the line is judged again a span later, once it has read them.
    if (!Status_Watch.Lost_Now(Look_At_Line())) {
        tmr_Status->Restart();
        return;
    }
    tmr_Status->Set_Enabled(false);
    Set_Status_Text(QString(), 2, 2);
    End_Connection(State_Lost);
}

void frm_Main::Main_Port_Gone()
{
    Debug_Log(PORT().Refusal_Text(), true);
    // Nothing more can come from a device that went away: the connection is
    // lost now, as the watchdog would declare it once its seconds had run
    // out, and the search for the ECU begins at the next tick. During a
    // search the scan finds the port closed by itself.
    tmr_Status_Timer();
}

void frm_Main::End_Connection(int state)
{
    Set_Connection_Status(state);
    Show_Connection_Picture(1);
    Show_Connection_Status(QString());
    Set_Comm_Busy();
    // The menus go off before the windows close: a window closing serves the
    // event queue, and a key served there must not open another window on
    // the connection just ended.
    Disable_Menus();
    Close_All_Forms();
    Close_Port();
}

void frm_Main::NoComm_Status_Reset()
{
    tmr_Status->Restart();
    Status_Watch.Reset();
}

void frm_Main::submnu_Connect_Click()
{
    // Offline, Connect leaves the simulated ECU and searches the ports.
    if (Serial.Offline_Mode) {
        Go_Online();
        return;
    }
    Set_Connection_Status(State_Not_Connected);
}

void frm_Main::Stop_Search()
{
    tmr_PortActivetyCheck->Set_Enabled(false);
    Port_Listening = false;
    if (Scan_Running) {
        // The search had stopped auto-detect; it runs again, and acts once Connect sets the state.
        Scan_Running = false;
        tmr_Auto_Detect->Set_Enabled(true);
    }
}

void frm_Main::submnu_Disconnect_Click()
{
    // Offline, the simulated ECU stops as well; Connect then searches the ports.
    if (Serial.Offline_Mode)
        Leave_Offline();
    // A search under way (Connect while connected) stops too: no search runs until Connect.
    Stop_Search();
    tmr_Status->Set_Enabled(false);
    End_Connection(State_Disconnected); // closes the probe port as well
}
