#pragma once
// The auxiliary maps screen: the aux chip's 64 maps, reached through six group
// buttons and paged within the group, one 32-cell map at a time as 32 bars
// with the ECU's cursor and the live load column. On the shift maps 16..43
// each column is a band between this map's cell and the next map's, with a
// row of ghost marks holding the last shift-down map seen. Lamps show the
// gearbox switch inputs, with the engine speed and the selected gear.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ecu/ecu_frame.h"
#include "map_screens/aux_map_texts.h"
#include "map_screens/bar_map_screen.h"

class QFrame;
class QLabel;

class frm_Auxillary_Maps : public Bar_Map_Screen {
    Q_OBJECT
public:
    static frm_Auxillary_Maps& Instance();

    // A group button's click: the group and its first map.
    void Choose_Group(Aux_Map_Group group);
    // The variables as at program start (tests start from here).
    void Reset_Window_State();
    // The button of a group.
    QLabel* Group_Button(Aux_Map_Group group) const;

    // ---- state (it outlives an unload)
    std::optional<Aux_Map_Group> Map_Group; // none until the first activation
    // The range mode last shown is "2": the shift maps show their range captions.
    bool Range_Group_Captions = false;
    // The last even shift map drawn, columns 1..32.
    std::array<uint8_t, 33> Ghost_Values{};

    // ---- controls
    QLabel* lbl_Temp = nullptr;     // the map caption
    QLabel* lbl_Pers = nullptr;     // the cursor cell's value
    QLabel* Label1 = nullptr;       // the title
    QLabel* Label2 = nullptr;       // vertical axis: top, middle, bottom
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QWidget* Label4 = nullptr;       // axis strips: cells, engine speed, temperature
    QWidget* Label6 = nullptr;
    QWidget* Label14 = nullptr;
    QWidget* Pic_Temp = nullptr;    // the strip under the graph
    QLabel* Pic_Temp_Picture = nullptr;
    QLabel* img_Fuel = nullptr;     // the strip above it
    std::vector<QLabel*> Ghost_Bar; // Bar(33..64): Ghost_Bar[i] over column i (1..32)
    QFrame* Shape1 = nullptr;       // the live point on the shift maps
    QFrame* Shape2 = nullptr;       // the cursor on the shift maps
    std::array<QLabel*, 4> Label8{}; // lamps: gear down, gear up, manual, sport
    QLabel* Label9 = nullptr;       // engine speed
    QLabel* Label10 = nullptr;
    QLabel* lbl_Val_Gear = nullptr;
    QLabel* Label11 = nullptr;      // group buttons: Cam, Gear, Sport, GPO5, GPO6, FBW
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;      // the paging hint

protected:
    void Load_Screen() override;
    void Activate_Screen() override;
    void Draw_Bars(bool Without_Cursor) override;
    void Page_Key(bool up) override;
    bool Own_Map_Page(int chip_code, int page) const override;
    uint8_t Screen_Chip() const override { return Chip_Aux; }
    int Mark_Top(int Mark_Index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frm_Auxillary_Maps();
    void Build_Controls();
    void Paint_Axis_Strip();
    void Init_Editor_State();
    void Reset_Aux_Pictures();
    void Show_Page_Values();
    void Show_Cursor_And_Indicators(bool Without_Cursor);
    void Show_Lamps();
    void Show_Cursor_Marker(int page, int cursor_bar);
    void Draw_Shift_Map(int y0, float s);
    void Move_Live_Marker(int bar);
    // After a group button or a paging step: no marks, the cursor drawn anew.
    void After_Map_Step();
};
