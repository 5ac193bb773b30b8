#pragma once
// The tuning screen's view of a chip's configuration page (page 62): the
// configuration box of the chip on show in place of the graphs, its items as
// text with the item under the ECU's cursor lit, and the setup values the
// view takes from the page (the cylinders on every chip, the RPM range and
// lambda type on the fuel chip, the cam and drive-by-wire modes on the aux
// chip).
#include <span>

class QLabel;
class QWidget;

struct Config_Page_Panes {
    QWidget* pic_Back = nullptr;       // the graph area, hidden here
    QWidget* Config_Fuel = nullptr;    // the fuel grid, holding the trig grid
    QWidget* Config_Trig_0 = nullptr;  // the trig grid, holding the aux grid
    QWidget* Config_Trig_1 = nullptr;  // the aux grid
    // The grids' caption boxes and value labels: 48 of the fuel chip, 64 of
    // the trig (0-31) and aux (32-63) chips. Empty: no texts are shown.
    std::span<QLabel* const> Config_1;
    std::span<QLabel* const> M1_data;
    std::span<QLabel* const> Config_T;
    std::span<QLabel* const> M1_Data_Trig;
};

// One frame of the configuration page; reads Live_Frame.
void Show_Config_Page(const Config_Page_Panes& panes);

// The grids as the form has them: every caption and the value "0".
void Set_Config_Page_Captions(const Config_Page_Panes& panes);
