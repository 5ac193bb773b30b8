#pragma once
#include <vector>

#include "configuration/config_items.h"

// The Fuel tab's items in the order they stand.
std::vector<Config_Item> Fuel_Tab_Items();

// Milliseconds of injection for a count of the injection time unit (1 to 3,
// the raw value of the injection time modifier), as the items that count
// injection time show it.
double Injection_Unit_Ms(int unit, int count);
