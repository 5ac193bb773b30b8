// The serial link against Test_Ecu on a pseudo-terminal: the program's own
// port, real bytes, real timing.
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "core/broadcasts.h"
#include "core/debug_log.h"
#include "core/link_window.h"
#include "core/shell_services.h"
#include "core/shutdown.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "ecu/ecu_port.h"
#include "ecu/sim/port_sim.h"
#include "ecu/sim/sim_end.h"
#include "ecu/tables.h"
#include "platform/comm_port.h"
#include "platform/clock.h"
#include "support/debug_log_lines.h"
#include "support/frame_builder.h"
#include "support/manual_clock.h"
#include "support/real_time_clock.h"
#include "support/serial_fixture.h"
#include "support/wait_bound.h"

namespace {

// Throws away what comes until nothing has come for 50 ms.
bool Line_Falls_Quiet()
{
    for (int tries = 0; tries < 100; ++tries) {
        PORT().Clear_Input();
        if (!PORT().Wait_For_Input(50))
            return true;
    }
    return false;
}

// A screen that checks every frame it is handed.
class Frame_Checking_Window : public Link_Window {
public:
    QString Caption() const override { return QStringLiteral("checker"); }
    void Process_Link_Data() override {}
    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool) override
    {
        ++Frames;
        if (Live_Frame.End_Marker != 'T' || Live_Frame.Page_Echo != Expected_Page || Live_Frame.Chip_Code != 30
            || (Cell_5_Is_T && Live_Frame.Cells_A[5] != 'T')) {
            if (++Wrong_Frames == 1)
                First_Wrong = Hex(Live_Frame.Bytes(), Frame_Length) + " after " + Hex(Last_Right.data(), Frame_Length);
        } else {
            std::copy(Live_Frame.Bytes(), Live_Frame.Bytes() + Frame_Length, Last_Right.begin());
        }
    }
    static std::string Hex(const uint8_t* bytes, int count)
    {
        std::string text;
        char digits[4];
        for (int i = 0; i < count; ++i) {
            std::snprintf(digits, sizeof digits, "%02x ", bytes[i]);
            text += digits;
        }
        return text;
    }
    std::string First_Wrong; // the first wrong frame and the right one before it, for the failure's message
    std::array<uint8_t, Frame_Length> Last_Right{};
    int Frames = 0;
    int Wrong_Frames = 0;
    int Expected_Page = 0;
    bool Cell_5_Is_T = true;
};

// The real clock, except that once armed it jumps seven whole seconds ahead
// after the given real time: a search reaches its overall limit at once,
// while the milliseconds fields its short waits test stay as they were.
class Skipping_Clock final : public Real_Time_Clock {
public:
    Skipping_Clock() { real_.start(); }
    void Arm(int after_ms) { due_ms_ = real_.elapsed() + after_ms; }
    int64_t Utc_Ms() override { return Real_Time_Clock::Utc_Ms() + Offset_Ms(); }
    int64_t Monotonic_Ms() override { return Real_Time_Clock::Monotonic_Ms() + Offset_Ms(); }

private:
    int64_t Offset_Ms()
    {
        if (due_ms_ >= 0 && real_.elapsed() >= due_ms_) {
            offset_ms_ += 7000;
            due_ms_ = -1;
        }
        return offset_ms_;
    }
    QElapsedTimer real_;
    int64_t due_ms_ = -1;
    int64_t offset_ms_ = 0;
};

// The real clock, except that the first wait on the line stands still for
// `hold_ms` before it looks, as a program held up by a busy machine would,
// while the ECU goes on sending.
class Stalling_Clock final : public Real_Time_Clock {
public:
    explicit Stalling_Clock(int hold_ms) : hold_ms_(hold_ms) {}
    bool Wait_Readable(int fd, int ms) override
    {
        if (!Held) {
            Held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms_));
        }
        return Real_Time_Clock::Wait_Readable(fd, ms);
    }
    bool Held = false;

private:
    const int hold_ms_;
};

class Serial_Link_Test : public Serial_Fixture {
protected:
    static void Run_For_Ms(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Opens COM2 on another device, at the fixture's speed.
    void Switch_To(Test_Ecu& device)
    {
        ports.Point(2, device.Slave_Path());
        Close_Port();
        PORT().Set_CommPort(2);
        ASSERT_TRUE(Open_Port());
        // A device just started may take a while on a busy machine to put its
        // first bytes on the line; a search judges a line silent after half a
        // second without one.
        QElapsedTimer timer;
        timer.start();
        while (PORT().InBufferCount() == 0 && timer.elapsed() < 10000)
            PORT().Wait_For_Input(10);
    }
    void Switch_Back()
    {
        Close_Port();
        PORT().Set_CommPort(1);
        ASSERT_TRUE(Open_Port());
    }
    // The receive event's read when `bytes` come on the line right before a
    // frame of the device's own, with nothing waiting ahead of them.
    static std::string Receive_After(Test_Ecu& device, const std::string& bytes)
    {
        Quiet_Line(device);
        device.Insert_Before_Next_Frame(bytes);
        device.Resume_Streaming();
        QElapsedTimer timer;
        timer.start();
        while (PORT().InBufferCount() < static_cast<int>(bytes.size()) + 3 * Frame_Length && timer.elapsed() < 2000)
            PORT().Wait_For_Input(5);
        return Read_Comm_Frame();
    }
    // The line falls quiet between two frames, then the next frame loses its
    // first byte: whatever the machine's load, it is that frame that is hurt.
    static void Lose_First_Byte_Of_Next_Frame(Test_Ecu& device)
    {
        Quiet_Line(device);
        device.Drop_Next_Bytes(1);
        device.Resume_Streaming();
    }
    // The device stops between two frames and nothing of it waits any more.
    static void Quiet_Line(Test_Ecu& device)
    {
        device.Stop_Streaming();
        QElapsedTimer quiet;
        quiet.start();
        do
            PORT().Clear_Input();
        while (PORT().Wait_For_Input(30) && quiet.elapsed() < 2000);
    }
    static std::string Wait_And_Read_Comm_Frame()
    {
        QElapsedTimer timer;
        timer.start();
        while (PORT().InBufferCount() < Frame_Length && timer.elapsed() < 2000)
            PORT().Wait_For_Input(5);
        return Read_Comm_Frame();
    }
};

Test_Ecu_Options Unknown_Chip_Code_Device()
{
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Single_Chip;
    options.Single_Chip_Code = 99;
    return options;
}

} // namespace

TEST_F(Serial_Link_Test, CommandBytesOnTheWire)
{
    Send_Command(Page_Command_Table[29]);
    Send_Command(Page_Command_Table[64]);
    Send_Command(Cell_Command_Table[0]);
    Send_Command("C");
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(126) + Byte(161) + Byte(0) + "C", 2000));
    EXPECT_EQ(ecu.Received(), Byte(126) + Byte(161) + Byte(0) + "C");
}

TEST_F(Serial_Link_Test, GetFrameReadsTheNextWholeFrame)
{
    ecu.Set_Cell(Ecu_Chip::Fuel, 4, 0, 17);
    ecu.Select_Page(4);
    ecu.Set_Cursor(9);
    const std::string frame = Get_Frame();
    ASSERT_EQ(frame.size(), 86u);
    ASSERT_TRUE(Process_Frame(frame));
    EXPECT_EQ(Live_Frame.Page_Echo, 4);
    EXPECT_EQ(Live_Frame.Cursor_Cell, 9);
    EXPECT_EQ(Live_Frame.Cells_A[0], 17);
    EXPECT_EQ(Live_Frame.Chip_Code, 30);
    EXPECT_EQ(PORT().InputLen(), 86);
}

TEST_F(Serial_Link_Test, SynchronisesPastATInsideTheData)
{
    // Cells full of "T" make the hunt stop inside frames again and again.
    for (int cell = 0; cell < 32; cell += 3)
        ecu.Set_Cell(Ecu_Chip::Fuel, 0, cell, 'T');
    ASSERT_TRUE(ecu.Wait_For_Frames(2, 10000));
    Clear_Input(); // the frames from before the change
    for (int i = 0; i < 5; ++i) {
        const std::string frame = Synchronize_Frames();
        ASSERT_EQ(frame.size(), 86u);
        EXPECT_EQ(frame, ecu.Current_Frame());
    }
    EXPECT_TRUE(Debug_Log_Lines().last().endsWith(QStringLiteral(" - -Synchronizing-")));
}

TEST_F(Serial_Link_Test, ADroppedByteIsResynchronisedNotTaken)
{
    // With one byte lost, the read that follows has its "T" in 85th place:
    // a frame shifted by a byte, which must never be taken.
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 3, 99);
    ASSERT_TRUE(Wait_For_Frame_End());
    uint64_t searches = Serial.Resync_Count;
    Lose_First_Byte_Of_Next_Frame(ecu);
    std::string frame = Read_Frame();
    ASSERT_EQ(frame.size(), 86u);
    EXPECT_EQ(frame, ecu.Current_Frame());
    EXPECT_EQ(Serial.Resync_Count, searches + 1);

    // The receive event's read likewise.
    searches = Serial.Resync_Count;
    Lose_First_Byte_Of_Next_Frame(ecu);
    while (PORT().InBufferCount() < 2 * Frame_Length)
        PORT().Wait_For_Input(5);
    frame = Read_Comm_Frame();
    ASSERT_EQ(frame.size(), 86u);
    EXPECT_EQ(frame, ecu.Current_Frame());
    EXPECT_EQ(Serial.Resync_Count, searches + 1);
}

TEST_F(Serial_Link_Test, InsertedBytesAreResynchronised)
{
    ASSERT_TRUE(Wait_For_Frame_End());
    ecu.Insert_Before_Next_Frame("xy");
    const std::string frame = Read_Frame();
    EXPECT_EQ(frame, ecu.Current_Frame());
}

TEST_F(Serial_Link_Test, WaitForBytesEndsWhenMoreThanNHaveCome)
{
    // Default_Wait is 0 before any connection: more than 0 bytes suffices.
    ecu.Stop_Streaming();
    QCoreApplication::processEvents();
    PORT().Clear_Input();
    Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    ecu.Resume_Streaming();
    int64_t start = clock.Utc_Ms();
    Wait_For_Bytes(0);
    EXPECT_LT(clock.Utc_Ms() - start, 150);

    // A silent line: the wait gives up after 200 ms.
    ecu.Stop_Streaming();
    ASSERT_TRUE(Line_Falls_Quiet());
    start = clock.Utc_Ms();
    Wait_For_Bytes(30);
    EXPECT_GE(clock.Utc_Ms() - start, 200);
    EXPECT_LE(clock.Utc_Ms() - start, 210);
}

TEST_F(Serial_Link_Test, PureNoiseGivesTheEmptyTextAfterAbout200Ms)
{
    ecu.Stop_Streaming();
    Test_Ecu_Options noisy;
    noisy.Kind = Ecu_Kind::Noise;
    Test_Ecu noise(noisy);
    ports.Point(2, noise.Slave_Path());
    Close_Port();
    PORT().Set_CommPort(2);
    ASSERT_TRUE(Open_Port());
    QElapsedTimer filling;
    filling.start();
    while (PORT().InBufferCount() < 100 && filling.elapsed() < 2000)
        PORT().Wait_For_Input(5);

    Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    const int64_t clock_start = clock.Utc_Ms();
    EXPECT_EQ(Synchronize_Frames(), "");
    EXPECT_GE(clock.Utc_Ms() - clock_start, 200); // no "T" for 200 ms
    EXPECT_LE(clock.Utc_Ms() - clock_start, 210);
    EXPECT_EQ(PORT().InputLen(), 86);
    EXPECT_TRUE(Debug_Log_Lines().last().endsWith(QStringLiteral(" - -Synchronizing-")));

    // The polled reads fail the same way, and the frame record stays as it was.
    EXPECT_EQ(Get_Frame(), "");
    EXPECT_EQ(Read_Frame(), "");
}

TEST_F(Serial_Link_Test, The51ByteVariantIsSeenByItsEndMarkers)
{
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Short_Frames;
    Test_Ecu short_frames(options);
    Switch_To(short_frames);
    const Sighting seen = Sight_Ecu();
    EXPECT_EQ(seen.Layout, 51);
    ASSERT_EQ(seen.Frame.size(), 86u);
    EXPECT_EQ(seen.Frame[50], 'T');
}

TEST_F(Serial_Link_Test, AHangUpEndsReadsAsFailures)
{
    ecu.Hang_Up();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Get_Frame(), "");
    EXPECT_EQ(Read_Frame(), "");
    EXPECT_EQ(Synchronize_Frames(), "");
    EXPECT_LT(timer.elapsed(), 2500);
    Send_Command("I"); // lost, no crash
}

TEST_F(Serial_Link_Test, EveryWaitOnTheLineEndsAtOnceWhenThePortVanishesOrTheProgramEnds)
{
    // The waits as their callers make them, each given far more time than a
    // line that answers needs. On the program's clock a wait that noticed
    // nothing would run to its limit (200 ms at the least), and one that
    // spun on a dead line would count its millisecond pauses.
    const struct {
        const char* Name;
        std::function<void()> Wait;
    } waits[] = {
        {"Read_Frame", [] { Read_Frame(); }},
        {"Get_Frame", [] { Get_Frame(); }},
        {"Read_Frames", [] { Read_Frames(3); }},
        {"Wait_For_Next_Frame", [] { Wait_For_Next_Frame(Deadline::In(60000)); }},
        {"Wait_For_Bytes", [] { Wait_For_Bytes(0); }},
        {"Wait_For_Outcome", [] { Wait_For_Outcome(Send_Tracked("C"), Deadline::In(60000)); }},
        {"Send_Command_Wait_Echo", [] { Send_Command_Wait_Echo("C", 3); }},
        {"Select_Page", [] { Select_Page(2); }},
        {"Cycle_Range_Mode", [] { Cycle_Range_Mode(0); }},
        {"Sight_Ecu", [] { Sight_Ecu(); }},
    };
    constexpr int64_t At_Once_Ms = 50; // one look at the line, at most
    auto time_taken = [](const std::function<void()>& wait) {
        Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
        wait();
        return clock.Monotonic_Ms();
    };

    // The adapter is pulled while the link is sure of the ECU's frames.
    for (const auto& wait : waits) {
        SCOPED_TRACE(std::string("vanished: ") + wait.Name);
        Test_Ecu device;
        Switch_To(device);
        ASSERT_EQ(Identify_ECU(), 0);
        device.Hang_Up();
        EXPECT_LE(time_taken(wait.Wait), At_Once_Ms);
        EXPECT_FALSE(PORT().PortOpen());
        EXPECT_TRUE(Line_Gone());
    }

    // The program is to end while the ECU, still on the line, has fallen silent.
    Switch_Back();
    ASSERT_EQ(Identify_ECU(), 0);
    ecu.Stop_Streaming();
    Request_Prompt_End();
    for (const auto& wait : waits) {
        SCOPED_TRACE(std::string("ending: ") + wait.Name);
        EXPECT_LE(time_taken(wait.Wait), At_Once_Ms);
    }
    EXPECT_TRUE(PORT().PortOpen());
    Reset_Shutdown_State();
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts(); // nothing is told of either
}

TEST_F(Serial_Link_Test, ProbeNotesThePresentPortsAndSetsTheBuffers)
{
    Test_Ecu second;
    ports.Point(7, second.Slave_Path());
    ports.Point(9, "/nonexistent/device");
    Close_Port();
    PORT().Set_InputLen(1);
    Probe_Com_Ports();
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(Serial.Port_Present[static_cast<size_t>(n)], n == 1 || n == 7) << "COM" << n;
    EXPECT_FALSE(PORT().PortOpen());
    EXPECT_EQ(PORT().InputLen(), 86);
    EXPECT_EQ(PORT().RThreshold(), 86);
    EXPECT_EQ(PORT().InBufferSize(), 1275);
    EXPECT_EQ(PORT().OutBufferSize(), 100);
    EXPECT_EQ(PORT().SThreshold(), 0);
}

TEST_F(Serial_Link_Test, TheReceivePathNeverHandsAShiftedFrameToTheScreens)
{
    Frame_Checking_Window main_window, screen;
    Window_Registry::Load(&main_window);
    Window_Registry::Load(&screen);
    // Only this test's own handler is removed again: the main window's stays.
    const QMetaObject::Connection receive =
        QObject::connect(&Serial_Port_End(), &Ecu_Port::Data_Arrived, [] { Receive_Event(); });
    Clear_Comm_Busy(); // as after a successful scan

    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 5, 'T'); // a "T" inside every frame
    // Frames sent before it may wait in the port (a busy machine starts the
    // test late): they are thrown away, with the one on its way meanwhile.
    ASSERT_TRUE(ecu.Wait_For_Frames(2, 10000));
    Clear_Input();
    // Paced by the frames the ECU sent and the screen got, never by the
    // clock: a busy machine reads late, and then many frames at once.
    QElapsedTimer timer;
    timer.start();
    const int bound = Wait_Bound(20000);
    auto serve_until = [&](auto done) {
        while (!done() && timer.elapsed() < bound)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    for (int drop = 1; drop <= 4; ++drop) {
        const int64_t due = ecu.Frames_Sent() + 15;
        serve_until([&] { return ecu.Frames_Sent() >= due; });
        ecu.Drop_Next_Bytes(drop);
    }
    serve_until([&] { return screen.Frames > 60; });
    QObject::disconnect(receive);
    EXPECT_GT(screen.Frames, 60);
    EXPECT_EQ(screen.Wrong_Frames, 0) << screen.First_Wrong;
    EXPECT_EQ(main_window.Frames, 0);
    EXPECT_FALSE(Connection.Comm_Busy);
    EXPECT_EQ(services.Watchdog_Calls, 0);
    EXPECT_GE(services.Watchdog_Restarts, screen.Frames);
}

TEST_F(Serial_Link_Test, OnlyATakenFrameReachesTheWindowsAndRestartsTheWatchdog)
{
    Frame_Checking_Window main_window, screen;
    Window_Registry::Load(&main_window); // the first loaded is the main window, which gets no frames
    Window_Registry::Load(&screen);
    screen.Cell_5_Is_T = false;
    // The ECU at another speed: the receive events read nothing but garbage.
    // Frames sent before the switch may still wait in the port (a busy
    // machine starts the test late): they are thrown away first.
    ecu.Set_Baud(38400);
    Clear_Input();
    const QMetaObject::Connection receive =
        QObject::connect(&Serial_Port_End(), &Ecu_Port::Data_Arrived, [] { Receive_Event(); });
    Clear_Comm_Busy();
    auto serve = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    serve(800);
    EXPECT_GT(Serial.Resync_Count, 0u); // the reads were refused and hunted
    EXPECT_EQ(screen.Frames, 0);
    EXPECT_EQ(services.Watchdog_Restarts, 0);
    EXPECT_EQ(services.Watchdog_Calls, 0); // nor is the loss declared by a refused read

    ecu.Set_Baud(57600);
    ASSERT_TRUE(ecu.Wait_For_Frames(3, 3000));
    serve(500);
    QObject::disconnect(receive);
    EXPECT_GT(screen.Frames, 0);
    EXPECT_EQ(screen.Wrong_Frames, 0);
    EXPECT_GE(services.Watchdog_Restarts, screen.Frames);
    EXPECT_EQ(services.Watchdog_Calls, 0);
}

TEST_F(Serial_Link_Test, OfflineCommandsAndReadsGoToTheSimulator)
{
    cPortSim sim;
    Sim_End simulated(sim);
    simulated.Set_Open(true);
    Use_End(&simulated);
    ecu.Clear_Received();

    // The same routines, the simulated ECU's frames: one every 30 ms, also
    // while a polled read holds the event loop.
    Send_Command("C");
    std::optional<Manual_Clock> clock{std::in_place, QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    const int64_t start = clock->Utc_Ms();
    const std::string frame = Read_Frame();
    ASSERT_EQ(frame.size(), 86u);
    ASSERT_TRUE(Process_Frame(frame));
    EXPECT_EQ(Live_Frame.Page_Echo, 62);
    EXPECT_EQ(Live_Frame.Cells_A[0], 4); // the simulated configuration's first byte
    EXPECT_EQ(Live_Frame.Chip_Code, 1);
    EXPECT_TRUE(Wait_For_Frame_End());
    EXPECT_EQ(Get_Frame(), frame);
    Wait_For_Bytes(20); // a frame is due within 30 ms
    // Three frames to find the frames, then one for each read: none waited longer.
    EXPECT_LE(clock->Utc_Ms() - start, 6 * Sim_Step_Ms);
    clock.reset();

    QCoreApplication::processEvents();
    EXPECT_EQ(ecu.Received(), ""); // nothing reached the line
    Use_End(nullptr);
}

TEST_F(Serial_Link_Test, CellsOf84NeverHideTheTrueFrameEnd)
{
    // Every read that ends on a cell of 84 ends in "T"; the search must walk
    // on to the real end marker and take the frame whole, while identifying too.
    struct Shown {
        const char* name;
        std::string page_a, page_b;
    };
    // Cell 34 puts the real end marker 51st in the read that ends on it.
    std::string scattered_a(32, '\0'), scattered_b(32, '\0');
    scattered_a[2] = scattered_a[19] = scattered_b[2] = scattered_b[31] = 'T';
    const Shown cases[] = {
        {"two flat pages of 84", std::string(32, 'T'), std::string(32, 'T')},
        {"one flat page of 84", std::string(32, 'T'), std::string(32, '\0')},
        {"a few scattered cells of 84", scattered_a, scattered_b},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.name);
        ecu.Set_Page(Ecu_Chip::Fuel, 0, c.page_a);
        ecu.Set_Page(Ecu_Chip::Fuel, 1, c.page_b);
        ASSERT_TRUE(ecu.Wait_For_Frames(1, 2000));
        Clear_Input(); // the frames from before the change
        EXPECT_EQ(Sight_Ecu().Frame, ecu.Current_Frame());
        EXPECT_EQ(Synchronize_Frames(), ecu.Current_Frame());
        EXPECT_EQ(Identify_ECU(), 0);
        EXPECT_EQ(Connection.Ecu_Model_Name, QStringLiteral("Zelt V1.2"));
        EXPECT_EQ(Connection.Chip_Family, Chip_Fuel);
    }
}

TEST_F(Serial_Link_Test, ASearchHeldUpPastItsSilenceLimitsFindsTheFramesThatCameMeanwhile)
{
    // The program stands still in the search's first wait, longer than the
    // half second without a byte and the 200 ms without an end marker after
    // which it takes a line as silent: the ECU streamed all along, and what
    // came meanwhile is waiting.
    ASSERT_TRUE(ecu.Wait_For_Frames(2, 5000));
    Clear_Input();
    Stalling_Clock clock(700);
    EXPECT_EQ(Identify_ECU(), 0);
    EXPECT_TRUE(clock.Held);
    EXPECT_EQ(Connection.Ecu_Model_Name, QStringLiteral("Zelt V1.2"));
}

TEST_F(Serial_Link_Test, AnEcuOfUnknownChipCodeIsIdentifiedByItsFields)
{
    Test_Ecu unknown(Unknown_Chip_Code_Device());
    Switch_To(unknown);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Identify_ECU(), 0);
    EXPECT_LT(timer.elapsed(), 2000); // no waiting for the search's time to run out
    EXPECT_EQ(Connection.Ecu_Variant_Name, Variant_Long_Frames);
    EXPECT_EQ(Connection.Ecu_Model_Name, Not_Detected); // kept as it was
    EXPECT_EQ(Connection.Chip_Family, 0);

    // Connected, its frames are taken as they come, without a new search.
    const uint64_t searches = Serial.Resync_Count;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Wait_And_Read_Comm_Frame(), unknown.Current_Frame()) << i;
    EXPECT_EQ(Get_Frame(), unknown.Current_Frame());
    EXPECT_EQ(Serial.Resync_Count, searches);
}

TEST_F(Serial_Link_Test, FramesJudgedAfreshAtTheirPlaceAreNoSearch)
{
    // "J" leaves fields open: the frames after it fit with a field open, and
    // each is judged afresh before it is taken. Taken where the last one
    // ended, they are no search, and the debug log is not told of one.
    ASSERT_EQ(Get_Frame(), ecu.Current_Frame());
    const uint64_t searches = Serial.Resync_Count;
    const int log_lines = Debug_Log_Lines().filter(QStringLiteral("-Synchronizing-")).size();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(Send_Command("J"));
        EXPECT_EQ(Get_Frame(), ecu.Current_Frame()) << i;
    }
    EXPECT_EQ(Serial.Resync_Count, searches);
    EXPECT_EQ(Debug_Log_Lines().filter(QStringLiteral("-Synchronizing-")).size(), log_lines);

    // A frame that stands elsewhere is still a search, counted once.
    Lose_First_Byte_Of_Next_Frame(ecu);
    ASSERT_TRUE(Send_Command("J"));
    EXPECT_EQ(Read_Frame(), ecu.Current_Frame());
    EXPECT_EQ(Serial.Resync_Count, searches + 1);
}

TEST_F(Serial_Link_Test, EndMarkersWithoutFrameFieldsAreNoEcu)
{
    // Every other read ends in "T" after a chip code, but nothing else in the
    // stream reads as a frame: as with the wrong speed.
    std::string pattern(173, '\x80');
    pattern[84] = pattern[171] = static_cast<char>(99);
    pattern[85] = pattern[172] = End_Marker_Char;
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Other_Stream;
    options.Pattern = pattern;
    Test_Ecu other(options);
    Switch_To(other);
    EXPECT_EQ(Identify_ECU(), 2);

    // Nor is a device that sends nothing but "T".
    Test_Ecu_Options all_t;
    all_t.Kind = Ecu_Kind::Other_Stream;
    all_t.Pattern = "T";
    Test_Ecu t_only(all_t);
    Switch_To(t_only);
    EXPECT_EQ(Identify_ECU(), 2);
}

TEST_F(Serial_Link_Test, AConnectedEcuRefusesAReadOfAnotherChip)
{
    ASSERT_EQ(Identify_ECU(), 0);
    EXPECT_EQ(Connection.Ecu_Model_Name, QStringLiteral("Zelt V1.2"));

    const std::string other_chip = Frame_Builder().Set_Chip_Code(99).Set_Range_Mode('0').Text();
    const uint64_t searches = Serial.Resync_Count;
    EXPECT_EQ(Receive_After(ecu, other_chip), ecu.Current_Frame());
    EXPECT_EQ(Serial.Resync_Count, searches + 1);
}

TEST_F(Serial_Link_Test, AFrameOnItsWayBeforeAChipCommandIsNoSignThatItTookEffect)
{
    // Fuel frames wait unread when "X" and then "Y" go out, and the ECU
    // ignores "Y": it shows the trig chip from "X" on. The fuel frames that
    // came before "Y" must not count as "Y" taken, or every trig frame after
    // them would be refused.
    ASSERT_EQ(Identify_ECU(), 0);
    ASSERT_EQ(Connection.Chip_Family, Chip_Fuel);
    ecu.Ignore_Command('Y');
    Run_For_Ms(100);
    Send_Command("X");
    ASSERT_TRUE(ecu.Wait_For_Received("X", 2000));
    ASSERT_TRUE(ecu.Wait_For_Frames(2, 2000)); // trig frames behind the fuel ones
    Send_Command("Y");
    // However many fuel frames a busy machine let pile up on the line (its
    // buffer holds some fifty), the trig frames behind them are taken.
    std::string chips;
    int trig_frames = 0;
    for (int i = 0; i < 200 && trig_frames < 5; ++i) {
        const std::string frame = Read_Frame();
        ASSERT_EQ(frame.size(), 86u) << "read " << i << " after fuel, trig: " << chips;
        chips += frame[Frame_Byte::Chip_Code] == 30 ? 'F' : frame[Frame_Byte::Chip_Code] == 10 ? 'T' : '?';
        if (chips.back() == 'T')
            ++trig_frames;
    }
    EXPECT_EQ(trig_frames, 5) << chips;
    EXPECT_EQ(chips.substr(chips.find('T')), "TTTTT") << chips;
    EXPECT_EQ(chips.find('?'), std::string::npos) << chips;
}

TEST_F(Serial_Link_Test, AReadWithTInThe51stPlaceIsTakenOnlyFromThe51ByteVariant)
{
    // "T" 51st and none 86th: never a frame of the 86-byte ECU.
    const std::string t_51st = std::string(86, 'a') + "T" + std::string(50, 'b') + "T" + std::string(35, 'c');
    ASSERT_EQ(Identify_ECU(), 0);
    ASSERT_EQ(Connection.Ecu_Variant_Name, Variant_Long_Frames);
    EXPECT_EQ(Receive_After(ecu, t_51st), ecu.Current_Frame());

    // The variant's reads start on its own frames, each with "T" 51st.
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Short_Frames;
    Test_Ecu short_frames(options);
    Switch_To(short_frames);
    ASSERT_EQ(Identify_ECU(), 0);
    ASSERT_EQ(Connection.Ecu_Variant_Name, Variant_Short_Frames);
    EXPECT_EQ(Receive_After(short_frames, t_51st)[50], 'T');
    // The inserted bytes looked like two frames of their own; the device's
    // come at another place, found once.
    EXPECT_EQ(Wait_And_Read_Comm_Frame()[50], 'T');
    const uint64_t searches = Serial.Resync_Count;
    for (int i = 0; i < 5; ++i) {
        const std::string own = Wait_And_Read_Comm_Frame();
        ASSERT_EQ(own.size(), 86u);
        EXPECT_EQ(own[50], 'T');
    }
    EXPECT_EQ(Serial.Resync_Count, searches); // the variant's stream keeps its place too
}

TEST_F(Serial_Link_Test, ResynchronisationsGetAtMostOneDebugLogLineASecond)
{
    const auto sync_lines = [] {
        QStringList lines = Debug_Log_Lines().filter(QStringLiteral("-Synchronizing-"));
        return lines;
    };
    const int before = sync_lines().size();
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(Synchronize_Frames(), ecu.Current_Frame());
    EXPECT_EQ(sync_lines().size(), before + 1);
    EXPECT_EQ(Serial.Resync_Count, 6u);

    // A second on, the next one writes its line with the count since the last.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1050)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(Synchronize_Frames(), ecu.Current_Frame());
    const QStringList lines = sync_lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" - -Synchronizing- (6 times)"))) << lines.last().toStdString();
}

TEST_F(Serial_Link_Test, AWarmEngineIsIdentifiedOnTheFuelChipAndADroppedByteCostsAtMostTwoFrames)
{
    // Water at 40 (the aux chip's code) before air at 84 ("T"), and an idling
    // engine's speed byte of 5 (a chip code of another model) before it.
    for (Ecu_Chip chip : {Ecu_Chip::Trig, Ecu_Chip::Fuel, Ecu_Chip::Aux}) {
        ecu.Set_Live_Byte(chip, Frame_Byte::Rpm_Period_Hi, 5);
        ecu.Set_Live_Byte(chip, Frame_Byte::Water_Temp_Raw, 40);
        ecu.Set_Live_Byte(chip, Frame_Byte::Air_Temp_Raw, 'T');
    }
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 11); // six cylinders
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    Clear_Input();
    ASSERT_EQ(Identify_ECU(), 0);
    EXPECT_EQ(Connection.Ecu_Model_Name, QStringLiteral("Zelt V1.2"));
    EXPECT_EQ(Connection.Chip_Family, Chip_Fuel);
    Connection.Ecu_Variant_Name = Variant_Long_Frames;
    Load_ECU_Setup();
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(::Setup.Cylinder_Count, 6);
    EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Fuel);

    // The receive path, with a byte lost on the line.
    Frame_Checking_Window main_window, screen; // the first loaded stands for the main window
    screen.Expected_Page = 62;
    screen.Cell_5_Is_T = false;
    Window_Registry::Load(&main_window);
    Window_Registry::Load(&screen);
    const QMetaObject::Connection receive =
        QObject::connect(&Serial_Port_End(), &Ecu_Port::Data_Arrived, [] { Receive_Event(); });
    Clear_Comm_Busy();
    Run_For_Ms(300);
    const int64_t sent_before = ecu.Frames_Sent();
    const int taken_before = screen.Frames;
    ecu.Drop_Next_Bytes(1);
    Run_For_Ms(600);
    ecu.Stop_Streaming();
    // Every whole frame on the line is handled before the count: the line is
    // drained until no frame has come for a while (a busy machine hands the
    // last bytes written over late).
    QElapsedTimer draining, quiet;
    draining.start();
    quiet.start();
    for (int frames = screen.Frames; draining.elapsed() < 5000; frames = screen.Frames) {
        Run_For_Ms(20);
        if (screen.Frames != frames || PORT().InBufferCount() >= Frame_Length)
            quiet.start();
        else if (quiet.elapsed() >= 300)
            break;
    }
    Set_Comm_Busy();
    QObject::disconnect(receive);
    const int64_t sent = ecu.Frames_Sent() - sent_before;
    const int taken = screen.Frames - taken_before;
    EXPECT_EQ(screen.Wrong_Frames, 0);
    // The damaged frame and at most one more; likewise for each write a busy
    // machine left no room for.
    EXPECT_GE(taken, sent - 2 * (1 + ecu.Overflows()));
    EXPECT_EQ(services.Watchdog_Calls, 0);
}
