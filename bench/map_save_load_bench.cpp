// The whole three-chip map save and load as a user runs them: the program
// connects to Test_Ecu by itself, the save dialog is given a name and Enter,
// and the three chips are selected, read and written to files; then the load
// dialog writes them back. Each is timed from Enter to the dialog's close and
// printed beside the wire time of what it must exchange: each chip's 2048
// bytes and their answers, its protocol letters, and the frames it waits for
// (one after each chip command, one after each hand-back of the line). A load
// reads each chip back after writing it, to check it: the read-back's bytes
// and the frame after its hand-back are part of the load's wire time. Run at
// 115200 and 230400 baud, three times each; the target: the median at most
// 1.5 times the wire time.
// Test_Ecu paces its frames to the baud rate but answers the chip bytes as
// fast as the pseudo-terminal carries them (faster than the wire at 115200,
// slower at 230400 on a busy machine): the figure shows the pauses and waits
// around the byte exchange more than the exchange, which transfer_bench
// measures on its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "shell/frm_main.h"
#include "shell/startup.h"
#include "support/bench_application.h"
#include "support/bench_events.h"
#include "support/com_ports.h"
#include "support/figure_line.h"
#include "support/median.h"
#include "support/test_ecu.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"

namespace {

// Seconds from Enter in the dialog to its close.
double Run_Dialog(File_Dialog_Frame& dialog, const QString& path)
{
    dialog.Show_Window();
    dialog.cmb_Recent->clear();
    QTest::keyClicks(dialog.cmb_Recent, path);
    QElapsedTimer wall;
    wall.start();
    QTest::keyClick(dialog.cmb_Recent, Qt::Key_Return);
    Run_Events_Until([&] { return !dialog.Is_Loaded(); }, 60000);
    return static_cast<double>(wall.nsecsElapsed()) / 1e9;
}

bool Settled()
{
    return Connection.Connection_State == State_Connected && !Connection.Comm_Busy;
}

} // namespace

int main(int argc, char** argv)
{
    // One connection a process: without a speed given, each runs in a process of its own.
    if (argc < 2) {
        QCoreApplication core(argc, argv);
        bool all = true;
        for (const char* baud : {"115200", "230400"}) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(baud)});
            all = run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 && all;
        }
        return all ? 0 : 1;
    }
    const int baud = std::atoi(argv[1]);
    Bench_Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    bool ok = true;
    {
        Test_Ecu_Options options;
        options.Baud = baud;
        Test_Ecu ecu(options);
        Com_Port_Setup ports({{1, ecu.Slave_Path()}});
        Main();
        if (!Run_Events_Until(Settled, 30000)) {
            std::fprintf(stderr, "the program did not connect at %d baud\n", baud);
            return 1;
        }
        // Three of each, judged by the median: at 230400 the chip bytes go as
        // fast as the pseudo-terminal's round trips, and one pause of the
        // machine moves a single run.
        std::vector<double> saves, loads;
        bool saved = true;
        for (int run = 1; run <= 3; ++run) {
            const QString base = QDir(Test_Root()).filePath(QStringLiteral("maps%1/run%2").arg(baud).arg(run));
            saves.push_back(Run_Dialog(frm_File_Save::Instance(), base));
            saved = saved && QFile::exists(base + ".kvt") && QFile::exists(base + ".kvf") && QFile::exists(base + ".kva");
            Run_Events_Until(Settled, 10000);
            loads.push_back(Run_Dialog(frm_File_Load::Instance(), base + ".kva"));
            Run_Events_Until(Settled, 10000);
        }
        std::printf("at %d baud: saves %.3f, %.3f, %.3f s; loads %.3f, %.3f, %.3f s\n", baud, saves[0], saves[1],
                    saves[2], loads[0], loads[1], loads[2]);
        const double save = Median(saves);
        const double load = Median(loads);

        // 10 bits a byte; each data byte goes with its answer the other way.
        const double byte_s = 10.0 / baud;
        const double frame_s = Frame_Length * byte_s;
        const double chip_bytes = 2.0 * 2049 + 4; // data and answers; the letter, "C" and the chip command
        const double exchange = chip_bytes * byte_s;
        const double save_wire = 3 * (exchange + 2 * frame_s);
        // The write, then the read-back, each handing the line back.
        const double load_wire = 3 * (2 * exchange + 3 * frame_s);
        for (auto [name, seconds, wire] :
             {std::tuple{"three-chip save", save, save_wire}, std::tuple{"three-chip load", load, load_wire}}) {
            const double ratio = seconds / wire;
            const bool met = ratio <= 1.5 && (saved || std::string(name) != "three-chip save");
            std::printf("%s at %d baud, the median: %.3f s, wire time %.3f s: %.2f x\n", name, baud, seconds, wire, ratio);
            Print_Figure(std::string(name) + " at " + std::to_string(baud) + ", against its wire time", ratio, 2, "x",
                         "<= 1.5", Met_If(met));
            ok = ok && met;
        }
        // As the load was judged before its read-back was counted: the wire time of the write alone.
        std::printf("three-chip load at %d baud against the wire time of its writes alone (%.3f s): %.2f x\n", baud,
                    save_wire, load / save_wire);
        frm_Main::Instance().Unload();
    }
    Remove_Test_Seams();
    return ok ? 0 : 1;
}
