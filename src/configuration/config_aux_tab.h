#pragma once
#include <optional>
#include <vector>

#include "configuration/config_formulas.h"
#include "configuration/config_items.h"

// The Auxillary tab's items (aux chip) in byte order.
std::vector<Config_Item> Aux_Tab_Items();
