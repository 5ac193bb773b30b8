// The running program as a tuner has it: connected to Test_Ecu by itself,
// with an engine's values changing on every frame (speed, load site,
// throttle, pressure, temperatures, lambda, battery). At each of the five line
// speeds the program is started afresh, in a process of its own, and
// measured in every view: the tuning screen, air-fuel target mode, recording
// on the tuning screen, the configuration page, and F6, F7, F8 and F5. For
// each, the program's CPU (its UI thread, where all of its work runs) as a
// share of one core over four seconds (a shorter window on a virtual machine
// measures mostly its noise); the target: at most 2 % in every view at every
// speed.
//
// Options: the seconds each view is measured; the one view to measure (a
// name as printed without its speed, to profile it alone; empty for all);
// the one line speed to measure at, in this process (by default each speed
// in a process of its own).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "configuration/frm_configtune.h"
#include "core/link_window.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/serial_link.h"
#include "map_screens/afr_targets.h"
#include "map_screens/frm_accel.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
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

// Sees each frame and sets the engine's next values: every frame differs.
class Engine : public Link_Window {
public:
    explicit Engine(Test_Ecu& ecu) : ecu_(ecu) {}
    QString Caption() const override { return QStringLiteral("engine"); }
    void Process_Link_Data() override {}
    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool) override
    {
        ++Frames;
        const int t = static_cast<int>(Frames);
        auto wave = [t](int period, int low, int high) {
            const int phase = t % (2 * period);
            const int up = phase < period ? phase : 2 * period - phase;
            return static_cast<uint8_t>(low + (high - low) * up / period);
        };
        ecu_.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, wave(37, 20, 240));
        ecu_.Set_Live_Byte(Frame_Byte::Rpm_Period_Hi, wave(301, 1, 6));
        ecu_.Set_Live_Byte(Frame_Byte::Load_Site, wave(90, 0, 31));
        ecu_.Set_Live_Byte(Frame_Byte::Tps_Raw, wave(53, 10, 250));
        ecu_.Set_Live_Byte(Frame_Byte::Map_Raw, wave(61, 30, 220));
        ecu_.Set_Live_Byte(Frame_Byte::Lambda_Raw, wave(17, 60, 200));
        ecu_.Set_Live_Byte(Frame_Byte::Water_Temp_Raw, wave(997, 90, 160));
        ecu_.Set_Live_Byte(Frame_Byte::Air_Temp_Raw, wave(701, 100, 140));
        ecu_.Set_Live_Byte(Frame_Byte::Battery_Raw, wave(29, 180, 200));
        ecu_.Set_Live_Byte(Frame_Byte::Ignition_Raw, wave(41, 20, 120));
        ecu_.Set_Live_Byte(Frame_Byte::Injection_Count, wave(23, 10, 200));
    }
    long long Frames = 0;

private:
    Test_Ecu& ecu_;
};

// A key held as a user holds it: the program polls its keys.
void Tap(Qt::Key key)
{
    QApplication::setActiveWindow(&frm_Main::Instance());
    QTest::keyPress(&frm_Main::Instance(), key);
    Run_Event_Loop(120);
    QTest::keyRelease(&frm_Main::Instance(), key);
    Run_Event_Loop(200);
}

constexpr int Line_Speeds[] = {19200, 38400, 57600, 115200, 230400};
const std::string Tuning_Screen = "tuning screen";
constexpr double Target_Share = 2.0;

// One view of the program: how it is brought up (false when it did not
// open) and left again for the next.
struct View {
    std::string Name;
    std::function<bool()> Enter;
    std::function<void()> Leave;
};

std::string Figure_Name(const std::string& view, int baud)
{
    return "program CPU, " + view + ", " + std::to_string(baud) + " baud, share of a core";
}

const std::string Target_Text = "<= 2 %";

// A view that could not be measured misses its target.
void Print_Not_Measured(const std::string& view, int baud, const char* why)
{
    std::printf("%s, %d baud: %s\n", view.c_str(), baud, why);
    Print_Figure(Figure_Name(view, baud), 100, 2, "%", Target_Text, Met_If(false));
}

// The program at one line speed, measured in the views asked for.
int Run_At_Speed(int argc, char** argv, int baud, int seconds, const std::string& only)
{
    Bench_Application app(argc, argv);

    Test_Ecu_Options options;
    options.Baud = baud;
    Test_Ecu ecu(options);
    Set_Tuning_Maps(ecu);
    Com_Port_Setup ports({{1, ecu.Slave_Path()}});

    if (!Start_On_Tuning_Screen()) {
        Print_Not_Measured(only.empty() ? Tuning_Screen : only, baud, "the program did not start");
        return 1;
    }
    frm_Tuner& tuner = frm_Tuner::Instance();
    Engine engine(ecu);
    Window_Registry::Load(&engine);
    // Pages move by the screen's own commands, as a tuner's keys move them:
    // the screen takes back a page the ECU shows without its command.
    tuner.Keeper.Send(Page_Command_Table[2]);
    Send_Command(Cell_Command_Table[5]);
    Run_Event_Loop(500);

    bool ok = true;
    auto measure = [&](const std::string& view, bool shown) {
        if (!shown) {
            Print_Not_Measured(view, baud, "the view did not open");
            ok = false;
            return;
        }
        Run_Event_Loop(300); // the view settled
        const long long frames_before = engine.Frames;
        const double cpu_before = Thread_Cpu_Seconds();
        const long wakes_before = Thread_Wakes();
        QElapsedTimer wall;
        wall.start();
        Run_Event_Loop(seconds * 1000);
        const double cpu = Thread_Cpu_Seconds() - cpu_before;
        const double wakes = static_cast<double>(Thread_Wakes() - wakes_before);
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double share = cpu / elapsed * 100.0;
        const long long frames = engine.Frames - frames_before;
        const std::string name = view + ", " + std::to_string(baud) + " baud";
        std::printf("%-44s %6lld frames in %.2f s, CPU %.3f s: %5.2f %% of a core, %.0f wakes a second\n", name.c_str(),
                    frames, elapsed, cpu, share, wakes / elapsed);
        const bool met = frames > 0 && share <= Target_Share;
        Print_Figure(Figure_Name(view, baud), share, 2, "%", Target_Text, Met_If(met));
        ok = ok && met;
    };

    std::vector<View> views = {
        {Tuning_Screen, [&] { return tuner.Display_On; }, [] {}},
        {"air-fuel target mode",
         [&] {
             Current_Lambda = Get_Lambda_Type(1);
             for (int point = 1; point <= Afr_Point_Count; ++point)
                 Save_Afr_Target(2, point, 4 * point);
             tuner.Enter_Afr_Edit_Mode();
             return tuner.Afr_Edit_Mode;
         },
         [&] { tuner.Leave_Afr_Edit_Mode(); }},
        // Recorded while the tuning screen is still the one in front: the
        // map screens below close it.
        {"recording on the tuning screen",
         [] {
             Tap(Qt::Key_L);
             return Run_Events_Until([] { return frm_Main::Instance().Logging_Active; }, 3000);
         },
         [] {
             Tap(Qt::Key_L);
             Run_Events_Until([] { return !frm_Main::Instance().Logging_Active; }, 3000);
         }},
        {"configuration page",
         [&] {
             tuner.Keeper.Send(Page_Command_Table[62]);
             return Run_Events_Until([] { return Live_Frame.Page_Echo == 62; }, 3000);
         },
         [&] {
             tuner.Keeper.Send(Page_Command_Table[2]);
             Run_Events_Until([] { return Live_Frame.Page_Echo == 2; }, 3000);
             Run_Event_Loop(300);
         }},
    };
    // The configuration screen last: it closes the tuning screen.
    const std::tuple<Qt::Key, const char*, Program_Window*> screens[] = {
        {Qt::Key_F6, "F6", &frm_Correct_Fuel::Instance()},
        {Qt::Key_F7, "F7", &frm_Accel::Instance()},
        {Qt::Key_F8, "F8", &frm_Auxillary_Maps::Instance()},
        {Qt::Key_F5, "F5", &frm_Configtune::Instance()}};
    for (const auto& [key, name, screen] : screens) {
        Program_Window* const window = screen;
        views.push_back({name,
                         [key = key, window] {
                             QTest::keyClick(&frm_Main::Instance(), key);
                             const auto open = [&] { return window->Is_Loaded() && !Connection.Comm_Busy; };
                             return Run_Events_Until(open, 5000);
                         },
                         [window] {
                             QTest::keyClick(window, Qt::Key_Escape);
                             Run_Events_Until([&] { return !window->Is_Loaded() && !Connection.Comm_Busy; }, 5000);
                             Run_Event_Loop(300);
                         }});
    }

    for (const View& view : views) {
        if (!only.empty() && view.Name != only)
            continue;
        measure(view.Name, view.Enter());
        view.Leave();
    }

    Window_Registry::Unload(&engine);
    frm_Main::Instance().Unload();
    Remove_Test_Seams();
    return ok ? 0 : 1;
}

// Each line speed in a process of its own: the program connects once, at the
// speed it finds. Every view at every speed, or the one view asked for.
int Run_Every_Speed(int argc, char** argv, int seconds, const std::string& only)
{
    QCoreApplication app(argc, argv);
    bool ok = true;
    for (const int baud : Line_Speeds) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QString::number(seconds), QString::fromStdString(only), QString::number(baud)});
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) {
            std::fprintf(stderr, "the run at %d baud did not end by itself: %s\n", baud, qPrintable(run.errorString()));
            ok = false;
        } else if (run.exitCode() != 0) {
            ok = false; // a missed target, or what it printed
        }
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const std::string only = argc > 2 ? argv[2] : std::string();
    const int baud = argc > 3 ? std::atoi(argv[3]) : 0;
    if (baud == 0)
        return Run_Every_Speed(argc, argv, seconds, only);
    if (std::find(std::begin(Line_Speeds), std::end(Line_Speeds), baud) == std::end(Line_Speeds)) {
        std::fprintf(stderr, "not a line speed of the ECU: %d\n", baud);
        return 2;
    }
    return Run_At_Speed(argc, argv, baud, seconds, only);
}
