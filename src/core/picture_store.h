#pragma once
// The main window's store of small pictures that the screens copy: bar
// pictures, gauge colour scales, connection and menu pictures. Each is drawn
// once, on first use, at its fixed size in pixels.
#include <QImage>

enum class Picture_Id {
    pic_Norm,            // normal bar of the map screens
    pic_Sel,             // selected bar, filled yellow
    pic_Engine,          // bar under the engine's live position
    pic_engine_bar,      // live-position marker
    Pic_Gear,            // ghost mark of the shift maps
    Pic_Bar_Load,        // load-axis strip
    Pic_Bar_Fuel,        // fuel scale strip
    pic_bar_afr,         // air-fuel-ratio scale strip
    pic_Danger,          // gauge scale green -> yellow -> red
    pic_Temperature_Inv, // gauge scale blue -> green -> red
    pic_Voltage,         // gauge scale red -> green -> red
    pic_AFR,             // gauge scale red -> green -> blue
    pic_Success,
    pic_Fail,
    pic_Scan_1,          // pic_Scan(1) to pic_Scan(4): the search, shown in turn
    pic_Scan_2,
    pic_Scan_3,
    pic_Scan_4,
    pic_OffLine,
    pic_mnuSPlug,        // menu picture of the connection entries
    pic_mnuING,          // menu picture of the tuning entries
};

constexpr int Picture_Count = static_cast<int>(Picture_Id::pic_mnuING) + 1;

// The picture; an id outside the store gives an empty image.
const QImage& Stored_Picture(Picture_Id id);

// pic_Scan(index) for index 1 to 4; other numbers wrap round, so a running
// counter can step through the four phases.
Picture_Id Scan_Picture(int index);
