#include "ecu/ecu_frame.h"

#include <cstring>

#include "core/shell_services.h"

Ecu_Frame Live_Frame{};

bool Process_Frame(const std::string& text)
{
    if (text.size() != static_cast<size_t>(Frame_Length)) {
        Shell().tmr_Status_Timer();
        return false;
    }
    std::memcpy(Live_Frame.Bytes(), text.data(), Frame_Length);
    Clamp_Cursor();
    return true;
}

bool Process_Frame_Clamped(const std::string& text)
{
    const bool taken = Process_Frame(text);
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
