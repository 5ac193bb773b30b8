/*
 * Lends the ECU line to a bulk transfer and gives it back. Take_Bulk_End opens either the line
 * registered for a substitute live end or a second serial port with the main port's settings. The
 * caller then works with that end, calls Release_Bulk_End and finally Give_Back_Main_End. The
 * taken pointers record a substitute's loan; for the serial port the open state of the own port is
 * the record.
 */
#include "ecu/bulk_end.h"

#include <map>

#include "ecu/connection.h"
#include "ecu/serial_end.h"
#include "ecu/serial_link.h"
#include "platform/comm_port.h"

namespace {

std::map<const Ecu_Port*, Bulk_Line*>& Lines()
{
    static std::map<const Ecu_Port*, Bulk_Line*> lines;
    return lines;
}

Comm_Port& Own_Port()
{
    static Comm_Port* port = new Comm_Port(); // lives as long as the program
    return *port;
}

Serial_End& Own_End()
{
    static Serial_End* end = new Serial_End(Own_Port());
    return *end;
}

// The line the live end stands for, when it is not the serial port.
Bulk_Line* Substitute_Line() { return Serial.End ? Lines()[Serial.End] : nullptr; }

Bulk_Line* taken_line = nullptr;
Ecu_Port* taken_end = nullptr; // the taken line's bulk end

} // namespace

void Register_Bulk_Line(const Ecu_Port* live_end, Bulk_Line* line)
{
    if (line)
        Lines()[live_end] = line;
    else
        Lines().erase(live_end);
}

Ecu_Port* Take_Bulk_End(QString* why)
{
    // A transfer end still open from before is closed first, so two are never held at once.
    Release_Bulk_End();
    if (Serial.End) {
        Bulk_Line* line = Substitute_Line();
        if (!line) {
            if (why)
                *why = QStringLiteral("the connection offers no line for a transfer");
            return nullptr;
        }
        Ecu_Port* end = line->Open_Bulk_End(why);
        if (end) {
            taken_line = line;
            taken_end = end;
        }
        return end;
    }
    // Only the connected ECU's port: after a loss the search may be probing
    // another device's.
    if (Connection.Connection_State != State_Connected || PORT().CommPort() != Connection.Port_Number) {
        if (why)
            *why = QStringLiteral("the connection to the ECU was lost");
        return nullptr;
    }
    // The main port has to let go first, because the own port opens the same port number. If that
    // opening fails the main port stays closed until Give_Back_Main_End.
    Close_Port();
    Comm_Port& own = Own_Port();
    own.Set_CommPort(PORT().CommPort());
    own.Set_Settings(PORT().Settings());
    own.Set_InputLen(1);
    own.Set_InBufferSize(1275);
    own.Set_OutBufferSize(100);
    own.Set_RThreshold(1);
    own.Set_SThreshold(0);
    if (!own.Set_PortOpen(true)) {
        if (why)
            *why = own.Refusal_Text();
        return nullptr;
    }
    own.Clear_Input();
    return &Own_End();
}

Ecu_Port* Bulk_End_In_Use()
{
    if (taken_line)
        return taken_end;
    return Own_Port().PortOpen() ? &Own_End() : nullptr;
}

void Release_Bulk_End()
{
    if (taken_line) {
        Bulk_Line* line = taken_line;
        // Forgotten before the call, so a nested release or query finds nothing taken and cannot
        // close the line twice.
        taken_line = nullptr;
        taken_end = nullptr;
        line->Close_Bulk_End();
    }
    if (Own_Port().PortOpen())
        Own_Port().Set_PortOpen(false);
}

bool Give_Back_Main_End()
{
    // A substitute has its live end reopened by Close_Bulk_End, so only the result is checked
    // here.
    if (Serial.End)
        return Live_End().Is_Open();
    return Open_Port();
}
