#pragma once
// The connection's shared state and the receive event that takes each frame
// from the port (or from the simulator) into Live_Frame and on to the windows.
#include <cstdint>
#include <string>
#include <QString>

// 0 connected, 1 not connected, 2 disconnected by the user, 3 connection lost.
enum Connection_States : int16_t { State_Connected = 0, State_Not_Connected = 1, State_Disconnected = 2, State_Lost = 3 };

extern int16_t Connection_State;
extern QString Ecu_Variant_Name;
extern QString Ecu_Model_Name;
extern int16_t Chip_Family; // 10, 30 or 40 from the identification, 0 otherwise
extern int16_t Port_Number;
extern int32_t Baud_Rate;
extern bool Comm_Busy;      // while set, the receive event ignores received data
extern bool Tuner_Opened;

inline const QString Variant_Long_Frames = QStringLiteral("KV Corvantis Zelt_Z");
inline const QString Variant_Short_Frames = QStringLiteral("KV Corvantis Strale");
inline const QString Variant_Unknown = QStringLiteral("Unknown ECU");
inline const QString Not_Detected = QStringLiteral("Not Detected");

void Set_Comm_Busy();
void Clear_Comm_Busy();

void Set_Connection_Status(int state);
// 0 success, 1 failure, 2 the next of the four scan pictures, 4 offline; else none.
void Show_Connection_Picture(int code);
// Status panel 1; an empty text shows the text of the current state.
void Show_Connection_Status(const QString& text);
QString Connection_State_Text(int state);

void Disable_Status_Timer();
void Enable_Status_Timer();
void Disable_Keyboard_Timer();
void Enable_Keyboard_Timer();

// Which ECU answers on the open port at its present settings:
// 0 identified (a known variant or "Unknown ECU"), 1 too few bytes, 2 no synchronisation.
int16_t Identify_ECU();

// The receive event of the main port: a frame read, taken, announced.
void PORT_OnComm();
// The simulator's frame event: the same without the read.
void objPortSim_PortSimDataSend(const std::string& text);

void Reset_Connection_State();
