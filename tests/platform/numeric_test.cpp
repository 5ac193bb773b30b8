/*
 * Pins down how numbers are rounded, converted to integer types and written as text. Halves go to
 * the even neighbour, and conversions clamp to the limits of the target type where a plain cast
 * would be undefined. The tests share no state except Qt's default locale, which supplies the
 * decimal separator for Number_Text; the test that changes it must set it again.
 */
#include <cstdint>
#include <limits>
#include <gtest/gtest.h>
#include <QLocale>

#include "platform/numeric.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Round_Half_Even, Halves_Go_To_The_Even_Neighbour)
{
    // With digits, the rule applies to the scaled value: 1.25 at one digit becomes 12.5, goes to
    // the even 12 and returns as 1.2. Values that are not halves, such as 2.4 and 2.6, go to the
    // nearest number.
    const struct {
        double x;
        int digits;
        double expected;
    } cases[] = {
        {2.5, 0, 2.0},   {3.5, 0, 4.0},  {-2.5, 0, -2.0}, {-3.5, 0, -4.0}, {12.5, 0, 12.0},
        {37.5, 0, 38.0}, {0.5, 0, 0.0},  {1.5, 0, 2.0},   {2.4, 0, 2.0},   {2.6, 0, 3.0},
        {1.25, 1, 1.2},  {1.35, 1, 1.4}, {149.5, 0, 150.0},
    };
    // This comparison allows a few units in the last place, which scaling up and down may cost.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Round_Half_Even(c.x, c.digits), c.expected) << c.x << " to " << c.digits << " digits";
}

TEST(Round_Half_Even, Keeps_Values_It_Cannot_Scale)
{
    // NaN is not equal even to itself, so it needs isnan() and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Round_Half_Even(nan)));
    EXPECT_EQ(Round_Half_Even(inf), inf);
    EXPECT_EQ(Round_Half_Even(-inf, 2), -inf);
    // Scaling would overflow: the number is already far beyond its decimals.
    EXPECT_EQ(Round_Half_Even(1.0e308, 10), 1.0e308);
    // Ten to the power of 400 is infinite as a double, and zero times infinity would be NaN, yet
    // zero has to come back.
    EXPECT_EQ(Round_Half_Even(0.0, 400), 0.0);
}

TEST(Saturating_Conversions, Clamp_To_The_Type_And_Never_Fail)
{
    EXPECT_EQ(Round_To<int16_t>(inf), 32767);
    EXPECT_EQ(Round_To<int16_t>(-inf), -32768);
    EXPECT_EQ(Round_To<int16_t>(nan), 0);
    EXPECT_EQ(Round_To<int16_t>(40000.0), 32767);
    EXPECT_EQ(Round_To<int16_t>(-32768.4), -32768);
    // A half just below the limit still goes to the even side, so the result is 32766 and not
    // 32767.
    EXPECT_EQ(Round_To<int16_t>(32766.5), 32766);

    EXPECT_EQ(Round_To<int32_t>(inf), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Round_To<int32_t>(-inf), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Round_To<int32_t>(nan), 0);
    // The half goes to the even 2147483648, one above the largest value, and is then clamped.
    EXPECT_EQ(Round_To<int32_t>(2147483647.5), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Round_To<int32_t>(-1.0e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Round_To<int32_t>(2.5), 2);
    EXPECT_EQ(Round_To<int32_t>(-2.5), -2);

    EXPECT_EQ(Round_To<uint8_t>(inf), 255);
    EXPECT_EQ(Round_To<uint8_t>(-inf), 0);
    EXPECT_EQ(Round_To<uint8_t>(nan), 0);
    // 255.5 rounds to 256 and is clamped, while 254.5 reaches 254 by rounding alone.
    EXPECT_EQ(Round_To<uint8_t>(255.5), 255);
    EXPECT_EQ(Round_To<uint8_t>(254.5), 254);
    EXPECT_EQ(Round_To<uint8_t>(-0.4), 0);
    EXPECT_EQ(Round_To<uint8_t>(-300.0), 0);

    EXPECT_EQ(Round_To<int64_t>(1.0e19), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Round_To<int64_t>(-1.0e19), std::numeric_limits<int64_t>::min());
}

TEST(Saturating_Conversions, Floor_Goes_Down_And_Saturates)
{
    EXPECT_EQ(Floor_To<int16_t>(2.9), 2);
    EXPECT_EQ(Floor_To<int16_t>(-2.1), -3);
    // Floor goes down even from a small negative fraction, where truncation would give 0.
    EXPECT_EQ(Floor_To<int16_t>(-0.5), -1);
    EXPECT_EQ(Floor_To<int16_t>(inf), 32767);
    EXPECT_EQ(Floor_To<int16_t>(-inf), -32768);
    EXPECT_EQ(Floor_To<int16_t>(nan), 0);
    EXPECT_EQ(Floor_To<int32_t>(3.0e9), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Floor_To<uint8_t>(255.9), 255);
    EXPECT_EQ(Floor_To<uint8_t>(256.0), 255);
    // The floor is -1, which an unsigned type cannot hold, so it is clamped to 0.
    EXPECT_EQ(Floor_To<uint8_t>(-0.1), 0);
    EXPECT_EQ(Floor_To<uint8_t>(nan), 0);
    // Saturate_To truncates toward zero.
    EXPECT_EQ(Saturate_To<int32_t>(-2.9), -2);
}

TEST(Number_Text, Shortest_Form_Without_Blank)
{
    EXPECT_EQ(Number_Text(1000.0), "1000");
    EXPECT_EQ(Number_Text(333.5), "333.5");
    EXPECT_EQ(Number_Text(-5.0), "-5");
    EXPECT_EQ(Number_Text(-0.0), "0");
    // The sum is really 0.30000000000000004; fifteen significant digits hide the error.
    EXPECT_EQ(Number_Text(0.1 + 0.2), "0.3");
    EXPECT_EQ(Number_Text(12.1), "12.1");
    EXPECT_EQ(Number_Text(-0.0f), "0");
    EXPECT_EQ(Number_Text(1000), "1000");
    EXPECT_EQ(Number_Text(-7LL), "-7");
}

// Beyond the digits a number takes the exponent form, as the program's texts
// always showed it.
TEST(Number_Text, Large_And_Small_Numbers_Take_An_Upper_Case_Exponent)
{
    EXPECT_EQ(Number_Text(1e16), "1E+16");
    // Rounded to fifteen significant digits, so ...345678 ends in 346.
    EXPECT_EQ(Number_Text(-123456789012345678.0), "-1.23456789012346E+17");
    // The exponent has at least two digits.
    EXPECT_EQ(Number_Text(0.00001), "1E-05");
    EXPECT_EQ(Number_Text(2.5e-300), "2.5E-300");
    EXPECT_EQ(Number_Text(3.0e38f), "3E+38");
}

TEST(Number_Text, Single_Precision_Shows_Seven_Digits)
{
    EXPECT_EQ(Number_Text(0.1f), "0.1");           // not 0.100000001490116
    // The argument's type decides the precision: seven digits for a float, fifteen for the double
    // below.
    EXPECT_EQ(Number_Text(1.0f / 3.0f), "0.3333333");
    EXPECT_EQ(Number_Text(14.7f), "14.7");
    EXPECT_EQ(Number_Text(1.0 / 3.0), "0.333333333333333");
}

TEST(Number_Text, Uses_The_User_Decimal_Separator)
{
    // The default locale applies to the whole process, so the texts are made first and the locale
    // is set back before anything is checked.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString real = Number_Text(333.5);
    const QString single = Number_Text(0.25f);
    const QString whole = Number_Text(1000.0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(real, "333,5");
    EXPECT_EQ(single, "0,25");
    // No grouping either: German would otherwise write 1.000.
    EXPECT_EQ(whole, "1000");
    EXPECT_EQ(Number_Text(333.5), "333.5");
}

} // namespace
