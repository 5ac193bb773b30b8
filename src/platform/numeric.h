#pragma once
// The program's numeric rules, in one place: rounding half to even, floor,
// saturating conversion of a real to an integer, and number texts.
#include <cmath>
#include <concepts>
#include <limits>
#include <QString>

// Round to `digits` decimals, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double Round_Half_Even(double x, int digits = 0);

// A real to an integer type, clamped to the type's range; NaN gives 0.
// The value is truncated toward zero: use Round_To or Floor_To for the program's rules.
template <std::integral T>
T Saturate_To(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (x <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    return static_cast<T>(x);
}

// Every conversion of a real to a whole number rounds half to even.
template <std::integral T>
T Round_To(double x)
{
    return Saturate_To<T>(Round_Half_Even(x));
}

// Int and "rounded down" mean the floor.
template <std::integral T>
T Floor_To(double x)
{
    return Saturate_To<T>(std::floor(x));
}

// The shortest decimal text of a number, no leading blank, the user's decimal
// separator, -0 as "0". A double shows at most 15 significant digits, a float 7.
QString Number_Text(double x);
QString Number_Text(float x);
inline QString Number_Text(int x) { return QString::number(x); }
inline QString Number_Text(long long x) { return QString::number(x); }
