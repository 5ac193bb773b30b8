#pragma once
#include <vector>

#include "configuration/config_items.h"

// The Ignition tab's items in the order they stand.
std::vector<Config_Item> Ignition_Tab_Items();
