#include "ecu/connection.h"

#include "core/broadcasts.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_link.h"

void Set_Comm_Busy() { Connection.Comm_Busy = true; }

void Set_Connection_Status(int state)
{
    if (state == State_Connected && Connection.Connection_State != State_Connected)
        ++Connection.Connection_Count;
    Connection.Connection_State = static_cast<int16_t>(state);
}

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

void Receive_Event()
{
    if (Connection.Comm_Busy)
        return;
    Connection.Comm_Busy = true;
    // Only a frame taken reaches the windows (and restarts the watchdog, in
    // the link): a read that gave none leaves the loss to the watchdog.
    if (!Read_Comm_Frame().empty())
        Broadcast_Data_Ready();
    Connection.Comm_Busy = false;
}

void Connect_Receive_Event(Ecu_Port& end)
{
    QObject::connect(&end, &Ecu_Port::Data_Arrived, &end, [&end] {
        if (&end == &Live_End())
            Receive_Event();
    });
}
