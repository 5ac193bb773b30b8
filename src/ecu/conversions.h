#pragma once
// Frame bytes, map cells and setup values turned into engine units. Every
// screen, the panel and the recorder go through these, so one byte reads the
// same everywhere. Results are single precision unless the type says otherwise.
//
// A setup value of 0 that a routine divides by is replaced, and the routines
// that name a replacement write it back into the shared setup variable, so
// later readers see it too. The others return 0 while their divisor is 0.
#include <cstdint>

// ---- A byte passed in ----

// (240 - b) / 2.33 degrees C, whole; bytes above 240 give negative values.
float Temp_From_Byte(uint8_t b);
// The same formula, for the air temperature.
float Temp_From_Byte_2(uint8_t b);
// b / 15.35 volts, two decimals.
float Volts_From_Byte(uint8_t b);
// A 0-based index shown from 1.
float Index_To_Number(uint8_t b);
int16_t Byte_Value(uint8_t b);
// b x Inj_Ms_Per_Count ms, two decimals; the product in single precision.
float Inj_Ms_From_Byte(uint8_t b);
// The lambda input in millivolts (20 per step), at most 5000.
int32_t Lambda_Mv_From_Byte(int32_t b);
// The air-fuel ratio of sensor byte b, two decimals: type 0 gives 0, a
// negative type reads Current_Lambda, a positive one that built-in type.
float Afr_From_Lambda(uint8_t b, int32_t type);
// The ignition angle of a map byte in degrees, at most Trigger_Degrees + 0.72.
// Cylinder_Count and Trigger_Degrees of 0 are stored back as 1.
float Timing_From_Byte(int16_t n);
// The degrees of n steps (n of 0 taken as 1), two decimals; 0 setup values
// stored back as for Timing_From_Byte.
float Timing_Step_Degrees(int16_t n);
// The byte with the smallest non-negative ignition angle; the first one wins.
uint8_t Find_Min_Timing_Byte();
// The RPM of map row b: 2000 b / Cylinder_Count, whole (0 while the count is 0).
int32_t Rpm_From_Index(uint8_t b);
// The map row of an RPM, rounded down (0 while the count is 0).
int16_t Rpm_To_Index(float rpm);

// ---- The current frame (Live_Frame) ----

// 4084000 / ((lo + hi x 255 + 1) x Cylinder_Count), whole; below 20 reads 0.
// Cylinder_Count 0 is stored back as 1.
float Calculate_Rpm();
// The live RPM row: Calculate_Rpm over the row width, halved in the double
// range, doubled in the half range, rounded down, at most 32.
// Cylinder_Count 0 is stored back as 4.
float Rpm_Column_Index();
float Tps_Percent();          // Tps_Raw, whole per cent
float Engine_Temp();          // Water_Temp_Raw
float Air_Temp_Value();       // Air_Temp_Raw
float Battery_Volts();        // Battery_Raw, one decimal
float Map_Kpa();              // Map_Raw, one decimal; negative below 16 in the high range
float Box_Temp();             // Analog2_Raw as a temperature
float Fbw1_Input_Percent();   // Analog1_Raw, one decimal
float Fbw2_Input_Percent();   // Analog2_Raw, one decimal
float Afr_Mv();               // Lambda_Raw x 20, not capped (up to 5100)
float Afr_Mv_Capped();        // Lambda_Raw in millivolts, at most 5000
float Pot_F_Value();          // Analog1_Raw as -10 to 10, two decimals
float Pot_I_Value();          // -(Analog2_Raw / 2), whole, at least -6
// Injection_Count in ms; the raw count on the trig and aux chips.
float Injection_Ms();
// The same rule on Accel_Count.
float Injection_Ms_2();
float Chip_Code_Value();
// Degrees on the fuel chip family; the raw byte on the trig and aux chips;
// 0 otherwise (and 0 while Cylinder_Count is 0).
float Ignition_Angle();
// 0-100 per cent of the engine cycle.
float Coil_Duty_Percent();
// 0-100 per cent; Ignition_Divide 0 is stored back as 1.
float Injector_Duty_Percent();
