/*
 * Moves the ECU's cursor to a configuration item and picks the next gauge for the third slot. The
 * jump works by its order: ramp, page, pause, cell. The gauge step touches no widget; it returns a
 * changed copy for the caller to apply.
 */
#include "live_panel/panel_commands.h"

#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"

void Jump_To_Config_Item(int cell, bool wait_after, const std::function<void()>& stop_ramp)
{
    if (stop_ramp)
        stop_ramp();
    Send_Command(Page_Command_Table[Config_Page]);
    Sleep_Ms(Config_Jump_Wait_Ms);
    if (cell >= 0 && cell < Command_Table_Size)
        Send_Command(Cell_Command_Table[static_cast<size_t>(cell)]);
    if (wait_after)
        Sleep_Ms(Config_Jump_Wait_Ms);
}

Gauge_Slot Advance_Gauge_Slot(Gauge_Slot slot)
{
    struct Step {
        int Next;
        const char* Caption;
    };
    // Gauges 2 to 7 in turn, each with the caption that names the next one.
    static const Step steps[Gauge_Count] = {
        {0, ""}, {0, ""},
        {3, "Water Temp Gauge"}, {4, "Air Temp Gauge"}, {5, "Volts Gauge"},
        {6, "TPS Gauge"}, {7, "TC Rpm/Sec"}, {2, "AFR Gauge"},
    };
    if (slot.Shown[0]) {
        slot.Button_Caption = QStringLiteral("Change Gauge");
    } else {
        // Gauge 2 set here is moved on at once by the loop: with all gauges hidden, one click ends
        // with 0, 1 and 3.
        slot.Shown[0] = slot.Shown[1] = slot.Shown[2] = true;
    }
    for (int k = 2; k < Gauge_Count; ++k) {
        if (!slot.Shown[static_cast<size_t>(k)])
            continue;
        slot.Shown[static_cast<size_t>(k)] = false;
        slot.Shown[static_cast<size_t>(steps[k].Next)] = true;
        slot.Button_Caption = QString::fromLatin1(steps[k].Caption);
        return slot;
    }
    // Reached only when none of 2 to 7 was shown.
    slot.Shown[2] = true;
    return slot;
}
