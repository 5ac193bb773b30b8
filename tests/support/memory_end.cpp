/*
 * Joins a byte queue for input to a growing string of everything sent, so a test can feed one side
 * and check the other.
 */
#include "support/memory_end.h"

#include <algorithm>

#include "ecu/ecu_frame.h"
#include "platform/clock.h"

void Memory_End::Feed(const std::string& bytes)
{
    queue_.Append(bytes);
    // Fewer bytes than a frame are queued without an announcement.
    if (queue_.Size() >= static_cast<size_t>(Frame_Length))
        Announce_Later([this] { return queue_.Size() >= static_cast<size_t>(Frame_Length); });
}

bool Memory_End::Output(const std::string& bytes)
{
    sent_ += bytes;
    return true;
}

bool Memory_End::Wait_For_Input(int ms)
{
    Sleep_Ms(std::max(ms, 0)); // the clock's: a test clock only moves on
    return false;
}
