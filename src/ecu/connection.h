#pragma once
// The connection's shared state and the receive event that takes each frame
// from the port (or from the simulator) into Live_Frame and on to the windows.
#include <cstdint>
#include <string>
#include <QString>

// 0 connected, 1 not connected, 2 disconnected by the user, 3 connection lost.
enum Connection_States : int16_t { State_Connected = 0, State_Not_Connected = 1, State_Disconnected = 2, State_Lost = 3 };

inline const QString Variant_Long_Frames = QStringLiteral("KV Corvantis Zelt_Z");
inline const QString Variant_Short_Frames = QStringLiteral("KV Corvantis Strale");
inline const QString Variant_Unknown = QStringLiteral("Unknown ECU");
inline const QString Not_Detected = QStringLiteral("Not Detected");

// The connection as start-up leaves it: nothing found, nothing taken.
struct Connection_Info {
    int16_t Connection_State = State_Not_Connected;
    QString Ecu_Variant_Name = Not_Detected;
    QString Ecu_Model_Name = Not_Detected;
    int16_t Chip_Family = 0; // 10, 30 or 40 from the identification, 0 otherwise
    int16_t Port_Number = 0;
    int32_t Baud_Rate = 0;
    // While set, the receive event ignores received data: raised until a scan
    // has found the ECU, so nothing is taken as a frame before.
    bool Comm_Busy = true;
    // The tuning screen has been opened since the last identification.
    bool Tuner_Opened = false;
    // Connections made since start: a window that began on one connection
    // can tell whether it is still the same.
    uint32_t Connection_Count = 0;
};

inline Connection_Info Connection;

void Set_Comm_Busy();
void Clear_Comm_Busy();

void Set_Connection_Status(int state);
QString Connection_State_Text(int state);

// Which ECU answers on the live end at its present settings: 0 identified,
// 1 too few bytes, 2 no synchronisation. Only frames that noise cannot give
// by chance identify (see Sight_Ecu).
int16_t Identify_ECU();

class Ecu_Port;

// The receive event: unless busy, the next frame is read from the live end,
// taken into Live_Frame and announced to the windows.
void Receive_Event();
// Lets this end's arriving data raise the receive event while it is the live end.
void Connect_Receive_Event(Ecu_Port& end);
