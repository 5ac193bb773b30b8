// Runs the chip read and the log upload against Test_Ecu answering at once
// over a pseudo-terminal, and prints how long the byte exchange took beside
// the time the same bytes take on a 115200-baud line (10 bits a byte, each
// way: 20 bits per exchanged byte). The pseudo-terminal's own round trip is
// measured first and printed beside: on a slow kernel it alone exceeds the
// target, so the target is judged on what comes above it.
#include <chrono>
#include <cstdio>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "core/link_table.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/serial_link.h"
#include "shell/frm_main.h"
#include "support/com_ports.h"
#include "support/figure_line.h"
#include "support/pty_pair.h"
#include "support/test_ecu.h"
#include "support/test_environment.h"
#include "support/thread_cpu.h"
#include "transfer/frm_log_data.h"
#include "transfer/frm_pro_save.h"

namespace {

struct Figures {
    double Total = 0;
    double Exchange = 0;
    double Exchange_Cpu = 0; // the user-interface thread's CPU over the exchange
    double Ecu_Cpu = 0;      // Test_Ecu's thread's CPU over its bulk mode
};

Figures Run(Transfer_Window& window, const QString& path, const Test_Ecu& ecu)
{
    const double ecu_cpu = ecu.Bulk_Cpu_Seconds();
    Connection.Connection_State = State_Connected;
    Connection.Port_Number = 1; // a transfer takes only the connected ECU's port
    Clear_Comm_Busy();
    const int slot = Set_Link(QStringLiteral("SFile"), QStringLiteral("Start"));
    Link_Table[static_cast<size_t>(slot)].Link_File = path;
    QElapsedTimer wall;
    wall.start();
    window.Activate_Link_Processing();
    return Figures{static_cast<double>(wall.nsecsElapsed()) / 1e9, window.Last_Exchange_Seconds,
                   window.Last_Exchange_Cpu_Seconds, ecu.Bulk_Cpu_Seconds() - ecu_cpu};
}

constexpr double Wire_Seconds_Per_Byte = 20.0 / 115200.0;

struct Round_Trip {
    double Seconds = 0;    // a byte, there and back
    double Client_Cpu = 0; // the sending thread's CPU a byte
    double Echo_Cpu = 0;   // the echoing thread's CPU a byte
};

// The floor under any exchange over a pseudo-terminal: one byte sent and the
// same byte echoed back by a bare thread at the far end, nothing else done.
Round_Trip Pty_Round_Trip()
{
    Pty_Pair pty;
    const int slave = ::open(pty.Slave_Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const int master = pty.Master_Fd();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    constexpr int Count = 2000;
    double echo_cpu = 0;
    std::thread echo([master, &echo_cpu] {
        const double cpu = Thread_Cpu_Seconds();
        char c = 0;
        for (int done = 0; done < Count;) {
            pollfd p{master, POLLIN, 0};
            ::poll(&p, 1, 100);
            while (done < Count && ::read(master, &c, 1) == 1 && ::write(master, &c, 1) == 1)
                ++done;
        }
        echo_cpu = Thread_Cpu_Seconds() - cpu;
    });
    const auto start = std::chrono::steady_clock::now();
    const double cpu = Thread_Cpu_Seconds();
    char c = '.';
    for (int n = 0; n < Count; ++n) {
        if (::write(slave, &c, 1) != 1)
            break;
        for (;;) {
            pollfd p{slave, POLLIN, 0};
            ::poll(&p, 1, 100);
            if (::read(slave, &c, 1) == 1)
                break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double client_cpu = Thread_Cpu_Seconds() - cpu;
    echo.join();
    ::close(slave);
    return Round_Trip{seconds / Count, client_cpu / Count, echo_cpu / Count};
}

bool Report(const char* name, const Figures& figures, int exchanged, const Round_Trip& floor)
{
    const double floor_per_byte = floor.Seconds;
    const double wire = exchanged * Wire_Seconds_Per_Byte;
    const double share = figures.Exchange / wire;
    std::printf("%s: %d bytes exchanged in %.3f s (whole transfer %.3f s, fixed pauses included)\n", name, exchanged,
                figures.Exchange, figures.Total);
    // What the program (and Test_Ecu) add above the pseudo-terminal's own
    // round trip: the part a real line's far end would not hide.
    const double own_share = (figures.Exchange / exchanged - floor_per_byte) / Wire_Seconds_Per_Byte;
    std::printf("  share of the 115200-baud wire time of %.3f s: %.3f, the pseudo-terminal's round trip included\n",
                wire, share);
    std::printf("  %.1f us a byte, of which the pseudo-terminal's bare round trip is %.1f us\n",
                figures.Exchange / exchanged * 1e6, floor_per_byte * 1e6);
    // Where the time above the floor goes: the program's own work shows in its
    // thread's CPU; what is left is the far end and the kernel waking each side.
    std::printf("  CPU a byte: the user-interface thread %.1f us, Test_Ecu %.1f us (the bare sender %.1f us, the bare "
                "echo %.1f us)\n",
                figures.Exchange_Cpu / exchanged * 1e6, figures.Ecu_Cpu / exchanged * 1e6, floor.Client_Cpu * 1e6,
                floor.Echo_Cpu * 1e6);
    std::printf("  share above the pseudo-terminal's round trip: %.3f (target <= 0.1)\n", own_share);
    Print_Figure(std::string(name) + ", share of the wire time above the pty", own_share, 3, "", "<= 0.1",
                 Met_If(own_share <= 0.1));
    Print_Figure(std::string(name) + ", share of the wire time, pty included", share, 3, "");
    return own_share <= 0.1;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    Prepare_Test_Environment(home.path());
    QApplication app(argc, argv);

    Test_Ecu_Options options;
    options.Baud = 115200;
    options.Paced = false;
    options.Streaming = true;
    Test_Ecu ecu(options);
    Com_Port_Setup ports({{1, ecu.Slave_Path()}});

    frm_Main& main_window = frm_Main::Instance();
    main_window.Load();
    PORT().Set_CommPort(1);
    Set_Port_Buffers();
    Set_Port_Settings("115200,N,8,1");
    if (!Open_Port()) {
        std::fprintf(stderr, "cannot open the test port: %s\n", qPrintable(PORT().Refusal_Text()));
        return 1;
    }
    Serial.Default_Wait = 30;

    // The least of several runs: the floor is what the pty allows, not what
    // a busy moment made of it.
    Round_Trip floor = Pty_Round_Trip();
    for (int run = 1; run < 5; ++run) {
        const Round_Trip next = Pty_Round_Trip();
        if (next.Seconds < floor.Seconds)
            floor = next;
    }
    std::printf("pseudo-terminal bare round trip: %.1f us a byte, %.3f of the wire time\n", floor.Seconds * 1e6,
                floor.Seconds / Wire_Seconds_Per_Byte);
    bool ok = Report("chip read", Run(frm_Pro_Save::Instance(), home.filePath("chip.kvf"), ecu), 2049, floor);
    ok = Report("log upload", Run(frm_Log_Data::Instance(), home.filePath("log.kvl"), ecu), 53249, floor) && ok;

    Close_Port();
    main_window.Unload();
    Window_Registry::Reset();
    return ok ? 0 : 1;
}
