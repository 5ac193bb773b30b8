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
    int interval_ = 0;
    bool enabled_ = false;
};
