#include "ecu/sim/sim_end.h"

#include <algorithm>

#include "ecu/sim/port_sim.h"
#include "platform/clock.h"

namespace {

// Frames not read pile up no further than the serial control's input buffer
// would; the oldest whole frames go first.
constexpr size_t Queue_Limit = 15 * Frame_Length;

// The ECU's log buffer. The simulator keeps none: its memory comes first, zeros after.
constexpr int Sim_Log_Length = 53248;

} // namespace

Sim_End::Sim_End(cPortSim& sim) : sim_(sim)
{
    Register_Bulk_Line(this, this);
    connect(&sim_, &cPortSim::PortSimDataSend, this, [this](const std::string& frame) {
        Frame_Arrived(frame);
        if (open_ && queue_.Size() >= static_cast<size_t>(Frame_Length))
            emit Data_Arrived();
    });
}

Sim_End::~Sim_End() { Register_Bulk_Line(this, nullptr); }

void Sim_End::Set_Open(bool open)
{
    open_ = open;
    queue_.Clear();
    last_frame_ms_ = No_Frame_Yet;
}

bool Sim_End::Output(const std::string& bytes)
{
    if (!open_ || bulk_end_.open_)
        return false;
    // "P" readies the log upload that the bulk end then carries.
    if (bytes == "P") {
        bulk_ = Bulk::Upload;
        bulk_index_ = 0;
        return true;
    }
    sim_.PortSimIn(bytes);
    return true;
}

Ecu_Port* Sim_End::Open_Bulk_End(QString* why)
{
    if (!open_) {
        if (why)
            *why = QStringLiteral("the simulated line is closed");
        return nullptr;
    }
    Clear_Input();
    bulk_end_.Clear_Input();
    bulk_end_.open_ = true;
    return &bulk_end_;
}

void Sim_End::Close_Bulk_End()
{
    bulk_end_.open_ = false;
    bulk_end_.Clear_Input();
    bulk_ = Bulk::None;
    bulk_index_ = 0;
    last_frame_ms_ = 0;
}

void Sim_End::Bulk_Byte(uint8_t value)
{
    switch (bulk_) {
    case Bulk::None:
        if (value == 'G' || value == 'O') {
            bulk_ = value == 'G' ? Bulk::Read : Bulk::Write;
            bulk_index_ = 0;
            if (bulk_ == Bulk::Write)
                bulk_end_.Reply('M');
        } else if (value == 'P') {
            bulk_ = Bulk::Upload;
            bulk_index_ = 0;
        }
        break;
    case Bulk::Read:
    case Bulk::Upload: {
        if (value != '.')
            break;
        const int length = bulk_ == Bulk::Read ? Chip_Size : Sim_Log_Length;
        if (bulk_index_ < length) {
            const int index = bulk_index_++;
            bulk_end_.Reply(index < Sim_Memory_Size ? static_cast<char>(sim_.getDataValue(index)) : '\0');
        } else {
            bulk_end_.Reply(End_Marker_Char);
            bulk_ = Bulk::None;
        }
        break;
    }
    case Bulk::Write:
        if (bulk_index_ < Chip_Size) {
            sim_.setDataValue(bulk_index_++, value);
            bulk_end_.Reply('.');
        } else if (value == static_cast<uint8_t>(End_Marker_Char)) {
            bulk_ = Bulk::None;
        }
        break;
    }
}

void Sim_End::Frame_Arrived(const std::string& frame)
{
    if (!open_ || bulk_end_.open_)
        return;
    last_frame_ms_ = Now_Monotonic_Ms();
    queue_.Append(frame);
    if (queue_.Size() > Queue_Limit)
        queue_.Drop((queue_.Size() - Queue_Limit + Frame_Length - 1) / Frame_Length * Frame_Length);
}

bool Sim_End::Step_If_Due()
{
    // A clock that reads earlier than the last frame is another clock (a
    // test swapped it in): the pace starts afresh on it.
    const int64_t now = Now_Monotonic_Ms();
    if (now < last_frame_ms_)
        last_frame_ms_ = now;
    if (now - last_frame_ms_ < Sim_Step_Ms)
        return false;
    const std::string frame = sim_.Step_Frame();
    if (frame.empty()) {
        last_frame_ms_ = Now_Monotonic_Ms(); // paused: no frame, as on a line
        return false;
    }
    Frame_Arrived(frame);
    return true;
}

bool Sim_End::Wait_For_Input(int ms)
{
    if (!open_)
        return false;
    const int64_t until = Now_Monotonic_Ms() + std::max(ms, 0);
    for (int pass = 0; pass <= std::max(ms, 0); ++pass) { // each pass sleeps at least 1 ms
        if (Step_If_Due())
            return true;
        const int64_t now = Now_Monotonic_Ms();
        if (now >= until)
            return false;
        const int64_t due = last_frame_ms_ + Sim_Step_Ms;
        Sleep_Ms(static_cast<int>(std::max<int64_t>(1, std::min(until, due) - now)));
    }
    return false;
}

bool Sim_Bulk_End::Output(const std::string& bytes)
{
    if (!open_)
        return false;
    for (char byte : bytes)
        owner_.Bulk_Byte(static_cast<uint8_t>(byte));
    return true;
}

void Sim_Bulk_End::Reply(char byte)
{
    queue_.Append(&byte, 1);
    // Raised from the event loop, as a line's receive event is.
    Announce_Later([this] { return open_ && !queue_.Empty(); });
}

bool Sim_Bulk_End::Wait_For_Input(int ms)
{
    // The simulated ECU answers at once: what is not here does not come.
    if (open_ && !queue_.Empty())
        return true;
    if (ms > 0)
        Sleep_Ms(ms);
    return false;
}
