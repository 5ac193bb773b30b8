// Runs the chip read and the log upload against Test_Ecu answering at once
// over a pseudo-terminal, and prints how long the byte exchange took beside
// the time the same bytes take on a 115200-baud line (10 bits a byte, each
// way: 20 bits per exchanged byte). The protocol has one byte in flight: each
// "." goes out only after the ECU's last character came, so the round trip
// through the pseudo-terminal is the floor under every byte. That floor is
// measured by a bare sender and a bare echo right before and right after each
// transfer: on a busy machine it moves by several times from one second to
// the next, so only a floor taken beside the transfer tells what the program
// and Test_Ecu add. Each transfer runs several times; the judged share is the
// median of the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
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
#include "support/median.h"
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
Round_Trip Pty_Round_Trip(int count)
{
    Pty_Pair pty;
    const int slave = ::open(pty.Slave_Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const int master = pty.Master_Fd();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    double echo_cpu = 0;
    std::thread echo([master, count, &echo_cpu] {
        const double cpu = Thread_Cpu_Seconds();
        char c = 0;
        for (int done = 0; done < count;) {
            pollfd p{master, POLLIN, 0};
            ::poll(&p, 1, 100);
            while (done < count && ::read(master, &c, 1) == 1 && ::write(master, &c, 1) == 1)
                ++done;
        }
        echo_cpu = Thread_Cpu_Seconds() - cpu;
    });
    const auto start = std::chrono::steady_clock::now();
    const double cpu = Thread_Cpu_Seconds();
    char c = '.';
    for (int n = 0; n < count; ++n) {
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
    return Round_Trip{seconds / count, client_cpu / count, echo_cpu / count};
}

Round_Trip Mean(const Round_Trip& a, const Round_Trip& b)
{
    return Round_Trip{(a.Seconds + b.Seconds) / 2, (a.Client_Cpu + b.Client_Cpu) / 2, (a.Echo_Cpu + b.Echo_Cpu) / 2};
}

struct Shares {
    double Above_Floor = 0; // of the wire time, above the floor beside the run
    double Whole = 0;       // of the wire time, the pseudo-terminal's round trip included
};

// One transfer between two floor runs of `floor_bytes` each.
Shares Paired_Run(const char* name, int run, Transfer_Window& window, const QString& path, const Test_Ecu& ecu,
                  int exchanged, int floor_bytes)
{
    const Round_Trip before = Pty_Round_Trip(floor_bytes);
    const Figures figures = Run(window, path, ecu);
    const Round_Trip floor = Mean(before, Pty_Round_Trip(floor_bytes));
    const double per_byte = figures.Exchange / exchanged;
    // What the program (and Test_Ecu) add above the pseudo-terminal's own
    // round trip: the part a real line's far end would not hide.
    const double share = (per_byte - floor.Seconds) / Wire_Seconds_Per_Byte;
    std::printf("%s, run %d: %d bytes exchanged in %.3f s (whole transfer %.3f s, fixed pauses included), "
                "%.3f of the 115200-baud wire time\n",
                name, run, exchanged, figures.Exchange, figures.Total, figures.Exchange / (exchanged * Wire_Seconds_Per_Byte));
    std::printf("  %.1f us a byte; the bare round trip beside it %.1f us (before %.1f, after %.1f): %.3f of the wire "
                "time above it\n",
                per_byte * 1e6, floor.Seconds * 1e6, before.Seconds * 1e6, 2 * floor.Seconds * 1e6 - before.Seconds * 1e6,
                share);
    // Where the time above the floor goes: the program's own work shows in its
    // thread's CPU; what is left is the far end and the kernel waking each side.
    std::printf("  CPU a byte: the user-interface thread %.1f us, Test_Ecu %.1f us (the bare sender %.1f us, the bare "
                "echo %.1f us)\n",
                figures.Exchange_Cpu / exchanged * 1e6, figures.Ecu_Cpu / exchanged * 1e6, floor.Client_Cpu * 1e6,
                floor.Echo_Cpu * 1e6);
    return Shares{share, figures.Exchange / (exchanged * Wire_Seconds_Per_Byte)};
}

bool Report(const char* name, const std::vector<Shares>& runs)
{
    std::vector<double> shares, wholes;
    for (const Shares& run : runs) {
        shares.push_back(run.Above_Floor);
        wholes.push_back(run.Whole);
    }
    const double share = Median(shares);
    std::printf("%s: share above the pseudo-terminal's round trip, the median of %zu runs: %.3f (runs %.3f to %.3f; "
                "target <= 0.1)\n",
                name, shares.size(), share, *std::min_element(shares.begin(), shares.end()),
                *std::max_element(shares.begin(), shares.end()));
    Print_Figure(std::string(name) + ", share of the wire time above the pty", share, 3, "", "<= 0.1",
                 Met_If(share <= 0.1));
    Print_Figure(std::string(name) + ", share of the wire time, pty included", Median(wholes), 3, "", "",
                 Figure_Met::No_Target);
    return share <= 0.1;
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

    // The chip read is short, and one pause of the machine moves a run's
    // share: nine runs, each between two floor runs of as many bytes. The
    // upload takes seconds: three runs, each between two floor runs of 10,000
    // bytes.
    constexpr int Chip_Bytes = 2049;
    constexpr int Log_Bytes = 53249;
    std::vector<Shares> read_shares, upload_shares;
    for (int run = 1; run <= 9; ++run)
        read_shares.push_back(
            Paired_Run("chip read", run, frm_Pro_Save::Instance(), home.filePath("chip.kvf"), ecu, Chip_Bytes, Chip_Bytes));
    for (int run = 1; run <= 3; ++run)
        upload_shares.push_back(
            Paired_Run("log upload", run, frm_Log_Data::Instance(), home.filePath("log.kvl"), ecu, Log_Bytes, 10000));
    bool ok = Report("chip read", read_shares);
    ok = Report("log upload", upload_shares) && ok;

    Close_Port();
    main_window.Unload();
    Window_Registry::Reset();
    return ok ? 0 : 1;
}
