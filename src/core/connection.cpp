/*
 * Holds the connection's shared state and passes received frames on. The port event and the
 * simulator event both end in Take_Frame, which processes the text before the windows are told of
 * new data. Comm_Busy guards both entries and starts set, so frames are ignored until it is
 * cleared.
 */
#include "core/connection.h"

#include "core/broadcasts.h"
#include "core/ecu_frame.h"
#include "core/main_services.h"
#include "core/serial_link.h"

int16_t Connection_State = State_Not_Connected;
QString Ecu_Variant_Name = Not_Detected;
QString Ecu_Model_Name = Not_Detected;
int16_t Chip_Family = 0;
int16_t Port_Number = 0;
int32_t Baud_Rate = 0;
bool Comm_Busy = true;
bool Tuner_Opened = false;

void Set_Comm_Busy() { Comm_Busy = true; }
void Clear_Comm_Busy() { Comm_Busy = false; }

namespace {

void Take_Frame(const std::string& text)
{
    Comm_Busy = true;
    Process_Frame_Clamped(text);
    Broadcast_Data_Ready();
    // Restarted whether or not the text was taken.
    if (Main_Window_Services* services = Main_Services())
        services->NoComm_Status_Reset();
    // Cleared only after the windows have run, so a frame event raised during their work is
    // ignored, not queued.
    Comm_Busy = false;
}

} // namespace

void PORT_OnComm()
{
    if (PORT().CommEvent() != Comm_Port::Event_Receive || Comm_Busy)
        return;
    // Set before the read, so a receive event raised during it returns at the check above.
    Comm_Busy = true;
    Take_Frame(Read_Comm_Frame());
}

void objPortSim_PortSimDataSend(const std::string& text)
{
    if (Comm_Busy)
        return;
    Take_Frame(text);
}

void Reset_Connection_State()
{
    Connection_State = State_Not_Connected;
    Ecu_Variant_Name = Not_Detected;
    Ecu_Model_Name = Not_Detected;
    Chip_Family = 0;
    Port_Number = 0;
    Baud_Rate = 0;
    Comm_Busy = true;
    Tuner_Opened = false;
}
