#include "platform/vb_timer.h"

Vb_Timer::Vb_Timer(QObject* parent)
    : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Vb_Timer::Timer);
}

void Vb_Timer::Set_Interval(int ms)
{
    const int interval = ms < 0 ? 0 : ms;
    const bool changed = interval != interval_;
    interval_ = interval;
    Apply(changed);
}

void Vb_Timer::Set_Enabled(bool enabled)
{
    enabled_ = enabled;
    Apply(false);
}

void Vb_Timer::Restart()
{
    enabled_ = true;
    timer_.stop();
    Apply(true);
}

void Vb_Timer::Apply(bool restart)
{
    // An interval of 0 never ticks (a zero QTimer would fire on every pass of the event loop).
    if (!enabled_ || interval_ <= 0) {
        timer_.stop();
        return;
    }
    if (timer_.isActive() && !restart)
        return;
    timer_.start(interval_);
}
