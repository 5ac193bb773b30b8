#include "platform/vb_timer.h"

Vb_Timer::Vb_Timer(QObject* parent)
    : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Timed_Out(); });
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
    if (timer_.isActive() && interval_ > 0) {
        counted_from_.start();
        restarted_ = true;
        return;
    }
    Apply(true);
}

void Vb_Timer::Set_Coarse_At(int interval_ms)
{
    coarse_at_ = interval_ms;
    Apply(false);
}

int Vb_Timer::Remaining_Time() const
{
    if (!timer_.isActive())
        return -1;
    const qint64 left = interval_ - counted_from_.elapsed();
    return static_cast<int>(left > 0 ? left : 0);
}

void Vb_Timer::Timed_Out()
{
    // Restarted meanwhile: the rest of the count. Only then: the system's
    // timer counts from when it was due, the count from when the tick ran,
    // so an unmoved count reads a millisecond or so short.
    if (restarted_) {
        restarted_ = false;
        const qint64 left = interval_ - counted_from_.elapsed();
        if (left > 0) {
            timer_.start(static_cast<int>(left));
            return;
        }
    }
    counted_from_.start();
    if (timer_.interval() != interval_)
        timer_.start(interval_); // the next count whole again
    emit Timer();
}

void Vb_Timer::Apply(bool restart)
{
    // An interval of 0 never ticks (a zero QTimer would fire on every pass of the event loop).
    if (!enabled_ || interval_ <= 0) {
        timer_.stop();
        return;
    }
    // The type takes effect as the system's timer starts.
    const Qt::TimerType type = interval_ == coarse_at_ ? Qt::CoarseTimer : Qt::PreciseTimer;
    if (timer_.isActive() && !restart && timer_.timerType() == type)
        return;
    timer_.setTimerType(type);
    counted_from_.start();
    restarted_ = false;
    timer_.start(interval_);
}
