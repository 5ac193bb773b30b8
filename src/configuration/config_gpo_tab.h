#pragma once
#include <vector>

#include "configuration/config_items.h"

// The Gpo Control tab's items in the order of its focus ring.
std::vector<Config_Item> Gpo_Control_Tab_Items();
