/*
 * Checks each number, stores it as a whole number and then calls the derived gauge's hook; until a
 * maximum is stored, every value becomes 1.
 */
#include "controls/value_gauge.h"

#include <cmath>

#include "platform/numeric.h"

bool Value_Gauge::Store_Value(double value)
{
    const bool replaced = std::isnan(value) || value > max_ || value <= 0;
    value_ = replaced ? int16_t{1} : Round_To<int16_t>(value);
    Value_Stored();
    return replaced;
}

bool Value_Gauge::Store_Max(double value)
{
    const bool replaced = std::isnan(value) || value < 1;
    max_ = replaced ? int16_t{1} : Round_To<int16_t>(value);
    Max_Stored();
    return replaced;
}
