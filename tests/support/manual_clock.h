#pragma once
// A clock that stands still until a test moves it; sleeping moves it.
// Installed for the lifetime of the object.
#include <QDateTime>

#include "platform/clock.h"

class Manual_Clock final : public Clock {
public:
    explicit Manual_Clock(const QDateTime& utc_start);
    ~Manual_Clock() override;

    int64_t Utc_Ms() override { return now_ms_; }
    int64_t Monotonic_Ms() override { return monotonic_ms_; }
    void Sleep_Ms(int ms) override { Advance_Ms(ms); }
    void Yield_Events() override {}
    // The line is waited on for real (its bytes come in real time); the wait
    // counts as `ms` of this clock's time whether or not bytes came.
    bool Wait_Readable(int fd, int ms) override
    {
        const bool ready = Clock::Wait_Readable(fd, ms);
        Advance_Ms(ms);
        return ready;
    }

    // Sets the wall clock only, as a user or a time server would: the
    // monotonic reading stays where it is.
    void Set(const QDateTime& utc) { now_ms_ = utc.toMSecsSinceEpoch(); }
    // Time passes: both readings move on.
    void Advance_Ms(int64_t ms)
    {
        const int64_t step = ms > 0 ? ms : 0;
        now_ms_ += step;
        monotonic_ms_ += step;
    }

private:
    int64_t now_ms_;
    int64_t monotonic_ms_ = 0;
};
