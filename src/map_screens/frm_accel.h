#pragma once
// The acceleration screen " Map Misc": five 16-cell maps of the fuel chip,
// each half of page 63, 54 or 55 (acceleration fuel, cold acceleration,
// launch fuel, injector trim and the GPO1 map), as 16 bars with the ECU's
// cursor and the live load column, the cursor cell's value and the engine
// speed, edited live with the shared keys inside the map's half page.
#include <array>
#include <cstdint>

#include "ecu/ecu_frame.h"
#include "map_screens/accel_states.h"
#include "map_screens/bar_map_screen.h"

class QLabel;
class QPushButton;

class frm_Accel : public Bar_Map_Screen {
    Q_OBJECT
public:
    static frm_Accel& Instance();

    // The engine load 0-255 by the primary load input, from the last frame.
    int32_t Calculate_Accel_Load() const;
    // A click on state n's button (1-5).
    void Choose_State(int state);
    // The variables as at program start (tests start from here).
    void Reset_Window_State();
    // The ramp's target for a place (0-15) of the state's window.
    int Window_Target(int place) const;

    // ---- state of the screen (it outlives an unload)
    // The map shown, 1-5; 0 until the first opening.
    int Accel_State = 0;

    // ---- controls
    QLabel* Label1 = nullptr;       // the title
    QLabel* Label26 = nullptr;      // the caption above the graph
    QLabel* Label22 = nullptr;      // the engine speed
    QLabel* lbl_Fuel = nullptr;     // the cursor cell's value
    QLabel* lbl_Fuel_Max = nullptr; // the Y axis: top, bottom
    QLabel* Label3 = nullptr;
    QWidget* Pic_Load_Bar = nullptr; // the X strips, one shown: load points,
    QWidget* Pic_Temp_16 = nullptr;  // temperatures,
    QWidget* Pic_Trim = nullptr;     // cylinders
    QLabel* Load_Strip_Back = nullptr; // the load strip's painted background
    // Accel_Map, Accel_Cold, Launch_Fuel, Inj_Trim, Gpo2_Map.
    std::array<QPushButton*, 5> State_Button{};

protected:
    void Load_Screen() override;
    void Activate_Screen() override;
    void Draw_Bars(bool Without_Cursor) override;
    void Page_Key(bool up) override;
    bool Own_Map_Page(int chip_code, int page) const override;
    uint8_t Screen_Chip() const override { return Chip_Fuel; }
    bool Other_Link(const Link_Entry& link, int slot) override;

private:
    frm_Accel();
    void Build_Controls();
    void Paint_Load_Strip();
    void Set_Window_For_State();
    void Select_Page_For_State();
    void Goto_Window_Start();
    void Show_Page_Values();
    void Show_Cursor_And_Engine_Bar(bool Without_Cursor);
    void Show_Strip(Accel_Strip strip);
    void Colour_Buttons(int chosen);
    static int Get_Cell_Value(int n);
};
