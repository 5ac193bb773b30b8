#pragma once
// Counts a timer's ticks from now. A test that shows something does not
// happen waits for the ticks that would have done it, not for a guessed time.
// Connected after the program's own handler, so at a count of n its handler
// has run n times.
#include <QObject>

#include "platform/vb_timer.h"

class Timer_Ticks {
public:
    explicit Timer_Ticks(Vb_Timer* timer)
        : connection_(QObject::connect(timer, &Vb_Timer::Timer, [this] { ++count_; }))
    {
    }
    ~Timer_Ticks() { QObject::disconnect(connection_); }
    Timer_Ticks(const Timer_Ticks&) = delete;
    Timer_Ticks& operator=(const Timer_Ticks&) = delete;
    int Count() const { return count_; }

private:
    int count_ = 0;
    QMetaObject::Connection connection_;
};
