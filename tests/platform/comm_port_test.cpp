/*
 * Drives Comm_Port over a pseudo-terminal pair: the test plays the device on the master end while
 * the port opens the slave path that Com_Port_Setup ties to a COM number. Received bytes are seen
 * by two routes, either polled with InBufferCount and Input, or announced by the OnComm signal,
 * for which a test has to run the Qt event loop. The waiting loops carry a time limit, so a lost
 * byte fails the test instead of hanging it.
 */
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <gtest/gtest.h>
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

#include "platform/clock.h"
#include "platform/comm_port.h"
#include "support/com_ports.h"
#include "support/manual_clock.h"
#include "support/pty_pair.h"
#include "support/wait_bound.h"

namespace {

// A short write fails the test, but ASSERT_EQ returns only from this helper: the caller's next
// lines still run.
void Write_Master(const Pty_Pair& pty, const std::string& bytes)
{
    ASSERT_EQ(::write(pty.Master_Fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Gathers until at least the wanted count is there or time runs out. The result can be shorter
// after a timeout, or longer because one read takes up to 256 bytes, so callers compare the whole
// string. The time is checked only between reads, so the limit holds only while a read of the
// master does not block.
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
        // Short waits keep the loop coming back to the time check even when nothing arrives.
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
    // Choosing a number succeeds even when its device is missing; the refusal comes at the
    // opening.
    ASSERT_TRUE(port.Set_CommPort(2));
    EXPECT_FALSE(port.Set_PortOpen(true));
    EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Missing);
    EXPECT_TRUE(port.Refusal_Text().contains(QStringLiteral("COM2 (/nonexistent/ttyUSB9) does not exist")));

    ASSERT_TRUE(port.Set_CommPort(3)); // no device at all
    EXPECT_FALSE(port.Set_PortOpen(true));
    EXPECT_EQ(port.Refusal_Text(), QStringLiteral("COM3 has no device"));

    // The plain file exists and can be opened, so neither a missing path nor a failed open can
    // explain this refusal: the port must tell that it is no serial line.
    ASSERT_TRUE(port.Set_CommPort(4));
    EXPECT_FALSE(port.Set_PortOpen(true));
    EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Not_A_Port);

    ASSERT_TRUE(port.Set_CommPort(1));
    ASSERT_TRUE(port.Set_PortOpen(true));
    EXPECT_FALSE(port.Set_CommPort(2)); // not while open

    Comm_Port other;
    other.Set_CommPort(1);
    // Both objects name the same slave path, and the first still has it open. Once the first
    // closes, the second opens without choosing its number again.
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
    // Both ends of a pseudo-terminal share one set of line settings, so the master shows the speed
    // that was set through the slave.
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));

    const struct {
        const char* text;
        speed_t speed;
    } good[] = {{"115200,N,8,1", B115200}, {"57600,N,8,1", B57600}, {"38400,N,8,1", B38400}, {"230400,N,8,1", B230400}};
    // The port stays open through this loop, so each accepted text must change the line at once
    // and not at the next opening.
    for (const auto& c : good) {
        ASSERT_TRUE(port.Set_Settings(c.text)) << c.text;
        ASSERT_EQ(tcgetattr(pty.Master_Fd(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.text;
        EXPECT_EQ(Comm_Port::Baud_Of_Settings(c.text) > 0, true);
    }
    // The texts fail in different ways: too few or too many fields, an unlisted speed, a wrong
    // parity letter, nine data bits, three stop bits, a minus sign, a word for a number.
    for (const char* bad : {"", "115200", "12345,N,8,1", "115200,X,8,1", "115200,N,9,1", "115200,N,8,3", "-9600,N,8,1",
                            "115200,N,8,1,1", "abc,N,8,1"}) {
        EXPECT_FALSE(port.Set_Settings(bad)) << bad;
        EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Bad_Settings);
    }
    // 230400 was the last text accepted, at the end of the good list.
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

    // Every byte value is sent because a line left in cooked mode would change or swallow some of
    // them, such as carriage return, XON/XOFF or the interrupt character.
    std::string all_bytes;
    for (int b = 0; b < 256; ++b)
        all_bytes += static_cast<char>(b);
    Write_Master(pty, all_bytes);
    ASSERT_TRUE(Wait_Count(port, 256));

    // InputLen caps one Input call: 1 takes byte 0, then 86 takes bytes 1 to 86, which leaves 256
    // - 87 = 169 waiting.
    port.Set_InputLen(1);
    EXPECT_EQ(port.Input(), std::string(1, '\0'));
    port.Set_InputLen(86);
    EXPECT_EQ(port.Input(), all_bytes.substr(1, 86));
    EXPECT_EQ(port.InBufferCount(), 256 - 87);
    port.Set_InputLen(0); // all that waits
    EXPECT_EQ(port.Input(), all_bytes.substr(87));
    EXPECT_EQ(port.Input(), std::string());

    Write_Master(pty, "stale");
    // The five bytes must be counted before the clearing; otherwise they could arrive after it and
    // the zero below would prove nothing.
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
    // The length is given because the second byte is NUL, where a string built from the bare
    // literal would stop after "a". The escape \xa1 ends at I, which is no hex digit.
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
    // Sent between a close and the next opening, which must drop this waiting input. Output still
    // under way is another matter: the next test demands that an opening leaves it alone.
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
    // The loss depends on timing, hence 200 rounds. Each end closes before the other opens, since
    // a device already open is refused as in use. The master is read only after the loop, so 400
    // bytes wait there and the comparison checks order as well as number.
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
    // Read length and threshold are equal, so one event hands over one whole 86-byte frame.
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
    // 85 + 1 + 3 * 86 = 344 bytes make exactly four reads. The last three frames came in a single
    // write, so the port must raise again for the backlog without waiting for new bytes.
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
    // 200 bytes are past the threshold and stay untaken. Up to three calls leave room for the
    // write arriving in pieces, while a port that kept raising for the same bytes would go far
    // beyond that in 200 ms.
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 3);
}

TEST(Comm_Port, AHeldWatchRaisesNothingUntilItsFramesAreRaisedInOneCallOrItIsReleased)
{
    // A reader that takes several frames a wake holds the watch: the line's
    // bytes wait in the system's buffer, unannounced.
    Pty_Pair pty;
    Com_Port_Setup ports({{1, pty.Slave_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    port.Set_InputLen(4);
    port.Set_RThreshold(4);
    std::vector<std::string> reads;
    std::vector<quint64> wakes;
    int closes = 0;
    QObject::connect(&port, &Comm_Port::OnComm, [&] { reads.push_back(port.Input()); });
    QObject::connect(&port, &Comm_Port::Woken, [&](quint64 bytes) { wakes.push_back(bytes); });
    QObject::connect(&port, &Comm_Port::Closed, [&] { ++closes; });
    ASSERT_TRUE(port.Set_PortOpen(true));

    port.Hold_Watch(true);
    Write_Master(pty, "abcdefgh");
    // The bytes must have reached the slave before the event loop runs, or the silence checked
    // below would only mean that nothing had come yet.
    ASSERT_TRUE(pty.Wait_Slave_Readable(Wait_Bound(5000)));
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(wakes.empty());

    // Taken in and raised frame after frame within the one call.
    ASSERT_EQ(port.InBufferCount(), 8);
    // No event loop runs between this call and the check, so both events must be raised before it
    // returns: 8 bytes waiting, then 4, then none.
    port.Raise_Waiting();
    EXPECT_EQ(reads, (std::vector<std::string>{"abcd", "efgh"}));

    // Released, the line raises as it comes, each wake saying what it found.
    port.Hold_Watch(false);
    Write_Master(pty, "ijkl");
    QDeadlineTimer deadline(Wait_Bound(5000));
    while (reads.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads.back(), "ijkl");
    // Summed because four bytes may take more than one wake. The total also shows that the eight
    // bytes polled under the hold were not reported as a wake.
    EXPECT_EQ(std::accumulate(wakes.begin(), wakes.end(), quint64{0}), 4u);

    // A close says so, and the port opened again watches its line.
    port.Hold_Watch(true);
    // Closed with the hold still on. Nothing releases it afterwards, so "mnop" is raised only if
    // the hold ends with the opening it was set in.
    port.Set_PortOpen(false);
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(port.Set_PortOpen(true));
    Write_Master(pty, "mnop");
    deadline = QDeadlineTimer(Wait_Bound(5000));
    while (reads.size() < 4 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(reads.size(), 4u);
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
    // Each way gets a fresh pair and port, and its Notice is the first call on the port after the
    // device has gone, so that route alone has to discover the loss.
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
        // The port must have counted the three bytes before the master closes; they are the ones
        // Input still hands out after the loss.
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
            // A monotonic reading still at 0 shows that the 60000 ms wait used up none of the
            // clock's time.
            EXPECT_EQ(clock.Monotonic_Ms(), 0);
        }
        // The calls above met the same dead line again, yet the loss is announced once only.
        EXPECT_EQ(gone, 1);
        // The device is not there to open. (Its name is free again: a test
        // running beside this one may have got it for a pseudo-terminal of
        // its own, which is not to be touched.)
        if (::access(pty.Slave_Path().c_str(), F_OK) != 0) {
            EXPECT_FALSE(port.Set_PortOpen(true));
        }
        // Closing a port that is already closed counts as success.
        EXPECT_TRUE(port.Set_PortOpen(false));
    }
}

TEST(Comm_Port, ClosingPutsTheLineSettingsBackAsTheyWereFound)
{
    // A terminal named by mistake in the COM table: cooked, echoing, 38400 baud.
    Pty_Pair pty;
    {
        // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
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
        // The speeds are set after c_cflag because Linux keeps the speed bits in that field, and
        // the plain assignment above would wipe them.
        cfsetispeed(&cooked, B38400);
        cfsetospeed(&cooked, B38400);
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &cooked), 0);
        ::close(slave);
    }
    termios before{};
    // The reference is read back from the line and not copied from cooked, since a driver need not
    // keep every flag as asked.
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &before), 0);
    Com_Port_Setup ports({{1, pty.Slave_Path()}});

    Comm_Port port;
    port.Set_CommPort(1);
    ASSERT_TRUE(port.Set_Settings("115200,N,8,1"));
    ASSERT_TRUE(port.Set_PortOpen(true));
    termios open{};
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &open), 0);
    EXPECT_EQ(open.c_lflag & (ICANON | ECHO), 0u); // raw while the program has it
    // A second change while open: closing must go back to the 38400 found at the opening, not to
    // the 115200 in force before this call.
    ASSERT_TRUE(port.Set_Settings("57600,N,8,1"));
    ASSERT_TRUE(port.Set_PortOpen(false));

    termios after{};
    ASSERT_EQ(tcgetattr(pty.Master_Fd(), &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
    // Compared with the constant as well, so that two equal but wrong readings cannot pass.
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B38400));
    // The control characters include VMIN and VTIME, which govern raw reads and so are easily left
    // changed.
    EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc));
}
