#pragma once
// The tuning screen's view of a chip's configuration page (page 62), for now
// a stand-in: it shows the configuration box of the chip on show in place of
// the graphs and takes from the page the setup values the view decodes (the
// cylinders on every chip, the RPM range on the fuel chip, the cam and
// drive-by-wire modes on the aux chip). The item texts come with the
// configuration editor.
class QWidget;

struct Config_Page_Panes {
    QWidget* pic_Back = nullptr;       // the graph area, hidden here
    QWidget* Config_Fuel = nullptr;    // the fuel grid, holding the trig grid
    QWidget* Config_Trig_0 = nullptr;  // the trig grid, holding the aux grid
    QWidget* Config_Trig_1 = nullptr;  // the aux grid
};

// One frame of the configuration page; reads Live_Frame.
void Show_Config_Page(const Config_Page_Panes& panes);
