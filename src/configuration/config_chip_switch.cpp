#include "configuration/config_chip_switch.h"

#include <algorithm>

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/line_hold.h"
#include "ecu/selection.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"

namespace {

// Frames read for the echo of "C" before it is sent once more.
constexpr int Echo_Frames = 4;

bool Connection_Gone()
{
    return !Live_End().Is_Open() || Connection.Connection_State == State_Lost
           || Connection.Connection_State == State_Disconnected;
}

bool Shows_Chip(std::initializer_list<int> chips)
{
    return std::find(chips.begin(), chips.end(), static_cast<int>(Live_Frame.Chip_Code)) != chips.end();
}

// Frames sent before "C" went out may still wait in the port (a busy
// machine, a USB adapter): only reads after it count towards the echo, or
// "C" would be sent once more for nothing. The queue is bounded, and so is
// the wait.
bool Wait_For_Config_Echo()
{
    const uint64_t sent_at = Live_Selection().Page.Mark;
    constexpr int Most_Reads = Echo_Frames + 64;
    int after = 0;
    for (int read = 0; after < Echo_Frames && read < Most_Reads && !Connection_Gone(); ++read) {
        const std::string frame = Read_Frame();
        Process_Frame(frame);
        if (Live_Frame.Page_Echo == Config_Page)
            return true;
        if (frame.empty() || Frame_Taken_After(Live_Selection(), sent_at))
            ++after;
    }
    return false;
}

} // namespace

bool Poll_Config_Page()
{
    for (int attempt = 0; attempt < 2 && !Connection_Gone(); ++attempt) {
        Send_Command("C");
        if (Wait_For_Config_Echo()) {
            Read_Frames(3);
            return Live_Frame.Page_Echo == Config_Page;
        }
    }
    return false;
}

Config_Switch Show_Config_Page_Of(std::initializer_list<int> chips, const std::string& chip_command,
                                  int pause_after_c_ms, Config_Switch_Limits limits)
{
    const Line_Exchange line(QStringLiteral("chip switch"));
    if (!line.Taken())
        return Config_Switch::Gave_Up;
    const int64_t start = Now_Utc_Ms();
    // The test comes first, then the poll, then the command: the poll leaves
    // the newest frame for the next test.
    auto pass = [&](int& passes, const std::string& command, int pause_ms) {
        if (Connection_Gone())
            return Config_Switch::Lost;
        if (++passes > limits.Max_Passes || Now_Utc_Ms() - start > limits.Max_Ms)
            return Config_Switch::Gave_Up;
        Poll_Config_Page();
        if (Connection_Gone())
            return Config_Switch::Lost;
        Send_Command(command);
        if (pause_ms > 0)
            Sleep_Ms(pause_ms);
        return Config_Switch::Done;
    };
    int passes = 0;
    while (!Shows_Chip(chips)) {
        const Config_Switch step = pass(passes, chip_command, 0);
        if (step != Config_Switch::Done)
            return step;
    }
    passes = 0;
    while (Live_Frame.Page_Echo != Config_Page) {
        const Config_Switch step = pass(passes, "C", pause_after_c_ms);
        if (step != Config_Switch::Done)
            return step;
    }
    Poll_Config_Page();
    if (Connection_Gone())
        return Config_Switch::Lost;
    return Shows_Chip(chips) && Live_Frame.Page_Echo == Config_Page ? Config_Switch::Done : Config_Switch::Gave_Up;
}
