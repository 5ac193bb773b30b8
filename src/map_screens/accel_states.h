#pragma once
// The acceleration screen's five maps and the texts it shows for them, as
// plain functions of plain values: which page and half page a map lives on,
// its button and title, and what the strip, the read-out and the Y axis say
// for the cell under the ECU's cursor.
#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

constexpr int Accel_State_Count = 5;
constexpr int Accel_Window_Cells = 16; // each map is half a page

// The strip under the graph; one of the three is shown at a time.
enum class Accel_Strip { Load, Temperatures, Cylinders };

struct Accel_State_Info {
    int Page;
    int Start_Cell; // first cell of the map's half page; the last is 15 further
    const char* Button;  // control name of the state's button
    const char* Caption; // the button's caption
};

bool Is_Accel_State(int state);
// The state's page, window and button; nothing outside 1-5.
std::optional<Accel_State_Info> Accel_State_Of(int state);
inline int Accel_End_Cell(int start_cell) { return start_cell + Accel_Window_Cells - 1; }

// PgUp moves one state towards 1, PgDn one towards 5; nothing at either end.
std::optional<int> Accel_State_After_Key(int state, bool page_down);

// The fifth map's title by the GPO1 output mode; nothing for a mode that has
// none (the title then stays as it was).
std::optional<QString> Gpo1_Title(int gpo1_mode);
// The title of state 5 when PgDn reaches it, whatever the GPO1 mode.
QString Gpo1_Paged_Title();
// Label1 for a state: chosen by its button (state 5 by the GPO1 mode) or
// reached with PgUp/PgDn. Nothing leaves the title as it was.
std::optional<QString> Accel_Title(int state, bool by_button, int gpo1_mode);

// The caption over the injector trim map: the cylinder whose pair of cells
// holds the cursor; nothing outside cells 0-15.
std::optional<QString> Injector_Phase_Caption(int cursor_cell);

// What one values pass writes. An empty field is left as it was.
struct Accel_Values {
    std::optional<Accel_Strip> Strip;
    std::optional<QString> Readout;     // lbl_Fuel
    std::optional<QString> Axis_Bottom; // Label3
    std::optional<QString> Axis_Top;    // lbl_Fuel_Max
    std::optional<QString> Caption;     // Label26
};
// The values pass for a state, the ECU's cursor cell, the byte under it and
// the setup values it reads.
Accel_Values Accel_Values_For(int state, int cursor_cell, uint8_t raw, float inj_full_scale_ms,
                              int cold_accel_mode);

// Read-outs in the three units the maps use.
QString Accel_Ms_Text(uint8_t raw);      // "0.4 ms"
QString Accel_Percent_Text(uint8_t raw); // "50.2%"
QString Accel_Degrees_Text(uint8_t raw); // "50.2 Deg"
// The Y axis top of the millisecond maps: the injector full scale, whole.
QString Accel_Full_Scale_Text(float inj_full_scale_ms);
// Label22.
QString Accel_Rpm_Text(float rpm);

// The texts of a strip, left to right.
QStringList Accel_Strip_Labels(Accel_Strip strip);

// The bar (1-16) that shows a cell of the window starting at start_cell;
// nothing for a cell outside the window.
std::optional<int> Accel_Bar_Of_Cell(int cell, int start_cell);
// The bar of the live load column (the column + 1); nothing past the 16th,
// which has no bar on this screen.
std::optional<int> Accel_Live_Bar(int load_site);

// The engine load 0-255 by the primary load input: 1 manifold pressure,
// 2 and 5 throttle, 3 a blend of both, 4 the blend up to a pressure of 105 and
// the pressure above; any other input 0.
int32_t Calculate_Accel_Load(int32_t primary_input, uint8_t map_raw, uint8_t tps_raw);
