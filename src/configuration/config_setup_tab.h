#pragma once
#include <vector>

#include "configuration/config_items.h"

// The Setup tab's items in byte order.
std::vector<Config_Item> Setup_Tab_Items();
