#pragma once
// A point on the program's monotonic clock by which something must have
// happened. Every wait on the ECU reads time through this one type, so a wait
// that jumps with the wall clock, or one without a limit, cannot be written by
// accident.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/clock.h"

class Deadline {
public:
    // `ms` from now (a negative span is now).
    static Deadline In(int64_t ms) { return Deadline(Now_Monotonic_Ms() + std::max<int64_t>(ms, 0)); }
    // At a reading of the monotonic clock.
    static Deadline At(int64_t monotonic_ms) { return Deadline(monotonic_ms); }

    bool Passed() const { return Now_Monotonic_Ms() > at_ms_; }
    // What is left, never below 0.
    int64_t Left_Ms() const { return std::max<int64_t>(at_ms_ - Now_Monotonic_Ms(), 0); }
    int64_t At_Ms() const { return at_ms_; }
    // The earlier of the two.
    Deadline Or(const Deadline& other) const { return Deadline(std::min(at_ms_, other.at_ms_)); }
    // The later of the two.
    Deadline Or_Later(const Deadline& other) const { return Deadline(std::max(at_ms_, other.at_ms_)); }

private:
    explicit Deadline(int64_t at_ms) : at_ms_(at_ms) {}
    int64_t at_ms_;
};
