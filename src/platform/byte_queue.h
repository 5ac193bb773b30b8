#pragma once
// The bytes that wait at an end of a line, oldest first, and how many were
// ever taken from the front (read or thrown away): where in the stream the
// next byte stands. Every end of the ECU's port keeps its bytes in one.
#include <cstddef>
#include <cstdint>
#include <string>

class Byte_Queue {
public:
    size_t Size() const { return bytes_.size() - head_; }
    bool Empty() const { return Size() == 0; }

    void Append(const char* data, size_t count);
    void Append(const std::string& bytes) { Append(bytes.data(), bytes.size()); }

    // Up to `count` bytes from the front (none for a count below 1).
    std::string Take(int count);
    // The same, left waiting.
    std::string Peek(int count) const;
    // Throws away up to `count` bytes from the front; returns how many.
    size_t Drop(size_t count);
    // Throws away every byte; returns how many.
    size_t Clear() { return Drop(Size()); }

    // Bytes taken or thrown away since the queue was made.
    uint64_t Taken() const { return taken_; }

private:
    size_t Wanted(int count) const;

    std::string bytes_;
    size_t head_ = 0; // bytes at the front of bytes_ already taken
    uint64_t taken_ = 0;
};
