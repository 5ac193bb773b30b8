#include "ecu/serial_link.h"

#include "core/debug_log.h"
#include "core/shell_services.h"
#include "core/time_stamps.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/sim/port_sim.h"
#include "platform/clock.h"
#include "platform/com_port_table.h"

cPortSim* objPortSim = nullptr;

namespace {

constexpr int Main_Input_Len = 86;

// A "T" at the end is not enough: a map cell of 84 repeats in every frame,
// and a read that ends on it looks like a frame shifted by some bytes. The
// byte before the end marker is the chip code, and on the fuel family the
// range mode is one of its three characters; shifted reads seldom fit both.
bool Is_Chip_Code(uint8_t code)
{
    return (code >= 1 && code <= 7) || code == 17 || (code >= 22 && code <= 26) || code == Chip_Trig
           || code == Chip_Fuel || code == Chip_Aux || code == Chip_Single_A || code == Chip_Single_B;
}

bool Ends_In_Marker(const std::string& text)
{
    return text.size() == static_cast<size_t>(Frame_Length) && End_Marker_At(text, Frame_Length);
}

bool Is_Whole_Frame(const std::string& text)
{
    if (!Ends_In_Marker(text))
        return false;
    if (Serial.Loose_Frame_Check)
        return true; // a device of unknown chip code: its end marker is all we know
    const auto code = static_cast<uint8_t>(text[Frame_Byte::Chip_Code]);
    if (!Is_Chip_Code(code))
        return false;
    const bool has_range_mode = code != Chip_Trig && code != Chip_Aux;
    const char range_mode = text[Frame_Byte::Range_Mode];
    return !has_range_mode || (range_mode >= '0' && range_mode <= '2');
}

bool Short_Frames_Connected() { return Connection.Ecu_Variant_Name == Variant_Short_Frames; }

// Waits briefly for input instead of spinning; never serves the event queue.
void Pause_For_Input() { PORT().Wait_For_Input(1); }

// Reads single characters until one is the end marker; false when none came
// within 200 ms or the port went away.
bool Hunt_Frame_End(Comm_Port& port)
{
    const SYSTEMTIME pass = Get_Time();
    port.Set_InputLen(1);
    for (;;) {
        if (Time_Elapsed(pass).Milliseconds > 200) {
            port.Set_InputLen(Main_Input_Len);
            return false;
        }
        const std::string one = port.Input();
        if (one.size() == 1 && one[0] == End_Marker_Char)
            return true;
        if (one.empty()) {
            if (!port.PortOpen())
                return false;
            Pause_For_Input();
        }
    }
}

// One read of a whole frame's length; false when it did not come within 500 ms.
bool Read_Frame_Length(Comm_Port& port, std::string& read)
{
    const SYSTEMTIME pass = Get_Time();
    port.Set_InputLen(Main_Input_Len);
    port.Set_RThreshold(86);
    while (port.InBufferCount() <= 85) {
        if (Time_Elapsed(pass).Milliseconds > 500 || !port.PortOpen())
            return false;
        Pause_For_Input();
    }
    read = port.Input();
    return true;
}

} // namespace

Comm_Port& PORT()
{
    static Comm_Port* port = new Comm_Port(); // lives as long as the program
    return *port;
}

bool Open_Port()
{
    if (PORT().PortOpen())
        return true;
    return PORT().Set_PortOpen(true);
}

bool Close_Port()
{
    if (!PORT().PortOpen())
        return true;
    return PORT().Set_PortOpen(false);
}

bool Set_Port_Settings(const std::string& text) { return PORT().Set_Settings(text); }

bool Set_Port_Buffers()
{
    Comm_Port& port = PORT();
    port.Set_InputLen(Main_Input_Len);
    port.Set_InBufferSize(1275);
    port.Set_OutBufferSize(100);
    port.Set_RThreshold(86);
    port.Set_SThreshold(0);
    return true;
}

void Probe_Com_Ports()
{
    Close_Port();
    Refresh_Com_Port_Table();
    Serial.Port_Present.fill(false);
    for (int number = 1; number <= Port_Count; ++number) {
        PORT().Set_CommPort(number);
        Serial.Port_Present[static_cast<size_t>(number)] = Open_Port();
        Close_Port();
    }
    Set_Port_Buffers();
}

void Send_Command(const std::string& text)
{
    if (Serial.Offline_Mode) {
        if (objPortSim)
            objPortSim->PortSimIn(text);
        return;
    }
    PORT().Output(text); // a command sent while the port is closed is lost
}

void Send_Command_Repeat(const std::string& text, int count, int wait)
{
    for (int i = 0; i < count; ++i) {
        Send_Command(text);
        if (wait == 0)
            wait = Serial.Default_Wait;
        Wait_For_Bytes(wait);
        Sleep_Ms(wait);
        Shell().NoComm_Status_Reset();
        Yield_Events();
    }
}

void Wait_For_Bytes(int n)
{
    if (n == 0)
        n = Serial.Default_Wait;
    const SYSTEMTIME stamp = Get_Time();
    if (Serial.Offline_Mode) {
        if (n < 20)
            return;
        while (Time_Elapsed(stamp).Milliseconds <= 200)
            Sleep_Ms(1);
        return;
    }
    const int at_start = PORT().InBufferCount();
    while (Time_Elapsed(stamp).Milliseconds <= 200) {
        const int difference = PORT().InBufferCount() - at_start;
        if ((difference < 0 ? -difference : difference) > n)
            return;
        Pause_For_Input();
    }
}

bool Wait_For_Frame_End()
{
    if (Serial.Offline_Mode)
        return false;
    Comm_Port& port = PORT();
    if (!port.PortOpen())
        return false;
    port.Clear_Input();
    port.Set_InputLen(1);
    const SYSTEMTIME stamp = Get_Time();
    bool found = false;
    while (port.PortOpen()) {
        const std::string one = port.Input();
        if (one.size() == 1 && one[0] == End_Marker_Char) {
            found = true;
            break;
        }
        if (Time_Elapsed(stamp).Second > 0)
            break;
        if (one.empty())
            Pause_For_Input();
    }
    port.Set_InputLen(Main_Input_Len);
    return found;
}

std::string Synchronize_Frames(bool Identifying)
{
    Debug_Log(QStringLiteral("-Synchronizing-"), true);
    ++Serial.Resync_Count;
    Comm_Port& port = PORT();
    const bool accept_short = Identifying || Short_Frames_Connected();
    const SYSTEMTIME start = Get_Time();
    // While identifying, a read that ends in "T" but carries no chip code we
    // know may be the frame of a model we do not know. The hunt still goes on
    // for a frame of a known chip (a page of cells of 84 gives many such reads
    // before the real end); only when the time is up does one count, and then
    // only when the read right after it ends in "T" on the same byte too.
    bool fallback_seen = false;
    bool late = false;
    SYSTEMTIME late_start{};
    for (;;) {
        if (!port.PortOpen() || !Hunt_Frame_End(port))
            return std::string();
        std::string read;
        if (!Read_Frame_Length(port, read))
            return std::string();
        // Only a "T" in the last place makes a frame; a "T" one place early
        // is a frame shifted by a byte, and is never taken.
        if (Is_Whole_Frame(read))
            return read;
        // While identifying, a read that ends in "T" as well is an 86-byte
        // frame shifted onto a cell of 84 rather than the 51-byte variant.
        const bool candidate = Identifying && Ends_In_Marker(read);
        if (accept_short && !candidate && read.size() == static_cast<size_t>(Frame_Length)
            && End_Marker_At(read, Short_Frame_Length))
            return read;
        fallback_seen = fallback_seen || candidate;
        if (!late && Time_Elapsed(start).Second > 6) {
            if (!fallback_seen)
                return std::string();
            late = true;
            late_start = Get_Time();
        }
        if (!late)
            continue;
        if (candidate) {
            std::string next;
            if (!Read_Frame_Length(port, next))
                return std::string();
            if (Is_Whole_Frame(next))
                return next;
            if (Ends_In_Marker(next) && next[Frame_Byte::Chip_Code] == read[Frame_Byte::Chip_Code]) {
                Serial.Loose_Frame_Check = true;
                return next;
            }
        }
        if (Time_Elapsed(late_start).Second > 0)
            return std::string();
    }
}

std::string Read_Frame()
{
    if (Serial.Offline_Mode) {
        if (!objPortSim)
            return std::string();
        objPortSim->SimControle();
        return objPortSim->getPortStr();
    }
    Comm_Port& port = PORT();
    if (!port.PortOpen())
        return std::string();
    const SYSTEMTIME stamp = Get_Time();
    while (port.InBufferCount() < Frame_Length) {
        if (Time_Elapsed(stamp).Second > 0 || !port.PortOpen())
            return std::string();
        Pause_For_Input();
    }
    const std::string read = port.Input();
    if (Is_Whole_Frame(read))
        return read;
    return Synchronize_Frames();
}

std::string Get_Frame()
{
    if (Serial.Offline_Mode)
        return Read_Frame();
    return Wait_For_Frame_End() ? Read_Frame() : std::string();
}

void Read_Frames(int n)
{
    Wait_For_Frame_End();
    for (int i = 0; i < n; ++i)
        Process_Frame(Read_Frame());
}

std::string Read_Comm_Frame()
{
    const std::string read = PORT().Input();
    if (Is_Whole_Frame(read))
        return read;
    return Synchronize_Frames();
}

void Reset_Serial_Link_State()
{
    Serial = Serial_Link{};
    objPortSim = nullptr;
    if (PORT().PortOpen())
        PORT().Set_PortOpen(false);
    PORT().Set_InputLen(Main_Input_Len);
}
