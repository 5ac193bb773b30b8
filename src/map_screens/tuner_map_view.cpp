// The tuning screen's 2-D map view: the two page graphs shrink to the upper
// part and below them a grid shows the whole fuel or ignition map while a bar
// column shows the cursor's column. The view works from its own copies of the
// maps, read once page by page and then kept current from the frames.
// Nothing in the program turns it on; a command may be wired to it.
#include <algorithm>
#include <array>
#include <iterator>
#include <QLabel>

#include "controls/cnt_m2d_matrix.h"
#include "controls/cnt_m2d_slice.h"
#include "controls/cnt_pro.h"
#include "core/shell_services.h"
#include "ecu/conversions.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "map_screens/frm_tuner.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"

namespace {

// The grid's colour modes: the cursor's column, the live point, the cursor
// cell, and the grey of every other cell.
constexpr int16_t Column_Mode = 1;
constexpr int16_t Live_Point_Mode = 2;
constexpr int16_t Cursor_Mode = 3;
constexpr int16_t Back_Mode = 4;

std::optional<History_Point> Cursor_Point()
{
    return History_Point_Of(Live_Frame.Cursor_Cell, Live_Frame.Page_Echo);
}

} // namespace

void frm_Tuner::Init_Matrix_View()
{
    Slice->Set_Bars(History_Rows);
    Matrix->Set_Back_Color(Back_Mode);
    Matrix->Set_Row_Col(History_Rows, History_Cells);
}

void frm_Tuner::Relayout_Page_Graphs(bool with_matrix)
{
    pic_INJ_Back->hide();
    pic_IGN_Back->hide();
    if (with_matrix)
        Layout_Graphs_With_Matrix();
    else
        Layout_Graphs();
    int16_t repaint = 1;
    Show_Page(repaint);
    repaint = 1;
    Draw_Ign_Graph(repaint);
    pic_INJ_Back->show();
    pic_IGN_Back->show();
    Show_Graph_Scales();
}

void frm_Tuner::Show_Matrix_View()
{
    Relayout_Page_Graphs(true);
    Slice_Drawn = false;
    Matrix_View_On = true;
    Stop_Panel_Timer();
    Disable_Data_Display();
    if (!History_Loaded)
        Load_Map_History();
    if (!Is_Loaded())
        return; // the read may yield, and a lost connection closes the screen
    tmr_m2d_Timer();
    Slice->show();
    Matrix->show();
    Enable_Data_Display();
    Start_Panel_Timer();
    Start_Matrix_Timers();
}

void frm_Tuner::Show_Graph_View()
{
    Stop_Matrix_Timers();
    Relayout_Page_Graphs(false);
    Matrix_View_On = false;
    Slice_Drawn = false;
    Slice->hide();
    Matrix->hide();
    pic_Back->show();
    pic_Back->update();
}

void frm_Tuner::Layout_Graphs_With_Matrix()
{
    // The two panes share what the view leaves above it.
    Layout_Graphs(Round_To<int>((pic_Back->height() - Slice->height() - 1) / 2.0), false);
}

bool frm_Tuner::Load_Map_History()
{
    pic_Pro->show();
    Pro->Set_Max(100);
    Set_History_Progress(0);
    lbl_Pro_Val->show();
    Pro->show();
    Pro->Set_Color(Vb_Rgb(100, 100, 255));
    // Marked as read only once every page came: a view shown after a failed
    // read reads again rather than draw rows it never had.
    History_Loaded = false;
    for (int page = 0; page < History_Rows; ++page) {
        if (!Select_Page(page) || !Is_Loaded() || Live_Frame.Page_Echo != page) {
            Hide_History_Progress();
            return false;
        }
        std::array<uint8_t, 2 * History_Cells> cells{};
        std::copy(std::begin(Live_Frame.Cells_A), std::end(Live_Frame.Cells_A), cells.begin());
        std::copy(std::begin(Live_Frame.Cells_B), std::end(Live_Frame.Cells_B), cells.begin() + History_Cells);
        History.Store_Page(page, cells.data(), static_cast<int>(cells.size()));
        Set_History_Progress(Round_To<int32_t>(100.0 / 26.0 * page));
    }
    Hide_History_Progress();
    History_Loaded = true;
    Select_Page(Caption_Page);
    Keeper.Place.Page = std::max<int>(Caption_Page, 0);
    return true;
}

void frm_Tuner::Set_History_Progress(int32_t value)
{
    if (value == Last_History_Progress)
        return;
    Pro->Set_Value(value);
    lbl_Pro_Val->setText(QString::number(value) + QStringLiteral("%"));
    Repaint_Now(lbl_Pro_Val);
    Last_History_Progress = value;
}

void frm_Tuner::Hide_History_Progress()
{
    Pro->hide();
    lbl_Pro_Val->hide();
    pic_Pro->hide();
}

void frm_Tuner::tmr_m2d_Timer()
{
    const std::optional<History_Point> at = Cursor_Point();
    if (!at)
        return; // the copies hold no such row or cell
    History.Follow(*at, Live_Frame.Cell(Live_Frame.Cursor_Cell), Shown_Range_Mode);
    if (!Slice_Drawn)
        Load_Slice_View(*at);
    else
        Refresh_Slice(*at);
}

void frm_Tuner::Load_Slice_View(const History_Point& at)
{
    const bool fuel = at.Half == Map_Half::Fuel;
    const double rotary = Setup.Rotary_Engine ? 20.0 : 0.0;
    if (fuel) {
        Slice->Set_Max_Value(Setup.Inj_Full_Scale_Ms);
        Slice->Set_Min_Value(0);
        Matrix->Set_Range(0, 255);
    } else {
        Slice->Set_Max_Value(Setup.Trigger_Degrees - rotary);
        Slice->Set_Min_Value(Timing_From_Byte(255) - rotary);
        Matrix->Set_Range(static_cast<int16_t>(255 - Ign_Limit), 255);
    }
    for (int row = 0; row < History_Rows; ++row) {
        Slice->Set_Bar_Value(static_cast<int16_t>(row), History.Value(at.Half, row, at.Column));
        for (int cell = 0; cell < History_Cells; ++cell)
            Matrix->Set_Block_Data(static_cast<int16_t>(row), static_cast<int16_t>(cell),
                                   History.Value(at.Half, row, cell));
    }
    Matrix->Draw_Matrix();
    Slice->Draw_Bars();
    Slice_Drawn = true;
    Last_Slice_Column = at.Column;
    Last_Slice_Value = History.Value(at.Half, at.Row, at.Column);
}

void frm_Tuner::Refresh_Slice(const History_Point& at)
{
    const uint8_t v = History.Value(at.Half, at.Row, at.Column);
    const bool column_moved = at.Column != Last_Slice_Column;
    const bool value_changed = v != Last_Slice_Value;
    // The fuel column redraws on any change; the ignition column, whose
    // range modes move several rows at once, only when a range mode is on.
    const bool whole = at.Half == Map_Half::Fuel ? column_moved || value_changed || Shown_Range_Mode != 0
                                                 : column_moved || (value_changed && Shown_Range_Mode != 0);
    if (whole) {
        for (int row = 0; row < History_Rows; ++row)
            Slice->Set_Bar_Value(static_cast<int16_t>(row), History.Value(at.Half, row, at.Column));
        Slice->Draw_Bars();
        Last_Slice_Column = at.Column;
        Last_Slice_Value = v;
    } else {
        Slice->Set_Bar_Value(static_cast<int16_t>(at.Row), v);
    }
    Slice->Select_Bar(static_cast<int16_t>(at.Row));
}

void frm_Tuner::tmr_Matrix_Timer()
{
    const std::optional<History_Point> at = Cursor_Point();
    if (!at)
        return;
    const Map_History::Row_Span rows = Map_History::Grid_Rows(*at, Shown_Range_Mode);
    for (int row = rows.First; row <= rows.Last; ++row)
        Matrix->Set_Block_Data(static_cast<int16_t>(row), static_cast<int16_t>(at->Column),
                               History.Value(at->Half, row, at->Column));
    Matrix->Select_Col(static_cast<int16_t>(at->Column), Column_Mode);
    // The live point only while the engine's speed row lies inside the map.
    const int live_row = Round_To<int>(Rpm_Column_Index());
    if (live_row >= 0 && live_row < History_Rows)
        Matrix->Select_Block(static_cast<int16_t>(live_row), static_cast<int16_t>(Live_Frame.Load_Site),
                             Live_Point_Mode);
    Matrix->Select_Cell(static_cast<int16_t>(at->Row), static_cast<int16_t>(at->Column), Cursor_Mode);
}
