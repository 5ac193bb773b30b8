#pragma once
// The transport under the ECU protocol: the one port through which the ECU is
// reached (the serial line, or the simulated ECU while working offline), the
// one routine that sends a command, the polled waits, and the routines that
// cut whole frames out of the never-ending byte stream.
//
// The link keeps its place in the stream: once it has found where frames
// start, every read takes the next whole frame at that place and checks it
// field by field (see frame_sync.h). A read that fails the checks starts a
// new hunt; the old place is never kept on trust.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <QString>

#include "ecu/frame_sync.h"
#include "ecu/selection.h"
#include "platform/comm_port.h"
#include "platform/com_port_table.h"

class Comm_Port;
class Ecu_Port;

// The program's serial port: the serial line's end of the ECU port.
Comm_Port& PORT();
// The serial port as an end of the ECU port.
Ecu_Port& Serial_Port_End();
// The end through which the ECU is reached now.
Ecu_Port& Live_End();
// Makes `end` the live end (nullptr: the serial port). Where frames start and
// which chip they show is learnt afresh.
void Use_End(Ecu_Port* end);

constexpr int16_t Port_Count = Com_Port_Count; // COM1 to COM15

// Three seconds without a taken frame and the connection is lost.
constexpr int Watchdog_Ms = 3000;

// Where frames start in the stream and what they may show.
struct Frame_Lock {
    bool Locked = false;
    uint64_t Phase = 0;                 // the live end's Bytes_Taken at a frame start, modulo the layout
    int Layout = Frame_Sync::Long_Frame; // 51 once the variant with 51-byte frames is identified
    // From an identification on, a frame must show the chip of the last frame
    // taken or one the program selected since (until a frame after the newest
    // chip command shows that chip).
    bool Chip_Known = false;
    bool Chip_Commands_Switch = false; // "X", "Y" and "W" switch this ECU's chip
    uint8_t Last_Chip = 0;
    std::bitset<256> Selected_Chips;
    // The chip and page last selected, each with the stream mark of its
    // command, and the newest frame taken (see selection.h). Its marks are
    // positions in this stream, so it is learnt afresh with the place.
    Selection_Record Selected;
    // The page and cursor a frame may show, once the chip is known.
    Frame_Sync::Expected_Place Place;
    // The newest cell or page command whose effect no frame has shown yet:
    // the frame that shows it measures the line's round trip.
    struct Timed_Command {
        bool Pending = false;
        bool Page = false; // a page command, else a cell command
        uint8_t Value = 0; // the page echo or cell it asks for
        uint64_t Mark = 0; // the stream mark it went out at
        int64_t Sent_Ms = 0;
    } Timed;
};

// The serial link's state.
struct Serial_Link {
    bool Offline_Mode = false;
    int16_t Default_Wait = 0; // 0 at start-up, 30 from the first connection on
    int16_t Repeat_Wait = 0;  // the wait of automatic following's repeated cursor commands
    std::array<bool, Port_Count + 1> Port_Present{}; // index 1-15
    // Why a port with a device could not be opened at the last probe (empty: it opened, or has no device).
    std::array<QString, Port_Count + 1> Port_Refusal{};
    Ecu_Port* End = nullptr; // nullptr: the serial port
    Frame_Lock Lock;
    // When the last frame was taken (the monotonic clock; 0 before any): a
    // hunt on a line that brings none gives up by the watchdog's time.
    int64_t Last_Frame_Ms = 0;
    // The command round trip last measured on this line: from a cell or page
    // command going out to the first frame that shows it (0: none yet).
    int64_t Round_Trip_Ms = 0;
    // Hunts for the frame boundary since start (the benchmarks and tests read it).
    uint64_t Resync_Count = 0;
    // The debug log gets at most one resynchronisation line a second, with the count.
    int64_t Resync_Line_Ms = 0;
    uint64_t Resyncs_Not_Logged = 0;
};

inline Serial_Link Serial;

bool Open_Port();
bool Close_Port();
bool Set_Port_Settings(const std::string& text);
bool Set_Port_Buffers();
// Reads the COM table afresh and notes which ports open (and why the others
// with a device do not).
void Probe_Com_Ports();

// Sends a command to the ECU. False when it was refused (another exchange
// holds the line: see line_hold.h) or the port did not take it.
bool Send_Command(const std::string& text);
// A burst: `count` times the command, each followed by its waits and a yield.
// It stops at the first refusal.
void Send_Command_Repeat(const std::string& text, int count, int wait);
void Wait_For_Bytes(int n);
// How long a command may take to show in the frames on this line: at least a
// second, and three of its measured round trips where the line is slower (an
// ECU that carries commands out many frames late, a radio link).
int64_t Command_Settle_Ms();
// The bytes the line carries in `ms` at the connection's speed (none when it
// has none): a wait judged on them ends only once the ECU has sent for that
// long, however late a stalled program reads its frames.
uint64_t Line_Bytes_In_Ms(int64_t ms);
// Throws away what waits (bytes that came before, at whatever speed); the
// place of the frames in the stream is kept.
void Clear_Input();
// Clears the input; true when the link knows where the next frame starts
// (hunting for it first when it does not).
bool Wait_For_Frame_End();
// The next whole frame at the link's place, checked; a hunt when it fails.
std::string Read_Frame();
// The next whole frame that starts after the call.
std::string Get_Frame();
void Read_Frames(int n);
// The receive event's read: the same as Read_Frame.
std::string Read_Comm_Frame();
// Finds the frame boundary again (the refused read, if any, first): an
// 86-byte frame or the empty text.
std::string Synchronize_Frames(const std::string& refused = std::string());

// What the identification's hunt saw: the layout of the frames found (0 when
// none), the first of them, and whether the line brought bytes at all.
struct Sighting {
    int Layout = 0;
    std::string Frame;
    bool Bytes_Came = false;
};
// Hunts with the evidence noise cannot give by chance: three 86-byte frames
// in a row that pass every field check and agree in their page, cursor,
// range mode and chip code, or else five 51-byte frames in a row.
Sighting Sight_Ecu();
// From now on frames must show this chip, or one the program selects.
void Know_Chip(uint8_t chip_code);
// What the program last selected, and the newest frame taken.
const Selection_Record& Live_Selection();
// How far the stream has come now, the bytes already waiting included: a
// frame the selection record notes as ending after it was sent after now.
uint64_t Stream_Mark();
