#include <chrono>
#include <thread>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSignalSpy>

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
    timer.Restart();
    EXPECT_TRUE(timer.Enabled());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_GE(clock.elapsed(), 25);
}

} // namespace
