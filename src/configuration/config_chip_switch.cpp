#include "configuration/config_chip_switch.h"

#include <algorithm>

#include "ecu/connection.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"

namespace {

bool Connection_Gone()
{
    return Line_Gone() || Connection.Connection_State == State_Lost
           || Connection.Connection_State == State_Disconnected;
}

bool Shows_Chip(std::initializer_list<int> chips)
{
    return std::find(chips.begin(), chips.end(), static_cast<int>(Live_Frame.Chip_Code)) != chips.end();
}

} // namespace

bool Poll_Config_Page()
{
    // "C" goes once more only when the frames after it never showed it: a
    // lagging ECU shows it late, and frames still on their way from before
    // show nothing of it.
    for (int attempt = 0; attempt < 2 && !Connection_Gone(); ++attempt) {
        const uint64_t id = Send_Tracked("C");
        if (id == 0)
            return false;
        if (Wait_For_Outcome(id, Settle_Deadline()) == Command_Outcome::Shown && Live_Frame.Page_Echo == Config_Page) {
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
    // The whole switch may take a few of the line's settle times on a lagging line.
    const Deadline give_up = Settles_From_Now(Settles_For_A_Chip_Switch, limits.Max_Ms);
    // The test comes first, then the poll, then the command, which is waited
    // for until the frames show it: the next test reads where the ECU stands.
    auto pass = [&](int& passes, const std::string& command, int pause_ms) {
        if (Connection_Gone())
            return Config_Switch::Lost;
        if (++passes > limits.Max_Passes || give_up.Passed())
            return Config_Switch::Gave_Up;
        Poll_Config_Page();
        if (Connection_Gone())
            return Config_Switch::Lost;
        Send_Confirmed(command, Settle_Deadline().Or(give_up));
        if (pause_ms > 0)
            Sleep_Ms(pause_ms);
        return Connection_Gone() ? Config_Switch::Lost : Config_Switch::Done;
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
