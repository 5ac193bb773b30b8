// The whole receive path with the tuning screen open and redrawing: the
// program connects to Test_Ecu by itself at 230400 baud, the screen opens,
// then one fuel bar is drawn again on every frame and the cursor moves now
// and then, so the cursor bars and the read-out are drawn again as well. For
// comparison the same frames then run with the screen's drawing switched
// off, then in air-fuel target mode (key V: the eight targets drawn over the
// fuel graph and the read-out), and last with all 64 bars repainted on every
// frame, the worst case. Prints the UI thread's time per frame and its share
// of the frame period at 230400 baud (3.73 ms); the targets: at most 2 % for
// the first run, the air-fuel target mode within 1.5 times the first, and at
// most 10 % with every bar repainted.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "core/link_window.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/serial_link.h"
#include "map_screens/afr_targets.h"
#include "map_screens/frm_tuner.h"
#include "shell/frm_main.h"
#include "shell/startup.h"
#include "support/bench_application.h"
#include "support/bench_events.h"
#include "support/bench_program.h"
#include "support/com_ports.h"
#include "support/figure_line.h"
#include "support/test_ecu.h"
#include "support/thread_cpu.h"

namespace {

// Loaded after the tuning screen, it sees each frame right after it and
// prepares the next one's drawing: the screen's record of one fuel bar is
// set as if the cell had just changed (alternately from above and from
// below), so that bar is erased and painted again on every frame, and every
// 50 frames the program moves the cursor, so the two cursor bars and the read-out
// change too. Nothing but the drawing is added to the UI thread's work.
class Redraw_Window : public Link_Window {
public:
    explicit Redraw_Window(frm_Tuner& tuner) : tuner_(tuner) {}
    QString Caption() const override { return QStringLiteral("redraw"); }
    void Process_Link_Data() override {}
    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool) override
    {
        ++Frames;
        if (Repaint_All) {
            tuner_.Reset_Fuel_Bar_Cache();
            tuner_.Reset_Ign_Bar_Cache();
        } else {
            tuner_.Fuel_Graph.Set_Drawn(8, static_cast<int16_t>(Frames % 2 == 0 ? 255 : 0));
        }
        // With the program's own cell command: the link takes only frames
        // that show what the program asked for.
        if (Frames % 50 == 0)
            Send_Command(Cell_Command_Table[(Frames / 50) % 2 == 0 ? 5 : 6]);
    }
    long long Frames = 0;
    bool Repaint_All = false;

private:
    frm_Tuner& tuner_;
};

struct Figures {
    long long Frames = 0;
    double Seconds = 0;
    double Per_Frame_Us = 0;
    double Share = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Bench_Application app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    Test_Ecu_Options options;
    options.Baud = 230400;
    Test_Ecu ecu(options);
    Set_Tuning_Maps(ecu);
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 9);
    Com_Port_Setup ports({{1, ecu.Slave_Path()}});

    if (!Start_On_Tuning_Screen())
        return 1;
    frm_Tuner& tuner = frm_Tuner::Instance();
    Redraw_Window redraw(tuner);
    Window_Registry::Load(&redraw);
    tuner.Keeper.Send(Page_Command_Table[2]); // as the screen's own keys select it
    Send_Command(Cell_Command_Table[5]);
    Run_Event_Loop(500);

    const double period_us = Frame_Length * 10.0 / 230400.0 * 1e6; // 3.73 ms
    // The UI thread's time per frame varies from run to run with the load of
    // the machine: each figure is the median of five runs.
    auto measure = [&](const char* title) {
        std::vector<double> per_frame;
        Figures f;
        for (int run = 0; run < 5; ++run) {
            const long long frames_before = redraw.Frames;
            const double cpu_before = Thread_Cpu_Seconds();
            QElapsedTimer wall;
            wall.start();
            Run_Event_Loop(seconds * 1000 / 5);
            const double cpu = Thread_Cpu_Seconds() - cpu_before;
            const long long frames = redraw.Frames - frames_before;
            f.Frames += frames;
            f.Seconds += static_cast<double>(wall.elapsed()) / 1000.0;
            per_frame.push_back(frames > 0 ? cpu * 1e6 / static_cast<double>(frames) : 0.0);
        }
        std::sort(per_frame.begin(), per_frame.end());
        f.Per_Frame_Us = per_frame[2];
        f.Share = f.Per_Frame_Us / period_us * 100.0;
        std::printf("%s: %lld frames in %.2f s (%.0f a second)\n", title, f.Frames, f.Seconds,
                    static_cast<double>(f.Frames) / f.Seconds);
        std::printf("  UI thread time per frame  %8.1f us  (median of 5 runs; %.1f to %.1f)\n", f.Per_Frame_Us,
                    per_frame.front(), per_frame.back());
        std::printf("  share of the frame period %8.2f %%  (%.2f ms at 230400 baud)\n", f.Share, period_us / 1000.0);
        return f;
    };
    const Figures redrawing = measure("tuning screen open and redrawing");
    tuner.Display_On = false;
    const Figures alone = measure("for comparison, the same frames with the screen's drawing switched off");
    tuner.Display_On = true;
    std::printf("  the screen's own part: %.1f us a frame\n", redrawing.Per_Frame_Us - alone.Per_Frame_Us);

    // Air-fuel target mode (a narrow-band sensor, targets stored for the
    // page) against the normal mode, in short alternating slices so that both
    // see the same load of the machine; the figures are medians over the pairs.
    Current_Lambda = Get_Lambda_Type(1);
    for (int point = 1; point <= Afr_Point_Count; ++point)
        Save_Afr_Target(2, point, 4 * point);
    auto slice = [&] {
        const long long frames_before = redraw.Frames;
        const double cpu_before = Thread_Cpu_Seconds();
        Run_Event_Loop(400);
        const long long frames = redraw.Frames - frames_before;
        return frames > 0 ? (Thread_Cpu_Seconds() - cpu_before) * 1e6 / static_cast<double>(frames) : 0.0;
    };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> normal_us, afr_us, ratios;
    const int pairs = std::max(5, seconds * 3);
    for (int pair = 0; pair < pairs; ++pair) {
        normal_us.push_back(slice());
        tuner.Enter_Afr_Edit_Mode();
        Run_Event_Loop(100);
        afr_us.push_back(slice());
        tuner.Leave_Afr_Edit_Mode();
        Run_Event_Loop(100);
        ratios.push_back(normal_us.back() > 0 ? afr_us.back() / normal_us.back() : 0.0);
    }
    const double afr_ratio = median(ratios);
    std::printf("air-fuel target mode (key V) against the normal mode, alternating:\n");
    std::printf("  normal mode               %8.1f us a frame  %5.2f %% of the frame period\n", median(normal_us),
                median(normal_us) / period_us * 100.0);
    std::printf("  air-fuel target mode      %8.1f us a frame  %5.2f %% of the frame period\n", median(afr_us),
                median(afr_us) / period_us * 100.0);
    std::printf("  ratio                     %8.2f  (median of %d pairs; %.2f to %.2f)\n", afr_ratio, pairs,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));

    redraw.Repaint_All = true;
    const Figures worst = measure("every bar of both graphs repainted on every frame");
    const bool met = redrawing.Frames > 0 && redrawing.Share <= 2.0;
    const bool afr_met = afr_ratio > 0 && afr_ratio <= 1.5;
    const bool worst_met = worst.Frames > 0 && worst.Share <= 10.0;
    std::printf("target: at most 2 %% of the frame period with the screen redrawing: %s\n", met ? "met" : "NOT met");
    std::printf("target: at most 10 %% of the frame period with every bar repainted: %s\n",
                worst_met ? "met" : "NOT met");
    std::printf("target: air-fuel target mode within 1.5 times the normal mode's share: %s\n",
                afr_met ? "met" : "NOT met");

    Print_Figure("tuning screen redrawing, share of the frame period", redrawing.Share, 2, "%", "<= 2 %",
                 Met_If(met));
    Print_Figure("tuning screen's own part of it (drawing on less off)",
                 std::max(0.0, redrawing.Share - alone.Share), 2, "%");
    Print_Figure("air-fuel target mode, share of the frame period", median(afr_us) / period_us * 100.0, 2, "%",
                 "<= 1.5 x normal mode", Met_If(afr_met));
    Print_Figure("air-fuel target mode against normal mode", afr_ratio, 2, "x", "<= 1.5", Met_If(afr_met));
    Print_Figure("program streaming, screen drawing off, share", alone.Share, 2, "%");
    Print_Figure("tuning screen repainting every bar, share", worst.Share, 2, "%", "<= 10 %", Met_If(worst_met));

    Window_Registry::Unload(&redraw);
    frm_Main::Instance().Unload();
    Remove_Test_Seams();
    return met && afr_met && worst_met ? 0 : 1;
}
