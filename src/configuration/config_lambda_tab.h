#pragma once
#include <vector>

#include "configuration/config_items.h"

// The Lambda tab's items in the order they stand.
std::vector<Config_Item> Lambda_Tab_Items();
