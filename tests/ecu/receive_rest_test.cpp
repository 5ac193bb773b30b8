// The serial end's receive rest over the real port on a pseudo-terminal:
// what a streaming reader sees of the pace (receive_pace.h) at its wakes,
// writes and the screens' beats. The program's clock stands unless a test
// moves it, so only what the test does ends a rest.
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <unistd.h>
#include <vector>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QWidget>

#include "ecu/serial_end.h"
#include "platform/clock.h"
#include "platform/comm_port.h"
#include "platform/screen_pace.h"
#include "support/com_ports.h"
#include "support/manual_clock.h"
#include "support/pty_pair.h"
#include "support/wait_bound.h"

namespace {

void Write_Master(const Pty_Pair& pty, const std::string& bytes)
{
    ASSERT_EQ(::write(pty.Master_Fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string Read_Master(const Pty_Pair& pty, size_t wanted)
{
    std::string got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < wanted && timer.elapsed() < Wait_Bound(2000)) {
        char buffer[256];
        const ssize_t n = ::read(pty.Master_Fd(), buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, static_cast<size_t>(n));
            continue;
        }
        pollfd p{pty.Master_Fd(), POLLIN, 0};
        ::poll(&p, 1, 5);
    }
    return got;
}

} // namespace


namespace {

// A streaming serial end with a frame-sized threshold, whose receive events
// each take one frame and note what waited at the event.
struct Streaming_Port {
    explicit Streaming_Port(const std::string& settings, int rest_ms)
    {
        port.Set_CommPort(1);
        port.Set_Settings(settings);
        port.Set_InputLen(86);
        port.Set_RThreshold(86);
        end.Set_Receive_Rest(rest_ms);
        QObject::connect(&end, &Ecu_Port::Data_Arrived, [this] {
            waiting.push_back(end.Bytes_Waiting());
            reads.push_back(end.Input(86));
            if (At_Next_Read) {
                const std::function<void()> act = std::move(At_Next_Read);
                At_Next_Read = nullptr;
                act();
            }
        });
    }
    Comm_Port port;
    Serial_End end{port};
    std::vector<std::string> reads;
    std::vector<int> waiting;
    std::function<void()> At_Next_Read; // what the device does once, as the program takes a frame
};

// Serves the event loop until `done` holds.
bool Serve_Until(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(Wait_Bound(5000));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Serves the event loop until `count` frames were read.
bool Serve_Reads(const Streaming_Port& stream, size_t count)
{
    return Serve_Until([&] { return stream.reads.size() >= count; });
}

// Waits until the device's bytes are in the port's system buffer.
void Wait_In_System_Buffer(const Pty_Pair& pty) { EXPECT_TRUE(pty.Wait_Slave_Readable(Wait_Bound(5000))); }

// Sends the bytes, waits until they are in the port's system buffer, then
// serves the event loop a few passes: a port watching its line raises within
// them.
void Send_And_Serve(const Pty_Pair& pty, const std::string& frame)
{
    Write_Master(pty, frame);
    Wait_In_System_Buffer(pty);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
}

std::string Frame_Of(char c) { return std::string(86, c); }

// A 230400 baud stream that rests after its first frame, on a program's
// clock that stands: only what the test does ends the rest.
struct Resting_Stream {
    bool Start()
    {
        if (!stream.port.Set_PortOpen(true))
            return false;
        Write_Master(pty, Frame_Of('a'));
        return Serve_Reads(stream, 1) && stream.end.Resting();
    }
    Manual_Clock clock{QDateTime(QDate(2026, 12, 16), QTime(5, 0), Qt::UTC)};
    Pty_Pair pty;
    Com_Port_Setup ports{{{1, pty.Slave_Path()}}};
    Streaming_Port stream{"230400,N,8,1", 10};
};

} // namespace

TEST(Receive_Rest, AStreamingRestHandsOverWhatCameInOneEventInOrderAndAQuietLineRaisesAtOnce)
{
    Resting_Stream resting;
    ASSERT_TRUE(resting.Start());
    auto& [clock, pty, ports, stream] = resting;
    // Frames within the rest wait, however long the loop serves: the
    // program's clock stands.
    Send_And_Serve(pty, Frame_Of('b'));
    Send_And_Serve(pty, Frame_Of('c'));
    EXPECT_EQ(stream.reads.size(), 1u);

    // The rest over, one wake hands over both, each frame taken in order.
    clock.Advance_Ms(10);
    ASSERT_TRUE(Serve_Reads(stream, 3));
    EXPECT_EQ(stream.reads, (std::vector<std::string>{Frame_Of('a'), Frame_Of('b'), Frame_Of('c')}));
    EXPECT_EQ(stream.waiting[1], 2 * 86);
    // Frames came: the next rest began, and taking them did not end it.
    EXPECT_TRUE(stream.end.Resting());
    Send_And_Serve(pty, Frame_Of('d'));
    EXPECT_EQ(stream.reads.size(), 3u);
    clock.Advance_Ms(10);
    ASSERT_TRUE(Serve_Reads(stream, 4));
    EXPECT_EQ(stream.reads.back(), Frame_Of('d'));

    // A rest that brought nothing ends the resting: after the quiet spell a
    // frame raises with the clock standing, and a rest follows it.
    clock.Advance_Ms(10);
    QDeadlineTimer deadline(Wait_Bound(5000));
    while (stream.end.Resting() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(stream.end.Resting());
    Write_Master(pty, Frame_Of('e'));
    ASSERT_TRUE(Serve_Reads(stream, 5));
    EXPECT_EQ(stream.reads.back(), Frame_Of('e'));
    EXPECT_EQ(stream.waiting.back(), 86);
    EXPECT_TRUE(stream.end.Resting());

    // Closing ends a rest; the port opened again watches its line.
    stream.port.Set_PortOpen(false);
    EXPECT_FALSE(stream.end.Resting());
    ASSERT_TRUE(stream.port.Set_PortOpen(true));
    Write_Master(pty, Frame_Of('f'));
    ASSERT_TRUE(Serve_Reads(stream, 6));
    EXPECT_EQ(stream.reads.back(), Frame_Of('f'));
}

TEST(Receive_Rest, ARestThatBroughtMoreThanTheLineCarriesIsFollowedByNoRestUntilTheProgramKeepsUp)
{
    // A backlog, or a device faster than its line, fills the system's buffer
    // during a rest: resting on would read one buffer a rest and fall behind.
    Manual_Clock clock{QDateTime(QDate(2026, 12, 16), QTime(5, 0), Qt::UTC)};
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Streaming_Port stream("230400,N,8,1", 10); // 230 bytes of line a rest
    ASSERT_TRUE(stream.port.Set_PortOpen(true));

    Write_Master(pty, Frame_Of('a'));
    ASSERT_TRUE(Serve_Reads(stream, 1));
    ASSERT_TRUE(stream.end.Resting());
    std::string backlog;
    for (char c = 'b'; c <= 'g'; ++c) // six frames: 516 bytes, over twice the rest's line
        backlog += Frame_Of(c);
    Send_And_Serve(pty, backlog);
    clock.Advance_Ms(10);
    ASSERT_TRUE(Serve_Reads(stream, 7));
    EXPECT_EQ(stream.reads.back(), Frame_Of('g'));
    EXPECT_FALSE(stream.end.Resting());

    // Not resting, the next frame is taken as it comes, with the clock
    // standing; a wake that found only that frame shows the program keeps
    // up, and the rests begin again.
    Write_Master(pty, Frame_Of('h'));
    ASSERT_TRUE(Serve_Reads(stream, 8));
    EXPECT_EQ(stream.reads.back(), Frame_Of('h'));
    EXPECT_TRUE(stream.end.Resting());
    Send_And_Serve(pty, Frame_Of('i'));
    EXPECT_EQ(stream.reads.size(), 8u);
    clock.Advance_Ms(10);
    ASSERT_TRUE(Serve_Reads(stream, 9));
    EXPECT_EQ(stream.reads.back(), Frame_Of('i'));
}

TEST(Receive_Rest, AStreamingRestIsTakenOnlyWhereTwoFramesFitInItAndNotInAWaitThatServesEvents)
{
    Manual_Clock clock{QDateTime(QDate(2026, 12, 16), QTime(5, 0), Qt::UTC)};
    const struct {
        const char* settings;
        int rest_ms;
        bool in_a_wait;
        bool rests;
    } cases[] = {
        {"230400,N,8,1", 10, false, true},
        {"230400,N,8,1", 0, false, false},   // not asked for
        {"230400,N,8,1", 10, true, false},   // code waiting on the line serves the events
        {"115200,N,8,1", 10, false, false},  // 7.5 ms a frame
        {"115200,N,8,1", 15, false, true},
        {"57600,N,8,1", 10, false, false},   // 15 ms a frame
        {"230400,E,8,2", 8, false, false},   // twelve bits a byte: 4.5 ms a frame
        {"9600,N,8,1", 10, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " rest " + std::to_string(c.rest_ms) + (c.in_a_wait ? " in a wait" : ""));
        Pty_Pair pty;
        Com_Port_Setup ports({{1, pty.Slave_Path()}});
        Streaming_Port stream(c.settings, c.rest_ms);
        ASSERT_TRUE(stream.port.Set_PortOpen(true));
        std::optional<Event_Nesting_Scope> wait;
        if (c.in_a_wait)
            wait.emplace();
        Write_Master(pty, Frame_Of('a'));
        ASSERT_TRUE(Serve_Reads(stream, 1));
        EXPECT_EQ(stream.end.Resting(), c.rests);
        if (!c.rests) {
            // Each frame raises as it comes, with the clock standing.
            Write_Master(pty, Frame_Of('b'));
            ASSERT_TRUE(Serve_Reads(stream, 2));
            EXPECT_EQ(stream.reads[1], Frame_Of('b'));
        }
    }
}

namespace {

// A shown window whose repaints are paced: the screens' beat runs, and a
// streaming serial end's rest runs to it. Made before the end, watching it
// after: the end's work at each beat runs between the two of its own, so the
// screen knows which of the end's frames were handed over in a beat's wake.
struct Paced_Screen {
    Paced_Screen()
    {
        window.resize(60, 40);
        window.show();
        new Screen_Pace(&window);
        Screen_Pace::At_Each_Beat(&beat_owner, [this] { in_beat = true; });
    }
    void Watch(Streaming_Port& stream)
    {
        Screen_Pace::At_Each_Beat(&beat_owner, [this] {
            in_beat = false;
            ++beats;
            if (At_Next_Beat) {
                const std::function<void()> act = std::move(At_Next_Beat);
                At_Next_Beat = nullptr;
                act();
            }
        });
        QObject::connect(&stream.end, &Ecu_Port::Data_Arrived, &beat_owner, [this] { raised_in_beat.push_back(in_beat); });
    }
    // Serves the event loop until `count` more beats came.
    bool Serve_Beats(int count)
    {
        const int until = beats + count;
        return Serve_Until([&] { return beats >= until; });
    }
    QWidget window;
    QObject beat_owner;
    bool in_beat = false;
    int beats = 0;
    std::vector<bool> raised_in_beat; // for each frame raised
    std::function<void()> At_Next_Beat; // done once, after the end's work at a beat
};

} // namespace

TEST(Receive_Rest, WhereAPacedWindowIsShownARestEndsAtTheScreensBeatInItsWakeAtEveryLineSpeed)
{
    // The program's clock stands: the rest's own count never runs out, and
    // only the beat ends it. A slow line rests too: a screen shows its frames
    // at the beat whether they wait for it in the port or in the screen.
    Manual_Clock clock{QDateTime(QDate(2026, 12, 16), QTime(5, 0), Qt::UTC)};
    for (const char* settings : {"19200,N,8,1", "57600,N,8,1", "230400,N,8,1"}) {
        SCOPED_TRACE(settings);
        Paced_Screen screen;
        Pty_Pair pty;
        Com_Port_Setup ports({{1, pty.Slave_Path()}});
        Streaming_Port stream(settings, 20);
        screen.Watch(stream);
        ASSERT_TRUE(stream.port.Set_PortOpen(true));
        // The next frame comes as the program takes the first, before its rest begins.
        stream.At_Next_Read = [&] {
            Write_Master(pty, Frame_Of('b'));
            Wait_In_System_Buffer(pty);
        };

        Write_Master(pty, Frame_Of('a'));
        ASSERT_TRUE(Serve_Reads(stream, 1));
        const int beats_before = screen.beats;
        ASSERT_TRUE(Serve_Reads(stream, 2));
        EXPECT_EQ(stream.reads.back(), Frame_Of('b'));
        // The first frame was raised as it came; the second at the beat that
        // ended the rest, before the screens' show of that beat.
        EXPECT_EQ(screen.raised_in_beat, (std::vector<bool>{false, true}));
        EXPECT_LE(screen.beats - beats_before, 2); // the next beat, or the one after when the next came too soon
    }
}

TEST(Receive_Rest, ARestThatBroughtPartOfAFrameGoesOnAndTheFrameIsRaisedWholeAtALaterBeat)
{
    // A slow line's frame can take longer than a rest: the rest's end finds
    // part of it. The line streams; watching it for the rest of the frame
    // would cost the program a wake of its own.
    Manual_Clock clock{QDateTime(QDate(2026, 12, 16), QTime(5, 0), Qt::UTC)};
    Paced_Screen screen;
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Streaming_Port stream("19200,N,8,1", 20);
    screen.Watch(stream);
    ASSERT_TRUE(stream.port.Set_PortOpen(true));
    // The first part of the next frame comes as the program takes the first
    // frame, before its rest begins; the rest of it as that rest ends. The
    // first frame comes well before a beat, so its rest ends at the next.
    const std::string frame = Frame_Of('b');
    stream.At_Next_Read = [&] {
        Write_Master(pty, frame.substr(0, 40));
        Wait_In_System_Buffer(pty);
        screen.At_Next_Beat = [&] {
            Write_Master(pty, frame.substr(40));
            Wait_In_System_Buffer(pty);
        };
    };
    ASSERT_TRUE(Serve_Until([] { return Screen_Pace::Ms_To_Next_Beat() >= 30; }));
    Write_Master(pty, Frame_Of('a'));
    ASSERT_TRUE(Serve_Reads(stream, 2));
    EXPECT_EQ(stream.reads.back(), frame);
    EXPECT_EQ(screen.raised_in_beat, (std::vector<bool>{false, true}));
    EXPECT_TRUE(stream.end.Resting());

    // A rest that brought nothing ends the resting: the next frame is
    // raised as it comes.
    ASSERT_TRUE(screen.Serve_Beats(2));
    EXPECT_FALSE(stream.end.Resting());
    Write_Master(pty, Frame_Of('c'));
    ASSERT_TRUE(Serve_Reads(stream, 3));
    EXPECT_EQ(stream.reads.back(), Frame_Of('c'));
    EXPECT_EQ(screen.raised_in_beat, (std::vector<bool>{false, true, false}));
}

TEST(Receive_Rest, AWriteEndsTheRestAndTheFramesThatShowItsEffectAreRaisedAsTheyCome)
{
    // A key's command: the frame that shows what it changed is not held back
    // (a screen that was quiet shows it at once, a key waiting for the next
    // frame is free again). The program's clock stands until the test moves
    // it past the line's time of three frames (12 ms at 230400).
    Resting_Stream resting;
    ASSERT_TRUE(resting.Start());
    auto& [clock, pty, ports, stream] = resting;
    Send_And_Serve(pty, Frame_Of('b')); // held by the rest

    // The rest ends with the write: what it held is raised from the event
    // loop, and so is each frame after it.
    ASSERT_TRUE(stream.end.Output("R"));
    EXPECT_EQ(Read_Master(pty, 1), "R");
    EXPECT_FALSE(stream.end.Resting());
    EXPECT_EQ(stream.reads.size(), 1u); // not from inside the write
    ASSERT_TRUE(Serve_Reads(stream, 2));
    EXPECT_EQ(stream.reads.back(), Frame_Of('b'));
    Write_Master(pty, Frame_Of('c'));
    ASSERT_TRUE(Serve_Reads(stream, 3));
    EXPECT_EQ(stream.reads.back(), Frame_Of('c'));
    EXPECT_FALSE(stream.end.Resting());

    // Three frames' time after the write the rests go on.
    clock.Advance_Ms(12);
    Write_Master(pty, Frame_Of('d'));
    ASSERT_TRUE(Serve_Reads(stream, 4));
    EXPECT_EQ(stream.reads.back(), Frame_Of('d'));
    EXPECT_TRUE(stream.end.Resting());
}

TEST(Receive_Rest, EndingARestNowHandsOverWhatWaitsAndARestWithoutAWholeFrameGoesOn)
{
    Resting_Stream resting;
    ASSERT_TRUE(resting.Start());
    auto& [clock, pty, ports, stream] = resting;

    // Nothing came yet, or no whole frame: the rest goes on, and the line
    // stays unwatched.
    stream.end.Hand_Over_Waiting();
    EXPECT_TRUE(stream.end.Resting());
    Send_And_Serve(pty, Frame_Of('b').substr(0, 40));
    stream.end.Hand_Over_Waiting();
    EXPECT_TRUE(stream.end.Resting());
    Send_And_Serve(pty, Frame_Of('b').substr(40));
    EXPECT_EQ(stream.reads.size(), 1u);

    // A frame waits: it is raised at once, and the next rest begins.
    stream.end.Hand_Over_Waiting();
    ASSERT_EQ(stream.reads.size(), 2u);
    EXPECT_EQ(stream.reads.back(), Frame_Of('b'));
    EXPECT_TRUE(stream.end.Resting());
}
