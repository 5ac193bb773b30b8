#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <thread>
#include <utility>
#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include "platform/vb_timer.h"

namespace {

void Busy_For(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(Vb_Timer, Ticks_While_Enabled_With_An_Interval)
{
    Vb_Timer timer;
    QSignalSpy ticks(&timer, &Vb_Timer::Timer);
    EXPECT_FALSE(timer.Enabled());
    timer.Set_Interval(20);
    EXPECT_FALSE(timer.Running());
    timer.Set_Enabled(true);
    EXPECT_TRUE(timer.Running());
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_TRUE(ticks.wait(2000)); // it repeats

    timer.Set_Enabled(false);
    EXPECT_FALSE(timer.Running());
    ticks.clear();
    EXPECT_FALSE(ticks.wait(100));
}

TEST(Vb_Timer, An_Interval_Of_Zero_Never_Ticks)
{
    Vb_Timer timer;
    QSignalSpy ticks(&timer, &Vb_Timer::Timer);
    timer.Set_Enabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(ticks.wait(50));
    timer.Set_Interval(-5);
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_FALSE(timer.Running());
    // Giving it an interval later starts it, as it is enabled.
    timer.Set_Interval(10);
    EXPECT_TRUE(timer.Running());
    EXPECT_TRUE(ticks.wait(2000));
}

TEST(Vb_Timer, Enabling_A_Running_Timer_Keeps_Its_Count)
{
    Vb_Timer timer;
    timer.Set_Interval(10000);
    timer.Set_Enabled(true);
    Busy_For(300);
    timer.Set_Enabled(true);
    EXPECT_LE(timer.Remaining_Time(), 9750); // not counted afresh
    timer.Set_Interval(10000);               // the same interval changes nothing
    EXPECT_LE(timer.Remaining_Time(), 9750);

    timer.Restart();
    EXPECT_GT(timer.Remaining_Time(), 9750);
    Busy_For(300);
    timer.Set_Interval(20000); // a new interval counts from now
    EXPECT_GT(timer.Remaining_Time(), 19750);
}

TEST(Vb_Timer, Restart_Enables_A_Stopped_Timer)
{
    Vb_Timer timer;
    QSignalSpy ticks(&timer, &Vb_Timer::Timer);
    timer.Set_Interval(30);
    // Counted from before the start: a busy machine may hold the test up
    // between the two, and the timer counts from its start.
    QElapsedTimer clock;
    clock.start();
    timer.Restart();
    EXPECT_TRUE(timer.Enabled());
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_GE(clock.elapsed(), 30);
}

// Counts the system timer events that reach timers.
class Timer_Wakes : public QObject {
public:
    Timer_Wakes() { QCoreApplication::instance()->installEventFilter(this); }
    ~Timer_Wakes() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(object))
            ++Count;
        return false;
    }
    int Count = 0;
};

TEST(Vb_Timer, A_Running_Timer_Wakes_The_Program_Once_A_Tick)
{
    Vb_Timer timer;
    QSignalSpy ticks(&timer, &Vb_Timer::Timer);
    timer.Set_Interval(20);
    Timer_Wakes wakes;
    timer.Set_Enabled(true);
    QEventLoop loop;
    QTimer::singleShot(600, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(ticks.count(), 10);
    EXPECT_LE(wakes.Count, ticks.count() + 1);

    // A restarted count is waited out whole.
    timer.Set_Interval(200);
    ticks.clear();
    QElapsedTimer clock;
    clock.start();
    Busy_For(120);
    timer.Restart();
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_GE(clock.elapsed(), 315);
}

TEST(Vb_Timer, Coarse_Timers_Of_One_Interval_Come_To_Tick_Together)
{
    // Started a good part of an interval apart: within a second they tick
    // at the same pass of the event loop, one wake for both. The passes are
    // counted where the loop wakes, so a busy machine that holds the thread
    // up between the two ticks of one pass does not part them.
    Vb_Timer poll;
    Vb_Timer refresh;
    QElapsedTimer clock;
    clock.start();
    int pass = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++pass; });
    std::vector<std::pair<qint64, int>> poll_ticks; // when, and in which pass
    std::vector<std::pair<qint64, int>> refresh_ticks;
    QObject::connect(&poll, &Vb_Timer::Timer, [&] { poll_ticks.emplace_back(clock.nsecsElapsed(), pass); });
    QObject::connect(&refresh, &Vb_Timer::Timer, [&] { refresh_ticks.emplace_back(clock.nsecsElapsed(), pass); });
    for (Vb_Timer* timer : {&poll, &refresh}) {
        timer->Set_Coarse_At(50);
        timer->Set_Interval(50);
    }
    poll.Set_Enabled(true);
    Busy_For(23);
    refresh.Set_Enabled(true);
    QEventLoop loop;
    QTimer::singleShot(1500, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(poll_ticks.size(), 20u);
    // The last half second: each refresh tick in the pass of a poll tick.
    int together = 0;
    int apart = 0;
    for (const auto& [when, in_pass] : refresh_ticks) {
        if (when < 1'000'000'000)
            continue;
        const bool shared = std::any_of(poll_ticks.begin(), poll_ticks.end(),
                                        [in_pass = in_pass](const auto& tick) { return tick.second == in_pass; });
        (shared ? together : apart) += 1;
    }
    EXPECT_GE(together, 8);
    EXPECT_EQ(apart, 0);
}

} // namespace
