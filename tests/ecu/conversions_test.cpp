// Frame bytes, map cells and setup values in engine units, as every screen
// shows them: the rounding half to even, where single precision changes the
// last digit, and the divisors of 0 that are replaced (and kept) or refused.
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

#include "ecu/connection.h"
#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"

namespace {

// The routines under test read global state: the setup, the live frame, the chosen lambda type and
// the connection's chip family. Each test therefore starts from zeroed values and clears them
// again, so that a divisor written back by one test cannot reach the next.
class Conversions_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::Setup = Ecu_Setup{};
        Live_Frame = Ecu_Frame{};
        Current_Lambda = Lambda_Type{};
        saved_family_ = Connection.Chip_Family;
        // Family 0 is the starting point, so a test that needs the fuel formula of
        // Ignition_Angle() has to set the family itself.
        Connection.Chip_Family = 0;
    }
    void TearDown() override
    {
        ::Setup = Ecu_Setup{};
        Live_Frame = Ecu_Frame{};
        Current_Lambda = Lambda_Type{};
        Connection.Chip_Family = saved_family_;
    }

    // Writes by offset into the frame, so position has to be below Frame_Length.
    static void Set_Byte(int position, uint8_t value) { Live_Frame.Bytes()[position] = value; }
    // The period counts as 255 x the first byte + the second + 1: 0 and 254 make 255, 10 and 172
    // make 2723.
    static void Set_Period(uint8_t hi, uint8_t lo)
    {
        Live_Frame.Rpm_Period_Hi = hi;
        Live_Frame.Rpm_Period_Lo = lo;
    }
    // The setup read's injection unit for an Inj_Multiplier byte.
    static float Inj_Unit(int multiplier) { return static_cast<float>(multiplier * 0.029); }

private:
    // The family belongs to the shared Connection object, so it is put back as found instead of
    // being zeroed.
    int16_t saved_family_ = 0;
};

TEST_F(Conversions_Test, BytesPassedInRoundHalfToEven)
{
    struct Case {
        const char* routine;
        std::function<float(uint8_t)> convert;
        uint8_t b;
        float expected;
    };
    const Case cases[] = {
        {"Temp_From_Byte", Temp_From_Byte, 240, 0},
        {"Temp_From_Byte", Temp_From_Byte, 0, 103},    // 103.004
        {"Temp_From_Byte", Temp_From_Byte, 255, -6},   // -6.44: above 240 reads below zero
        {"Temp_From_Byte", Temp_From_Byte, 100, 60},   // 60.09
        {"Temp_From_Byte_2", Temp_From_Byte_2, 0, 103},
        {"Temp_From_Byte_2", Temp_From_Byte_2, 255, -6},
        {"Volts_From_Byte", Volts_From_Byte, 0, 0},
        {"Volts_From_Byte", Volts_From_Byte, 200, 13.03f}, // 13.0293
        {"Volts_From_Byte", Volts_From_Byte, 255, 16.61f}, // 16.6124
        {"Index_To_Number", Index_To_Number, 0, 1},
        {"Index_To_Number", Index_To_Number, 255, 256},
    };
    // The comparison is exact on purpose: the routine has to return the very single that the
    // decimal literal stands for, so a result left unrounded fails.
    for (const Case& c : cases)
        EXPECT_EQ(c.convert(c.b), c.expected) << c.routine << "(" << int(c.b) << ")";
    EXPECT_EQ(Byte_Value(255), 255);
    EXPECT_EQ(Byte_Value(0), 0);
}

// One byte is set in an otherwise zero frame for each case. Half of the Pot_I byte is rounded to
// even, negated and stopped at -6: byte 5 gives 2.5, then 2, then -2, while byte 7 gives 3.5, then
// 4, then -4.
TEST_F(Conversions_Test, FrameBytesReadInEngineUnits)
{
    struct Case {
        const char* routine;
        std::function<float()> convert;
        int position;
        uint8_t b;
        float expected;
    };
    using namespace Frame_Byte;
    const Case cases[] = {
        {"Tps_Percent", Tps_Percent, Tps_Raw, 255, 100},
        {"Tps_Percent", Tps_Percent, Tps_Raw, 191, 75}, // 74.901
        {"Tps_Percent", Tps_Percent, Tps_Raw, 0, 0},
        {"Engine_Temp", Engine_Temp, Water_Temp_Raw, 240, 0},
        {"Engine_Temp", Engine_Temp, Water_Temp_Raw, 0, 103},
        {"Engine_Temp", Engine_Temp, Water_Temp_Raw, 255, -6},
        {"Air_Temp_Value", Air_Temp_Value, Air_Temp_Raw, 0, 103},
        {"Air_Temp_Value", Air_Temp_Value, Air_Temp_Raw, 255, -6},
        {"Box_Temp", Box_Temp, Analog2_Raw, 0, 103},
        {"Box_Temp", Box_Temp, Analog2_Raw, 255, -6},
        {"Battery_Volts", Battery_Volts, Battery_Raw, 255, 15.6f}, // 16.61 x 0.94 = 15.61
        {"Battery_Volts", Battery_Volts, Battery_Raw, 200, 12.2f}, // 13.03 x 0.94 = 12.248
        {"Battery_Volts", Battery_Volts, Battery_Raw, 0, 0},
        {"Fbw1_Input_Percent", Fbw1_Input_Percent, Analog1_Raw, 255, 100},
        {"Fbw1_Input_Percent", Fbw1_Input_Percent, Analog1_Raw, 128, 50.2f},
        {"Fbw2_Input_Percent", Fbw2_Input_Percent, Analog2_Raw, 255, 100},
        {"Fbw2_Input_Percent", Fbw2_Input_Percent, Analog2_Raw, 1, 0.4f},
        {"Afr_Mv", Afr_Mv, Lambda_Raw, 255, 5100}, // not capped
        {"Afr_Mv", Afr_Mv, Lambda_Raw, 100, 2000},
        {"Afr_Mv_Capped", Afr_Mv_Capped, Lambda_Raw, 255, 5000},
        {"Afr_Mv_Capped", Afr_Mv_Capped, Lambda_Raw, 250, 5000},
        {"Afr_Mv_Capped", Afr_Mv_Capped, Lambda_Raw, 249, 4980},
        {"Pot_F_Value", Pot_F_Value, Analog1_Raw, 0, -10},
        {"Pot_F_Value", Pot_F_Value, Analog1_Raw, 255, 10},
        {"Pot_F_Value", Pot_F_Value, Analog1_Raw, 128, 0.04f},
        {"Pot_F_Value", Pot_F_Value, Analog1_Raw, 127, -0.04f},
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 0, 0},
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 1, 0},  // -Round(0.5)
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 3, -2}, // -Round(1.5)
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 5, -2}, // -Round(2.5)
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 7, -4}, // -Round(3.5)
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 11, -6},
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 13, -6}, // -Round(6.5)
        {"Pot_I_Value", Pot_I_Value, Analog2_Raw, 255, -6},
        {"Chip_Code_Value", Chip_Code_Value, Chip_Code, 40, 40},
        {"Chip_Code_Value", Chip_Code_Value, Chip_Code, 60, 60},
    };
    for (const Case& c : cases) {
        // Clearing the frame takes away the byte of the case before, so a routine that reads a
        // wrong position finds 0 there.
        Live_Frame = Ecu_Frame{};
        Set_Byte(c.position, c.b);
        EXPECT_EQ(c.convert(), c.expected) << c.routine << " of byte " << int(c.b);
    }
    // A pot at rest reads 0, never "-0".
    Live_Frame.Analog2_Raw = 1;
    // The sign needs its own check, because EXPECT_EQ takes -0 and 0 as equal and the table above
    // would let it pass.
    EXPECT_FALSE(std::signbit(Pot_I_Value()));
}

// The high range counts from byte 16 in steps of about 2.04 kPa: byte 255 is 239 steps, 487.6 kPa,
// and byte 0 is 16 steps below zero, -32.6. The normal range starts at byte 0 with about 1.059 kPa
// a step.
TEST_F(Conversions_Test, MapPressureFollowsTheSensorRange)
{
    struct Case {
        bool high_range;
        uint8_t b;
        float kpa;
    };
    const Case cases[] = {
        {false, 0, 0},     {false, 100, 105.9f}, {false, 255, 270.1f},
        {true, 16, 0},     {true, 17, 2},        {true, 0, -32.6f}, // below 16 reads negative
        {true, 255, 487.6f},
    };
    for (const Case& c : cases) {
        ::Setup.Map_Sensor_High_Range = c.high_range;
        Live_Frame.Map_Raw = c.b;
        EXPECT_EQ(Map_Kpa(), c.kpa) << "high range " << c.high_range << ", byte " << int(c.b);
    }
}

TEST_F(Conversions_Test, LambdaMillivoltsStopAt5000)
{
    EXPECT_EQ(Lambda_Mv_From_Byte(0), 0);
    // One count is 20 mV: 117 x 20 = 2340. The cap is reached exactly at 250.
    EXPECT_EQ(Lambda_Mv_From_Byte(117), 2340);
    EXPECT_EQ(Lambda_Mv_From_Byte(249), 4980);
    EXPECT_EQ(Lambda_Mv_From_Byte(250), 5000);
    EXPECT_EQ(Lambda_Mv_From_Byte(255), 5000);
    // Only the top is capped; a negative count stays negative.
    EXPECT_EQ(Lambda_Mv_From_Byte(-1), -20);
    // 20 times this no longer fits 32 bits, so the product must not wrap before the cap is
    // applied. At the other end the result stops at the lowest int32_t.
    EXPECT_EQ(Lambda_Mv_From_Byte(std::numeric_limits<int32_t>::max()), 5000);
    EXPECT_EQ(Lambda_Mv_From_Byte(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
}

TEST_F(Conversions_Test, InjectionTimesOfCellsTakeTheProductInSingle)
{
    // One count of 0.029 ms as a single: 15 counts are 0.435000002 in single
    // precision but 0.434999987 in double, so a map cell and the live value differ.
    ::Setup.Inj_Ms_Per_Count = Inj_Unit(1);
    EXPECT_EQ(Inj_Ms_From_Byte(15), 0.44f);
    // The live routines look at the chip code first; a trig or aux chip would give the raw count
    // instead of milliseconds.
    Live_Frame.Chip_Code = Chip_Fuel;
    Live_Frame.Injection_Count = 15;
    Live_Frame.Accel_Count = 15;
    EXPECT_EQ(Injection_Ms(), 0.43f);
    EXPECT_EQ(Injection_Ms_2(), 0.43f);

    ::Setup.Inj_Ms_Per_Count = Inj_Unit(3);
    // The unit is 0.087 ms and 125 x 0.087 is 10.875, a tie. The cell's single product lands on it
    // and goes to the even 10.88; the live value falls just short and reads 10.87.
    EXPECT_EQ(Inj_Ms_From_Byte(125), 10.88f);
    Live_Frame.Injection_Count = 125;
    EXPECT_EQ(Injection_Ms(), 10.87f);
    EXPECT_EQ(Inj_Ms_From_Byte(0), 0.0f);
}

TEST_F(Conversions_Test, TrigAndAuxChipsReportInjectionCountsRaw)
{
    ::Setup.Inj_Ms_Per_Count = Inj_Unit(1);
    // The same two counts serve both loops, so only the chip code can change the result: 200 is
    // either passed through or becomes 200 x 0.029 = 5.8.
    Live_Frame.Injection_Count = 15;
    Live_Frame.Accel_Count = 200;
    for (int chip : {Chip_Trig, Chip_Aux}) {
        Live_Frame.Chip_Code = static_cast<uint8_t>(chip);
        EXPECT_EQ(Injection_Ms(), 15.0f) << chip;
        EXPECT_EQ(Injection_Ms_2(), 200.0f) << chip;
    }
    // Code 0, as in a frame not yet filled, converts like the fuel and single chips.
    for (int chip : {Chip_Fuel, Chip_Single_A, Chip_Single_B, 0}) {
        Live_Frame.Chip_Code = static_cast<uint8_t>(chip);
        EXPECT_EQ(Injection_Ms(), 0.43f) << chip;
        EXPECT_EQ(Injection_Ms_2(), 5.8f) << chip;
    }
}

TEST_F(Conversions_Test, RpmFromThePeriodCount)
{
    struct Case {
        uint8_t hi, lo, cylinders;
        float rpm;
    };
    // The rpm is 4084000 / (period count x cylinders), rounded. For 200 and 49 the count is 51050,
    // and with four cylinders 4084000 / 204200 gives exactly 20, which still shows; anything lower
    // reads 0.
    const Case cases[] = {
        {0, 254, 4, 4004},      // 4084000 / 1020
        {255, 255, 4, 0},       // 65281 x 4 gives 16 rpm: below 20
        {255, 255, 1, 63},      // high steps count 255, not 256
        {200, 49, 4, 20},       // the lowest RPM shown
        {210, 186, 4, 0},       // 19 rpm
        {0, 0, 1, 4084000},
        {26, 176, 4, 150},
    };
    for (const Case& c : cases) {
        Set_Period(c.hi, c.lo);
        ::Setup.Cylinder_Count = c.cylinders;
        EXPECT_EQ(Calculate_Rpm(), c.rpm) << int(c.hi) << "/" << int(c.lo) << " with " << int(c.cylinders);
    }
}

// A cylinder count of 0 is replaced by 1 in the setup itself, not just for this one division, so
// later routines see the 1 as well.
TEST_F(Conversions_Test, RpmWithNoCylinderCountKeepsOne)
{
    Set_Period(0, 254);
    ::Setup.Cylinder_Count = 0;
    EXPECT_EQ(Calculate_Rpm(), 16016.0f); // 4084000 / 255
    EXPECT_EQ(::Setup.Cylinder_Count, 1);
}

// A row is 2000 / cylinders rpm, doubled or halved by the range flags. With four cylinders 12012
// rpm is row 24 at 500 rpm a row, 12 at 1000 and 48 at 250. The flags are set one at a time, as
// each changes the row height.
TEST_F(Conversions_Test, LiveRpmRowFollowsTheRange)
{
    Set_Period(0, 84); // 12012 rpm with 4 cylinders: a row is 500 rpm
    ::Setup.Cylinder_Count = 4;
    EXPECT_EQ(Rpm_Column_Index(), 24);
    ::Setup.Double_Rpm_Range = true;
    EXPECT_EQ(Rpm_Column_Index(), 12);
    ::Setup.Double_Rpm_Range = false;
    ::Setup.Half_Rpm_Range = true;
    EXPECT_EQ(Rpm_Column_Index(), 32); // 48, capped at the last row
    ::Setup.Half_Rpm_Range = false;

    Set_Period(255, 255);
    // The period gives 16 rpm, which Calculate_Rpm() already reads as 0.
    EXPECT_EQ(Rpm_Column_Index(), 0); // a stopped engine

    Set_Period(0, 84);
    ::Setup.Cylinder_Count = 6; // rows of 333 rpm: 8008 rpm
    // The row stays 24 because the cylinder count divides both the rpm and the row height: 8008 /
    // 333 is again just over 24.
    EXPECT_EQ(Rpm_Column_Index(), 24);
}

// The replacement here is 4, where Calculate_Rpm() keeps 1, so whichever of the two runs first on
// an empty setup decides the count that stays.
TEST_F(Conversions_Test, LiveRpmRowWithNoCylinderCountKeepsFour)
{
    Set_Period(0, 84);
    ::Setup.Cylinder_Count = 0;
    EXPECT_EQ(Rpm_Column_Index(), 24);
    // This is the check that tells the replacements apart: with 1 kept instead, 48047 rpm in rows
    // of 2000 would also be row 24.
    EXPECT_EQ(::Setup.Cylinder_Count, 4);
}

TEST_F(Conversions_Test, MapRowsAndRpm)
{
    struct Case {
        uint8_t cylinders, row;
        int32_t rpm;
    };
    // Row x 2000 / cylinders, rounded half to even: three cylinders give 666.67, so 667. Row 255
    // with one cylinder needs more than 16 bits.
    const Case cases[] = {
        {4, 0, 0},    {4, 1, 500},  {4, 24, 12000}, {6, 1, 333}, {3, 1, 667},
        {32, 1, 62},  // 62.5 to even
        {32, 3, 188}, // 187.5 to even
        {1, 255, 510000},
    };
    for (const Case& c : cases) {
        ::Setup.Cylinder_Count = c.cylinders;
        EXPECT_EQ(Rpm_From_Index(c.row), c.rpm) << int(c.row) << " with " << int(c.cylinders);
    }

    ::Setup.Cylinder_Count = 4;
    EXPECT_EQ(Rpm_To_Index(12000), 24);
    // A row holds until the next one starts: 12499 / 500 is 24.998 and stays in row 24.
    EXPECT_EQ(Rpm_To_Index(12499), 24);
    EXPECT_EQ(Rpm_To_Index(499.9f), 0);
    // Cutting off the fraction would give 0 here and put a negative speed in the first row.
    EXPECT_EQ(Rpm_To_Index(-1), -1); // rounded down
    ::Setup.Cylinder_Count = 6;
    EXPECT_EQ(Rpm_To_Index(1000), 3); // rows of 333
    ::Setup.Cylinder_Count = 1;
    // 1e9 / 2000 is row 500000, far beyond int16_t, so the result stops at its largest value
    // instead of wrapping.
    EXPECT_EQ(Rpm_To_Index(1e9f), std::numeric_limits<int16_t>::max());
}

// These three routines answer 0 for a missing cylinder count and leave the setup alone, unlike
// Calculate_Rpm() and Rpm_Column_Index(), which store a replacement.
TEST_F(Conversions_Test, RoutinesWithoutAReplacementReadZeroForNoCylinders)
{
    ::Setup.Cylinder_Count = 0;
    // With family, trigger angle and byte set like this, four cylinders would give 30 degrees, so
    // the 0 below can only come from the cylinder count.
    Connection.Chip_Family = Chip_Fuel;
    ::Setup.Trigger_Degrees = 40;
    Live_Frame.Ignition_Raw = 25;
    EXPECT_EQ(Rpm_From_Index(5), 0);
    EXPECT_EQ(Rpm_To_Index(3000), 0);
    EXPECT_EQ(Ignition_Angle(), 0.0f);
    EXPECT_EQ(::Setup.Cylinder_Count, 0); // nothing was written back
}

TEST_F(Conversions_Test, IgnitionAngleByChip)
{
    struct Case {
        int16_t family;
        uint8_t chip;
        float trig;
        uint8_t b;
        float degrees;
    };
    // For the fuel family the angle is trigger - byte x 0.42 + 1 with four cylinders, rounded to
    // whole degrees. With family 0 the frame's chip code is asked: trig and aux pass the byte
    // through, the others read 0.
    const Case cases[] = {
        {Chip_Fuel, Chip_Fuel, 40, 0, 41},
        {Chip_Fuel, Chip_Fuel, 40, 25, 30}, // 40 - 10.5 + 1 = 30.5, to even
        {Chip_Fuel, Chip_Fuel, 41, 25, 32}, // 31.5, to even
        {Chip_Fuel, Chip_Fuel, 40, 255, -66}, // 40 - 107.1 + 1
        {Chip_Fuel, Chip_Aux, 40, 25, 30},  // the family decides, not the frame
        {0, Chip_Fuel, 40, 25, 0},
        {0, Chip_Trig, 40, 25, 25},
        {0, Chip_Aux, 40, 25, 25},
        {Chip_Aux, Chip_Aux, 40, 200, 200},
        {0, Chip_Single_A, 40, 25, 0},
    };
    ::Setup.Cylinder_Count = 4;
    for (const Case& c : cases) {
        Connection.Chip_Family = c.family;
        Live_Frame.Chip_Code = c.chip;
        ::Setup.Trigger_Degrees = c.trig;
        Live_Frame.Ignition_Raw = c.b;
        EXPECT_EQ(Ignition_Angle(), c.degrees)
            << "family " << c.family << ", chip " << int(c.chip) << ", byte " << int(c.b);
    }
}

// With four cylinders a step is 5/12 degree, counted down from the trigger angle + 3. Byte 24 is
// 10 degrees down, 43 - 10 = 33; byte 100 is 41.67 down and reads 1.3. The cap has two decimals,
// the values below it one.
TEST_F(Conversions_Test, TimingOfMapBytes)
{
    ::Setup.Cylinder_Count = 4;
    ::Setup.Trigger_Degrees = 40;
    EXPECT_EQ(Timing_From_Byte(0), 40.72f); // 43, capped at the trigger angle + 0.72
    EXPECT_EQ(Timing_From_Byte(1), 40.72f);
    EXPECT_EQ(Timing_From_Byte(10), 38.8f);
    EXPECT_EQ(Timing_From_Byte(24), 33.0f);
    EXPECT_EQ(Timing_From_Byte(100), 1.3f);
    EXPECT_EQ(Timing_From_Byte(255), -63.2f);

    // v is 2.25 in exact arithmetic; held in single it falls just short and
    // rounds to 2.2, where double steps land just above and would read 5.3.
    ::Setup.Trigger_Degrees = 6;
    EXPECT_EQ(Timing_From_Byte(9), 5.2f);
}

TEST_F(Conversions_Test, TimingWithNoCylindersOrTriggerAngleKeepsOnes)
{
    // Both zeros become 1 and are stored. Byte 0 would be 1 + 3 = 4 degrees, which the cap cuts to
    // 1 + 0.72.
    EXPECT_EQ(Timing_From_Byte(0), 1.72f);
    EXPECT_EQ(::Setup.Cylinder_Count, 1);
    EXPECT_EQ(::Setup.Trigger_Degrees, 1.0f);
    // Works with the stored ones: 255 steps of 5/3 degrees are 425, and 4 - 425 = -421.
    EXPECT_EQ(Timing_From_Byte(255), -421.0f);
}

TEST_F(Conversions_Test, DegreesOfTimingSteps)
{
    // n steps are 5 n / (3 x cylinders) degrees.
    ::Setup.Cylinder_Count = 4;
    ::Setup.Trigger_Degrees = 40;
    // 5 x 12 / (3 x 4) = 5. Results have two decimals here, one more than the uncapped angles of
    // Timing_From_Byte().
    EXPECT_EQ(Timing_Step_Degrees(12), 5.0f);
    EXPECT_EQ(Timing_Step_Degrees(1), 0.42f);
    EXPECT_EQ(Timing_Step_Degrees(0), 0.42f); // 0 steps taken as 1
    EXPECT_EQ(Timing_Step_Degrees(245), 102.08f);

    // 4.375 exactly in single, to even 4.38; in double it falls short and reads 4.37.
    ::Setup.Cylinder_Count = 8;
    ::Setup.Trigger_Degrees = 6;
    EXPECT_EQ(Timing_Step_Degrees(21), 4.38f);
}

TEST_F(Conversions_Test, TimingStepsWithNoCylindersOrTriggerAngleKeepOnes)
{
    // With the replacement of one cylinder, 5 x 3 / 3 = 5. The trigger angle is replaced too,
    // although the formula above does not contain it.
    EXPECT_EQ(Timing_Step_Degrees(3), 5.0f);
    EXPECT_EQ(::Setup.Cylinder_Count, 1);
    EXPECT_EQ(::Setup.Trigger_Degrees, 1.0f);
}

// The search is for the byte with the smallest timing that is not below zero. Twice the cylinders
// halve the step, so the byte doubles from 103 to 206.
TEST_F(Conversions_Test, SmallestTimingByte)
{
    ::Setup.Cylinder_Count = 4;
    ::Setup.Trigger_Degrees = 40;
    EXPECT_EQ(Find_Min_Timing_Byte(), 103); // 0.1 degrees; 104 is already below 0
    ::Setup.Cylinder_Count = 8;
    EXPECT_EQ(Find_Min_Timing_Byte(), 206);
    // Every byte at the cap: none is strictly smaller, so byte 0 stands.
    ::Setup.Cylinder_Count = 255;
    EXPECT_EQ(Timing_From_Byte(255), 40.72f);
    EXPECT_EQ(Find_Min_Timing_Byte(), 0);

    ::Setup.Cylinder_Count = 0;
    ::Setup.Trigger_Degrees = 0;
    // With both replaced by 1 the angles are 4 - 5/3 x byte: bytes 0 and 1 are capped at 1.72,
    // byte 2 gives 0.7 and byte 3 is already -1.
    EXPECT_EQ(Find_Min_Timing_Byte(), 2);
    EXPECT_EQ(::Setup.Cylinder_Count, 1);
}

// A cycle is 30000 / rpm milliseconds, and both duties take cylinders / 4 of their share of it.
// Only the injector's is also split by Ignition_Divide, which is why the first two cases have the
// same coil value.
TEST_F(Conversions_Test, DutyCycles)
{
    struct Case {
        uint8_t hi, lo, cylinders, divide;
        float coil_ms, inj_unit;
        uint8_t count, chip;
        float coil, injector;
    };
    // The order of rounding shows here: the coil's share becomes a whole percent before the
    // quarter is taken, so 3.75 keeps its decimals, while the injector's is rounded last.
    const Case cases[] = {
        // 1500 rpm with one cylinder: a cycle of 20 ms.
        {10, 172, 1, 1, 3, 0.1f, 100, Chip_Fuel, 3.75f, 12}, // 15 x 1 / 4; 12.5 to even
        {10, 172, 1, 2, 3, 0.1f, 100, Chip_Fuel, 3.75f, 6},  // 6.25
        // 4004 rpm with four: a cycle of 7.4925 ms.
        {0, 254, 4, 1, 3, Inj_Unit(10), 10, Chip_Fuel, 40, 39},
        {0, 254, 4, 1, 50, Inj_Unit(10), 50, Chip_Fuel, 100, 100}, // capped
        {0, 254, 4, 1, -1, -0.1f, 10, Chip_Fuel, 0, 0},             // floored
        {0, 254, 4, 1, 0, 0.1f, 1, Chip_Trig, 0, 13},               // raw count: 1 / 7.4925
        // 150 rpm: 3 / 200 is 0.0149999997 in single, so 1.5 falls to 1 (2 in double).
        {26, 176, 4, 1, 3, 0.1f, 0, Chip_Fuel, 1, 0},
        // A stopped engine is taken as 1 rpm.
        {255, 255, 4, 1, 3, 0.1f, 255, Chip_Fuel, 0, 0},
    };
    for (const Case& c : cases) {
        Set_Period(c.hi, c.lo);
        ::Setup.Cylinder_Count = c.cylinders;
        ::Setup.Ignition_Divide = c.divide;
        ::Setup.Coil_Charge_Ms = c.coil_ms;
        ::Setup.Inj_Ms_Per_Count = c.inj_unit;
        Live_Frame.Injection_Count = c.count;
        Live_Frame.Chip_Code = c.chip;
        // Two checks share each case, so the trace names the inputs for whichever fails.
        SCOPED_TRACE(testing::Message() << "period " << int(c.hi) << "/" << int(c.lo) << ", coil " << c.coil_ms
                                        << ", count " << int(c.count));
        EXPECT_EQ(Coil_Duty_Percent(), c.coil);
        EXPECT_EQ(Injector_Duty_Percent(), c.injector);
    }
}

TEST_F(Conversions_Test, InjectorDutyWithNoDivideKeepsOne)
{
    Set_Period(10, 172);
    ::Setup.Cylinder_Count = 1;
    ::Setup.Ignition_Divide = 0;
    ::Setup.Inj_Ms_Per_Count = 0.1f;
    Live_Frame.Injection_Count = 100;
    Live_Frame.Chip_Code = Chip_Fuel;
    // The same 12 as with a divide of 1 in the table above: 50 percent of the cycle, a quarter of
    // it, 12.5 to even.
    EXPECT_EQ(Injector_Duty_Percent(), 12.0f);
    EXPECT_EQ(::Setup.Ignition_Divide, 1);
}

// The rpm calculation stores one cylinder, and the duty has to use that stored value: 15 x 1 / 4 =
// 3.75. With the old 0 the quarter would come out as 0.
TEST_F(Conversions_Test, CoilDutyWithNoCylindersKeepsTheRpmReplacement)
{
    Set_Period(10, 172);
    ::Setup.Cylinder_Count = 0;
    ::Setup.Coil_Charge_Ms = 3;
    EXPECT_EQ(Coil_Duty_Percent(), 3.75f);
    EXPECT_EQ(::Setup.Cylinder_Count, 1);
}

TEST_F(Conversions_Test, AirFuelRatiosOfTheChosenOrAGivenType)
{
    struct Case {
        uint8_t b;
        // A number picks that type; -1 means the one chosen in Current_Lambda, which SetUp leaves
        // empty.
        int32_t type;
        float afr;
    };
    const Case cases[] = {
        {100, 0, 0},                          // type 0: none
        {0, 1, 30},        {8, 1, 14.77f},    // 30.0001 and 14.77277 at two decimals
        {255, 1, 1},                          // clamped to entry 46
        {117, 2, 14.68f},  {250, 2, 20},     {255, 2, 20},
        {128, 3, 14.02f},  {255, 3, 19},
        {29, 4, 14},       {30, 4, 14.35f},   {255, 4, 2},
        {255, 5, 6.4f},
        {100, 6, 0},       {100, -1, 0},      // no such type; nothing chosen yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(Afr_From_Lambda(c.b, c.type), c.afr) << "byte " << int(c.b) << ", type " << c.type;
}

// Lambda_Last bounds the table lookup, so a wrong value must be held within the table before it is
// used. Too large gives the same 19 as the intact type 3, negative gives the first entry.
TEST_F(Conversions_Test, ADamagedLastIndexNeverReadsPastTheTable)
{
    // Works on the copy in Current_Lambda, so the index is changed there, and -1 makes the lookup
    // use it.
    Current_Lambda = Get_Lambda_Type(3);
    Current_Lambda.Lambda_Last = 100000;
    EXPECT_EQ(Afr_From_Lambda(255, -1), 19.0f);
    Current_Lambda.Lambda_Last = -7;
    EXPECT_EQ(Afr_From_Lambda(255, -1), 9.0f); // entry 0
}

TEST_F(Conversions_Test, EveryRoutineSurvivesZeroAndFullBytes)
{
    // Before the first setup read everything is 0; a noisy line gives 255s.
    for (uint8_t fill : {uint8_t{0}, uint8_t{255}}) {
        ::Setup = Ecu_Setup{};
        // Fills the whole frame, the chip code included, so codes that belong to no known chip are
        // run through as well.
        for (int i = 0; i < Frame_Length; ++i)
            Set_Byte(i, fill);
        for (int16_t family : {int16_t{0}, int16_t{Chip_Fuel}}) {
            Connection.Chip_Family = family;
            // The list is evaluated from left to right, so in the first round Calculate_Rpm()
            // meets the missing cylinder count and stores 1 for the routines after it. The second
            // family then runs on the replaced divisors.
            const float results[] = {
                Calculate_Rpm(),        Rpm_Column_Index(), Tps_Percent(),         Engine_Temp(),
                Air_Temp_Value(),       Battery_Volts(),    Map_Kpa(),             Box_Temp(),
                Fbw1_Input_Percent(),   Fbw2_Input_Percent(), Afr_Mv(),            Afr_Mv_Capped(),
                Pot_F_Value(),          Pot_I_Value(),      Injection_Ms(),        Injection_Ms_2(),
                Chip_Code_Value(),      Ignition_Angle(),   Coil_Duty_Percent(),   Injector_Duty_Percent(),
                Timing_From_Byte(fill), Timing_Step_Degrees(fill), Inj_Ms_From_Byte(fill),
                Afr_From_Lambda(fill, -1), Afr_From_Lambda(fill, 2),
            };
            // A division by zero in floating point does not stop the program but yields infinity
            // or NaN, so each result has to be looked at.
            for (float r : results)
                EXPECT_TRUE(std::isfinite(r)) << "fill " << int(fill) << ", family " << family;
            EXPECT_GE(Coil_Duty_Percent(), 0.0f);
            EXPECT_LE(Injector_Duty_Percent(), 100.0f);
            (void)Find_Min_Timing_Byte();
            (void)Rpm_From_Index(fill);
            (void)Rpm_To_Index(fill);
        }
        // Only the routines with a replacement wrote one back.
        EXPECT_NE(::Setup.Cylinder_Count, 0);
        // Injector_Duty_Percent() stored this one.
        EXPECT_EQ(::Setup.Ignition_Divide, 1);
        // Stored by the timing routines; Ignition_Angle() uses the trigger angle too but does not
        // replace it.
        EXPECT_EQ(::Setup.Trigger_Degrees, 1.0f);
    }
}

} // namespace
