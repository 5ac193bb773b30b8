#include "ecu/sim/sim_end.h"

#include <algorithm>

#include "ecu/sim/port_sim.h"
#include "platform/clock.h"

namespace {

// Frames not read pile up no further than the serial control's input buffer
// would; the oldest whole frames go first.
constexpr size_t Queue_Limit = 15 * Frame_Length;

} // namespace

Sim_End::Sim_End(cPortSim& sim) : sim_(sim)
{
    connect(&sim_, &cPortSim::PortSimDataSend, this, [this](const std::string& frame) {
        Frame_Arrived(frame);
        if (open_ && queue_.size() >= static_cast<size_t>(Frame_Length))
            emit Data_Arrived();
    });
}

void Sim_End::Set_Open(bool open)
{
    open_ = open;
    taken_ += queue_.size();
    queue_.clear();
    last_frame_ms_ = 0;
}

bool Sim_End::Output(const std::string& bytes)
{
    if (!open_)
        return false;
    sim_.PortSimIn(bytes);
    return true;
}

std::string Sim_End::Input(int count)
{
    const size_t take = std::min(queue_.size(), static_cast<size_t>(count < 0 ? 0 : count));
    std::string bytes = queue_.substr(0, take);
    queue_.erase(0, take);
    taken_ += take;
    return bytes;
}

std::string Sim_End::Peek(int count)
{
    return queue_.substr(0, std::min(queue_.size(), static_cast<size_t>(count < 0 ? 0 : count)));
}

int Sim_End::Clear_Input()
{
    const int cleared = static_cast<int>(queue_.size());
    taken_ += queue_.size();
    queue_.clear();
    return cleared;
}

void Sim_End::Frame_Arrived(const std::string& frame)
{
    if (!open_)
        return;
    last_frame_ms_ = Now_Utc_Ms();
    queue_ += frame;
    if (queue_.size() > Queue_Limit) {
        const size_t drop = (queue_.size() - Queue_Limit + Frame_Length - 1) / Frame_Length * Frame_Length;
        queue_.erase(0, drop);
        taken_ += drop;
    }
}

bool Sim_End::Step_If_Due()
{
    if (Now_Utc_Ms() - last_frame_ms_ < Sim_Step_Ms)
        return false;
    const std::string frame = sim_.Step_Frame();
    if (frame.empty()) {
        last_frame_ms_ = Now_Utc_Ms(); // paused: no frame, as on a line
        return false;
    }
    Frame_Arrived(frame);
    return true;
}

bool Sim_End::Wait_For_Input(int ms)
{
    if (!open_)
        return false;
    const int64_t until = Now_Utc_Ms() + std::max(ms, 0);
    for (int pass = 0; pass <= std::max(ms, 0); ++pass) { // each pass sleeps at least 1 ms
        if (Step_If_Due())
            return true;
        const int64_t now = Now_Utc_Ms();
        if (now >= until)
            return false;
        const int64_t due = last_frame_ms_ + Sim_Step_Ms;
        Sleep_Ms(static_cast<int>(std::max<int64_t>(1, std::min(until, due) - now)));
    }
    return false;
}
