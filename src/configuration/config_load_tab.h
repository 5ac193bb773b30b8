#pragma once
#include <vector>

#include "configuration/config_items.h"

// The Load Input tab's items in the order of its focus ring.
std::vector<Config_Item> Load_Input_Tab_Items();
