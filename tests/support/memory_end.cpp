#include "support/memory_end.h"

#include <algorithm>
#include <chrono>
#include <thread>

bool Memory_End::Output(const std::string& bytes)
{
    sent_ += bytes;
    return true;
}

std::string Memory_End::Input(int count)
{
    const std::string taken = Peek(count);
    head_ += taken.size();
    return taken;
}

std::string Memory_End::Peek(int count)
{
    return bytes_.substr(head_, std::min(bytes_.size() - head_, static_cast<size_t>(std::max(count, 0))));
}

int Memory_End::Clear_Input()
{
    const int cleared = Bytes_Waiting();
    head_ = bytes_.size();
    return cleared;
}

bool Memory_End::Wait_For_Input(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
    return false;
}
