#pragma once
// One tick's view of the engine: a copy of the last frame, its bytes turned
// into engine units, and the setup values the panel needs. Every text, needle
// and colour of the panel is worked out from this record alone, so the panel
// never writes the shared frame record: where a frame byte or a setup value
// is a divisor, the copy here is guarded instead.
#include <array>
#include <cstdint>

#include "ecu/ecu_frame.h"

struct Panel_Readings {
    Ecu_Frame Frame{};

    // Conversions of the frame (engine units).
    float Rpm = 0;
    float Map_Kpa = 0;
    float Tps_Percent = 0;
    float Battery_Volts = 0;
    float Engine_Temp = 0;
    float Air_Temp = 0;
    float Fbw1_Percent = 0;
    float Fbw2_Percent = 0;
    float Pot_F = 0;
    float Pot_I = 0;
    float Box_Temp = 0;
    float Afr_Mv = 0;
    float Injection_Ms = 0;
    float Injection_Ms_2 = 0;
    float Ignition_Angle = 0;
    float Injector_Duty = 0; // taken on the fuel chips only (0 on the trig and aux chips)
    float Coil_Duty = 0;

    // Setup values, as they stood after the conversions.
    int Cylinder_Count = 1; // at least 1
    bool Rotary_Engine = false;
    bool Double_Rpm_Range = false;
    bool Half_Rpm_Range = false;
    float Trigger_Degrees = 0;
    float Inj_Ms_Per_Count = 0;
    int Ignition_Divide = 0;
    int Cold_Accel_Mode = 0;
    int Dual_Map_Mode = 0;
    float Pot_Setting = 0;
    bool Aux_Vvti_Mode = false;
    std::array<int32_t, 8> Alarm_Limits{};

    int Chip_Code() const { return Frame.Chip_Code; }
    // The page on show, 63 at most.
    int Page() const { return Frame.Page_Echo > 63 ? 63 : Frame.Page_Echo; }
};

// The fuel chip family as the dials know it (30, 50, 60); the rows count
// every chip but the trig and aux chips as fuel.
bool Dial_Fuel_Family(int chip_code);
bool Row_Fuel_Family(int chip_code);

// Reads Live_Frame (without changing it) and the setup values. The
// conversions repair a Cylinder_Count of 0 and, on the fuel chips, an
// Ignition_Divide of 0 in the shared setup values, as they always do.
Panel_Readings Take_Panel_Readings();
