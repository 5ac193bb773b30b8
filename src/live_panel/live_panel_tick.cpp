// The panel's refresh on each tick of the screen's panel timer, and its clicks.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <QLabel>

#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "live_panel/live_panel.h"
#include "live_panel/panel_commands.h"
#include "live_panel/panel_label.h"
#include "live_panel/panel_readings.h"
#include "live_panel/panel_rows.h"
#include "live_panel/round_gauge.h"
#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"
#include "platform/vb_timer.h"

namespace {

constexpr int Big_Analog_Wait_Ms = 50;
constexpr double Big_Header_Size = 36;
constexpr uint32_t Big_Header_Colour = 0x40C0;

QString Text_Of(const QLabel* label) { return label ? label->text() : QString(); }

} // namespace

void Live_Panel::Attach_Timer(Vb_Timer* timer)
{
    if (!timer)
        return;
    // The interval is set after every tick, so a timer started at 250 or 200 ms runs at 50 ms from
    // its first event on. Passing `this` as context ends the connection when the panel is
    // destroyed.
    connect(timer, &Vb_Timer::Timer, this, [this, timer] { timer->Set_Interval(Tick()); });
}

int Live_Panel::Tick()
{
    ++Tick_Runs;
    // The screen's own steps first: its page lookup and page captions.
    if (context_.Page_Captions)
        context_.Page_Captions();
    // A count of 2 lays the panel out on two ticks running. It must come before the readings are
    // drawn, so that needles and texts land on the new layout.
    if (context_.Panel_Relayout_Count > 0) {
        --context_.Panel_Relayout_Count;
        Layout_Panel();
    }

    const Panel_Readings readings = Take_Panel_Readings();

    // The analog column; later steps read their values from these texts.
    const Analog_Column column = Compute_Analog_Column(readings);
    // A value is written for each channel on every tick, but a caption only when the column
    // supplies one; otherwise the label keeps its text.
    for (int n = Analog_Channel_Count - 1; n >= 0; --n) {
        const auto i = static_cast<size_t>(n);
        if (column.Caption[i])
            Set_Fitted_Text(host_.Label26[i], *column.Caption[i]);
        Set_Fitted_Text(host_.Analog[i], column.Value[i]);
    }

    // The big analog box creeps towards its channel while it is shown. Hidden,
    // it is left alone: a click shows it with its channel's value, and a
    // creeping number is a new text to measure on every tick.
    const int channel = context_.Big_Analog_Channel;
    if (channel >= 0 && !Pic_Big_Analog->isHidden()) {
        const auto i = static_cast<size_t>(std::min(channel, Analog_Channel_Count - 1));
        // The box's own text is the state of the creep: each step starts from what it shows now. A
        // channel above 8 reads the value of channel 8, a negative one skips the box.
        Big_Analog->Set_Caption(Big_Analog_Step(Big_Analog->text(), column.Value[i], channel));
    }

    if (!context_.Big_Header())
        Write_Header_For_Chip();

    // Takes the column's value texts as computed above, so the gauges agree with the analog column
    // of the same tick.
    const auto gauges = Compute_Gauges(column.Value, readings);
    for (int k = 0; k < Gauge_Count; ++k) {
        const Gauge_Reading& g = gauges[static_cast<size_t>(k)];
        Set_Gauge_Needle(k, g.Angle);
        Picture_Box* box = pic_Gauge[static_cast<size_t>(k)];
        // Changes only the fill in a copy of overlay item 0, so the frame's place and shape stay
        // as laid out. Hidden gauges are updated too, and so show current values when the third
        // slot turns to them.
        Picture_Box::Overlay_Item frame = box->Overlay(0);
        frame.Fill = Vb_Color(g.Frame_Colour);
        Set_Overlay_If_Changed(box, 0, frame);
    }

    Apply_Dials(Compute_Dials(readings));

    const Row_Update rows = Compute_Rows(readings);
    for (int k = 0; k < Panel_Row_Count; ++k) {
        const auto i = static_cast<size_t>(k);
        if (rows.Caption[i])
            lbl_Disp[i]->Set_Caption(*rows.Caption[i]);
        if (rows.Value[i])
            Row_Value[i]->Set_Caption(*rows.Value[i]);
    }
    // Both colours are set on every tick, so the warning clears itself once the flag drops.
    lbl_M1->Set_Back_Color(rows.Traction_Over_Limit ? Row_Colour::Red : Row_Colour::White);
    lbl_M1->Set_Fore_Color(rows.Traction_Over_Limit ? Row_Colour::Black : Row_Colour::Dark_Orange);
    if (rows.Cylinder_Caption_Red)
        lbl_Disp[8]->Set_Back_Color(Row_Colour::Red);
    if (rows.Isp_Api_Text)
        lbl_Isp_Api->Set_Caption(*rows.Isp_Api_Text);
    // Three cases: no value leaves the warning as it is, false hides it, true places and shows it.
    // The place is taken afresh from the graph's width, so it follows a resize: a graph 500 wide
    // gives 492, one under 8 gives 0.
    if (rows.Isp_Api_Visible) {
        if (*rows.Isp_Api_Visible && lbl_Isp_Api->parentWidget()) {
            const QWidget* graph = lbl_Isp_Api->parentWidget();
            lbl_Isp_Api->setGeometry(4, 4, std::max(graph->width() - 8, 0), 30);
            lbl_Isp_Api->raise();
        }
        lbl_Isp_Api->setVisible(*rows.Isp_Api_Visible);
    }

    // The big header follows three of its five values.
    if (context_.Big_Inj_Mode)
        lbl_Panel_Header->Set_Caption(Disp_Inj->text());
    // These copies must follow the row updates, or the header would lag a tick behind. The two
    // duty values have no such line; the header keeps the text that Disp_Click gave it.
    if (context_.Big_Ign_Mode)
        lbl_Panel_Header->Set_Caption(Disp_Ign->text());
    if (context_.Big_Acc_Mode)
        lbl_Panel_Header->Set_Caption(Disp_Acc->text());

    return Panel_Running_Interval_Ms;
}

void Live_Panel::Apply_Dials(const Dial_Update& update)
{
    // A dial's caption is as wide as its text: a new text is centred again.
    const std::array<std::pair<int, const std::optional<QString>*>, 3> captions{
        {{31, &update.Caption_31}, {32, &update.Caption_32}, {73, &update.Caption_73}}};
    for (const auto& [index, caption] : captions) {
        QLabel* label = Label26[static_cast<size_t>(index)];
        // An absent caption leaves the label alone, and an unchanged one skips the placing.
        if (*caption && label->text() != **caption) {
            label->setText(**caption);
            Place_Dial_Title(index);
        }
    }
    // A needle without an angle in this update stays where it last pointed.
    for (int n = 0; n < Dial_Needle_Count; ++n) {
        if (const auto& angle = update.Needle[static_cast<size_t>(n)])
            Set_Dial_Needle(n, *angle);
    }
    if (update.Place_View_Button)
        Place_View_Button();
}

void Live_Panel::Place_View_Button()
{
    if (!host_.pic_Panel)
        return;
    // Beside the panel's top right; the panel's place is in screen units, whose unit across is a pixel.
    const QWidget* panel = host_.pic_Panel;
    // A panel at x 800 and 200 wide puts the button at x 1020, level with the panel's top.
    Label28->move(panel->x() + panel->width() + 20, panel->y());
}

// ---- clicks

void Live_Panel::Analog_Click(int Index)
{
    if (Index < 0 || Index >= Analog_Channel_Count)
        return;
    const auto i = static_cast<size_t>(Index);
    // Tick reads this channel from now on to move the number; the caption is copied only here.
    context_.Big_Analog_Channel = static_cast<int16_t>(Index);
    // One screen unit down is 57.902 / 15 = 3.86 pixels, which rounds to 4.
    Pic_Big_Analog->move(1, Round_To<int>(Panel_Units::Screen_Y_To_Px(1)));
    Pic_Big_Analog->show();
    Pic_Big_Analog->raise();
    lbl_Big_Analog->Set_Caption(Text_Of(host_.Label26[i]));
    // Starts at the channel's present value, so the creep does not begin from the number of the
    // channel shown before.
    Big_Analog->Set_Caption(Text_Of(host_.Analog[i]));
    Sleep_Ms(Big_Analog_Wait_Ms);
}

// The channel is kept; hiding the box is enough to make Tick pass over it.
void Live_Panel::Label5_Click() { Pic_Big_Analog->hide(); }

void Live_Panel::Disp_Click(Big_Value value)
{
    // The order must match Big_Value, whose number is the index here.
    const std::array<Panel_Label*, 5> labels{Disp_Inj, Disp_Ign, Disp_Acc, Disp_Inj_Dc, Disp_Coil_Dc};
    const auto index = static_cast<size_t>(value);
    lbl_Panel_Header->Set_Font_Size(Big_Header_Size);
    lbl_Panel_Header->Set_Fore_Color(Big_Header_Colour);
    lbl_Panel_Header->Set_Caption(labels[index]->text());
    // Exactly one flag ends up true, whatever was set before. That makes Big_Header() true and
    // stops Tick from writing the normal header over the big one.
    context_.Big_Inj_Mode = value == Big_Value::Inj;
    context_.Big_Ign_Mode = value == Big_Value::Ign;
    context_.Big_Acc_Mode = value == Big_Value::Acc;
    context_.Big_Inj_Dc_Mode = value == Big_Value::Inj_Dc;
    context_.Big_Coil_Dc_Mode = value == Big_Value::Coil_Dc;
}

void Live_Panel::lbl_Panel_Header_Click()
{
    // With the flags clear Tick writes the normal header again; the call below only saves waiting
    // for the next tick.
    context_.Clear_Big_Modes();
    Write_Header_For_Chip();
}

// isHidden tells whether the panel itself was hidden, even while its window is not on show.
// Without a panel this asks for the panel view, which hides the dials.
void Live_Panel::Label28_Click() { Show_Panel_Or_Dials(!(host_.pic_Panel && !host_.pic_Panel->isHidden())); }

void Live_Panel::Show_Panel_Or_Dials(bool panel)
{
    if (host_.pic_Panel)
        host_.pic_Panel->setVisible(panel);
    for (Picture_Box* box : pic_Ign_Angle)
        box->setVisible(!panel);
}

// The index is ignored, so any caption advances the slot. The gauges' visibility and the button's
// text are the only record of the slot: they are read, advanced and written back.
void Live_Panel::lbl_Disp_Click(int)
{
    Gauge_Slot slot;
    for (int k = 0; k < Gauge_Count; ++k)
        slot.Shown[static_cast<size_t>(k)] = Gauge_Shown(k);
    Panel_Label* button = lbl_Disp[Panel_Row_Count];
    slot.Button_Caption = button->text();
    slot = Advance_Gauge_Slot(slot);
    for (int k = 0; k < Gauge_Count; ++k)
        pic_Gauge[static_cast<size_t>(k)]->setVisible(slot.Shown[static_cast<size_t>(k)]);
    button->Set_Caption(slot.Button_Caption);
}

// With the wait after the cell command this holds the interface for 400 ms in all, the other three
// jumps for 200 ms.
void Live_Panel::lbl_Val_Eng_Cyl_Click() { Jump_To_Config_Item(Config_Cell::Cylinders, true, context_.Stop_Ramp); }

void Live_Panel::lbl_Val_Inj_Fac_Click()
{
    Jump_To_Config_Item(Config_Cell::Inj_Factor, false, context_.Stop_Ramp);
}

void Live_Panel::lbl_Val_Ign_Div_Click()
{
    Jump_To_Config_Item(Config_Cell::Ign_Divide, false, context_.Stop_Ramp);
}

void Live_Panel::lbl_Val_Trg_Deg_Click()
{
    Jump_To_Config_Item(Config_Cell::Trg_Degrees, false, context_.Stop_Ramp);
}
