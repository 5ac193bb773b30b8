#include "ecu/connection.h"

#include "core/broadcasts.h"
#include "core/shell_services.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"

void Set_Comm_Busy() { Connection.Comm_Busy = true; }

void Set_Connection_Status(int state) { Connection.Connection_State = static_cast<int16_t>(state); }

QString Connection_State_Text(int state)
{
    switch (state) {
    case State_Connected: return QStringLiteral("Successfully Connected");
    case State_Not_Connected: return QStringLiteral("Not Connected to Control Unit");
    case State_Disconnected: return QStringLiteral("Disconnected from Control Unit");
    case State_Lost: return QStringLiteral("Connection was Lost");
    default: return QString();
    }
}
void Clear_Comm_Busy() { Connection.Comm_Busy = false; }

namespace {

void Take_Frame(const std::string& text)
{
    Connection.Comm_Busy = true;
    Process_Frame_Clamped(text);
    Broadcast_Data_Ready();
    // Restarted whether or not the text was taken.
    Shell().NoComm_Status_Reset();
    Connection.Comm_Busy = false;
}

} // namespace

void PORT_OnComm()
{
    if (PORT().CommEvent() != Comm_Port::Event_Receive || Connection.Comm_Busy)
        return;
    Connection.Comm_Busy = true;
    Take_Frame(Read_Comm_Frame());
}

void objPortSim_PortSimDataSend(const std::string& text)
{
    if (Connection.Comm_Busy)
        return;
    Take_Frame(text);
}
