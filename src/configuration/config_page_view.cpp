#include "configuration/config_page_view.h"

#include <QWidget>

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"

namespace {

constexpr int Cylinders_Byte = 0;
constexpr int Rpm_Range_Byte = 42;  // fuel chip: 2 double, 3 half
constexpr int Aux_Mode_Byte = 1;    // aux chip: 10 VVTi, 11 drive-by-wire
constexpr int Double_Range = 2;
constexpr int Half_Range = 3;
constexpr int Vvti_Mode = 10;
constexpr int Fbw_Mode = 11;
constexpr int Rotary_Setting = 9;

// Byte 0 of the configuration page as the view reads it on every frame: 7,
// 11 and 13 are 4, 6 and 8 cylinders, 9 a rotary engine of 4, any other
// value the count itself; every value but 9 is a piston engine. (The setup
// read keeps the rotary flag for 7, 11 and 13; the view must not, or an
// engine set from rotary to 4, 6 or 8 cylinders reads 20 degrees low until
// the next read.)
void Show_Cylinder_Setting(uint8_t value)
{
    Setup.Cylinder_Count = Cylinders_Of_Setting(value);
    Setup.Rotary_Engine = value == Rotary_Setting;
}

void Set_Shown(QWidget* widget, bool shown)
{
    if (widget && widget->isHidden() == shown)
        widget->setVisible(shown);
}

void Show_Panes(const Config_Page_Panes& panes, bool trig, bool aux, QWidget* focus)
{
    Set_Shown(panes.pic_Back, false);
    Set_Shown(panes.Config_Fuel, true);
    Set_Shown(panes.Config_Trig_0, trig);
    Set_Shown(panes.Config_Trig_1, aux);
    if (focus && !focus->hasFocus())
        focus->setFocus(Qt::OtherFocusReason);
}

} // namespace

void Show_Config_Page(const Config_Page_Panes& panes)
{
    const int chip = Live_Frame.Chip_Code;
    if (chip == Chip_Trig)
        Show_Panes(panes, true, false, panes.Config_Trig_0);
    if (Connection.Chip_Family == Chip_Fuel) {
        Show_Panes(panes, false, false, panes.Config_Fuel);
        const uint8_t range = Live_Frame.Cell(Rpm_Range_Byte);
        Setup.Double_Rpm_Range = range == Double_Range;
        Setup.Half_Rpm_Range = range == Half_Range;
        Take_Lambda_Type(Live_Frame.Cell(Lambda_Type_Config_Byte));
    }
    if (chip == Chip_Aux) {
        Show_Panes(panes, true, true, panes.Config_Trig_1);
        const uint8_t mode = Live_Frame.Cell(Aux_Mode_Byte);
        Setup.Aux_Vvti_Mode = mode == Vvti_Mode;
        Setup.Aux_Fbw_Mode = mode == Fbw_Mode;
    }
    Show_Cylinder_Setting(Live_Frame.Cell(Cylinders_Byte));
}
