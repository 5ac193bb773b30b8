#include "ecu/receive_rest.h"

#include <QTimer>

#include "platform/clock.h"
#include "platform/comm_port.h"
#include "platform/screen_pace.h"

Receive_Rest::Receive_Rest(Comm_Port& port) : port_(port), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer); // a rest never ends early
    connect(timer_, &QTimer::timeout, this, [this] { On_Timer(); });
    Screen_Pace::At_Each_Beat(this, [this] {
        if (pace_.Beat())
            End_Rest();
    });
    connect(&port_, &Comm_Port::Woken, this, [this](quint64 bytes) { pace_.Woke(port_.RThreshold(), bytes); });
    connect(&port_, &Comm_Port::Closed, this, [this] {
        timer_->stop();
        pace_.Closed();
    });
}

Pace_Line Receive_Rest::Line() const
{
    return Pace_Line{port_.RThreshold(), Comm_Port::Baud_Of_Settings(port_.Settings()),
                     Comm_Port::Bits_Per_Byte_Of_Settings(port_.Settings())};
}

void Receive_Rest::Watch() { port_.Hold_Watch(pace_.Holds_Watch()); }

void Receive_Rest::Set_Rest_Ms(int ms)
{
    if (!pace_.Set_Rest_Ms(ms))
        return;
    // What waits is handed over from the event loop, not from here.
    timer_->stop();
    Watch();
}

void Receive_Rest::After_Receive()
{
    if (!pace_.Rest_Due(port_.PortOpen(), Event_Nesting() > 0))
        return;
    const int timer_ms = pace_.Begin_Rest(Line(), Now_Monotonic_Ms(), Screen_Pace::Ms_To_Next_Beat());
    if (!pace_.Resting())
        return;
    // What the device sends meanwhile waits in the system's buffer, which
    // cannot overflow: the line discipline alone holds 4 KiB, 178 ms of a
    // 230400 baud line, and a rest lasts a few tens of ms at most.
    port_.Hold_Watch(true);
    timer_->start(timer_ms);
}

void Receive_Rest::Before_Output()
{
    if (!port_.PortOpen() || pace_.Rest_Ms() <= 0)
        return;
    // What the rest held so far is handed over from the event loop, not from
    // inside the write.
    if (!pace_.Before_Output(Line(), Now_Monotonic_Ms()))
        return;
    timer_->stop();
    Watch();
}

void Receive_Rest::On_Timer()
{
    // The rest is counted on the program's clock; the timer only looks.
    const int again_ms = pace_.Timer_Ran_Out(Now_Monotonic_Ms());
    if (again_ms > 0) {
        timer_->start(again_ms);
        return;
    }
    End_Rest();
}

void Receive_Rest::End_Now()
{
    if (!pace_.May_End_Now())
        return;
    const uint64_t seen = port_.Bytes_Seen();
    // No whole frame waits (the beat ended a rest in this same wake, or a
    // slow line's frame is still on its way): the rest goes on, and the
    // line's next bytes wake no one.
    if (port_.InBufferCount() < port_.RThreshold() && port_.PortOpen())
        return;
    Finish(seen);
}

void Receive_Rest::End_Rest()
{
    const uint64_t seen = port_.Bytes_Seen();
    port_.InBufferCount(); // takes in what came meanwhile
    Finish(seen);
}

void Receive_Rest::Finish(uint64_t seen)
{
    timer_->stop();
    const uint64_t came = port_.Bytes_Seen() - seen;
    pace_.End_Rest(Line(), came);
    // What came in the rest is raised frame after frame in this one wake,
    // and the next rest begins; nothing came: the port watches the line again.
    port_.Raise_Waiting();
    if (pace_.Handed_Over(came, port_.Queued(), port_.RThreshold()))
        After_Receive();
    Watch();
}
