#pragma once
// A timer as the program's windows use it: an interval and an enabled flag.
// It ticks while enabled with an interval above 0. Enabling a running timer
// does not restart its count; Restart() does.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class Vb_Timer : public QObject {
    Q_OBJECT
public:
    explicit Vb_Timer(QObject* parent = nullptr); // interval 0, disabled

    // Negative intervals count as 0. A new interval restarts a running count.
    void Set_Interval(int ms);
    int Interval() const { return interval_; }

    void Set_Enabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Stops and starts again, enabled, counting the interval from now.
    void Restart();

    // At the interval that only paces work (a poll, a refresh), the timer may
    // tick up to 5 % off its count: timers of the same interval then tick
    // together, at one wake of the program instead of one each. Any other
    // count (a hold) stays exact. 0: always exact.
    void Set_Coarse_At(int interval_ms);

    // Whether the timer will tick (enabled with an interval above 0).
    bool Running() const { return timer_.isActive(); }
    // Milliseconds to the next tick, -1 when not running.
    int Remaining_Time() const;

signals:
    void Timer();

private:
    void Apply(bool restart);
    void Timed_Out();

    QTimer timer_;
    // Where the count started. A restart while running only moves this (a
    // watchdog is restarted on every frame, and restarting the system's timer
    // each time costs far more); the timer, when it goes off early, waits
    // out the rest instead of ticking.
    QElapsedTimer counted_from_;
    bool restarted_ = false; // the count moved since the system's timer started
    int interval_ = 0;
    int coarse_at_ = 0;
    bool enabled_ = false;
};
