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
    void Sleep_Ms(int ms) override { Advance_Ms(ms); }
    void Yield_Events() override {}

    void Set(const QDateTime& utc) { now_ms_ = utc.toMSecsSinceEpoch(); }
    void Advance_Ms(int64_t ms) { now_ms_ += ms > 0 ? ms : 0; }

private:
    int64_t now_ms_;
};
