/*
 * Copies a received text into the shared Live_Frame when its length is exactly Frame_Length, then
 * limits the cursor. Any other length leaves the frame's bytes alone and runs the registered main
 * window's lost-connection handler at once.
 */
#include "core/ecu_frame.h"

#include <cstring>

#include "core/main_services.h"

Ecu_Frame Live_Frame{};

std::array<std::string, Command_Table_Size> Page_Command_Table;
std::array<std::string, Command_Table_Size> Cell_Command_Table;

namespace {
Main_Window_Services* main_services = nullptr;
}

void Set_Main_Services(Main_Window_Services* services) { main_services = services; }
Main_Window_Services* Main_Services() { return main_services; }

bool Process_Frame(const std::string& text)
{
    if (text.size() != static_cast<size_t>(Frame_Length)) {
        if (main_services)
            main_services->tmr_Status_Timer();
        return false;
    }
    std::memcpy(Live_Frame.Bytes(), text.data(), Frame_Length);
    Clamp_Cursor();
    return true;
}

bool Process_Frame_Clamped(const std::string& text)
{
    const bool taken = Process_Frame(text);
    // The limits apply to a refused text too, since they work on whatever Live_Frame holds: a
    // Load_Site of 32 becomes 31.
    if (Live_Frame.Load_Site >= 32)
        Live_Frame.Load_Site = 31;
    if (Live_Frame.Cursor_Cell >= 64)
        Live_Frame.Cursor_Cell = 63;
    return taken;
}

void Clamp_Cursor()
{
    if (Live_Frame.Cursor_Cell >= 64)
        Live_Frame.Cursor_Cell = 63;
}

void Reset_Frame_State() { Live_Frame = Ecu_Frame{}; }
