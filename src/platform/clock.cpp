/*
 * Sends the program's time, sleep, wait and event calls to whichever clock is current, the real
 * one until another is set. The free functions look the pointer up at each call, so a new clock
 * counts from the next call on. Nothing here deletes a clock, so the caller must keep one alive
 * while it is set.
 */
#include "platform/clock.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <QCoreApplication>

namespace {

class Real_Clock final : public Clock {
public:
    int64_t Utc_Ms() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    int64_t Monotonic_Ms() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void Sleep_Ms(int ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void Yield_Events() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
};

Real_Clock real_clock;
Clock* current_clock = &real_clock;
int event_nesting = 0;

} // namespace

bool Clock::Wait_Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        // A negative time becomes 0, since poll would take it as a wait without end.
        const int ready = ::poll(&p, 1, ms < 0 ? 0 : ms);
        // Only a wait cut short by a signal is repeated; a timeout or another error gives false.
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

void Set_Clock(Clock* clock) { current_clock = clock ? clock : &real_clock; }
Clock& Current_Clock() { return *current_clock; }

int64_t Now_Utc_Ms() { return current_clock->Utc_Ms(); }
int64_t Now_Monotonic_Ms() { return current_clock->Monotonic_Ms(); }
void Sleep_Ms(int ms) { current_clock->Sleep_Ms(ms); }
bool Wait_Readable(int fd, int ms) { return current_clock->Wait_Readable(fd, ms); }
void Yield_Events()
{
    // Counts the level for as long as the events are served, and drops it again however the yield
    // is left.
    const Event_Nesting_Scope nested;
    current_clock->Yield_Events();
}

int Event_Nesting() { return event_nesting; }
Event_Nesting_Scope::Event_Nesting_Scope() { ++event_nesting; }
Event_Nesting_Scope::~Event_Nesting_Scope() { --event_nesting; }

QDateTime Local_Now() { return QDateTime::fromMSecsSinceEpoch(Now_Utc_Ms()).toLocalTime(); }

SYSTEMTIME Get_Time()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Now_Utc_Ms(), Qt::UTC);
    const QDate d = now.date();
    const QTime t = now.time();
    SYSTEMTIME st;
    st.Year = static_cast<int16_t>(d.year());
    st.Month = static_cast<int16_t>(d.month());
    // Qt numbers Monday 1 to Sunday 7, so the remainder changes Sunday alone.
    st.Day_Of_Week = static_cast<int16_t>(d.dayOfWeek() % 7); // Sunday is 0
    st.Day = static_cast<int16_t>(d.day());
    st.Hour = static_cast<int16_t>(t.hour());
    st.Minute = static_cast<int16_t>(t.minute());
    st.Second = static_cast<int16_t>(t.second());
    st.Milliseconds = static_cast<int16_t>(t.msec());
    return st;
}
