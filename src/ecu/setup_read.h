#pragma once
// The ECU's setup values that the conversions and screens need, read from the
// configuration pages at each connection (and when a screen asks again).
#include <array>
#include <cstdint>
#include <QString>

#include "platform/clock.h"

constexpr std::array<int32_t, 8> Default_Alarm_Limits{10, 124, 144, 198, 116, 200, 120, 190};

// The ECU's setup values, read at each connection (the fuel chip's
// configuration, decoded, and the trig chip's alarm limits).
struct Ecu_Setup {
    uint8_t Cylinder_Count = 0;
    bool Rotary_Engine = false;
    uint8_t Engine_Setup = 0;
    uint8_t Ignition_Divide = 0; // never 0 after a read: repaired to 1
    float Coil_Charge_Ms = 0;
    float Max_Rpm = 0;
    float Lambda_Preset = 0;
    int32_t Primary_Input = 0;
    float Pot_Setting = 0;
    uint8_t Load_Increment = 0; // never 0 after a read
    uint8_t Cold_Accel_Mode = 0;
    float Lambda_Mod_Limit_Ms = 0;
    float Lambda_Stop_Load = 0;
    float Lambda_Start_Rpm = 0;
    SYSTEMTIME Launch_Retard_Time{}; // hours, minutes, seconds, milliseconds only
    int16_t Gpo1_Mode = 0;
    uint8_t Dual_Map_Mode = 0;
    bool Map_Sensor_High_Range = false;
    bool Double_Rpm_Range = false;
    bool Half_Rpm_Range = false;
    float Trigger_Degrees = 0; // never 0 after a read: repaired to 40
    float Inj_Ms_Per_Count = 0;
    float Inj_Full_Scale_Ms = 0;
    // The panel's alarm limits from the trig chip configuration, or the defaults.
    std::array<int32_t, 8> Alarm_Limits{};

    // Set when a setting of 0 was written back to the ECU by the last read.
    bool Setup_Repaired = false;
    // The names of the settings repaired since start, one line each.
    QString Repaired_Settings_Text;

    // Set only when the tuning screen's view of the aux chip's configuration
    // page decodes its first item; the auxiliary maps screen picks its first
    // group by them.
    bool Aux_Vvti_Mode = false;
    bool Aux_Fbw_Mode = false;

    // Set only by the configuration screen: the aux chip's cylinder count
    // (its RPM items divide by it) and the fuel chip's interpolation method.
    uint8_t Aux_Cylinder_Count = 0;
    int32_t Interpolation_Method = 0;
};

// The one set of setup values the conversions and screens read.
inline Ecu_Setup Setup;

// The cylinder count the setting of configuration byte 0 stands for.
uint8_t Cylinders_Of_Setting(uint8_t value);

// Reads the setup values and repairs two settings that must not be 0. It
// opens no window: the main window opens the tuning screen after it.
void Load_ECU_Setup();
// Load_ECU_Setup while connected; nothing otherwise.
void Reload_ECU_Setup();
