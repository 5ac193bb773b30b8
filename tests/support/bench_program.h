#pragma once
// The benchmarks' program: Test_Ecu with the maps a tuning screen draws, and
// the whole program started against it until it shows the tuning screen.
#include <cstdio>
#include <QApplication>

#include "ecu/connection.h"
#include "map_screens/frm_tuner.h"
#include "shell/startup.h"
#include "support/bench_events.h"
#include "support/test_ecu.h"

// Six cylinders, a trigger angle, and fuel and ignition rows that rise.
inline void Set_Tuning_Maps(Test_Ecu& ecu)
{
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 11); // six cylinders
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 25); // trigger degrees
    for (int c = 0; c < 32; ++c) {
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, c, static_cast<uint8_t>(8 * c));
        ecu.Set_Cell(Ecu_Chip::Fuel, 3, c, static_cast<uint8_t>(3 * c));
    }
}

// Starts the program; false when it did not connect and open the tuning screen.
inline bool Start_On_Tuning_Screen()
{
    QApplication::setQuitOnLastWindowClosed(false);
    Main();
    frm_Tuner& tuner = frm_Tuner::Instance();
    if (Run_Events_Until([&] { return Connection.Connection_State == State_Connected && !Connection.Comm_Busy && tuner.Display_On; },
                         30000))
        return true;
    std::fprintf(stderr, "the program did not connect and open the tuning screen\n");
    return false;
}
