// The auxiliary maps screen's drawing of each frame: the read-out of the
// cursor cell, the lamps, speed and gear, the cursor's and the live point's
// markers, and the bars (bands and ghost marks on the shift maps).
#include <QFrame>
#include <QLabel>

#include "core/picture_store.h"
#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"
#include "platform/screen_pace.h"

namespace {

constexpr int Full_Bar_Height = 330;
constexpr int Ghost_Height = 5;
constexpr int Column_Pitch = 19;
constexpr uint32_t Orange = 0x0080FF; // &HBBGGRR

// A frame cell 0..63; anything else reads 0.
int Frame_Cell(int cell) { return cell >= 0 && cell < Frame_Cells ? Live_Frame.Cell(cell) : 0; }

int Rounded(double x) { return Round_To<int>(x); }

} // namespace

void frm_Auxillary_Maps::Paint_Axis_Strip()
{
    const QPixmap strip = QPixmap::fromImage(Stored_Picture(Picture_Id::Pic_Bar_Load));
    img_Fuel->setPixmap(strip);
    Pic_Temp_Picture->setPixmap(strip);
}

// ---- the read-out

void frm_Auxillary_Maps::Show_Page_Values()
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    const Aux_Axis axis = Aux_Axis_Of_Page(page);
    Set_Shown(Label6, axis == Aux_Axis::Engine_Speed);
    Set_Shown(Label14, axis == Aux_Axis::Temperature);
    Set_Shown(Label4, axis == Aux_Axis::Cell_Number);
    if (Live_Frame.Chip_Code != Chip_Aux) {
        Select_Own_Chip(); // another chip answers: back to the aux chip
        return;
    }
    const int cursor = Live_Frame.Cursor_Cell;
    const int v = cursor >= 0 && cursor < Page_Size ? Live_Frame.Cells_A[cursor] : 0;
    const auto read_out = Aux_Page_Read_Out(page, cursor, v, Setup.Cylinder_Count, Range_Group_Captions);
    if (!read_out)
        return;
    if (read_out->Value)
        Set_Paced_Text(lbl_Pers, *read_out->Value);
    Set_Paced_Text(Label5, read_out->Axis_Bottom);
    Set_Paced_Text(Label3, read_out->Axis_Middle);
    Set_Paced_Text(Label2, read_out->Axis_Top);
    Set_Paced_Text(lbl_Temp, read_out->Caption);
}

// ---- indicators and markers

void frm_Auxillary_Maps::Show_Lamps()
{
    const uint8_t inputs = Live_Frame.Switch_Inputs;
    const QColor red = Vb_Color(Vb_Rgb(255, 0, 0));
    const QColor yellow = Vb_Color(Vb_Rgb(255, 255, 0));
    // An input that reads 0 is active.
    Set_Back_Colour(Label8[0], (inputs & 1) == 0 ? red : QColor(Qt::white));
    Set_Back_Colour(Label8[1], (inputs & 2) == 0 ? red : QColor(Qt::white));
    const bool manual = (inputs & 4) == 0;
    Set_Back_Colour(Label8[2], manual ? yellow : QColor(Qt::white));
    Set_Paced_Text(Label8[2], manual ? QStringLiteral(" Manual ") : QStringLiteral(" Auto "));
    const bool sport = (inputs & 8) == 0;
    Set_Back_Colour(Label8[3], sport ? yellow : QColor(Qt::white));
    Set_Paced_Text(Label8[3], sport ? QStringLiteral(" Sport ") : QStringLiteral("Normal"));
}

void frm_Auxillary_Maps::Move_Live_Marker(int bar)
{
    if (!Graph.Is_Bar(bar) || static_cast<size_t>(bar) >= Bar.size())
        return;
    const QLabel* column = Bar[static_cast<size_t>(bar)];
    Move_To(Engine_Bar, column->x() + (column->width() - Engine_Bar->width()) / 2, Engine_Bar->y());
}

void frm_Auxillary_Maps::Show_Cursor_Marker(int page, int cursor_bar)
{
    if (!Is_Aux_Shift_Map(page)) {
        Set_Shown(Shape2, false);
        return;
    }
    const int k = cursor_bar;
    const int v = Frame_Cell(k - 1);
    const bool first_half = k <= 32;
    // On a shift-down map the marker sits under this map's value, on a
    // shift-up map above it; the next map's cells the other way round.
    const bool low = Is_Aux_Shift_Down_Map(page) == first_half;
    const int top = Rounded(((low ? 260 : 245) - v) * 1.2);
    const int left = (first_half ? k - 1 : k - 33) * Column_Pitch + 5;
    Move_To(Shape2, left, top);
    Set_Shown(Shape2, true);
}

void frm_Auxillary_Maps::Show_Cursor_And_Indicators(bool Without_Cursor)
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    Set_Paced_Text(Label9, [rpm = Calculate_Rpm()] { return Number_Text(rpm); }); // made when painted
    Set_Paced_Text(lbl_Val_Gear, QStringLiteral("Gear:  ") + QString::number(Live_Frame.Gear_Or_Rate));
    Show_Lamps();

    switch (Live_Frame.Range_Mode) {
    case '1':
        Set_Back_Colour(lbl_Temp, Vb_Color(Vb_Rgb(255, 0, 0)));
        Set_Text_Colour(lbl_Temp, Qt::black);
        Range_Group_Captions = false;
        break;
    case '2':
        Set_Back_Colour(lbl_Temp, Vb_Color(Orange));
        Set_Text_Colour(lbl_Temp, Qt::black);
        Range_Group_Captions = true;
        break;
    case '0':
        Set_Text_Colour(lbl_Temp, Qt::black);
        Set_Back_Colour(lbl_Temp, Qt::white);
        Range_Group_Captions = false;
        break;
    default: break; // another byte leaves the colours and the captions
    }

    const bool shift = Is_Aux_Shift_Map(page);
    if (shift)
        Move_Paced(Shape1,
                   QPoint(Live_Frame.Load_Site * Column_Pitch, Rounded((255 - Live_Frame.Inj_Multiplier) * 1.2)));
    Set_Shown(Engine_Bar, !shift);
    Set_Shown(Shape1, shift);

    const int live = Graph.Live_Column_Of(Live_Frame.Load_Site);
    const int cursor_bar = Live_Frame.Cursor_Cell + 1;
    if (!Without_Cursor)
        Show_Cursor_Marker(page, cursor_bar);
    // A cursor on the next map's cells (bar 33..64) stands on no bar: the
    // ghost marks keep their picture.
    Graph.Show_Cursor_And_Live(cursor_bar, live, Without_Cursor);
    if (!Without_Cursor)
        Set_Shown(Y_0, true);
}

// ---- the bars

void frm_Auxillary_Maps::Draw_Shift_Map(int y0, float s)
{
    const auto at = [&](int value) { return Rounded(static_cast<float>(y0) - static_cast<float>(value) * s); };
    const auto span = [&](int difference) { return Rounded(static_cast<float>(difference) * s); };
    for (int i = 1; i <= 32; ++i) {
        const int a = Live_Frame.Cells_A[i - 1];
        const int b = Live_Frame.Cells_B[i - 1];
        // The band runs between this map's cell and the next map's; the mark
        // stays at this map's value, inside the band.
        if (b < a)
            Place_Bar(i, at(a), span(a - b), at(a) + 5);
        else
            Place_Bar(i, at(b), span(b - a), at(a) - 10);
    }
    for (int i = 1; i <= 32; ++i) {
        QLabel* ghost = Ghost_Bar[static_cast<size_t>(i)];
        Set_Shown(ghost, true);
        const int top = at(Ghost_Values[static_cast<size_t>(i)]);
        if (ghost->y() != top)
            ghost->setGeometry(ghost->x(), top, ghost->width(), Ghost_Height);
    }
}

void frm_Auxillary_Maps::Draw_Bars(bool Without_Cursor)
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    if (Without_Cursor) {
        Show_Cursor_And_Indicators(true);
    } else {
        Show_Page_Values();
        Show_Cursor_And_Indicators(false);
    }
    const int y0 = Y_0->y();
    const float s = static_cast<float>(y0) / 255.0f;
    if (Is_Aux_Shift_Map(page)) {
        Draw_Shift_Map(y0, s);
        if (Is_Aux_Shift_Down_Map(page))
            for (int i = 1; i <= 32; ++i)
                Ghost_Values[static_cast<size_t>(i)] = Live_Frame.Cells_A[i - 1];
        return;
    }
    for (int i = 1; i < static_cast<int>(Ghost_Bar.size()); ++i)
        Set_Shown(Ghost_Bar[static_cast<size_t>(i)], false);
    for (int i = 1; i <= 32; ++i) {
        const int top = Rounded(static_cast<float>(y0) - static_cast<float>(Live_Frame.Cells_A[i - 1]) * s);
        // Drawn from its own value whatever map came before: a bar whose top
        // is that of a shift map's band still takes its full height back.
        Place_Bar(i, top, Full_Bar_Height, top + 5);
    }
}
