#include "platform/byte_queue.h"

#include <algorithm>

namespace {

// Taken bytes are cut off the front once this many pile up, so a take never
// moves the whole queue.
constexpr size_t Compact_At = 65536;

} // namespace

void Byte_Queue::Append(const char* data, size_t count)
{
    if (head_ > 0 && head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    }
    bytes_.append(data, count);
}

size_t Byte_Queue::Wanted(int count) const { return std::min(Size(), static_cast<size_t>(std::max(count, 0))); }

std::string Byte_Queue::Take(int count)
{
    const size_t take = Wanted(count);
    std::string taken = bytes_.substr(head_, take);
    Drop(take);
    return taken;
}

std::string Byte_Queue::Peek(int count) const { return bytes_.substr(head_, Wanted(count)); }

size_t Byte_Queue::Drop(size_t count)
{
    const size_t dropped = std::min(count, Size());
    head_ += dropped;
    taken_ += dropped;
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    } else if (head_ >= Compact_At) {
        bytes_.erase(0, head_);
        head_ = 0;
    }
    return dropped;
}
