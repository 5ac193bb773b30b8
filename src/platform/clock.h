#pragma once
// The program's clock, sleeps and yields go through one seam so tests can
// run time-dependent logic on a clock of their own.
#include <cstdint>
#include <QDateTime>

// A time stamp in the layout of the system time record: UTC with milliseconds.
struct SYSTEMTIME {
    int16_t Year = 0;
    int16_t Month = 0;
    int16_t Day_Of_Week = 0;
    int16_t Day = 0;
    int16_t Hour = 0;
    int16_t Minute = 0;
    int16_t Second = 0;
    int16_t Milliseconds = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Utc_Ms() = 0;        // milliseconds since the epoch, UTC
    // Milliseconds from an arbitrary start that never jump back, whatever
    // the wall clock does. Clocks without one of their own follow Utc_Ms.
    virtual int64_t Monotonic_Ms() { return Utc_Ms(); }
    virtual void Sleep_Ms(int ms) = 0;   // blocking sleep
    virtual void Yield_Events() = 0;     // serve the event queue once
    // Blocks up to `ms` until `fd` has bytes to read (or hung up); true when
    // it has. A test clock counts the wait as time passed.
    virtual bool Wait_Readable(int fd, int ms);
};

// nullptr restores the real clock.
void Set_Clock(Clock* clock);
Clock& Current_Clock();

SYSTEMTIME Get_Time();
int64_t Now_Utc_Ms();
int64_t Now_Monotonic_Ms();
QDateTime Local_Now();
void Sleep_Ms(int ms);
void Yield_Events();
bool Wait_Readable(int fd, int ms);

// How deep in nested event loops the code on the stack runs now: a yield, a
// message box or a file dialog serves events one level below its caller. A
// key or a timer served there comes from outside the code that yielded.
int Event_Nesting();
class Event_Nesting_Scope {
public:
    Event_Nesting_Scope();
    ~Event_Nesting_Scope();
    Event_Nesting_Scope(const Event_Nesting_Scope&) = delete;
    Event_Nesting_Scope& operator=(const Event_Nesting_Scope&) = delete;
};
