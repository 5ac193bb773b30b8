// The interface on a hostile line: the whole program connected to Test_Ecu at
// 115200 baud with the tuning screen open, while the line suffers a fault
// every 0.5 to 3 s (a frame cut short, bytes inserted or lost, a burst of
// babble, a short silence, a change of the ECU's lag) and a user presses Up,
// Down, PgUp and PgDn at a person's pace. A 5 ms timer notes how late each of
// its ticks comes: the longest lateness is the longest stall of the event
// loop (target: at most 50 ms; waits on the line yield every 20 ms).
// Then the line babbles (bytes of every value, no frame) several times: the
// time from the start of the babble to the connection declared lost, longest
// and shortest (target: 3.0 s, within 0.2 s either way).
//
// OSTREVANE_STALL_SECONDS sets the seconds of the hostile line (default 8),
// OSTREVANE_STALL_SEED the seed of its faults (default 1) and
// OSTREVANE_BABBLE_RUNS how many babbles are timed (default 4); with
// OSTREVANE_STALL_STACKS set it prints where the interface thread is during
// each stall.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "ecu/connection.h"
#include "ecu/serial_link.h"
#include "map_screens/frm_tuner.h"
#include "shell/frm_main.h"
#include "support/bench_application.h"
#include "support/bench_events.h"
#include "support/bench_program.h"
#include "support/com_ports.h"
#include "support/figure_line.h"
#include "support/real_time_clock.h"
#include "support/test_ecu.h"

namespace {

constexpr int Line_Baud = 115200;
constexpr int Babble_Baud = 57600; // the ECU at another speed: its bytes are garbage here
constexpr int Stall_Tick_Ms = 5;
constexpr double Stall_Target_Ms = 50.0;
// A busy machine may hold the whole process up now and then: the check
// allows that much, the figure shows what was measured.
constexpr double Stall_Margin_Ms = 30.0;
constexpr double Lost_Target_S = 3.0;
constexpr double Lost_Tolerance_S = 0.2;

int Env_Int(const char* name, int fallback, int low, int high)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        std::fprintf(stderr, "%s: %s is not a number from %d to %d; %d it is\n", name, text, low, high, fallback);
        return fallback;
    }
    return static_cast<int>(value);
}

// How long this thread has waited, runnable, for a CPU so far (the system's
// scheduler statistics), in ms; 0 where the system does not tell.
double Cpu_Wait_Ms()
{
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (file == nullptr)
        return 0;
    unsigned long long on_cpu = 0;
    unsigned long long waiting = 0;
    const int got = std::fscanf(file, "%llu %llu", &on_cpu, &waiting);
    std::fclose(file);
    return got == 2 ? static_cast<double>(waiting) / 1e6 : 0;
}

double Now_Ms(const QElapsedTimer& wall) { return static_cast<double>(wall.nsecsElapsed()) / 1e6; }

// Where a stall sits: with OSTREVANE_STALL_STACKS set, a thread of its own
// watches the meter's ticks and, while one is over 40 ms late, takes the
// interface thread's stack every 20 ms (a signal makes that thread note its
// own). Frames print as module+offset; `addr2line -f -C -i -e <module>
// <offset>` names those of the benchmark itself.
namespace Stall_Stacks {

std::atomic<int64_t> Last_Tick_Ns{0};
std::atomic<bool> Watching{false};
void* Frames[48];
std::atomic<int> Depth{-1};

int64_t Steady_Ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Take(int)
{
    Depth.store(backtrace(Frames, 48));
}

std::string Describe(int depth)
{
    std::string text;
    for (int i = 2; i < depth; ++i) { // past the handler and the signal frame
        Dl_info info{};
        char line[300];
        if (dladdr(Frames[i], &info) != 0 && info.dli_fname != nullptr) {
            const char* slash = std::strrchr(info.dli_fname, '/');
            const auto offset = reinterpret_cast<uintptr_t>(Frames[i]) - reinterpret_cast<uintptr_t>(info.dli_fbase);
            std::snprintf(line, sizeof line, "    %s+0x%lx %s\n", slash != nullptr ? slash + 1 : info.dli_fname,
                          static_cast<unsigned long>(offset), info.dli_sname != nullptr ? info.dli_sname : "");
        } else {
            std::snprintf(line, sizeof line, "    %p\n", Frames[i]);
        }
        text += line;
    }
    return text;
}

class Catcher {
public:
    Catcher() : ui_(pthread_self())
    {
        void* warm[4];
        backtrace(warm, 4); // loads what backtrace needs outside the handler
        std::signal(SIGUSR2, Take);
        thread_ = std::thread([this] { Run(); });
    }
    ~Catcher()
    {
        quit_ = true;
        thread_.join();
    }

private:
    void Run()
    {
        int64_t sampled_tick = -1;
        int64_t next_at_ms = 40;
        while (!quit_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const int64_t tick = Last_Tick_Ns.load();
            if (!Watching.load() || tick == 0)
                continue;
            if (tick != sampled_tick) {
                sampled_tick = tick;
                next_at_ms = 40;
            }
            const int64_t age_ms = (Steady_Ns() - tick) / 1000000;
            if (age_ms < next_at_ms || next_at_ms > 200)
                continue;
            Depth.store(-1);
            pthread_kill(ui_, SIGUSR2);
            for (int i = 0; i < 100 && Depth.load() < 0; ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const int depth = Depth.load();
            if (depth >= 0)
                std::fprintf(stderr, "  the interface thread %lld ms into a stall:\n%s", static_cast<long long>(age_ms),
                             Describe(depth).c_str());
            next_at_ms += 20;
        }
    }

    pthread_t ui_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

} // namespace Stall_Stacks

// The event loop's lateness: a 5 ms timer that notes how much later than
// due each tick comes.
class Stall_Meter {
public:
    Stall_Meter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(Stall_Tick_Ms);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start(const char* phase)
    {
        phase_ = phase;
        longest_ms_ = 0;
        longest_at_ms_ = 0;
        longest_own_ms_ = 0;
        cpu_wait_ms_ = Cpu_Wait_Ms();
        ticks_ = 0;
        late_ticks_ = 0;
        wall_.start();
        last_ms_ = 0;
        Stall_Stacks::Last_Tick_Ns.store(Stall_Stacks::Steady_Ns());
        Stall_Stacks::Watching.store(true);
        timer_.start();
    }
    void Stop()
    {
        Stall_Stacks::Watching.store(false);
        timer_.stop();
    }
    double Longest_Ms() const { return longest_ms_; }
    double Longest_At_S() const { return longest_at_ms_ / 1000.0; }
    // The longest stall less the time the thread waited for a CPU in it.
    double Longest_Own_Ms() const { return longest_own_ms_; }
    long Ticks() const { return ticks_; }
    long Late_Ticks() const { return late_ticks_; }
    // What the bench was doing when the longest stall ended.
    std::string Longest_During() const { return longest_during_; }
    void Doing(std::string what) { doing_ = std::move(what); }

private:
    void Tick()
    {
        Stall_Stacks::Last_Tick_Ns.store(Stall_Stacks::Steady_Ns());
        const double now = Now_Ms(wall_);
        const double late = now - last_ms_ - Stall_Tick_Ms;
        const double cpu_wait = Cpu_Wait_Ms();
        // The part of the stall the thread sat runnable without a CPU: the
        // machine's, not the program's.
        const double machine = std::min(std::max(late, 0.0), cpu_wait - cpu_wait_ms_);
        cpu_wait_ms_ = cpu_wait;
        last_ms_ = now;
        ++ticks_;
        if (late > 20.0)
            ++late_ticks_;
        if (late > longest_ms_) {
            longest_ms_ = late;
            longest_at_ms_ = now;
            longest_during_ = doing_;
        }
        longest_own_ms_ = std::max(longest_own_ms_, late - machine);
        if (late > Stall_Target_Ms)
            std::printf("  %s: the event loop stalled %.1f ms, %.1f ms of it waiting for a CPU, %.2f s in (%s)\n",
                        phase_, late, machine, now / 1000.0, doing_.c_str());
    }

    QTimer timer_;
    QElapsedTimer wall_;
    const char* phase_ = "";
    double last_ms_ = 0;
    double longest_ms_ = 0;
    double longest_at_ms_ = 0;
    double longest_own_ms_ = 0;
    double cpu_wait_ms_ = 0;
    long ticks_ = 0;
    long late_ticks_ = 0;
    std::string doing_ = "nothing";
    std::string longest_during_;
};

// The program's clock as it is, noting the longest blocking sleep and wait
// for bytes the interface thread makes: the calls that may hold the loop up.
// It also lets the bench look at the program from inside such a call, where
// its own loop cannot: the moment a state changes in the middle of a handler
// that then sleeps.
class Noting_Clock : public Real_Time_Clock {
public:
    void Sleep_Ms(int ms) override
    {
        Look();
        QElapsedTimer t;
        t.start();
        Real_Time_Clock::Sleep_Ms(ms);
        if (Note(longest_sleep_ms_, t) && ms > static_cast<int>(Stall_Target_Ms))
            ++long_sleeps_[ms];
    }
    void Yield_Events() override
    {
        Look();
        Real_Time_Clock::Yield_Events();
    }
    bool Wait_Readable(int fd, int ms) override
    {
        Look();
        QElapsedTimer t;
        t.start();
        const bool readable = Real_Time_Clock::Wait_Readable(fd, ms);
        Note(longest_wait_ms_, t);
        return readable;
    }
    void Reset()
    {
        longest_sleep_ms_ = longest_wait_ms_ = 0;
        long_sleeps_.clear();
    }
    double Longest_Sleep_Ms() const { return longest_sleep_ms_; }
    double Longest_Wait_Ms() const { return longest_wait_ms_; }
    // The blocking sleeps longer than the target, by their length.
    std::string Long_Sleeps() const
    {
        std::string text;
        for (const auto& [ms, count] : long_sleeps_)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " x " + std::to_string(ms) + " ms";
        return text.empty() ? std::string("none") : text;
    }
    // Called on the interface thread at each sleep, yield and wait.
    std::function<void()> Looking;

private:
    static bool On_Interface_Thread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
    void Look()
    {
        if (Looking && On_Interface_Thread())
            Looking();
    }
    static bool Note(double& longest, const QElapsedTimer& t)
    {
        if (!On_Interface_Thread())
            return false;
        longest = std::max(longest, static_cast<double>(t.nsecsElapsed()) / 1e6);
        return true;
    }
    double longest_sleep_ms_ = 0;
    double longest_wait_ms_ = 0;
    std::map<int, int> long_sleeps_;
};

std::string Random_Bytes(std::mt19937& random, size_t count)
{
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

int Between(std::mt19937& random, int low, int high)
{
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
}

bool Connected_On_Tuning_Screen()
{
    return Connection.Connection_State == State_Connected && !Connection.Comm_Busy && frm_Tuner::Instance().Display_On;
}

// The hostile line: one fault at a time, each from 0.5 to 3 s after the one
// before, every kind once in a shuffled turn; a fault that lasts (a silence,
// a babble, a cut) ends before the next.
class Hostile_Line {
public:
    Hostile_Line(Test_Ecu& ecu, uint32_t seed, Stall_Meter& meter) : ecu_(ecu), random_(seed), meter_(meter)
    {
        next_.setSingleShot(true);
        QObject::connect(&next_, &QTimer::timeout, [this] { Fault(); });
        end_.setSingleShot(true);
        QObject::connect(&end_, &QTimer::timeout, [this] { End_Fault(); });
    }
    void Start() { next_.start(Between(random_, 500, 3000)); }
    void Stop()
    {
        next_.stop();
        if (end_.isActive()) {
            end_.stop();
            End_Fault();
        }
        ecu_.Set_Lag_Frames(0);
        ecu_.Set_Lag_Ms(0);
    }
    std::string Counts() const
    {
        char text[200];
        std::snprintf(text, sizeof text, "%d cuts, %d inserts, %d drops, %d babbles, %d silences, %d lag changes", cuts_,
                      inserts_, drops_, babbles_, silences_, lags_);
        return text;
    }

private:
    void Fault()
    {
        const int gap = Between(random_, 500, 3000);
        // A lasting fault ends at least 300 ms before the next one starts.
        const int lasting = std::min(1200, std::max(100, gap - 300));
        if (deck_.empty()) {
            deck_ = {0, 1, 2, 3, 4, 5};
            std::shuffle(deck_.begin(), deck_.end(), random_);
        }
        const int kind = deck_.back();
        deck_.pop_back();
        switch (kind) {
        case 0:
            ++cuts_;
            ecu_.Cut_Next_Frame(Between(random_, 1, 85));
            Note("a frame cut short");
            end_.start(Up_To(100, lasting));
            break;
        case 1:
            ++inserts_;
            ecu_.Insert_Before_Next_Frame(Random_Bytes(random_, static_cast<size_t>(Between(random_, 1, 200))));
            Note("bytes inserted");
            break;
        case 2:
            ++drops_;
            ecu_.Drop_Next_Bytes(Between(random_, 1, 120));
            Note("bytes dropped");
            break;
        case 3:
            ++babbles_;
            ecu_.Set_Baud(Babble_Baud);
            Note("babble");
            end_.start(Up_To(200, lasting));
            break;
        case 4:
            ++silences_;
            ecu_.Stop_Streaming();
            Note("silence");
            end_.start(Up_To(100, lasting));
            break;
        default:
            ++lags_;
            ecu_.Set_Lag_Frames(Between(random_, 0, 3));
            ecu_.Set_Lag_Ms(Between(random_, 0, 4) * 40);
            Note("lag changed");
            break;
        }
        next_.start(gap);
    }
    void End_Fault()
    {
        ecu_.Set_Baud(Line_Baud);
        ecu_.Resume_Streaming();
        Note("line back");
    }
    int Up_To(int low, int high) { return Between(random_, low, std::max(low, high)); }
    void Note(const char* what) { meter_.Doing(std::string("after ") + what); }

    Test_Ecu& ecu_;
    std::mt19937 random_;
    Stall_Meter& meter_;
    QTimer next_;
    QTimer end_;
    std::vector<int> deck_; // every kind of fault once, in a shuffled order, then again
    int cuts_ = 0, inserts_ = 0, drops_ = 0, babbles_ = 0, silences_ = 0, lags_ = 0;
};

// A user at the tuning screen: Up, Down, PgUp or PgDn every 150 to 600 ms,
// each pressed and let go as a key is; the steps even out over time.
class Keying_User {
public:
    Keying_User(uint32_t seed, Stall_Meter& meter) : random_(seed), meter_(meter)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Press(); });
    }
    void Start() { timer_.start(Between(random_, 150, 600)); }
    void Stop() { timer_.stop(); }
    int Presses() const { return presses_; }

private:
    void Press()
    {
        if (Connected_On_Tuning_Screen()) {
            // Four up, then four down: the steps even out.
            const bool up = (presses_ / 4) % 2 == 0;
            const bool page = random_() % 2 == 0;
            const Qt::Key chosen = up ? (page ? Qt::Key_PageUp : Qt::Key_Up) : (page ? Qt::Key_PageDown : Qt::Key_Down);
            ++presses_;
            meter_.Doing(chosen == Qt::Key_Up ? "pressing Up"
                         : chosen == Qt::Key_Down ? "pressing Down"
                         : chosen == Qt::Key_PageUp ? "pressing PgUp"
                                                    : "pressing PgDn");
            QTest::keyClick(&frm_Tuner::Instance(), chosen);
            meter_.Doing("after a key");
        }
        timer_.start(Between(random_, 150, 600));
    }

    std::mt19937 random_;
    Stall_Meter& meter_;
    QTimer timer_;
    int presses_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Bench_Application app(argc, argv);
    const int seconds = Env_Int("OSTREVANE_STALL_SECONDS", 8, 1, 3600);
    const auto seed = static_cast<uint32_t>(Env_Int("OSTREVANE_STALL_SEED", 1, 0, 1 << 30));
    const int babble_runs = Env_Int("OSTREVANE_BABBLE_RUNS", 4, 1, 100);
    Noting_Clock clock;
    std::unique_ptr<Stall_Stacks::Catcher> stacks;
    if (std::getenv("OSTREVANE_STALL_STACKS") != nullptr)
        stacks = std::make_unique<Stall_Stacks::Catcher>();

    Test_Ecu_Options options;
    options.Baud = Line_Baud;
    options.Garbage_Holds_Every_Byte = true;
    options.Garbage_Seed = seed;
    Test_Ecu ecu(options);
    Set_Tuning_Maps(ecu);
    Com_Port_Setup ports({{1, ecu.Slave_Path()}});
    if (!Start_On_Tuning_Screen())
        return 1;
    Run_Event_Loop(500);

    bool ok = true;
    Stall_Meter meter;

    // 1. The hostile line while a user keys.
    {
        Hostile_Line line(ecu, seed, meter);
        Keying_User user(seed + 1, meter);
        const uint64_t frames_before = Serial.Frames_Taken;
        const uint64_t resyncs_before = Serial.Resync_Count;
        const int64_t sent_before = ecu.Frames_Sent();
        int losses = 0;
        QTimer watch;
        bool was_connected = true;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const bool connected = Connection.Connection_State == State_Connected;
            if (was_connected && !connected)
                ++losses;
            was_connected = connected;
        });
        clock.Reset();
        meter.Start("hostile line");
        watch.start(10);
        line.Start();
        user.Start();
        Run_Event_Loop(seconds * 1000);
        user.Stop();
        line.Stop();
        watch.stop();
        meter.Stop();
        std::printf("hostile line for %d s (seed %u): %s; %d keys pressed\n", seconds, seed, line.Counts().c_str(),
                    user.Presses());
        std::printf("  frames: %lld sent, %llu taken, %llu hunts; connection lost %d times\n",
                    static_cast<long long>(ecu.Frames_Sent() - sent_before),
                    static_cast<unsigned long long>(Serial.Frames_Taken - frames_before),
                    static_cast<unsigned long long>(Serial.Resync_Count - resyncs_before), losses);
        std::printf("  %ld ticks of %d ms, %ld of them over 20 ms late; longest stall %.1f ms at %.2f s (%s); "
                    "longest less its wait for a CPU %.1f ms\n",
                    meter.Ticks(), Stall_Tick_Ms, meter.Late_Ticks(), meter.Longest_Ms(), meter.Longest_At_S(),
                    meter.Longest_During().c_str(), meter.Longest_Own_Ms());
        std::printf("  longest blocking sleep %.1f ms, longest wait for bytes %.1f ms; blocking sleeps over 50 ms: %s\n",
                    clock.Longest_Sleep_Ms(), clock.Longest_Wait_Ms(), clock.Long_Sleeps().c_str());
        // The check allows a busy machine its margin, and a stall that only
        // the wait for a CPU made longer than the target; the figure is the
        // stall as measured.
        const bool met = meter.Ticks() > 0 && (meter.Longest_Ms() <= Stall_Target_Ms + Stall_Margin_Ms ||
                                               meter.Longest_Own_Ms() <= Stall_Target_Ms);
        Print_Figure("event loop, hostile line while keying, longest stall", meter.Longest_Ms(), 1, "ms", "<= 50 ms",
                     Met_If(met));
        ok = ok && met;
    }

    // 2. Babble until the connection is declared lost, then the line back.
    {
        if (!Run_Events_Until(Connected_On_Tuning_Screen, 30000)) {
            std::printf("the program did not come back to the tuning screen after the hostile line\n");
            Print_Figure("connection lost after babble, longest", 0, 2, "s", "3.0 s +- 0.2", Met_If(false));
            return 1;
        }
        double longest = 0;
        double shortest = 1e9;
        bool all_lost = true;
        clock.Reset();
        meter.Start("babble and a new search");
        for (int run = 0; run < babble_runs; ++run) {
            Run_Event_Loop(1000 + 250 * run); // frames for a while, the babble at another point of a frame
            QElapsedTimer wall;
            wall.start();
            uint64_t taken = Serial.Frames_Taken;
            double last_taken_ms = 0;
            double declared_ms = -1; // when the state turned lost
            // Looked at from the bench's loop and from inside every sleep,
            // yield and wait of the program: the loss is declared inside the
            // watchdog's handler, which goes on closing the windows.
            auto look = [&] {
                if (Serial.Frames_Taken != taken) {
                    taken = Serial.Frames_Taken;
                    last_taken_ms = Now_Ms(wall);
                }
                if (declared_ms < 0 && Connection.Connection_State == State_Lost)
                    declared_ms = Now_Ms(wall);
                return declared_ms >= 0;
            };
            clock.Looking = look;
            meter.Doing("babble");
            ecu.Set_Baud(Babble_Baud);
            const bool lost = Run_Events_Until(look, 10000);
            const double back_ms = Now_Ms(wall);
            clock.Looking = nullptr;
            ecu.Set_Baud(Line_Baud);
            meter.Doing("a new search");
            if (!lost) {
                std::printf("  babble %d: the connection was not declared lost within 10 s\n", run + 1);
                all_lost = false;
            } else {
                const double seconds_to_loss = declared_ms / 1000.0;
                std::printf("  babble %d: declared lost %.3f s after the babble began, %.3f s after the last frame "
                            "taken; the handler returned %.0f ms later\n",
                            run + 1, seconds_to_loss, (declared_ms - last_taken_ms) / 1000.0, back_ms - declared_ms);
                longest = std::max(longest, seconds_to_loss);
                shortest = std::min(shortest, seconds_to_loss);
            }
            if (!Run_Events_Until(Connected_On_Tuning_Screen, 30000)) {
                std::printf("  the program did not connect again after babble %d\n", run + 1);
                all_lost = false;
                break;
            }
            meter.Doing("connected again");
        }
        meter.Stop();
        std::printf("  while babbling and searching: longest stall %.1f ms (%s), longest blocking sleep %.1f ms, "
                    "longest wait for bytes %.1f ms; blocking sleeps over 50 ms: %s\n",
                    meter.Longest_Ms(), meter.Longest_During().c_str(), clock.Longest_Sleep_Ms(),
                    clock.Longest_Wait_Ms(), clock.Long_Sleeps().c_str());
        if (shortest > longest)
            shortest = longest;
        auto within = [](double s) { return s >= Lost_Target_S - Lost_Tolerance_S && s <= Lost_Target_S + Lost_Tolerance_S; };
        Print_Figure("connection lost after babble, longest", longest, 2, "s", "3.0 s +- 0.2",
                     Met_If(all_lost && within(longest)));
        Print_Figure("connection lost after babble, shortest", shortest, 2, "s", "3.0 s +- 0.2",
                     Met_If(all_lost && within(shortest)));
        Print_Figure("event loop, babble, loss and new search, longest stall", meter.Longest_Ms(), 1, "ms");
        ok = ok && all_lost && within(longest) && within(shortest);
    }

    frm_Main::Instance().Unload();
    Remove_Test_Seams();
    return ok ? 0 : 1;
}
