#pragma once
// The ECU's setup values that the conversions and screens need, read from the
// configuration pages at each connection (and when a screen asks again).
#include <array>
#include <cstdint>
#include <QString>

#include "platform/clock.h"

// Fuel chip configuration, decoded.
extern uint8_t Cylinder_Count;
extern bool Rotary_Engine;
extern uint8_t Engine_Setup;
extern uint8_t Ignition_Divide; // never 0: repaired to 1
extern float Coil_Charge_Ms;
extern float Max_Rpm;
extern float Lambda_Preset;
extern int32_t Primary_Input;
extern float Pot_Setting;
extern uint8_t Load_Increment; // never 0 after a read
extern uint8_t Cold_Accel_Mode;
extern float Lambda_Mod_Limit_Ms;
extern float Lambda_Stop_Load;
extern float Lambda_Start_Rpm;
extern SYSTEMTIME Launch_Retard_Time; // hours, minutes, seconds, milliseconds only
extern int16_t Gpo1_Mode;
extern uint8_t Dual_Map_Mode;
extern bool Map_Sensor_High_Range;
extern bool Double_Rpm_Range;
extern bool Half_Rpm_Range;
extern float Trigger_Degrees; // never 0: repaired to 40
extern float Inj_Ms_Per_Count;
extern float Inj_Full_Scale_Ms;
// The panel's alarm limits from the trig chip configuration, or the defaults.
extern std::array<int32_t, 8> Alarm_Limits;
constexpr std::array<int32_t, 8> Default_Alarm_Limits{10, 124, 144, 198, 116, 200, 120, 190};

// Set when a setting of 0 was written back to the ECU by the last read.
extern bool Setup_Repaired;
// The names of the settings repaired since start, one line each.
extern QString Repaired_Settings_Text;
// The wait of the repeated cursor commands of automatic following.
extern int16_t Repeat_Wait;

// Set only when the tuning screen's view of the aux chip's configuration page
// decodes its first item; the auxiliary maps screen picks its first group by them.
extern bool Aux_Vvti_Mode;
extern bool Aux_Fbw_Mode;

// Configuration byte 0 as the engine it means: 7, 11 and 13 are 4, 6 and 8
// cylinders, 9 a rotary engine of 4; any other value is the count itself.
void Decode_Cylinders(uint8_t value);

// After a successful scan: the waits, the setup read, status panel 2 cleared.
void Calculate_Timing();
// Reads the setup values, repairs two settings that must not be 0 and opens
// the tuning screen once after each identification.
void Load_ECU_Setup();
// Load_ECU_Setup while connected; nothing otherwise.
void Reload_ECU_Setup();

void Reset_Setup_State();
