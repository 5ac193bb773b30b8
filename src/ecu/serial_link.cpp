#include "ecu/serial_link.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <QString>

#include "core/debug_log.h"
#include "core/shell_services.h"
#include "core/shutdown.h"
#include "core/time_stamps.h"
#include "ecu/connection.h"
#include "ecu/deadline.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/line_hold.h"
#include "ecu/place_names.h"
#include "ecu/serial_end.h"
#include "ecu/stream_judge.h"
#include "platform/clock.h"
#include "platform/com_port_table.h"
#include "platform/comm_port.h"

namespace {

constexpr int Main_Input_Len = 86;
constexpr int Polled_Wait_Ms = 1000; // for a whole frame on a polled read
// Between receive events of a streaming line the serial end rests and then
// hands over what came: one wake of the program serves several frames. Where a
// screen shows the line's values the rest runs to the screens' next beat at
// every line speed (10 to 59 ms: the screens show a change at most every
// 50 ms, so reading the line more often only wakes the program for nothing);
// this is its length otherwise, where slower lines that bring fewer than two
// frames in it rest not at all. A command sent ends the rest, so its effect
// is read as it comes.
constexpr int Receive_Rest_Ms = 20;
// A wait on the line serves the event queue at least this often: the
// interface never stands still on the line for longer.
constexpr int Serve_Every_Ms = 20;
// The identification gives up on a line that brings no byte for this long,
// or no "T" for this long, or in any case after this long.
constexpr int Silence_Ms = 500;
constexpr int No_End_Marker_Ms = 200;
constexpr int Identify_Limit_Ms = 7000;
// ... and sooner on a line that talks: at the right speed the frames show
// within a window; more bytes than this without them is not an ECU.
constexpr size_t Identify_Limit_Bytes = 8 * Frame_Length;

Stream_Place& Place() { return Serial.Place; }
Ecu_Model& Model() { return Serial.Model; }

uint64_t Position() { return Live_End().Bytes_Taken(); }

// Bytes to skip from where the stream stands to the next frame start.
int Bytes_To_Frame_Start()
{
    const uint64_t layout = static_cast<uint64_t>(Place().Layout);
    return static_cast<int>((Place().Phase + layout - Position() % layout) % layout);
}

// Counted always; written to the debug log at most once a second.
void Note_Resync()
{
    ++Serial.Resync_Count;
    ++Serial.Resyncs_Not_Logged;
    const int64_t now = Now_Monotonic_Ms();
    const int64_t since = now - Serial.Resync_Line_Ms;
    if (Serial.Resync_Line_Ms != 0 && since >= 0 && since < 1000)
        return;
    QString line = QStringLiteral("-Synchronizing-");
    if (Serial.Resyncs_Not_Logged > 1)
        line += QStringLiteral(" (%1 times)").arg(Serial.Resyncs_Not_Logged);
    Debug_Log(line, true);
    Serial.Resync_Line_Ms = now;
    Serial.Resyncs_Not_Logged = 0;
}

void Restore_Probed_Cursor();

// The one place the link writes to the live end: sends `text` and enters it
// in the model. Its number there, 0 when the port did not take it.
uint64_t Send_And_Track(const std::string& text)
{
    const uint64_t mark = Stream_Mark();
    if (!Live_End().Output(text))
        return 0;
    return Model().Command_Sent(text, mark, Now_Monotonic_Ms());
}

// The ECU showed something no command of the program explains: the user is
// told where it stands now, and the debug log keeps each change of place.
void Tell_Surprise(const Ecu_Surprise& surprise)
{
    QString text;
    if (surprise.Place_Changed) {
        text = Moved_By_Itself_Text(surprise.Shown);
        Debug_Log(text, true);
        Serial.Move_Told = {text, surprise.Shown, surprise.Shown};
    } else if (surprise.Cells_Changed > 0) {
        text = QStringLiteral("The ECU changes values on its page by itself");
    } else {
        return;
    }
    Set_Status_Text(text, 2, 0);
}

// Once the program's own commands have moved the ECU on from where it went
// by itself, the status bar's word of the move says where it is now.
void Update_Told_Move(const Frame_Judgement& judgement)
{
    Serial_Link::Told_Move& told = Serial.Move_Told;
    if (told.Text.isEmpty())
        return;
    if (Status_Text(2).trimmed() != told.Text) {
        told = {}; // something else has been said since
        return;
    }
    const Ecu_Place now = Model().Place();
    const bool moved_on = now.Chip != told.Shows.Chip || now.Page != told.Shows.Page || now.Cursor != told.Shows.Cursor;
    if (judgement.Fit == Frame_Fit::None || !moved_on)
        return;
    told.Shows = now;
    told.Text = Moved_By_Itself_Text(told.Went, now);
    Set_Status_Text(told.Text, 2, 0);
}

// A frame was taken: the line is alive, the watchdog counts from now, and
// the screens' copy shows it.
void Frame_Taken(const std::string& frame, uint64_t end, const Frame_Judgement& judgement)
{
    Process_Frame_Clamped(frame);
    const int64_t now = Now_Monotonic_Ms();
    if (Place().Layout == Frame_Sync::Long_Frame) {
        const uint64_t surprises = Model().Surprises();
        Model().Take(frame, end, now, judgement);
        if (Model().Surprises() != surprises && Model().Frames_Taken() > 1)
            Tell_Surprise(Model().Last_Surprise());
        else
            Update_Told_Move(judgement);
    }
    Serial.Last_Frame_Ms = now;
    ++Serial.Frames_Taken;
    Serial.Last_Frame = frame;
    Shell().NoComm_Status_Reset();
    Restore_Probed_Cursor();
}

// A hunt begins: counted once, until a frame is taken.
void Begin_Hunt()
{
    if (Place().Hunting)
        return;
    Place().Hunting = true;
    Note_Resync();
}

void Lock_At(uint64_t frame_start, int layout)
{
    Place().Hunting = false;
    Place().Locked = true;
    Place().Layout = layout;
    Place().Phase = frame_start % static_cast<uint64_t>(layout);
    Place().Sure = true;
    Place().Frames_In_Window = Least_Frames_In_A_Row;
}

// The variant's frames have nothing but their end marker: a read at the
// place is one when its 51st byte is "T"; otherwise its end markers are
// looked for again over two frames.
std::string Take_Short_Frame()
{
    Ecu_Port& end = Live_End();
    if (Place().Locked) {
        const int skip = Bytes_To_Frame_Start();
        if (!end.Holds(skip + Frame_Length))
            return std::string();
        const std::string read = end.Peek(skip + Frame_Length).substr(static_cast<size_t>(skip));
        if (Frame_Sync::Is_Short_Frame_Read(read)) {
            end.Input(skip + Frame_Length);
            Frame_Taken(read, Position(), Frame_Judgement{});
            return read;
        }
        Place().Locked = false;
    }
    Begin_Hunt();
    const Frame_Sync::Evidence evidence{Frame_Sync::Short_Frame, 2, false};
    for (;;) {
        const size_t needed = Frame_Sync::Window_Needed(evidence);
        if (!end.Holds(static_cast<int>(needed)))
            return std::string();
        const std::string window = end.Peek(static_cast<int>(needed));
        const std::optional<size_t> offset = Frame_Sync::Frame_To_Hand_On(window, Frame_Sync::Frame_Rule{}, evidence);
        if (!offset) {
            end.Input(Frame_Sync::Short_Frame);
            continue;
        }
        const uint64_t start = Position() + *offset;
        end.Input(static_cast<int>(*offset) + Frame_Length);
        Lock_At(start, Frame_Sync::Short_Frame);
        const std::string frame = window.substr(*offset, Frame_Length);
        Frame_Taken(frame, Position(), Frame_Judgement{});
        return frame;
    }
}

// Unsure of the stream: the window from the link's place (or from what waits,
// with no place) is judged at every alignment. Takes what the verdict takes;
// drops what holds no frame; waits for more bytes while more frames may tell.
// More than one alignment shows frames the model explains (the fields the
// commands in flight leave open let a lure fit as well as the ECU's frames):
// a cursor none of them shows is sent, which only the ECU's frames will show.
// A cursor command changes no value; the cursor goes back once it settled.
void Send_Probe(std::string_view window, uint64_t start, int frames, const Stream_Verdict& verdict)
{
    if (!Model().Started() || Model().Flight_Through(Serial.Probe_Id) > 0)
        return; // no ECU identified here, or a probe still on its way
    int cursor = 0;
    while (cursor < Frame_Cells && verdict.Cursors_Shown.test(static_cast<size_t>(cursor)))
        ++cursor;
    if (cursor >= Frame_Cells)
        return;
    Serial.Probe_Cursor_By_Phase.fill(-1);
    for (size_t alignment = 0; alignment < Frame_Length; ++alignment) {
        const size_t last = alignment + static_cast<size_t>(frames - 1) * Frame_Length;
        if (last + Frame_Length <= window.size())
            Serial.Probe_Cursor_By_Phase[(start + alignment) % Frame_Length] =
                static_cast<uint8_t>(window[last + Frame_Byte::Cursor_Cell]);
    }
    const uint64_t probe = Send_And_Track(std::string(1, static_cast<char>(cursor)));
    if (probe == 0)
        return;
    Serial.Probe_Id = probe;
    Serial.Cursor_To_Restore = -1;
    Debug_Log(QStringLiteral("Cursor %1 sent to settle an ambiguous stream").arg(cursor));
}

// Once the probe's cursor showed, the cursor the ECU had before goes back.
void Restore_Probed_Cursor()
{
    if (Serial.Probe_Id == 0)
        return;
    const Command_Outcome outcome = Model().Outcome(Serial.Probe_Id);
    if (outcome == Command_Outcome::In_Flight)
        return;
    const int cursor = Serial.Cursor_To_Restore;
    Serial.Probe_Id = 0;
    Serial.Cursor_To_Restore = -1;
    if (outcome != Command_Outcome::Shown || cursor < 0 || cursor >= Command_Table_Size
        || cursor == Model().Place().Cursor)
        return;
    Send_And_Track(std::string(1, static_cast<char>(cursor)));
}

std::string Judge_Waiting_Window()
{
    Ecu_Port& end = Live_End();
    // A hunt is counted once frames are looked for off the link's place: a
    // page whose cells change by themselves is judged here at every frame,
    // and each is taken where the last one ended.
    if (!Place().Locked)
        Begin_Hunt();
    for (;;) {
        if (Place().Locked) {
            const int skip = Bytes_To_Frame_Start();
            if (skip > 0) {
                if (!end.Holds(skip))
                    return std::string();
                end.Input(skip);
            }
        }
        const int frames = Place().Frames_In_Window;
        const size_t needed = Stream_Window_Bytes(frames);
        if (!end.Holds(static_cast<int>(needed)))
            return std::string();
        const uint64_t start = Position();
        const std::string window = end.Peek(static_cast<int>(needed));
        const size_t held_at = Place().Locked ? 0 : Frame_Length;
        const int must_show = Model().Flight_Through(Serial.Probe_Id);
        const Stream_Verdict verdict = Judge_Stream(window, start, frames, held_at, Model(), Now_Monotonic_Ms(), must_show);
        switch (verdict.What) {
        case Stream_Verdict::Kind::Take:
        case Stream_Verdict::Kind::Adopt: {
            if (verdict.Start != 0)
                Begin_Hunt(); // the frames stand elsewhere now (counted once)
            end.Input(static_cast<int>(verdict.Start) + Frame_Length);
            Lock_At(start + verdict.Start, Frame_Sync::Long_Frame);
            if (verdict.By_Probe)
                Serial.Cursor_To_Restore = Serial.Probe_Cursor_By_Phase[(start + verdict.Start) % Frame_Length];
            const std::string frame = window.substr(verdict.Start, Frame_Length);
            Frame_Taken(frame, start + verdict.Start + Frame_Length, verdict.Judgement);
            return frame;
        }
        case Stream_Verdict::Kind::Ambiguous:
            if (frames < Most_Frames_In_A_Row) {
                ++Place().Frames_In_Window; // the next frame may tell
                continue;
            }
            if (verdict.Explained > 1)
                Send_Probe(window, start, frames, verdict);
            [[fallthrough]];
        case Stream_Verdict::Kind::None_Here:
            Begin_Hunt();
            // No frame can be taken from these bytes: on by a frame, the
            // window small again, so that lost or extra bytes are not kept in it.
            // Nothing held at the link's place either: the frames may stand
            // anywhere now, and a lone alignment that passes further on is no
            // more in step with the frames taken before than any other.
            end.Input(Frame_Length);
            Place().Frames_In_Window = Least_Frames_In_A_Row;
            Place().Locked = false;
            continue;
        }
    }
}

// Waits up to `until` for `count` bytes, serving the event queue every few
// milliseconds; false when they did not come or the line is gone.
bool Wait_For_Waiting(int count, const Deadline& until)
{
    Ecu_Port& end = Live_End();
    int64_t served = Now_Monotonic_Ms();
    while (!end.Holds(count)) {
        if (Line_Gone() || until.Passed())
            return false;
        Wait_On_Line(until.Or(Deadline::In(Serve_Every_Ms - 1)));
        if (Now_Monotonic_Ms() - served >= Serve_Every_Ms) {
            Yield_Events();
            served = Now_Monotonic_Ms();
        }
    }
    return true;
}

// A fresh stream: where frames start and what they show is learnt again.
void Forget_Place()
{
    // What was on its way stays known for whoever tells what a cut left.
    if (Model().Frame_Known())
        Serial.Unconfirmed_At_Forget = Model().Unconfirmed_Commands();
    Place() = Stream_Place{};
    // The same ECU on a port opened again (after a transfer): what it is and
    // the line's round trip still hold; where it stands is learnt again.
    if (Serial.Identified_Chip != 0 && Connection.Connection_State == State_Connected)
        Model().Start(Serial.Identified_Chip);
    else
        Model().Forget();
    Serial.Last_Frame.clear();
    Serial.Probe_Id = 0;
    Serial.Cursor_To_Restore = -1;
}

} // namespace

Comm_Port& PORT()
{
    static Comm_Port* port = new Comm_Port(); // lives as long as the program
    return *port;
}

namespace {

Serial_End& Serial_Line_End()
{
    static Serial_End* serial_end = new Serial_End(PORT()); // as long as the port
    return *serial_end;
}

} // namespace

Ecu_Port& Serial_Port_End() { return Serial_Line_End(); }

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
    Serial_Line_End().Set_Receive_Rest(Receive_Rest_Ms);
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

uint64_t Send_Tracked(const std::string& text)
{
    // One owner of the line: while an exchange holds it, only its own code
    // speaks (a key or timer served in its yields does not).
    if (!May_Send()) {
        Note_Refused_Send(text);
        return 0;
    }
    return Send_And_Track(text); // a command sent while the port is closed is lost
}

bool Send_Command(const std::string& text) { return Send_Tracked(text) != 0; }

void Wait_For_Bytes(int n)
{
    if (n == 0)
        n = Serial.Default_Wait;
    Ecu_Port& end = Live_End();
    const SYSTEMTIME stamp = Get_Time();
    const int at_start = end.Bytes_Waiting();
    // The program's own rule, on the milliseconds field of the elapsed time:
    // at most about 200 ms, never serving the event queue meanwhile.
    while (!Elapsed_Field_Above(stamp, Elapsed_Field::Milliseconds, 200)) {
        const int difference = end.Bytes_Waiting() - at_start;
        if ((difference < 0 ? -difference : difference) > n || Line_Gone())
            return;
        end.Wait_For_Input(1);
    }
}

// The model counts a command lost at the first frame past its settle time,
// and one a frame: a caller waits a few frames longer than that.
int64_t Command_Settle_Ms() { return Model().Settle_Ms() + 4 * Frame_Time_Ms() + 100; }

Deadline Settle_Deadline() { return Deadline::In(Command_Settle_Ms()); }

Deadline Settles_After(int64_t start_ms, int settles, int64_t least_ms)
{
    return Deadline::At(start_ms + std::max<int64_t>(least_ms, settles * Command_Settle_Ms()));
}

Deadline Settles_From_Now(int settles, int64_t least_ms) { return Settles_After(Now_Monotonic_Ms(), settles, least_ms); }

uint64_t Line_Bytes_In_Ms(int64_t ms) { return Model().Line_Bytes_In_Ms(ms); }

int64_t Frame_Time_Ms()
{
    if (Connection.Baud_Rate <= 0)
        return 1;
    return std::max<int64_t>(int64_t{Frame_Length} * 10000 / Connection.Baud_Rate, 1);
}

void Clear_Input() { Live_End().Clear_Input(); }

bool Line_Gone() { return !Live_End().Is_Open() || End_Requested(); }

void Wait_On_Line(Deadline until)
{
    const int64_t start = Now_Monotonic_Ms();
    // One past what is left: a wait that found nothing ends with `until` passed.
    const int ms = static_cast<int>(std::min<int64_t>(until.Left_Ms() + 1, INT32_MAX));
    if (!Live_End().Wait_For_Input(ms) && Now_Monotonic_Ms() == start)
        Sleep_Ms(1);
}

std::string Take_Waiting_Frame()
{
    Ecu_Port& end = Live_End();
    if (!end.Is_Open())
        return std::string();
    Model().Set_Baud(Connection.Baud_Rate);
    if (Place().Layout == Frame_Sync::Short_Frame)
        return Take_Short_Frame();
    if (Place().Locked && Place().Sure) {
        const int skip = Bytes_To_Frame_Start();
        if (!end.Holds(skip + Frame_Length))
            return std::string();
        const std::string read = end.Peek(skip + Frame_Length).substr(static_cast<size_t>(skip));
        const uint64_t read_end = Position() + static_cast<uint64_t>(skip) + Frame_Length;
        const Frame_Judgement judgement = Model().Judge(read, read_end);
        // (Cells the ECU changes by itself, a few that no command in flight
        // acts on, leave the rest foretold: the read is no less the frame at
        // its place, and a page that changes every frame is followed as it
        // comes; unless the rest is shaped so that a read a few bytes off,
        // after lost or extra bytes, would fit it as well.)
        const bool foretold = judgement.Fit == Frame_Fit::Whole
                              || (judgement.Fit == Frame_Fit::Own_Cells && Model().Own_Cells_Lure_Proof(read, judgement));
        if (foretold && Model().Could_Be_Frame(read)) {
            end.Input(skip + Frame_Length);
            Frame_Taken(read, read_end, judgement);
            return read;
        }
        // Anything but what the model foretells in every field: the stream is
        // judged at every alignment before a frame is taken again. A whole
        // frame in step that the model does not explain is counted: the ECU
        // changed by itself, or the line shows something else than it.
        if (judgement.Fit == Frame_Fit::None && Model().Could_Be_Frame(read))
            ++Serial.Disagreements;
        Place().Sure = false;
        Place().Frames_In_Window = Least_Frames_In_A_Row;
    }
    return Judge_Waiting_Window();
}

std::string Last_Frame_Text() { return Serial.Last_Frame; }

std::string Unconfirmed_Commands()
{
    return Model().Frame_Known() ? Model().Unconfirmed_Commands() : Serial.Unconfirmed_At_Forget;
}

std::string Wait_For_Next_Frame(Deadline until)
{
    Ecu_Port& end = Live_End();
    const uint64_t before = Serial.Frames_Taken;
    const int64_t start = Now_Monotonic_Ms();
    // No byte for half a second, or no "T" for 200 ms: no ECU talks on this
    // line now, however long the caller would wait.
    int64_t last_byte = start;
    int64_t last_end_marker = start;
    uint64_t seen = Stream_Mark();
    int64_t served = start;
    for (;;) {
        if (std::string frame = Take_Waiting_Frame(); !frame.empty())
            return frame;
        if (Serial.Frames_Taken != before)
            return Last_Frame_Text(); // the receive event took it in a yield
        const int64_t now = Now_Monotonic_Ms();
        const uint64_t mark = Stream_Mark();
        if (mark != seen) {
            last_byte = now;
            seen = mark;
        }
        if (end.Peek(end.Bytes_Waiting()).find(End_Marker_Char) != std::string::npos)
            last_end_marker = now;
        if (Line_Gone() || until.Passed() || now - last_byte >= Silence_Ms || now - last_end_marker >= No_End_Marker_Ms)
            return std::string();
        Wait_On_Line(until.Or(Deadline::In(Serve_Every_Ms - 1)));
        if (Now_Monotonic_Ms() - served >= Serve_Every_Ms) {
            Yield_Events();
            served = Now_Monotonic_Ms();
        }
    }
}

bool Wait_For_Frame_End()
{
    if (Line_Gone())
        return false;
    Clear_Input();
    if (!Place().Locked)
        return !Wait_For_Next_Frame(Deadline::In(Polled_Wait_Ms)).empty();
    // The end of the frame in progress; between two frames, the end of the next.
    int rest = Bytes_To_Frame_Start();
    if (rest == 0)
        rest = Place().Layout;
    if (!Wait_For_Waiting(rest, Deadline::In(Polled_Wait_Ms)))
        return false;
    Live_End().Input(rest);
    return true;
}

std::string Read_Frame() { return Wait_For_Next_Frame(Deadline::In(Polled_Wait_Ms)); }

std::string Get_Frame() { return Wait_For_Frame_End() ? Read_Frame() : std::string(); }

void Read_Frames(int n)
{
    Wait_For_Frame_End();
    for (int i = 0; i < n && !Line_Gone(); ++i)
        Read_Frame();
}

std::string Read_Comm_Frame() { return Take_Waiting_Frame(); }

std::string Synchronize_Frames()
{
    if (Place().Sure) {
        Place().Sure = false;
        Place().Frames_In_Window = Least_Frames_In_A_Row;
    }
    Begin_Hunt(); // asked for: counted, wherever the frames stand
    return Read_Frame();
}

Sighting Sight_Ecu()
{
    Serial.Identified_Chip = 0; // whatever answers is identified afresh
    Forget_Place();
    Note_Resync();
    Ecu_Port& end = Live_End();
    using namespace Frame_Sync;
    const std::vector<Evidence> wanted = {Evidence{Long_Frame, 3, true}, Evidence{Short_Frame, 5, true}};
    size_t needed = 0;
    for (const Evidence& evidence : wanted)
        needed = std::max(needed, Window_Needed(evidence));

    Sighting result;
    const Deadline limit = Deadline::In(Identify_Limit_Ms);
    int64_t last_byte = Now_Monotonic_Ms();
    int64_t last_end_marker = last_byte;
    int64_t served = last_byte;
    size_t passed_over = 0;
    size_t seen = 0;
    for (;;) {
        // Silence is judged by the looks at the line alone: a program held up
        // between two looks (a busy machine) finds what came meanwhile at the
        // next one, however long it stood still.
        const int64_t looked_ms = Now_Monotonic_Ms();
        const std::string window = end.Peek(static_cast<int>(needed));
        if (window.size() > seen) {
            result.Bytes_Came = true;
            last_byte = looked_ms;
            seen = window.size();
        }
        if (window.find(End_Marker_Char) != std::string::npos)
            last_end_marker = looked_ms;
        if (window.size() >= needed) {
            for (const Evidence& evidence : wanted) {
                const std::optional<size_t> offset = Frame_To_Hand_On(window, Frame_Rule{}, evidence);
                if (!offset)
                    continue;
                const uint64_t start = Position() + *offset;
                end.Input(static_cast<int>(*offset) + Frame_Length);
                Lock_At(start, evidence.Layout);
                result.Layout = evidence.Layout;
                result.Frame = window.substr(*offset, Frame_Length);
                Serial.Last_Frame_Ms = Now_Monotonic_Ms();
                Serial.Last_Frame = result.Frame;
                return result;
            }
            // None here: the window moves on by a frame.
            end.Input(Frame_Length);
            seen -= Frame_Length;
            passed_over += Frame_Length;
        } else if (!Line_Gone()) {
            Wait_On_Line(Deadline::In(Serve_Every_Ms - 1));
        }
        if (Now_Monotonic_Ms() - served >= Serve_Every_Ms) {
            Yield_Events(); // a Disconnect served here closes the port: the hunt ends below
            served = Now_Monotonic_Ms();
        }
        if (Line_Gone() || looked_ms - last_byte > Silence_Ms || looked_ms - last_end_marker > No_End_Marker_Ms
            || limit.Passed() || passed_over > Identify_Limit_Bytes)
            break;
    }
    Place().Locked = false;
    return result;
}

void Know_Chip(uint8_t chip_code)
{
    Serial.Identified_Chip = chip_code;
    Model().Start(chip_code);
    Model().Set_Baud(Connection.Baud_Rate);
    // The frame the identification just found (three agreed in every field
    // but their live values) is the first the model knows: the next one at
    // its place is judged against it.
    const std::string& sighted = Serial.Last_Frame;
    if (Place().Locked && Place().Sure && sighted.size() == static_cast<size_t>(Frame_Length)) {
        const uint64_t end = Position();
        Model().Take(sighted, end, Now_Monotonic_Ms(), Model().Judge(sighted, end));
        return;
    }
    Place().Sure = false;
}

uint64_t Stream_Mark() { return Position() + static_cast<uint64_t>(std::max(Live_End().Bytes_Waiting(), 0)); }

bool Frame_Taken_Since(uint64_t mark) { return Model().Frame_Known() && Model().Last_Frame_End() > mark; }

bool Wait_For_Frame_Since(uint64_t mark, Deadline until)
{
    while (!Frame_Taken_Since(mark) && !until.Passed() && !Line_Gone())
        Wait_For_Next_Frame(until);
    return Frame_Taken_Since(mark);
}

bool Passed_On_Line(int64_t since_ms, uint64_t mark, int64_t ms)
{
    return Now_Monotonic_Ms() - since_ms >= ms && Frame_Taken_Since(mark + Line_Bytes_In_Ms(ms));
}
