// Streams frames from Test_Ecu over a pseudo-terminal as fast as the line
// takes them into the receive path (receive event, frame read, frame record,
// broadcast to the windows) and prints what it kept up with.
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "core/link_window.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/tables.h"
#include "shell/frm_main.h"
#include "support/com_ports.h"
#include "support/figure_line.h"
#include "support/test_ecu.h"
#include "support/test_environment.h"
#include "support/thread_cpu.h"

namespace {

// Data_Ready adds one for each call, so Frames is a running total that is never reset; main takes
// the difference between two readings to get the frames of the timed stretch.
class Counting_Window : public Link_Window {
public:
    QString Caption() const override { return QStringLiteral("counter"); }
    void Process_Link_Data() override {}
    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool) override { ++Frames; }
    long long Frames = 0;
};

// Handles pending events in slices of at most 5 ms and checks the clock between them.
// processEvents does not sleep when nothing is pending, so the loop polls, and that polling is
// part of the thread CPU main measures.
void Run_Events_For(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    Prepare_Test_Environment(home.path());
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi and is raised to 1, so the timed stretch is
    // never empty and the divisions by elapsed hold.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    Test_Ecu_Options options;
    options.Baud = 230400;
    options.Paced = false;
    Test_Ecu ecu(options);
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 5, 'T'); // a "T" inside the data, as real maps have
    Com_Port_Setup ports({{1, ecu.Slave_Path()}});

    frm_Main& main_window = frm_Main::Instance();
    main_window.Load();
    Counting_Window screen;
    Window_Registry::Load(&screen);

    PORT().Set_CommPort(1);
    Set_Port_Buffers();
    Set_Port_Settings("230400,N,8,1");
    if (!Open_Port()) {
        std::fprintf(stderr, "cannot open the test port: %s\n", qPrintable(PORT().Refusal_Text()));
        return 1;
    }
    // The connected state is set by hand, as the bench opens the port itself.
    Connection.Connection_State = State_Connected;
    Clear_Comm_Busy();

    Run_Events_For(500); // the first read lands anywhere in a frame and aligns
    // The starting values are read only after the settling run, so the resynchronisation of the
    // first alignment does not count against the target of 0.
    const uint64_t resyncs_before = Serial.Resync_Count;
    const long long frames_before = screen.Frames;
    const double cpu_before = Thread_Cpu_Seconds();
    QElapsedTimer wall;
    wall.start();
    Run_Events_For(seconds * 1000);
    // The measured time, not the seconds asked for, is the divisor: the last slice of events can
    // run past the deadline.
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double cpu = Thread_Cpu_Seconds() - cpu_before;
    const long long frames = screen.Frames - frames_before;
    const uint64_t resyncs = Serial.Resync_Count - resyncs_before;

    // With 8N1 a byte takes 10 bits, so the line carries 23040 bytes a second; the 20 x target
    // thus means 460800 bytes a second.
    const double line_rate = 230400.0 / (Frame_Length * 10.0); // frames per second at 230400 baud
    const double rate = static_cast<double>(frames) / elapsed;
    std::printf("receive path: %lld frames in %.2f s\n", frames, elapsed);
    std::printf("  frames per second        %10.0f  (%.1f x the 230400-baud rate of %.0f; target >= 20 x)\n", rate,
                rate / line_rate, line_rate);
    // For example, 0.5 s of CPU over 10000 frames is 50 us. Without frames this prints 0, but the
    // rate is then 0 too and the run still fails.
    const double per_frame_us = frames > 0 ? cpu * 1e6 / static_cast<double>(frames) : 0.0;
    std::printf("  CPU per frame (UI thread) %9.1f us\n", per_frame_us);
    std::printf("  resynchronisations       %10llu  (target 0 on a clean stream)\n",
                static_cast<unsigned long long>(resyncs));

    Print_Figure("receive path, CPU per frame (UI thread)", per_frame_us, 1, "us");
    char rate_target[64];
    std::snprintf(rate_target, sizeof rate_target, ">= %.0f (20 x the line rate)", 20 * line_rate);
    Print_Figure("receive path, frames per second", rate, 0, "/s", rate_target, Met_If(rate >= 20 * line_rate));
    Print_Figure("receive path, resynchronisations", static_cast<double>(resyncs), 0, "", "0", Met_If(resyncs == 0));

    Close_Port();
    main_window.Unload();
    // The registry was given the address of screen, a local, so it is emptied while screen still
    // exists.
    Window_Registry::Reset();
    // CPU per frame has no target and does not affect the exit code.
    return rate >= 20 * line_rate && resyncs == 0 ? 0 : 1;
}
