// Offline work: the simulated ECU stands in for the ECU until Go_Online.
#include "core/broadcasts.h"
#include "ecu/connection.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "ecu/sim/port_sim.h"
#include "ecu/sim/sim_end.h"
#include "platform/clock.h"
#include "platform/vb_timer.h"
#include "shell/connection_status.h"
#include "shell/frm_main.h"

void frm_Main::Go_Offline()
{
    Serial.Offline_Mode = true;
    tmr_Auto_Detect->Set_Enabled(false);
    tmr_Status->Set_Enabled(false);
    Scan_Running = false;
    tmr_PortActivetyCheck->Set_Enabled(false);
    tmr_Keyboard->Set_Enabled(false);
    Close_Port();
    Close_All_Forms();
    // The identification and setup read take their frames themselves.
    Set_Comm_Busy();
    sim_end_->Set_Open(true);
    Use_End(sim_end_);
    objPortSim->StartSimControle();
    Yield_Events();
    Identify_ECU();
    Read_ECU_Setup();
    // The simulated ECU counts as connected for the screens.
    Set_Connection_Status(State_Connected);
    Show_Connection_Picture(4);
    Show_Connection_Status(QStringLiteral("Connected to ") + Connection.Ecu_Model_Name + QStringLiteral(", Offline"));
    Set_Keyboard_Timer(true);
    Enable_Menus();
    Clear_Comm_Busy();
}

void frm_Main::Leave_Offline()
{
    Serial.Offline_Mode = false;
    objPortSim->StopSimControle();
    Use_End(nullptr);
    sim_end_->Set_Open(false);
    // The names described the simulated ECU.
    Connection.Ecu_Variant_Name = Not_Detected;
    Connection.Ecu_Model_Name = Not_Detected;
    Connection.Baud_Rate = 0;
    // Nothing is taken as a frame until a scan has found the ECU again.
    Set_Comm_Busy();
    // Go_Offline stopped them; the search waits for a state that calls for it.
    tmr_Auto_Detect->Set_Enabled(true);
    Set_Keyboard_Timer(true);
}

void frm_Main::Go_Online()
{
    Leave_Offline();
    Probe_Com_Ports();
    Set_Connection_Status(State_Not_Connected);
    tmr_Status->Set_Enabled(true);
    Close_Port();
    Close_All_Forms();
    Disable_Menus();
    Show_Connection_Picture(1);
    Show_Connection_Status(QString());
    Yield_Events();
}
