// The running program as a tuner has it: connected to Test_Ecu at 230400
// baud by itself, with an engine's values changing on every frame (speed,
// load site, throttle, pressure, temperatures, lambda, battery), shown in turn
// on the tuning screen, in air-fuel target mode, while recording on the
// tuning screen, on the configuration page, and on F6, F7 and F8. For each, the
// program's CPU (its UI thread, where all of its work runs) as a share of one
// core over eight seconds (a shorter window on a virtual machine measures
// mostly its noise); the target: at most 3 % each.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
#include "support/bench_events.h"
#include "support/bench_program.h"
#include "support/com_ports.h"
#include "support/figure_line.h"
#include "support/test_ecu.h"
#include "support/test_environment.h"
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

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    Prepare_Test_Environment(home.path());
    QApplication app(argc, argv);
    Install_Test_Seams();
    // Options: the seconds each view is measured, then the one view to measure
    // (a name as printed, to profile it alone; all of them by default).
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const std::string only = argc > 2 ? argv[2] : std::string();

    Test_Ecu_Options options;
    options.Baud = 230400;
    Test_Ecu ecu(options);
    Set_Tuning_Maps(ecu);
    Com_Port_Setup ports({{1, ecu.Slave_Path()}});

    if (!Start_On_Tuning_Screen())
        return 1;
    frm_Tuner& tuner = frm_Tuner::Instance();
    Engine engine(ecu);
    Window_Registry::Load(&engine);
    // Pages move by the screen's own commands, as a tuner's keys move them:
    // the screen takes back a page the ECU shows without its command.
    tuner.Keeper.Send(Page_Command_Table[2]);
    Send_Command(Cell_Command_Table[5]);
    Run_Event_Loop(500);

    bool ok = true;
    auto measure = [&](const std::string& name, bool shown) {
        if (!only.empty() && name != only)
            return;
        if (!shown) {
            std::printf("%s: the view did not open\n", name.c_str());
            Print_Figure("program CPU, " + name + ", share of a core", 100, 2, "%", "<= 3 %", Met_If(false));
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
        std::printf("%-32s %6lld frames in %.2f s, CPU %.3f s: %5.2f %% of a core, %.0f wakes a second\n", name.c_str(),
                    frames, elapsed, cpu, share, wakes / elapsed);
        const bool met = frames > 0 && share <= 3.0;
        Print_Figure("program CPU, " + name + ", share of a core", share, 2, "%", "<= 3 %", Met_If(met));
        ok = ok && met;
    };

    measure("tuning screen", tuner.Display_On);

    Current_Lambda = Get_Lambda_Type(1);
    for (int point = 1; point <= Afr_Point_Count; ++point)
        Save_Afr_Target(2, point, 4 * point);
    tuner.Enter_Afr_Edit_Mode();
    measure("air-fuel target mode", tuner.Afr_Edit_Mode);
    tuner.Leave_Afr_Edit_Mode();

    // Recorded while the tuning screen is still the one in front: the map
    // screens below close it.
    Tap(Qt::Key_L);
    measure("recording on the tuning screen", Run_Events_Until([] { return frm_Main::Instance().Logging_Active; }, 3000));
    Tap(Qt::Key_L);
    Run_Events_Until([] { return !frm_Main::Instance().Logging_Active; }, 3000);

    tuner.Keeper.Send(Page_Command_Table[62]);
    measure("configuration page", Run_Events_Until([] { return Live_Frame.Page_Echo == 62; }, 3000));
    tuner.Keeper.Send(Page_Command_Table[2]);
    Run_Events_Until([] { return Live_Frame.Page_Echo == 2; }, 3000);
    Run_Event_Loop(300);

    const std::pair<Qt::Key, Program_Window*> screens[] = {{Qt::Key_F6, &frm_Correct_Fuel::Instance()},
                                                            {Qt::Key_F7, &frm_Accel::Instance()},
                                                            {Qt::Key_F8, &frm_Auxillary_Maps::Instance()}};
    for (const auto& [key, screen] : screens) {
        QTest::keyClick(&frm_Main::Instance(), key);
        const bool open = Run_Events_Until([&] { return screen->Is_Loaded() && !Connection.Comm_Busy; }, 5000);
        measure(key == Qt::Key_F6 ? "F6" : key == Qt::Key_F7 ? "F7" : "F8", open);
        QTest::keyClick(screen, Qt::Key_Escape);
        Run_Events_Until([&] { return !screen->Is_Loaded() && !Connection.Comm_Busy; }, 5000);
        Run_Event_Loop(300);
    }


    Window_Registry::Unload(&engine);
    frm_Main::Instance().Unload();
    Remove_Test_Seams();
    return ok ? 0 : 1;
}
