#pragma once
// The panel's commands that are more than a property write: the jump of the
// ECU's cursor to a configuration item, and the advance of the third gauge slot.
#include <array>
#include <functional>
#include <QString>

#include "ecu/ecu_frame.h"
#include "live_panel/panel_geometry.h"

// The items the four lower value labels jump to (cells of the configuration
// page; on the fuel chip: cylinders, injection multiplier, ignition divide,
// trigger degrees).
namespace Config_Cell {
constexpr int Cylinders = 0;
constexpr int Inj_Factor = 28;
constexpr int Ign_Divide = 1;
constexpr int Trg_Degrees = 47;
} // namespace Config_Cell

constexpr int Config_Jump_Wait_Ms = 200;

// Stops a running ramp first (so the ramp never steps a configuration byte),
// then sends the page command of page 62, waits 200 ms and sends the item's
// cell command; with `wait_after` it waits another 200 ms. The waits block
// the user-interface thread. A cell outside 0-64 sends nothing after the page.
void Jump_To_Config_Item(int cell, bool wait_after, const std::function<void()>& stop_ramp);

// The third gauge slot: which gauges are shown and the gauge button's caption.
struct Gauge_Slot {
    std::array<bool, Gauge_Count> Shown{};
    QString Button_Caption;
};
// One click on the gauge button (or any row caption).
Gauge_Slot Advance_Gauge_Slot(Gauge_Slot slot);
