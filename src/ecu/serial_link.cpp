#include "ecu/serial_link.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <QString>

#include "core/debug_log.h"
#include "core/shell_services.h"
#include "core/time_stamps.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/line_hold.h"
#include "ecu/serial_end.h"
#include "platform/clock.h"
#include "platform/com_port_table.h"
#include "platform/comm_port.h"

namespace {

constexpr int Main_Input_Len = 86;
constexpr int Receive_Wait_Ms = 500;  // for the rest of a frame the receive event saw coming
constexpr int Polled_Wait_Ms = 1000;  // for a whole frame on a polled read
// Between receive events of a fast streaming line the port rests and then
// hands over what came: one wake of the program serves several frames. Where
// a screen shows the line's values the rest runs to the screens' next beat
// (10 to 59 ms: the screens show a change at most every 50 ms, so reading
// the line more often only wakes the program for nothing); this is its
// length otherwise. Lines that bring fewer than two frames in it (57600
// baud and slower) rest not at all: the program takes each frame as it comes.
constexpr int Receive_Rest_Ms = 20;
constexpr int Silence_Ms = 500;       // a hunt gives up when no byte comes for this long
constexpr int No_End_Marker_Ms = 200; // ... or when no "T" comes for this long
constexpr int Hunt_Limit_S = 6;       // ... and in any case after about 7 s
// A hunt for frames on a connected line ends when the watchdog would declare
// the line lost, but is always given the time to look at one window.
constexpr int Least_Hunt_Ms = 250;
// While alignments pass alike, a hunt for frames looks at up to this many in a row.
constexpr int Most_Frames_In_A_Row = 6;
// The identification gives up sooner: at the right speed the frames show
// within a window; more bytes than this without them is not an ECU.
constexpr size_t Identify_Limit_Bytes = 8 * Frame_Length;

// Waits briefly for input instead of spinning; never serves the event queue.
void Pause_For_Input() { Live_End().Wait_For_Input(1); }

Frame_Lock& Lock() { return Serial.Lock; }

uint64_t Position() { return Live_End().Bytes_Taken(); }

// Bytes to skip from where the stream stands to the next frame start.
int Bytes_To_Frame_Start()
{
    const uint64_t layout = static_cast<uint64_t>(Lock().Layout);
    return static_cast<int>((Lock().Phase + layout - Position() % layout) % layout);
}

Frame_Sync::Frame_Rule Current_Rule()
{
    Frame_Sync::Frame_Rule rule;
    if (Lock().Chip_Known) {
        rule.Chip_Codes = Lock().Selected_Chips;
        rule.Chip_Codes.set(Lock().Last_Chip);
        Frame_Sync::Add_Expectations(rule, Lock().Place, Lock().Selected_Chips.none(), Now_Monotonic_Ms());
    }
    return rule;
}

// Every frame taken: the selection record learns of it, and the chip rule
// lets go of the older selections once the newest has taken effect.
void Note_Frame(const std::string& frame)
{
    if (Lock().Layout != Frame_Sync::Long_Frame)
        return;
    Selection_Record& selected = Lock().Selected;
    Note_Frame_Taken(selected, frame, Position());
    Frame_Lock::Timed_Command& timed = Lock().Timed;
    const auto shown = static_cast<uint8_t>(frame[timed.Page ? Frame_Byte::Page_Echo : Frame_Byte::Cursor_Cell]);
    if (timed.Pending && shown == timed.Value && Frame_Taken_After(selected, timed.Mark)) {
        timed.Pending = false;
        Serial.Round_Trip_Ms = std::max<int64_t>(Now_Monotonic_Ms() - timed.Sent_Ms, 1);
    }
    if (!Lock().Chip_Known)
        return;
    const auto code = static_cast<uint8_t>(frame[Frame_Byte::Chip_Code]);
    Lock().Last_Chip = code;
    // A frame that was on its way before the command (behind on a busy
    // machine) proves nothing: the old chip may show it too.
    if (Lock().Selected_Chips.any() && selected.Chip.Sent && code == selected.Chip.Value
        && Frame_Taken_After(selected, selected.Chip.Mark))
        Lock().Selected_Chips.reset();
    const bool confirms_page = selected.Page.Sent && selected.Frame_Page == selected.Page.Value
                               && Frame_Taken_After(selected, selected.Page.Mark);
    Frame_Sync::Expect_Frame(Lock().Place, frame, confirms_page, Now_Monotonic_Ms());
}

// Every command on its way out: a chip or page command is noted with the
// stream mark it goes out at.
void Note_Command(const std::string& text)
{
    Frame_Sync::Expect_Command(Lock().Place, text, Now_Monotonic_Ms());
    const int page = Page_Of_Command(text);
    const bool cell = text.size() == 1 && static_cast<uint8_t>(text[0]) < Command_Table_Size;
    if (page >= 0 || cell)
        Lock().Timed = {true, page >= 0, static_cast<uint8_t>(page >= 0 ? page : text[0]), Stream_Mark(),
                        Now_Monotonic_Ms()};
    // A single-chip ECU stays on its chip whatever it is sent: a chip command
    // selects nothing there.
    const bool single_chip = Lock().Chip_Known && !Lock().Chip_Commands_Switch;
    const uint8_t chip = Chip_Of_Command(text);
    if (chip == 0 && Page_Of_Command(text) < 0)
        return;
    if (chip != 0 && single_chip)
        return;
    Note_Selecting_Command(Lock().Selected, text, Stream_Mark());
    if (chip != 0 && Lock().Chip_Known)
        Lock().Selected_Chips.set(chip);
}

bool Is_Taken(const std::string& read)
{
    if (Lock().Layout == Frame_Sync::Short_Frame)
        return Frame_Sync::Is_Short_Frame_Read(read);
    return Frame_Sync::Is_Frame_At_Place(read, Current_Rule());
}

// A frame was taken: the line is alive, the watchdog counts from now.
void Frame_Taken()
{
    Serial.Last_Frame_Ms = Now_Monotonic_Ms();
    Shell().NoComm_Status_Reset();
}

// When a hunt for frames gives up: at the watchdog's time, or after a look
// at one window when that has passed (or no frame was ever taken).
int64_t Frames_Hunt_Until(int64_t now)
{
    const int64_t watchdog = Serial.Last_Frame_Ms + Watchdog_Ms;
    return std::max(now + Least_Hunt_Ms, watchdog);
}

// Counted always; written to the debug log at most once a second.
void Note_Resync()
{
    ++Serial.Resync_Count;
    ++Serial.Resyncs_Not_Logged;
    const int64_t now = Now_Utc_Ms();
    if (Serial.Resync_Line_Ms != 0 && now - Serial.Resync_Line_Ms < 1000)
        return;
    QString line = QStringLiteral("-Synchronizing-");
    if (Serial.Resyncs_Not_Logged > 1)
        line += QStringLiteral(" (%1 times)").arg(Serial.Resyncs_Not_Logged);
    Debug_Log(line, true);
    Serial.Resync_Line_Ms = now;
    Serial.Resyncs_Not_Logged = 0;
}

// Waits, without serving the event queue, until `count` bytes wait.
bool Wait_For_Waiting(int count, int limit_ms)
{
    Ecu_Port& end = Live_End();
    if (end.Holds(count))
        return true; // the usual case on the receive path: no clock to read, no system call
    const int64_t until = Now_Utc_Ms() + limit_ms;
    while (!end.Holds(count)) {
        if (!end.Is_Open() || Now_Utc_Ms() > until)
            return false;
        Pause_For_Input();
    }
    return true;
}

// The 86 bytes at the link's place.
bool Read_At_Lock(int limit_ms, std::string& read)
{
    const int skip = Bytes_To_Frame_Start();
    if (!Wait_For_Waiting(skip + Frame_Length, limit_ms))
        return false;
    Ecu_Port& end = Live_End();
    if (skip > 0)
        end.Input(skip);
    read = end.Input(Frame_Length);
    return read.size() == static_cast<size_t>(Frame_Length);
}

enum class Hunt_Kind { Frames, Identification };

struct Hunt_Result {
    int Layout = 0;
    std::string Frame;
    bool Bytes_Came = false;
};

// Looks at every alignment of a window of the stream (the refused read first,
// then what waits, left waiting) and takes the best-supported frame start.
Hunt_Result Hunt(const std::string& refused, Hunt_Kind kind)
{
    Note_Resync();
    Ecu_Port& end = Live_End();
    using namespace Frame_Sync;

    std::vector<Evidence> wanted;
    Frame_Rule rule;
    if (kind == Hunt_Kind::Identification) {
        wanted = {Evidence{Long_Frame, 3, true}, Evidence{Short_Frame, 5, true}};
    } else {
        wanted = {Evidence{Lock().Layout, 2, false}};
        rule = Current_Rule();
    }
    size_t needed = 0;
    for (const Evidence& evidence : wanted)
        needed = std::max(needed, Window_Needed(evidence));

    Hunt_Result result;
    std::string owned = refused; // taken from the end already; never more than a frame
    const SYSTEMTIME start = Get_Time();
    const int64_t hunt_until = Frames_Hunt_Until(Now_Monotonic_Ms());
    int64_t last_byte = Now_Utc_Ms();
    int64_t last_end_marker = last_byte;
    size_t passed_over = 0;
    size_t seen = owned.size();
    for (;;) {
        // Silence is judged by the looks at the line alone: a program held up
        // between two looks (a busy machine) finds what came meanwhile at the
        // next one, however long it stood still.
        const int64_t looked_ms = Now_Utc_Ms();
        const std::string window = owned + end.Peek(static_cast<int>(needed - owned.size()));
        if (window.size() > seen) {
            result.Bytes_Came = true;
            last_byte = looked_ms;
            seen = window.size();
        }
        if (window.find(End_Marker_Char) != std::string::npos)
            last_end_marker = looked_ms;
        if (window.size() >= needed) {
            bool ambiguous = false;
            for (const Evidence& evidence : wanted) {
                const std::optional<size_t> offset = Frame_To_Hand_On(window, rule, evidence);
                if (!offset) {
                    ambiguous = ambiguous || More_Frames_May_Tell(window, rule, evidence);
                    continue;
                }
                const size_t frame_end = *offset + Frame_Length;
                if (frame_end > owned.size())
                    end.Input(static_cast<int>(frame_end - owned.size()));
                Lock().Locked = true;
                Lock().Layout = evidence.Layout;
                const uint64_t layout = static_cast<uint64_t>(evidence.Layout);
                Lock().Phase = (Position() + layout - Frame_Length % layout) % layout; // where it started
                result.Layout = evidence.Layout;
                result.Frame = window.substr(*offset, Frame_Length);
                Note_Frame(result.Frame);
                if (kind == Hunt_Kind::Frames)
                    Frame_Taken();
                else
                    Serial.Last_Frame_Ms = Now_Monotonic_Ms();
                return result;
            }
            // More than one alignment passes, or the one that does has no
            // two frames past the others' reads: the next frame may tell, so
            // the window grows by it.
            if (ambiguous && wanted.front().Frames_In_A_Row < Most_Frames_In_A_Row) {
                ++wanted.front().Frames_In_A_Row;
                needed = Window_Needed(wanted.front());
                continue;
            }
            // None here: the window moves on by a frame, small again, so that
            // a window grown past lost or extra bytes does not keep them.
            if (kind == Hunt_Kind::Frames && wanted.front().Frames_In_A_Row > 2) {
                wanted.front().Frames_In_A_Row = 2;
                needed = Window_Needed(wanted.front());
            }
            const size_t drop = Frame_Length;
            if (owned.size() > drop) {
                owned.erase(0, drop);
            } else {
                end.Input(static_cast<int>(drop - owned.size()));
                owned.clear();
            }
            seen -= drop;
            passed_over += drop;
        } else {
            if (!end.Is_Open())
                break;
            Pause_For_Input();
        }
        if (!end.Is_Open() || looked_ms - last_byte > Silence_Ms || looked_ms - last_end_marker > No_End_Marker_Ms)
            break;
        if (Time_Elapsed(start).Second > Hunt_Limit_S)
            break;
        if (kind == Hunt_Kind::Identification && passed_over > Identify_Limit_Bytes)
            break;
        if (kind == Hunt_Kind::Frames && Now_Monotonic_Ms() > hunt_until)
            break;
    }
    Lock().Locked = false;
    return result;
}

// A fresh stream: where frames start and which chip they show is learnt again.
void Forget_Place()
{
    Lock() = Frame_Lock{};
    Serial.Round_Trip_Ms = 0;
}

} // namespace

Comm_Port& PORT()
{
    static Comm_Port* port = new Comm_Port(); // lives as long as the program
    return *port;
}

Ecu_Port& Serial_Port_End()
{
    static Serial_End* serial_end = new Serial_End(PORT()); // as long as the port
    return *serial_end;
}

Ecu_Port& Live_End() { return Serial.End ? *Serial.End : Serial_Port_End(); }

void Use_End(Ecu_Port* end)
{
    Serial.End = end;
    Forget_Place();
}

bool Open_Port()
{
    if (PORT().PortOpen())
        return true;
    Forget_Place();
    return PORT().Set_PortOpen(true);
}

bool Close_Port()
{
    if (!PORT().PortOpen())
        return true;
    Forget_Place();
    return PORT().Set_PortOpen(false);
}

bool Set_Port_Settings(const std::string& text)
{
    Forget_Place();
    return PORT().Set_Settings(text);
}

bool Set_Port_Buffers()
{
    Comm_Port& port = PORT();
    port.Set_InputLen(Main_Input_Len);
    port.Set_InBufferSize(1275);
    port.Set_OutBufferSize(100);
    port.Set_RThreshold(86);
    port.Set_SThreshold(0);
    port.Set_Receive_Rest(Receive_Rest_Ms);
    return true;
}

void Probe_Com_Ports()
{
    Close_Port();
    Refresh_Com_Port_Table();
    Serial.Port_Present.fill(false);
    for (QString& refusal : Serial.Port_Refusal)
        refusal.clear();
    for (int number = 1; number <= Port_Count; ++number) {
        PORT().Set_CommPort(number);
        const bool opened = Open_Port();
        Serial.Port_Present[static_cast<size_t>(number)] = opened;
        // A number without a device is no port; a device that refuses says why.
        if (!opened && !PORT().Device_Path().empty())
            Serial.Port_Refusal[static_cast<size_t>(number)] = PORT().Refusal_Text();
        Close_Port();
    }
    Set_Port_Buffers();
}

bool Send_Command(const std::string& text)
{
    // One owner of the line: while an exchange holds it, only its own code
    // speaks (a key or timer served in its yields does not).
    if (!May_Send()) {
        Note_Refused_Send(text);
        return false;
    }
    Note_Command(text);
    return Live_End().Output(text); // a command sent while the port is closed is lost
}

void Send_Command_Repeat(const std::string& text, int count, int wait)
{
    for (int i = 0; i < count; ++i) {
        if (!May_Send()) {
            Note_Refused_Send(text);
            return;
        }
        Send_Command(text);
        if (wait == 0)
            wait = Serial.Default_Wait;
        Wait_For_Bytes(wait);
        Sleep_Ms(wait);
        // A screen that sends a burst waits on its own commands meanwhile,
        // and reads no frame until it ends: the burst keeps the watchdog off.
        // A read refused never restarts it.
        Shell().NoComm_Status_Reset();
        Yield_Events();
    }
}

void Wait_For_Bytes(int n)
{
    if (n == 0)
        n = Serial.Default_Wait;
    Ecu_Port& end = Live_End();
    const SYSTEMTIME stamp = Get_Time();
    const int at_start = end.Bytes_Waiting();
    while (Time_Elapsed(stamp).Milliseconds <= 200) {
        const int difference = end.Bytes_Waiting() - at_start;
        if ((difference < 0 ? -difference : difference) > n || !end.Is_Open())
            return;
        Pause_For_Input();
    }
}

int64_t Command_Settle_Ms()
{
    // A frame read long after it came makes a round trip look longer than
    // it was: the wait stays bounded whatever was measured.
    constexpr int64_t Least_Settle_Ms = 1000;
    constexpr int64_t Most_Settle_Ms = 5000;
    return std::clamp(3 * Serial.Round_Trip_Ms, Least_Settle_Ms, Most_Settle_Ms);
}

uint64_t Line_Bytes_In_Ms(int64_t ms)
{
    if (ms <= 0 || Connection.Baud_Rate <= 0)
        return 0;
    // Ten bits a byte: eight, a start bit and a stop bit.
    return static_cast<uint64_t>(ms) * static_cast<uint64_t>(Connection.Baud_Rate) / 10000;
}

void Clear_Input() { Live_End().Clear_Input(); }

bool Wait_For_Frame_End()
{
    if (!Live_End().Is_Open())
        return false;
    Clear_Input();
    if (!Lock().Locked)
        return !Hunt(std::string(), Hunt_Kind::Frames).Frame.empty();
    // The end of the frame in progress; between two frames, the end of the next.
    int rest = Bytes_To_Frame_Start();
    if (rest == 0)
        rest = Lock().Layout;
    if (!Wait_For_Waiting(rest, Polled_Wait_Ms))
        return false;
    Live_End().Input(rest);
    return true;
}

std::string Synchronize_Frames(const std::string& refused)
{
    return Hunt(refused, Hunt_Kind::Frames).Frame;
}

namespace {

std::string Read_Next_Frame(int limit_ms)
{
    if (!Live_End().Is_Open())
        return std::string();
    if (!Lock().Locked)
        return Synchronize_Frames();
    std::string read;
    if (!Read_At_Lock(limit_ms, read))
        return std::string();
    if (Is_Taken(read)) {
        Note_Frame(read);
        Frame_Taken();
        return read;
    }
    return Synchronize_Frames(read);
}

} // namespace

std::string Read_Frame() { return Read_Next_Frame(Polled_Wait_Ms); }

std::string Get_Frame() { return Wait_For_Frame_End() ? Read_Frame() : std::string(); }

void Read_Frames(int n)
{
    Wait_For_Frame_End();
    for (int i = 0; i < n; ++i)
        Process_Frame(Read_Frame());
}

std::string Read_Comm_Frame() { return Read_Next_Frame(Receive_Wait_Ms); }

Sighting Sight_Ecu()
{
    Forget_Place();
    const Hunt_Result found = Hunt(std::string(), Hunt_Kind::Identification);
    return Sighting{found.Layout, found.Frame, found.Bytes_Came};
}

void Know_Chip(uint8_t chip_code)
{
    Lock().Chip_Known = true;
    Lock().Last_Chip = chip_code;
    Lock().Selected_Chips.reset();
    // A single-chip ECU stays on its chip whatever it is sent.
    Lock().Chip_Commands_Switch = chip_code != Chip_Single_A && chip_code != Chip_Single_B;
}

const Selection_Record& Live_Selection() { return Lock().Selected; }

uint64_t Stream_Mark() { return Position() + static_cast<uint64_t>(std::max(Live_End().Bytes_Waiting(), 0)); }
