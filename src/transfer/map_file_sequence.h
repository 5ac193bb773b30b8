#pragma once
// What the two map-file dialogs tell the user when a chip sequence stops early.
#include <QString>

// "the aux chip was not written", "the fuel and aux chips were not written"
// for the chips after `index` (0 trig, 1 fuel, 2 aux), with the given verb;
// empty when none follow.
QString Chips_Left_Out(int index, const QString& verb);
