#pragma once
// The fuel correction screen "Map Misc": the fuel chip's six one-page
// correction maps (pages 56-61) as 32 bars with the ECU's cursor and the live
// load column, the cursor cell's value in the map's unit and six live engine
// values, edited live with the shared keys.
#include <array>

#include "ecu/ecu_frame.h"
#include "map_screens/bar_map_screen.h"

class QLabel;
class QPushButton;

class frm_Correct_Fuel : public Bar_Map_Screen {
    Q_OBJECT
public:
    static frm_Correct_Fuel& Instance();

    // The choice of a map by its button (a click on the button).
    void Choose_Map(int page);
    // The variables as at program start (tests start from here).
    void Reset_Window_State();

    // ---- controls
    QLabel* lbl_Temp = nullptr;   // the title bar
    QLabel* lbl_Pers = nullptr;   // the cursor cell's value
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;     // Y axis: top, middle, bottom
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QWidget* Label4 = nullptr;     // X strips: cells, temperatures, volts
    QWidget* Label14 = nullptr;
    QWidget* Label6 = nullptr;
    QWidget* Pic_Temp = nullptr;
    QFrame* Y_Zero = nullptr;
    QLabel* Label8 = nullptr;     // water, air, battery, pressure, speed, throttle
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label15 = nullptr;
    std::array<QPushButton*, 6> Map_Button{}; // pages 56-61

protected:
    void Load_Screen() override;
    void Activate_Screen() override;
    void Draw_Bars(bool Without_Cursor) override;
    void Page_Key(bool up) override;
    bool Own_Map_Page(int chip_code, int page) const override;
    uint8_t Screen_Chip() const override { return Chip_Fuel; }

private:
    frm_Correct_Fuel();
    void Build_Controls();
    void Init_Editor_State();
    void Show_Page_Values();
    void Show_Cursor_And_Engine_Bar(bool Without_Cursor);
    void After_Map_Choice();
};
