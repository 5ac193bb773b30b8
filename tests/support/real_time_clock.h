#pragma once
// The program's own clock, put in front of it for the object's lifetime: a
// test clock that only notes or bends a few readings derives from this and
// leaves the rest to the real one.
#include "platform/clock.h"

class Real_Time_Clock : public Clock {
public:
    Real_Time_Clock() : real_(Current_Clock()) { Set_Clock(this); }
    ~Real_Time_Clock() override { Set_Clock(&real_); }
    Real_Time_Clock(const Real_Time_Clock&) = delete;
    Real_Time_Clock& operator=(const Real_Time_Clock&) = delete;

    int64_t Utc_Ms() override { return real_.Utc_Ms(); }
    int64_t Monotonic_Ms() override { return real_.Monotonic_Ms(); }
    void Sleep_Ms(int ms) override { real_.Sleep_Ms(ms); }
    void Yield_Events() override { real_.Yield_Events(); }
    bool Wait_Readable(int fd, int ms) override { return real_.Wait_Readable(fd, ms); }

private:
    Clock& real_;
};
