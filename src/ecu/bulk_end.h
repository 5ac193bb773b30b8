#pragma once
// Bulk transfers leave the live link: the main port is closed and the
// transfer talks through an end of its own on the same line and settings,
// one byte read per receive event. An end that stands in for the line (the
// simulated ECU) registers the end that carries its bulk work.
#include <QString>

class Ecu_Port;

class Bulk_Line {
public:
    virtual ~Bulk_Line() = default;
    // The live end stands closed while the bulk end is open. Null, and why, when refused.
    virtual Ecu_Port* Open_Bulk_End(QString* why) = 0;
    // Closes the bulk end; the live end is open again.
    virtual void Close_Bulk_End() = 0;
};

// `line` carries the bulk work while `live_end` is the live end (null: no longer).
void Register_Bulk_Line(const Ecu_Port* live_end, Bulk_Line* line);

// Closes the main port and opens the transfer's own end with the main port's
// settings. Null, and why, when it cannot be opened (the main port stays closed).
Ecu_Port* Take_Bulk_End(QString* why);
// The transfer's own end while it is open; null otherwise.
Ecu_Port* Bulk_End_In_Use();
// Closes the transfer's own end, if open; the main port stays as it is.
void Release_Bulk_End();
// Reopens the main port after the transfer; false when it did not open.
bool Give_Back_Main_End();
