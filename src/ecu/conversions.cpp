/*
 * Turns the ECU's raw bytes into the values shown to the user. The first group of functions
 * converts a byte passed in, the second reads its bytes from Live_Frame, often through the first;
 * both scale by the values in Setup. Results are mostly rounded half to even and narrowed to
 * float. Several functions replace a zero divisor in Setup itself, so asking for a value can
 * change what later calls see.
 */
#include "ecu/conversions.h"

#include <algorithm>

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"
#include "platform/numeric.h"

namespace {

float Single(double x) { return static_cast<float>(x); }

// The divisors of the timing routines must not be 0; the replacement is kept.
void Repair_Timing_Divisors()
{
    if (Setup.Cylinder_Count == 0)
        Setup.Cylinder_Count = 1;
    if (Setup.Trigger_Degrees == 0)
        Setup.Trigger_Degrees = 1;
}

// Tests the chip that sent the frame, which is a separate value from the connection's Chip_Family.
bool Raw_Count_Chip(uint8_t chip_code) { return chip_code == Chip_Aux || chip_code == Chip_Trig; }

// The trig and aux chips report their counts raw; the fuel chips in injection counts.
float Injection_Time(uint8_t count)
{
    if (Raw_Count_Chip(Live_Frame.Chip_Code))
        return count;
    return Single(Round_Half_Even(static_cast<double>(Setup.Inj_Ms_Per_Count) * count, 2));
}

// Milliseconds of one engine cycle at the live RPM (0 RPM taken as 1).
float Cycle_Ms()
{
    float rpm = Calculate_Rpm();
    if (rpm == 0)
        rpm = 1;
    // Comes to 30000 / RPM, 10 ms at 3000 RPM. The duty functions below scale their share of it by
    // cylinders over 4.
    return Single(6000.0 / rpm * 4 * 6000 / 4800);
}

float Percent_0_To_100(double x)
{
    if (!(x >= 0)) // NaN included
        return 0;
    return Single(std::min(x, 100.0));
}

} // namespace

// ---- A byte passed in ----

float Temp_From_Byte(uint8_t b) { return Single(Round_Half_Even((240 - b) / 2.33)); }

// Falls as the byte rises: 0 reads 103, 240 reads 0 and 255 reads -6.
float Temp_From_Byte_2(uint8_t b) { return Single(Round_Half_Even((240 - b) / 2.33)); }

float Volts_From_Byte(uint8_t b) { return Single(Round_Half_Even(b / 15.35, 2)); }

float Index_To_Number(uint8_t b) { return b + 1; }

int16_t Byte_Value(uint8_t b) { return b; }

float Inj_Ms_From_Byte(uint8_t b)
{
    // Scales for every chip, unlike Injection_Time, which hands the counts of the trig and aux
    // chips through.
    const float product = static_cast<float>(b) * Setup.Inj_Ms_Per_Count;
    return Single(Round_Half_Even(product, 2));
}

int32_t Lambda_Mv_From_Byte(int32_t b)
{
    const double mv = Round_Half_Even(b * 0.02 * 1000);
    // 20 mV per count, so bytes above 250 all read 5000.
    return Round_To<int32_t>(std::min(mv, 5000.0));
}

float Afr_From_Lambda(uint8_t b, int32_t type)
{
    // Type 0 means no sensor table and reads 0, a negative type takes the current table, and a
    // positive one is looked up.
    if (type == 0)
        return 0;
    const Lambda_Type* lambda = type < 0 ? &Current_Lambda : Find_Lambda_Type(type);
    if (!lambda)
        return 0; // an empty record reads 0 for every byte
    // Keeps the index inside the table even when the record's last index is out of range; bytes
    // beyond it read the last entry.
    const int last = std::clamp<int32_t>(lambda->Lambda_Last, 0, Lambda_Table_Size - 1);
    return Single(Round_Half_Even(lambda->Lambda_Afr[std::min<int>(b, last)], 2));
}

float Timing_From_Byte(int16_t n)
{
    Repair_Timing_Divisors();
    const double trig = Setup.Trigger_Degrees;
    const float q = Single(10.0 / Setup.Cylinder_Count);
    const float r = Single(55 / trig);
    // The trigger angle cancels out of the slope, leaving about 1.667 / cylinders degrees per
    // count. With 60 degrees and 4 cylinders, n = 60 gives 35, and 38 after the offset of 3.
    const float v = Single(trig * (330 - static_cast<double>(r) * q * n) / 330);
    double t = Round_Half_Even(v, 1) + 3;
    const float limit = Single(trig + 0.72);
    // Small counts would exceed the trigger angle through the offset: n = 0 gives 63 and is held
    // at 60.72.
    if (limit < t)
        t = limit;
    return Single(t);
}

float Timing_Step_Degrees(int16_t n)
{
    Repair_Timing_Divisors();
    // A step of 0 counts as 1, so the result is the size of a single step: 0.42 degrees with 4
    // cylinders.
    if (n == 0)
        n = 1;
    const double trig = Setup.Trigger_Degrees;
    const float s = Single(10.0 / Setup.Cylinder_Count * n * (55 / trig));
    const float v = Single(trig * s / 330);
    return Single(Round_Half_Even(v, 2));
}

// Tries every byte for the smallest angle that is not negative; of equal angles the first byte
// wins. With 60 degrees and 4 cylinders that is 151, at 0.1 degrees, as 152 is already negative.
// If nothing lies below the angle of byte 0, the result is 0.
uint8_t Find_Min_Timing_Byte()
{
    float least = Timing_From_Byte(0);
    uint8_t result = 0;
    // The counter is an int because a uint8_t would wrap at 255 and the loop would not end.
    for (int i = 0; i <= 255; ++i) {
        const float v = Timing_From_Byte(static_cast<int16_t>(i));
        if (v >= 0 && v < least) {
            least = v;
            result = static_cast<uint8_t>(i);
        }
    }
    return result;
}

int32_t Rpm_From_Index(uint8_t b)
{
    if (Setup.Cylinder_Count == 0)
        return 0;
    // One index step is 2000 / cylinders RPM, so with 4 cylinders index 10 is 5000.
    const float rpm = static_cast<float>(b * 100 * 4 * 5) / static_cast<float>(Setup.Cylinder_Count);
    return Round_To<int32_t>(rpm);
}

int16_t Rpm_To_Index(float rpm)
{
    if (Setup.Cylinder_Count == 0)
        return 0;
    const int16_t step = Round_To<int16_t>(2000.0 / Setup.Cylinder_Count);
    if (step == 0)
        return 0;
    // Rounds down to the step that contains the speed: with 4 cylinders 5250 RPM gives 10.
    return Floor_To<int16_t>(rpm / static_cast<double>(step));
}

// ---- The current frame ----

float Calculate_Rpm()
{
    if (Setup.Cylinder_Count == 0)
        Setup.Cylinder_Count = 1;
    // The ECU's period count: note 255, not 256, per high step.
    const int32_t period = Live_Frame.Rpm_Period_Lo + Live_Frame.Rpm_Period_Hi * 255 + 1;
    // The 1 added to the period keeps this from being 0. A high byte of 1 and a low byte of 0 give
    // 256, and with 4 cylinders 4084000 / 1024 is 3988 RPM.
    const int32_t divisor = period * Setup.Cylinder_Count;
    const double rpm = Round_Half_Even(4084000.0 / divisor);
    // Readings below 20 RPM count as a standing engine.
    return rpm < 20 ? 0 : Single(rpm);
}

float Rpm_Column_Index()
{
    // Must come before Calculate_Rpm, which would store 1 for a missing count instead of 4.
    if (Setup.Cylinder_Count == 0)
        Setup.Cylinder_Count = 4;
    const int16_t step = Round_To<int16_t>(2000.0 / Setup.Cylinder_Count);
    double row = Calculate_Rpm() / static_cast<double>(step);
    // At 3988 RPM with 4 cylinders the column is 7, with the double range 3 and with the half
    // range 15. Double wins if both are set.
    if (Setup.Double_Rpm_Range)
        row /= 2;
    else if (Setup.Half_Rpm_Range)
        row *= 2;
    return std::min<int16_t>(Floor_To<int16_t>(row), 32);
}

float Tps_Percent() { return Single(Round_Half_Even(Live_Frame.Tps_Raw / 2.55)); }

float Engine_Temp() { return Temp_From_Byte(Live_Frame.Water_Temp_Raw); }

float Air_Temp_Value() { return Temp_From_Byte_2(Live_Frame.Air_Temp_Raw); }

float Battery_Volts()
{
    const float volts = Volts_From_Byte(Live_Frame.Battery_Raw);
    // Rounded twice: byte 200 gives 13.03, then 12.2 after the factor.
    return Single(Round_Half_Even(volts * 0.94, 1));
}

float Map_Kpa()
{
    const int b = Live_Frame.Map_Raw;
    // The high range has its zero at byte 16 and goes negative below it; byte 141 reads 255. On
    // the other range byte 100 reads 105.9.
    if (Setup.Map_Sensor_High_Range)
        return Single(Round_Half_Even(255.0 / 125 * (b - 16), 1));
    return Single(Round_Half_Even(255 / 240.78 * b, 1));
}

float Box_Temp() { return Single(Round_Half_Even((240 - Live_Frame.Analog2_Raw) / 2.33)); }

float Fbw1_Input_Percent() { return Single(Round_Half_Even(Live_Frame.Analog1_Raw / 2.55, 1)); }

float Fbw2_Input_Percent() { return Single(Round_Half_Even(Live_Frame.Analog2_Raw / 2.55, 1)); }

// Without the cap of Afr_Mv_Capped: byte 255 reads 5100 here and 5000 there.
float Afr_Mv() { return Live_Frame.Lambda_Raw * 20; }

float Afr_Mv_Capped() { return static_cast<float>(Lambda_Mv_From_Byte(Live_Frame.Lambda_Raw)); }

// Spreads the byte over -10 to 10.
float Pot_F_Value() { return Single(Round_Half_Even(Live_Frame.Analog1_Raw / 12.75 - 10, 2)); }

float Pot_I_Value()
{
    // Half the byte, negated and held at -6, which byte 12 already reaches.
    const double value = std::max(-Round_Half_Even(Live_Frame.Analog2_Raw / 2.0), -6.0);
    return Single(value + 0.0); // a byte of 0 or 1 reads 0, not -0
}

float Injection_Ms() { return Injection_Time(Live_Frame.Injection_Count); }

float Injection_Ms_2() { return Injection_Time(Live_Frame.Accel_Count); }

float Chip_Code_Value() { return Live_Frame.Chip_Code; }

float Ignition_Angle()
{
    const uint8_t b = Live_Frame.Ignition_Raw;
    // With 60 degrees, 4 cylinders and byte 100 the angle is 60 - 42 + 1 = 19. A missing cylinder
    // count gives 0 here and is not replaced in Setup.
    if (Connection.Chip_Family == Chip_Fuel) {
        if (Setup.Cylinder_Count == 0)
            return 0;
        return Single(Round_Half_Even(Setup.Trigger_Degrees - b * 1.68 / Setup.Cylinder_Count + 1));
    }
    // For other chip families the byte is passed through unscaled if a trig or aux chip sent the
    // frame; otherwise the result is 0.
    return Raw_Count_Chip(Live_Frame.Chip_Code) ? b : 0;
}

float Coil_Duty_Percent()
{
    // Called before the cylinder count is used below, since Calculate_Rpm inside it replaces a
    // count of 0.
    const double cycle = Cycle_Ms();
    const float share = Single(Setup.Coil_Charge_Ms / cycle);
    // A charge of 3 ms at 3000 RPM is 30 percent with 4 cylinders and 60 with 8. The share is
    // rounded before it is scaled.
    return Percent_0_To_100(Round_Half_Even(share * 100.0) * Setup.Cylinder_Count / 4);
}

float Injector_Duty_Percent()
{
    const double cycle = Cycle_Ms();
    if (Setup.Ignition_Divide == 0)
        Setup.Ignition_Divide = 1;
    // Cylinders served by each output, as a fraction where they do not divide evenly. At 3000 RPM,
    // 5 ms with 4 cylinders gives 50 percent for a divide of 1 and 25 for 2.
    const double cylinders_per_output = static_cast<double>(Setup.Cylinder_Count) / Setup.Ignition_Divide;
    return Percent_0_To_100(Round_Half_Even(Injection_Ms() / cycle * 100 * cylinders_per_output / 4));
}
