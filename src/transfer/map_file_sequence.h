#pragma once
// What the two map-file dialogs tell the user when a chip sequence stops early.
#include <QString>

// "the fuel and aux chips" for the chips after `index` (0 trig, 1 fuel, 2 aux);
// empty when none follow.
QString Chips_After(int index);
