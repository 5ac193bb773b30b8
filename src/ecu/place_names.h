#pragma once
// How the program's texts name a place on the ECU and the steps it sent to
// a cell there.
#include <cstdint>
#include <string_view>
#include <QString>

#include "ecu/ecu_model.h"

// "trig chip", "aux chip", "fuel chip" (every other code is a fuel chip's).
QString Chip_Name(uint8_t chip_code);
// "the fuel chip, page 14, cell 3", the cell as the ECU's cursor numbers it (0-64).
QString Place_Name(const Ecu_Place& place);
// The status bar's word of a place the ECU moved to by itself.
QString Moved_By_Itself_Text(const Ecu_Place& place);
// The same once the program's own commands have moved it on to `now`.
QString Moved_By_Itself_Text(const Ecu_Place& went, const Ecu_Place& now);
// The step commands among `commands`, in words: "1 step of +8", "3 steps of
// -1", "2 steps adding up to +9"; empty where there is none.
QString Steps_Text(std::string_view commands);
