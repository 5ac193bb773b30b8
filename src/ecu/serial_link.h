#pragma once
// The transport under the ECU protocol: the main port, the one routine that
// sends a command, the polled waits, and the routines that cut whole frames
// out of the never-ending byte stream. Offline, sending and reading go to
// the simulated ECU instead.
#include <array>
#include <cstdint>
#include <string>

#include "platform/com_port_table.h"
#include "platform/comm_port.h"

class cPortSim;

// The main window's serial port.
Comm_Port& PORT();
// The main window's simulator object (set when the main window loads).
extern cPortSim* objPortSim;

constexpr int16_t Port_Count = Com_Port_Count; // COM1 to COM15

// The serial link's state.
struct Serial_Link {
    bool Offline_Mode = false;
    int16_t Default_Wait = 0; // 0 at start-up, 30 from the first connection on
    int16_t Repeat_Wait = 0;  // the wait of automatic following's repeated cursor commands
    std::array<bool, Port_Count + 1> Port_Present{}; // index 1-15
    // Frame-boundary searches since start (the benchmark and tests read it).
    uint64_t Resync_Count = 0;
    // Raised when the identification could only find an 86-byte device by its end
    // marker (its chip code is none we know): from then on that alone makes a frame.
    bool Loose_Frame_Check = false;
};

inline Serial_Link Serial;

bool Open_Port();
bool Close_Port();
bool Set_Port_Settings(const std::string& text);
bool Set_Port_Buffers();
void Probe_Com_Ports();

void Send_Command(const std::string& text);
void Send_Command_Repeat(const std::string& text, int count, int wait);
void Wait_For_Bytes(int n);
bool Wait_For_Frame_End();
std::string Read_Frame();
std::string Get_Frame();
void Read_Frames(int n);
std::string Read_Comm_Frame();
// Finds the frame boundary again: an 86-character text or the empty text.
// `Identifying` lets a read with "T" at its 51st character count (the
// variant with 51-byte frames), as it does once that variant is connected,
// and lets a device of unknown chip code be found once the time is up
// (see Loose_Frame_Check).
std::string Synchronize_Frames(bool Identifying = false);

void Reset_Serial_Link_State();
