#include "ecu/ecu_frame.h"

#include <cstring>

Ecu_Frame Live_Frame{};

namespace {

uint64_t frames_entered = 0;

} // namespace

uint64_t Frames_Entered() { return frames_entered; }

bool Process_Frame(const std::string& text)
{
    // A read that gave no frame changes nothing: the watchdog, which only a
    // taken frame restarts, decides when the line is lost.
    if (text.size() != static_cast<size_t>(Frame_Length))
        return false;
    std::memcpy(Live_Frame.Bytes(), text.data(), Frame_Length);
    Clamp_Cursor();
    ++frames_entered;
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
