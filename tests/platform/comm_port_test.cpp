#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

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

std::string Read_Master(const Pty_Pair& pty, size_t wanted, int timeout_ms = 2000)
{
    std::string got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < wanted && timer.elapsed() < timeout_ms) {
        char buffer[256];
        const ssize_t n = ::read(pty.Master_Fd(), buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// Waits (without the event loop) until the port holds `count` bytes.
bool Wait_Count(Comm_Port& port, int count, int timeout_ms = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (port.InBufferCount() < count) {
        if (timer.elapsed() > timeout_ms)
            return false;
        port.Wait_For_Input(5);
    }
    return true;
}

} // namespace

TEST(Comm_Port, RefusesMissingBusyAndNonSerialDevicesWithAReason)
{
    Pty_Pair pty;
    QTemporaryDir dir;
    const QString plain_file = dir.filePath(QStringLiteral("not-a-port"));
    QFile(plain_file).open(QIODevice::WriteOnly);
    Com_Port_Setup ports({{1, pty.Slave_Path()}, {2, "/nonexistent/ttyUSB9"}, {4, plain_file.toStdString()}});

    Comm_Port port;
    ASSERT_TRUE(port.Set_CommPort(2));
    EXPECT_FALSE(port.Set_PortOpen(true));
    EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Missing);
    EXPECT_TRUE(port.Refusal_Text().contains(QStringLiteral("COM2 (/nonexistent/ttyUSB9) does not exist")));

    ASSERT_TRUE(port.Set_CommPort(3)); // no device at all
    EXPECT_FALSE(port.Set_PortOpen(true));
    EXPECT_EQ(port.Refusal_Text(), QStringLiteral("COM3 has no device"));

    ASSERT_TRUE(port.Set_CommPort(4));
    EXPECT_FALSE(port.Set_PortOpen(true));
    EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Not_A_Port);

    ASSERT_TRUE(port.Set_CommPort(1));
    ASSERT_TRUE(port.Set_PortOpen(true));
    EXPECT_FALSE(port.Set_CommPort(2)); // not while open

    Comm_Port other;
    other.Set_CommPort(1);
    EXPECT_FALSE(other.Set_PortOpen(true));
    EXPECT_EQ(other.Last_Refusal(), Comm_Port::Refusal::In_Use);
    EXPECT_TRUE(other.Refusal_Text().contains(QStringLiteral("in use")));

    port.Set_PortOpen(false);
    EXPECT_TRUE(other.Set_PortOpen(true));
}

TEST(Comm_Port, SettingsAreCheckedAndSetTheLineSpeed)
{
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    ASSERT_TRUE(port.Set_Settings("19200,N,8,1"));
    ASSERT_TRUE(port.Set_PortOpen(true));
    termios tio{};
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));

    const struct {
        const char* text;
        speed_t speed;
    } good[] = {{"115200,N,8,1", B115200}, {"57600,N,8,1", B57600}, {"38400,N,8,1", B38400}, {"230400,N,8,1", B230400}};
    for (const auto& c : good) {
        ASSERT_TRUE(port.Set_Settings(c.text)) << c.text;
        ASSERT_EQ(tcgetattr(pty.Master_Fd(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.text;
        EXPECT_EQ(Comm_Port::Baud_Of_Settings(c.text) > 0, true);
    }
    for (const char* bad : {"", "115200", "12345,N,8,1", "115200,X,8,1", "115200,N,9,1", "115200,N,8,3", "-9600,N,8,1",
                            "115200,N,8,1,1", "abc,N,8,1"}) {
        EXPECT_FALSE(port.Set_Settings(bad)) << bad;
        EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Bad_Settings);
    }
    EXPECT_EQ(port.Settings(), "230400,N,8,1"); // a refused text changes nothing
}

TEST(Comm_Port, PolledReadsSeeBytesWithoutTheEventLoop)
{
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    port.Set_Settings("57600,N,8,1");
    ASSERT_TRUE(port.Set_PortOpen(true));

    std::string all_bytes;
    for (int b = 0; b < 256; ++b)
        all_bytes += static_cast<char>(b);
    Write_Master(pty, all_bytes);
    ASSERT_TRUE(Wait_Count(port, 256));

    port.Set_InputLen(1);
    EXPECT_EQ(port.Input(), std::string(1, '\0'));
    port.Set_InputLen(86);
    EXPECT_EQ(port.Input(), all_bytes.substr(1, 86));
    EXPECT_EQ(port.InBufferCount(), 256 - 87);
    port.Set_InputLen(0); // all that waits
    EXPECT_EQ(port.Input(), all_bytes.substr(87));
    EXPECT_EQ(port.Input(), std::string());

    Write_Master(pty, "stale");
    ASSERT_TRUE(Wait_Count(port, 5));
    port.Clear_Input();
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST(Comm_Port, OutputReachesTheDeviceByteForByte)
{
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    EXPECT_FALSE(port.Output("I")); // closed: the command is lost
    ASSERT_TRUE(port.Set_PortOpen(true));
    const std::string commands = std::string("a\x00\xa1IUDB", 7);
    ASSERT_TRUE(port.Output(commands));
    EXPECT_EQ(Read_Master(pty, commands.size()), commands);
}

TEST(Comm_Port, OpeningForgetsWhatCameWhileClosed)
{
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    ASSERT_TRUE(port.Set_PortOpen(true));
    port.Set_PortOpen(false);
    Write_Master(pty, "old bytes");
    ASSERT_TRUE(port.Set_PortOpen(true));
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST(Comm_Port, OpeningKeepsWhatAnotherEndOfTheLineJustSent)
{
    // The main end's closing command and the transfer end's first letter, in
    // turn: each hand-over must carry both, in order. (A flush of the output
    // at the opening lost the other end's byte now and then.)
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port main_end;
    Comm_Port own_end;
    main_end.Set_CommPort(1);
    own_end.Set_CommPort(1);
    std::string sent;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(main_end.Set_PortOpen(true));
        ASSERT_TRUE(main_end.Output("C"));
        main_end.Set_PortOpen(false);
        ASSERT_TRUE(own_end.Set_PortOpen(true));
        ASSERT_TRUE(own_end.Output("G"));
        own_end.Set_PortOpen(false);
        sent += "CG";
    }
    EXPECT_EQ(Read_Master(pty, sent.size(), 5000), sent);
}

TEST(Comm_Port, RaisesTheReceiveEventPerThresholdAndCatchesUpABacklog)
{
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    port.Set_InputLen(86);
    port.Set_RThreshold(86);
    ASSERT_TRUE(port.Set_PortOpen(true));

    std::vector<std::string> reads;
    QObject::connect(&port, &Comm_Port::OnComm, [&] {
        EXPECT_EQ(port.CommEvent(), Comm_Port::Event_Receive);
        reads.push_back(port.Input());
    });

    Write_Master(pty, std::string(85, 'a'));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(reads.empty()); // below the threshold

    // One byte completes the first read; three more frames arrive at once.
    Write_Master(pty, std::string(1, 'b') + std::string(86, 'c') + std::string(86, 'd') + std::string(86, 'e'));
    timer.restart();
    while (reads.size() < 4 && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0], std::string(85, 'a') + "b");
    EXPECT_EQ(reads[3], std::string(86, 'e'));
}

TEST(Comm_Port, AHandlerThatTakesNothingIsNotCalledAgainUntilNewBytes)
{
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    port.Set_RThreshold(86);
    ASSERT_TRUE(port.Set_PortOpen(true));
    int calls = 0;
    QObject::connect(&port, &Comm_Port::OnComm, [&] { ++calls; }); // busy: ignores the data
    Write_Master(pty, std::string(200, 'x'));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 3);
}

TEST(Comm_Port, AVanishedDeviceClosesThePortAtOnceWhereverItIsNoticedAndSaysSo)
{
    // The device goes away (the pseudo-terminal's master closes: the port
    // polls as hung up, reads end of file, writes fail with EIO) while the
    // program idles in the event loop, waits on the line, or writes.
    const struct {
        const char* Where;
        std::function<void(Comm_Port&)> Notice;
    } ways[] = {
        {"the event loop", [](Comm_Port& port) {
             QElapsedTimer timer;
             timer.start();
             while (port.PortOpen() && timer.elapsed() < Wait_Bound(5000))
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
         }},
        {"a wait", [](Comm_Port& port) {
             // It ends with the device, not after its minute.
             QElapsedTimer timer;
             timer.start();
             EXPECT_FALSE(port.Wait_For_Input(60000));
             EXPECT_LT(timer.elapsed(), 30000);
         }},
        {"a write", [](Comm_Port& port) { EXPECT_FALSE(port.Output("I")); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Where);
        Pty_Pair pty;
        Com_Port_Setup ports({{1, pty.Slave_Path()}});
        Comm_Port port;
        port.Set_CommPort(1);
        port.Set_RThreshold(86);
        int gone = 0;
        QObject::connect(&port, &Comm_Port::Device_Gone, [&gone] { ++gone; });
        ASSERT_TRUE(port.Set_PortOpen(true));
        Write_Master(pty, "abc");
        ASSERT_TRUE(Wait_Count(port, 3));
        pty.Close();

        way.Notice(port);
        EXPECT_FALSE(port.PortOpen());
        EXPECT_EQ(gone, 1);
        EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Gone);
        EXPECT_EQ(port.Refusal_Text(),
                  QStringLiteral("COM1 (%1) went away: unplugged, or the line hung up").arg(QString::fromStdString(pty.Slave_Path())));
        port.Set_InputLen(0);
        EXPECT_EQ(port.Input(), "abc"); // what came before stays readable
        EXPECT_EQ(port.Input(), "");
        {
            // Every later look ends at once: no wait is spent on the line.
            Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
            EXPECT_FALSE(port.Wait_For_Input(60000));
            EXPECT_FALSE(port.Output("I"));
            EXPECT_EQ(port.InBufferCount(), 0);
            EXPECT_EQ(clock.Monotonic_Ms(), 0);
        }
        EXPECT_EQ(gone, 1);
        // The device is not there to open. (Its name is free again: a test
        // running beside this one may have got it for a pseudo-terminal of
        // its own, which is not to be touched.)
        if (::access(pty.Slave_Path().c_str(), F_OK) != 0) {
            EXPECT_FALSE(port.Set_PortOpen(true));
        }
        EXPECT_TRUE(port.Set_PortOpen(false));
    }
}

TEST(Comm_Port, ClosingPutsTheLineSettingsBackAsTheyWereFound)
{
    // A terminal named by mistake in the COM table: cooked, echoing, 38400 baud.
    Pty_Pair pty;
    {
        const int slave = ::open(pty.Slave_Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        termios cooked{};
        ASSERT_EQ(tcgetattr(slave, &cooked), 0);
        cooked.c_iflag = ICRNL | IXON;
        cooked.c_oflag = OPOST | ONLCR;
        cooked.c_cflag = CS8 | CREAD | HUPCL;
        cooked.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK;
        cooked.c_cc[VMIN] = 1;
        cooked.c_cc[VTIME] = 0;
        cfsetispeed(&cooked, B38400);
        cfsetospeed(&cooked, B38400);
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &cooked), 0);
        ::close(slave);
    }
    termios before{};
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &before), 0);
    Com_Port_Setup ports({{1, pty.Slave_Path()}});

    Comm_Port port;
    port.Set_CommPort(1);
    ASSERT_TRUE(port.Set_Settings("115200,N,8,1"));
    ASSERT_TRUE(port.Set_PortOpen(true));
    termios open{};
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &open), 0);
    EXPECT_EQ(open.c_lflag & (ICANON | ECHO), 0u); // raw while the program has it
    ASSERT_TRUE(port.Set_Settings("57600,N,8,1"));
    ASSERT_TRUE(port.Set_PortOpen(false));

    termios after{};
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B38400));
    EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc));
}

namespace {

// A streaming port at 230400 baud with a frame-sized threshold, whose
// receive events each take one frame and note what waited at the event.
struct Streaming_Port {
    explicit Streaming_Port(const std::string& settings, int rest_ms)
    {
        port.Set_CommPort(1);
        port.Set_Settings(settings);
        port.Set_InputLen(86);
        port.Set_RThreshold(86);
        port.Set_Receive_Rest(rest_ms);
        QObject::connect(&port, &Comm_Port::OnComm, [this] {
            waiting.push_back(port.InBufferCount());
            reads.push_back(port.Input());
            if (At_Next_Read) {
                const std::function<void()> act = std::move(At_Next_Read);
                At_Next_Read = nullptr;
                act();
            }
        });
    }
    Comm_Port port;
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

// Waits until the device's bytes are in the port's system buffer, seen from a
// second opening of the port that reads nothing.
void Wait_In_System_Buffer(const Pty_Pair& pty)
{
    const int look = ::open(pty.Slave_Path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(look, 0);
    pollfd p{look, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, Wait_Bound(5000)), 1);
    ::close(look);
}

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
        return Serve_Reads(stream, 1) && stream.port.Resting();
    }
    Manual_Clock clock{QDateTime(QDate(2026, 12, 16), QTime(5, 0), Qt::UTC)};
    Pty_Pair pty;
    Com_Port_Setup ports{{{1, pty.Slave_Path()}}};
    Streaming_Port stream{"230400,N,8,1", 10};
};

} // namespace

TEST(Comm_Port, AStreamingRestHandsOverWhatCameInOneEventInOrderAndAQuietLineRaisesAtOnce)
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
    EXPECT_TRUE(stream.port.Resting());
    Send_And_Serve(pty, Frame_Of('d'));
    EXPECT_EQ(stream.reads.size(), 3u);
    clock.Advance_Ms(10);
    ASSERT_TRUE(Serve_Reads(stream, 4));
    EXPECT_EQ(stream.reads.back(), Frame_Of('d'));

    // A rest that brought nothing ends the resting: after the quiet spell a
    // frame raises with the clock standing, and a rest follows it.
    clock.Advance_Ms(10);
    QDeadlineTimer deadline(Wait_Bound(5000));
    while (stream.port.Resting() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(stream.port.Resting());
    Write_Master(pty, Frame_Of('e'));
    ASSERT_TRUE(Serve_Reads(stream, 5));
    EXPECT_EQ(stream.reads.back(), Frame_Of('e'));
    EXPECT_EQ(stream.waiting.back(), 86);
    EXPECT_TRUE(stream.port.Resting());

    // Closing ends a rest; the port opened again watches its line.
    stream.port.Set_PortOpen(false);
    EXPECT_FALSE(stream.port.Resting());
    ASSERT_TRUE(stream.port.Set_PortOpen(true));
    Write_Master(pty, Frame_Of('f'));
    ASSERT_TRUE(Serve_Reads(stream, 6));
    EXPECT_EQ(stream.reads.back(), Frame_Of('f'));
}

TEST(Comm_Port, ARestThatBroughtMoreThanTheLineCarriesIsFollowedByNoRestUntilTheProgramKeepsUp)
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
    ASSERT_TRUE(stream.port.Resting());
    std::string backlog;
    for (char c = 'b'; c <= 'g'; ++c) // six frames: 516 bytes, over twice the rest's line
        backlog += Frame_Of(c);
    Send_And_Serve(pty, backlog);
    clock.Advance_Ms(10);
    ASSERT_TRUE(Serve_Reads(stream, 7));
    EXPECT_EQ(stream.reads.back(), Frame_Of('g'));
    EXPECT_FALSE(stream.port.Resting());

    // Not resting, the next frame is taken as it comes, with the clock
    // standing; a wake that found only that frame shows the program keeps
    // up, and the rests begin again.
    Write_Master(pty, Frame_Of('h'));
    ASSERT_TRUE(Serve_Reads(stream, 8));
    EXPECT_EQ(stream.reads.back(), Frame_Of('h'));
    EXPECT_TRUE(stream.port.Resting());
    Send_And_Serve(pty, Frame_Of('i'));
    EXPECT_EQ(stream.reads.size(), 8u);
    clock.Advance_Ms(10);
    ASSERT_TRUE(Serve_Reads(stream, 9));
    EXPECT_EQ(stream.reads.back(), Frame_Of('i'));
}

TEST(Comm_Port, AStreamingRestIsTakenOnlyWhereTwoFramesFitInItAndNotInAWaitThatServesEvents)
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
        EXPECT_EQ(stream.port.Resting(), c.rests);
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
// streaming port's rest runs to it. Made before the port, watching it after:
// the port's work at each beat runs between the two of its own, so the
// screen knows which of the port's frames were raised in a beat's wake.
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
        QObject::connect(&stream.port, &Comm_Port::OnComm, &beat_owner, [this] { raised_in_beat.push_back(in_beat); });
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
    std::function<void()> At_Next_Beat; // done once, after the port's work at a beat
};

} // namespace

TEST(Comm_Port, WhereAPacedWindowIsShownARestEndsAtTheScreensBeatInItsWakeAtEveryLineSpeed)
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

TEST(Comm_Port, ARestThatBroughtPartOfAFrameGoesOnAndTheFrameIsRaisedWholeAtALaterBeat)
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
    EXPECT_TRUE(stream.port.Resting());

    // A rest that brought nothing ends the resting: the next frame is
    // raised as it comes.
    ASSERT_TRUE(screen.Serve_Beats(2));
    EXPECT_FALSE(stream.port.Resting());
    Write_Master(pty, Frame_Of('c'));
    ASSERT_TRUE(Serve_Reads(stream, 3));
    EXPECT_EQ(stream.reads.back(), Frame_Of('c'));
    EXPECT_EQ(screen.raised_in_beat, (std::vector<bool>{false, true, false}));
}

TEST(Comm_Port, AWriteEndsTheRestAndTheFramesThatShowItsEffectAreRaisedAsTheyCome)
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
    ASSERT_TRUE(stream.port.Output("R"));
    EXPECT_EQ(Read_Master(pty, 1), "R");
    EXPECT_FALSE(stream.port.Resting());
    EXPECT_EQ(stream.reads.size(), 1u); // not from inside the write
    ASSERT_TRUE(Serve_Reads(stream, 2));
    EXPECT_EQ(stream.reads.back(), Frame_Of('b'));
    Write_Master(pty, Frame_Of('c'));
    ASSERT_TRUE(Serve_Reads(stream, 3));
    EXPECT_EQ(stream.reads.back(), Frame_Of('c'));
    EXPECT_FALSE(stream.port.Resting());

    // Three frames' time after the write the rests go on.
    clock.Advance_Ms(12);
    Write_Master(pty, Frame_Of('d'));
    ASSERT_TRUE(Serve_Reads(stream, 4));
    EXPECT_EQ(stream.reads.back(), Frame_Of('d'));
    EXPECT_TRUE(stream.port.Resting());
}

TEST(Comm_Port, EndingARestNowHandsOverWhatWaitsAndARestWithoutAWholeFrameGoesOn)
{
    Resting_Stream resting;
    ASSERT_TRUE(resting.Start());
    auto& [clock, pty, ports, stream] = resting;

    // Nothing came yet, or no whole frame: the rest goes on, and the line
    // stays unwatched.
    stream.port.End_Rest_Now();
    EXPECT_TRUE(stream.port.Resting());
    Send_And_Serve(pty, Frame_Of('b').substr(0, 40));
    stream.port.End_Rest_Now();
    EXPECT_TRUE(stream.port.Resting());
    Send_And_Serve(pty, Frame_Of('b').substr(40));
    EXPECT_EQ(stream.reads.size(), 1u);

    // A frame waits: it is raised at once, and the next rest begins.
    stream.port.End_Rest_Now();
    ASSERT_EQ(stream.reads.size(), 2u);
    EXPECT_EQ(stream.reads.back(), Frame_Of('b'));
    EXPECT_TRUE(stream.port.Resting());
}
