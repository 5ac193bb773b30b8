#pragma once
// The transport under the ECU protocol: the one port through which the ECU is
// reached (the serial line, or the simulated ECU while working offline), the
// one routine that sends a command, the polled waits, and the routines that
// cut whole frames out of the never-ending byte stream.
//
// The link keeps its place in the stream: once it has found where frames
// start, a read at that place is taken when the model of the ECU (ecu_model.h)
// explains it in every field. Any other read makes the link unsure, and it
// judges the stream at every alignment over several frames before it takes
// one again (stream_judge.h): a lure some bytes into the true frame is never
// taken on trust. Nothing here waits on the line without a limit, and no wait
// holds the event queue for more than a few milliseconds.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <QString>

#include "ecu/deadline.h"
#include "ecu/ecu_model.h"
#include "ecu/frame_sync.h"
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

// Where frames start in the stream, and how sure the link is of it.
struct Stream_Place {
    bool Locked = false;
    uint64_t Phase = 0;                  // the live end's Bytes_Taken at a frame start, modulo the layout
    int Layout = Frame_Sync::Long_Frame; // 51 once the variant with 51-byte frames is identified
    // Sure: a read at the place is taken when the model explains it in every
    // field. Otherwise the link judges the stream at every alignment over
    // several frames first (see stream_judge.h), this many.
    bool Sure = false;
    int Frames_In_Window = 2;
    // A hunt is under way: the stream has been judged at every alignment
    // since the link was last sure (each hunt is counted once).
    bool Hunting = false;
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
    Stream_Place Place;
    // What the program asked of the ECU and what its frames show. Its stream
    // marks are positions in this stream, so it is learnt afresh with the place.
    Ecu_Model Model;
    // A cursor command the link sent to settle which alignment of an
    // ambiguous stream is the ECU's (0: none), the cursor each candidate
    // showed before it (by stream phase, -1 unknown), and the cursor to put
    // back once the frames settled on one.
    // The chip code the identification found (0: none yet).
    uint8_t Identified_Chip = 0;
    uint64_t Probe_Id = 0;
    std::array<int16_t, Frame_Length> Probe_Cursor_By_Phase{};
    int Cursor_To_Restore = -1;
    // When the last frame was taken (the monotonic clock; 0 before any), how
    // many were taken since start, and the newest.
    // Beside the model's: these count the 51-byte variant's frames too (the model takes none) and outlive its restarts.
    int64_t Last_Frame_Ms = 0;
    uint64_t Frames_Taken = 0;
    std::string Last_Frame;
    // Frames in step with the ones taken, whole in every field, that the
    // model did not explain (the ECU's own change, or a line that shows two things).
    uint64_t Disagreements = 0;
    // The status bar's word of the ECU's own move while it stands: where the
    // ECU went by itself, and where the word says it is now.
    struct Told_Move {
        QString Text;
        Ecu_Place Went;
        Ecu_Place Shows;
    } Move_Told;
    // The commands no frame had shown when the link last forgot its place
    // (a Disconnect closes the port under an exchange).
    std::string Unconfirmed_At_Forget;
    // Judgements of the stream at every alignment since start (the
    // benchmarks and tests read it).
    uint64_t Resync_Count = 0;
    // The debug log gets at most one resynchronisation line a second, with the count.
    int64_t Resync_Line_Ms = 0;
    uint64_t Resyncs_Not_Logged = 0;
};

inline Serial_Link Serial;

// What the program asked of the ECU and what its frames show.
inline const Ecu_Model& Link_Model() { return Serial.Model; }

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
// The same, returning the command's number in the model (0: not sent), by
// which its outcome is asked (Link_Model().Outcome). The link's own cursor
// probe of an ambiguous stream, and the cursor it puts back, are sent and
// tracked the same way but not refused while the line is held: they are the
// link finding its frames for whichever exchange reads them.
uint64_t Send_Tracked(const std::string& text);
void Wait_For_Bytes(int n);
// How long a command may take to show in the frames on this line: at least a
// second, and three of its measured round trips where the line is slower (an
// ECU that carries commands out many frames late, a radio link).
int64_t Command_Settle_Ms();
// The time by which a command sent now must have shown.
Deadline Settle_Deadline();
// How many settle times the longer waits give, named here once: a command
// and its retries before it is given up, a switch of chips, a cell's bursts.
constexpr int Settles_Before_Giving_Up = 4;
constexpr int Settles_For_A_Chip_Switch = 3;
constexpr int Settles_For_A_Cell = 8;
// `settles` settle times after `start_ms` on the monotonic clock, but never
// before `least_ms` after it. The settle time grows with the round trip
// measured meanwhile: a wait asks again each time it looks.
Deadline Settles_After(int64_t start_ms, int settles, int64_t least_ms = 0);
Deadline Settles_From_Now(int settles, int64_t least_ms = 0);
// The bytes the line carries in `ms` at the connection's speed (none when it
// has none): a wait judged on them ends only once the ECU has sent for that
// long, however late a stalled program reads its frames.
uint64_t Line_Bytes_In_Ms(int64_t ms);
// How long one frame takes on the line at the connection's speed (at least 1 ms).
int64_t Frame_Time_Ms();
// Throws away what waits (bytes that came before, at whatever speed); the
// place of the frames in the stream is kept.
void Clear_Input();
// Whether every wait on the line is to end at once: the live end is closed
// (a Disconnect, a lost connection, a device that went away) or the program
// is ending.
bool Line_Gone();
// Waits for bytes on the live end until `until` has passed, never serving
// the event queue; a closed or hung-up end, which answers at once, costs a
// millisecond so that no loop spins on it.
void Wait_On_Line(Deadline until);
// Takes the next frame the bytes that wait decide, without waiting: the
// empty text when they decide none yet. Each frame taken enters the model
// and Live_Frame (its load column and cursor held within the page), and
// restarts the watchdog.
std::string Take_Waiting_Frame();
// Serves the line (and, every few milliseconds, the event queue) until a
// frame is taken after the call, here or by the receive event, or `until`
// passes: the frame, or the empty text. It gives up sooner on a line
// that brings no byte for half a second, or no "T" for 200 ms: no ECU talks
// there now.
std::string Wait_For_Next_Frame(Deadline until);
// Clears the input; true when the link knows where the next frame starts
// (waiting for the end of the frame in progress).
bool Wait_For_Frame_End();
// The next frame, waited for up to a second.
std::string Read_Frame();
// The next whole frame that starts after the call.
std::string Get_Frame();
void Read_Frames(int n);
// Finds where the frames stand again, whatever the link was sure of: the
// stream is judged at every alignment before the next frame is taken (waited
// for up to a second). The frame, or the empty text.
std::string Synchronize_Frames();
// The receive event's read: a frame the waiting bytes decide, or the empty text.
std::string Read_Comm_Frame();
// The newest frame taken, as its text (empty before any).
std::string Last_Frame_Text();
// The commands the frames have not confirmed, oldest first: those on their
// way now, or, once the port was closed under them, those on their way then.
std::string Unconfirmed_Commands();

// What the identification's hunt saw: the layout of the frames found (0 when
// none), the first of them, and whether the line brought bytes at all.
struct Sighting {
    int Layout = 0;
    std::string Frame;
    bool Bytes_Came = false;
};
// Hunts with the evidence noise cannot give by chance: three 86-byte frames
// in a row that pass every field check and agree in their page, cursor,
// range mode and chip code, or else five 51-byte frames in a row. Serves the
// event queue meanwhile.
Sighting Sight_Ecu();
// From now on frames must show this ECU's chips: the model starts on it,
// with the frame the identification found (when it found one just now).
void Know_Chip(uint8_t chip_code);
// How far the stream has come now, the bytes already waiting included: a
// frame that ends after it was sent after now.
uint64_t Stream_Mark();
// Whether a frame taken ended after `mark` (a Stream_Mark).
bool Frame_Taken_Since(uint64_t mark);
// Waits for a frame that ends after `mark` (true), or until `until` passes
// or the line is gone.
bool Wait_For_Frame_Since(uint64_t mark, Deadline until);
// Whether `ms` have passed since `since_ms` on the clock and the line has
// carried as long since `mark` (a Stream_Mark then): frames that waited while
// the program was held up were sent before, and do not end the span.
bool Passed_On_Line(int64_t since_ms, uint64_t mark, int64_t ms);
