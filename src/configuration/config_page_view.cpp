#include "configuration/config_page_view.h"

#include <algorithm>
#include <array>
#include <QLabel>
#include <QWidget>

#include "configuration/config_text_view_items.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"
#include "platform/fitted_text.h"
#include "platform/key_focus.h"
#include "platform/vb_color.h"

namespace {

constexpr int Cylinders_Byte = 0;
constexpr int Aux_Mode_Byte = 1; // aux chip: its captions follow the mode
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
    // The pane shown takes the keys from the hidden graphs, but never from
    // another window in front (a viewer opened over the screen).
    if (focus && !focus->hasFocus() && Key_Focus::Keys_In_Window_Of(focus))
        focus->setFocus(Qt::OtherFocusReason);
}

// The view runs on every frame: a label is touched only when it changes.
QLabel* Label_At(std::span<QLabel* const> labels, int i)
{
    return i >= 0 && static_cast<size_t>(i) < labels.size() ? labels[static_cast<size_t>(i)] : nullptr;
}

// A text longer than its box is drawn smaller, never cut.
void Set_Text(QLabel* label, const QString& text) { Set_Fitted_Text(label, text); }

void Set_Colour(QLabel* label, QPalette::ColorRole role, const QColor& colour)
{
    if (!label || (label->palette().color(role) == colour && (role != QPalette::Window || label->autoFillBackground())))
        return;
    QPalette palette = label->palette();
    palette.setColor(role, colour);
    label->setPalette(palette);
    if (role == QPalette::Window)
        label->setAutoFillBackground(true);
}

// One item: its value text, and the light on the item under the cursor.
void Show_Item(QLabel* caption, QLabel* value, const QString& text, bool under_cursor)
{
    static const QColor cyan = Vb_Color(0xFFFF00);
    static const QColor white = Vb_Color(0xFFFFFF);
    static const QColor black = Vb_Color(0x000000);
    Set_Text(value, text);
    Set_Colour(value, QPalette::Window, under_cursor ? cyan : white);
    if (!under_cursor)
        Set_Colour(caption, QPalette::WindowText, black);
}

bool Has_Grid(std::span<QLabel* const> captions, std::span<QLabel* const> values)
{
    return !captions.empty() || !values.empty();
}

// What a pass's texts and lights depend on. The page mostly stands still
// between frames, and only this view writes its labels, so a pass whose
// inputs are those of the last one has nothing to change.
struct Pass_Inputs {
    QLabel* const* Grid = nullptr;
    std::array<uint8_t, 64> Bytes{};
    int Chip_Code = -1;
    int Inj_Multiplier = 0;
    int Cursor = -1;
    int Cylinders = 0;
    bool Double_Range = false;
    bool Half_Range = false;
    bool operator==(const Pass_Inputs&) const = default;
};

Pass_Inputs Last_Trig_Pass, Last_Fuel_Pass, Last_Aux_Pass;

bool Same_As_Last(Pass_Inputs& last, const Pass_Inputs& now)
{
    if (last == now)
        return true;
    last = now;
    return false;
}

Pass_Inputs Inputs_Of(QLabel* const* grid, Config_Page_Bytes bytes, int chip_code, int cursor)
{
    Pass_Inputs inputs;
    inputs.Grid = grid;
    std::copy(bytes.begin(), bytes.end(), inputs.Bytes.begin());
    inputs.Chip_Code = chip_code;
    inputs.Cursor = cursor;
    return inputs;
}

void Show_Trig_Texts(const Config_Page_Panes& panes, Config_Page_Bytes bytes, int cursor)
{
    if (!Has_Grid(panes.Config_T, panes.M1_Data_Trig)
        || Same_As_Last(Last_Trig_Pass, Inputs_Of(panes.M1_Data_Trig.data(), bytes, Chip_Trig, cursor)))
        return;
    for (int i = 0; i < Trig_View_Items; ++i)
        Show_Item(Label_At(panes.Config_T, i), Label_At(panes.M1_Data_Trig, i), Trig_View_Text(i, bytes), i == cursor);
}

void Show_Fuel_Texts(const Config_Page_Panes& panes, Config_Page_Bytes bytes, int cursor, const Ecu_Frame& frame)
{
    if (!Has_Grid(panes.Config_1, panes.M1_data))
        return;
    // The RPM items read the range flags as they stand; byte 42 sets them after.
    const Fuel_View_Context context{frame.Chip_Code, frame.Inj_Multiplier, Setup.Cylinder_Count,
                                    Setup.Double_Rpm_Range, Setup.Half_Rpm_Range};
    Pass_Inputs inputs = Inputs_Of(panes.M1_data.data(), bytes, frame.Chip_Code, cursor);
    inputs.Inj_Multiplier = context.Inj_Multiplier;
    inputs.Cylinders = context.Cylinders;
    inputs.Double_Range = context.Double_Range;
    inputs.Half_Range = context.Half_Range;
    if (Same_As_Last(Last_Fuel_Pass, inputs))
        return;
    for (int i = 0; i < Fuel_View_Items; ++i)
        Show_Item(Label_At(panes.Config_1, i), Label_At(panes.M1_data, i), Fuel_View_Text(i, bytes, context), i == cursor);
    if (const auto caption = Fuel_View_Caption_30(frame.Chip_Code, bytes[12]))
        Set_Text(Label_At(panes.Config_1, 30), *caption);
}

void Show_Aux_Texts(const Config_Page_Panes& panes, Config_Page_Bytes bytes, int cursor)
{
    constexpr int First = Trig_View_Items; // the aux grid follows the trig grid
    if (!Has_Grid(panes.Config_T, panes.M1_Data_Trig))
        return;
    Pass_Inputs inputs = Inputs_Of(panes.M1_Data_Trig.data(), bytes, Chip_Aux, cursor);
    inputs.Cylinders = Setup.Cylinder_Count;
    if (Same_As_Last(Last_Aux_Pass, inputs))
        return;
    const uint8_t mode = bytes[Aux_Mode_Byte];
    for (int i = 0; i < Aux_View_Items; ++i) {
        QLabel* caption = Label_At(panes.Config_T, First + i);
        Set_Text(caption, Aux_View_Caption(i, mode));
        Show_Item(caption, Label_At(panes.M1_Data_Trig, First + i), Aux_View_Text(i, bytes, Setup.Cylinder_Count),
                  i == cursor);
    }
}

} // namespace

void Show_Config_Page(const Config_Page_Panes& panes)
{
    const Ecu_Frame frame = Live_Frame;
    const Config_Page_Bytes bytes(frame.Bytes(), 64);
    const int chip = frame.Chip_Code;
    const int cursor = frame.Cursor_Cell;
    if (chip == Chip_Trig) {
        Show_Panes(panes, true, false, panes.Config_Trig_0);
        Show_Trig_Texts(panes, bytes, cursor);
    }
    if (Connection.Chip_Family == Chip_Fuel) {
        Show_Panes(panes, false, false, panes.Config_Fuel);
        Show_Fuel_Texts(panes, bytes, cursor, frame);
        const Rpm_Range_Flags range = Fuel_View_Range_Flags(bytes);
        Setup.Double_Rpm_Range = range.Double_Range;
        Setup.Half_Rpm_Range = range.Half_Range;
        Take_Lambda_Type(frame.Cell(Lambda_Type_Config_Byte));
    }
    if (chip == Chip_Aux) {
        Show_Panes(panes, true, true, panes.Config_Trig_1);
        Show_Aux_Texts(panes, bytes, cursor);
        const Aux_Mode_Flags mode = Aux_View_Mode_Flags(bytes);
        Setup.Aux_Vvti_Mode = mode.Vvti_Mode;
        Setup.Aux_Fbw_Mode = mode.Fbw_Mode;
    }
    Show_Cylinder_Setting(frame.Cell(Cylinders_Byte));
}

void Set_Config_Page_Captions(const Config_Page_Panes& panes)
{
    Last_Trig_Pass = Last_Fuel_Pass = Last_Aux_Pass = Pass_Inputs{};
    const QString zero = QStringLiteral("0");
    for (int i = 0; i < Fuel_View_Items; ++i) {
        Set_Text(Label_At(panes.Config_1, i), Fuel_View_Caption(i));
        Set_Text(Label_At(panes.M1_data, i), zero);
    }
    for (int i = 0; i < Trig_View_Items + Aux_View_Items; ++i) {
        Set_Text(Label_At(panes.Config_T, i),
                 i < Trig_View_Items ? Trig_View_Caption(i) : Aux_View_Initial_Caption(i - Trig_View_Items));
        Set_Text(Label_At(panes.M1_Data_Trig, i), zero);
    }
}
