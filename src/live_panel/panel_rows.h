#pragma once
// The twelve panel rows per chip and the reflash warning. Rows a chip's pass
// does not write keep the texts of the last pass that wrote them, so the
// result names only what this tick writes.
#include <array>
#include <optional>
#include <QString>

#include "live_panel/panel_geometry.h"
#include "live_panel/panel_readings.h"

namespace Row_Colour {
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Dark_Orange = 0x0040C0;
constexpr uint32_t Black = 0;
constexpr uint32_t Caption_Back = 0xC0C0C0;
constexpr uint32_t Upper_Value_Text = 0x40C0;  // rows 0 to 5
constexpr uint32_t Lower_Value_Text = 0x808000; // rows 6 to 11
} // namespace Row_Colour

// The row that shows the traction rate, and its colours.
constexpr int Traction_Row = 5;

struct Row_Update {
    std::array<std::optional<QString>, Panel_Row_Count> Caption;
    std::array<std::optional<QString>, Panel_Row_Count> Value;
    bool Traction_Over_Limit = false;  // row 5: black on red, else dark orange on white
    bool Cylinder_Caption_Red = false; // row 8's caption turns red (and stays so)
    std::optional<bool> Isp_Api_Visible;
    std::optional<QString> Isp_Api_Text;
};
Row_Update Compute_Rows(const Panel_Readings& r);

// The reflash warning's three steps; the last that applies stays. The
// second needs the page whose engine speed is 0 (page 0), the third also the
// cursor on its last cell.
QString Reflash_Warning(int page_rpm, int cursor_cell);
