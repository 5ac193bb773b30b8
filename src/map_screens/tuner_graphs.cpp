// The two page bar graphs of the tuning screen: the page display (the page
// area's size, the configuration page, the fuel graph) and the ignition
// graph. Only the bars whose value changed are painted again: each graph's
// Bar_Graph keeps the value it drew per bar, the cursor's bar and the bar
// heights; the screen paints.
#include <algorithm>
#include <cstring>
#include <vector>
#include <QLabel>
#include <QPainter>

#include "configuration/config_page_view.h"
#include "core/picture_store.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "live_panel/live_panel.h"
#include "live_panel/panel_label.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"

namespace {

constexpr int Bar_Pitch = 19;      // pixels per column
constexpr int Bar_Edge = 18;       // the right edge of a bar from its left
constexpr int Bar_Foot = 150;      // bars run on this far below the baseline
constexpr int Fuel_Cache_Unset = 1000;
constexpr int Ign_Cache_Unset = -1;
constexpr uint32_t Light_Green = 0xC0FFC0;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0;
constexpr int Last_Row_Page = 52;  // fuel family: pages 0-52 hold the rows
constexpr int Window_Y_Twips = 57902; // thousandths of a twip per unit down

const QImage& Bar_Picture(bool selected)
{
    return Stored_Picture(selected ? Picture_Id::pic_Sel : Picture_Id::pic_Norm);
}

constexpr int Largest_Made_Bar = 1024;

// A bar of a given height as it is painted: the bar picture stretched over
// the column, the top edge and both side edges in black; kept as its few
// distinct rows and the row each line of the bar shows. Bars are painted on
// every frame that changes a cell, so each height is made once, and painting
// one reads a few rows instead of a whole column of its own.
struct Bar_Rows {
    QImage Distinct;
    std::vector<uint16_t> Rows;
};

Bar_Rows Make_Bar_Rows(bool selected, int height)
{
    QImage bar(Bar_Pitch, height, QImage::Format_RGB32);
    {
        QPainter painter(&bar);
        painter.drawImage(QRectF(0, 0, Bar_Pitch, height), Bar_Picture(selected));
    }
    const QRgb black = qRgb(0, 0, 0);
    for (int x = 0; x <= Bar_Edge; ++x)
        bar.setPixel(x, 0, black);
    for (int y = 0; y < height; ++y) {
        bar.setPixel(0, y, black);
        bar.setPixel(Bar_Edge, y, black);
    }
    Bar_Rows made;
    std::vector<int> distinct;
    made.Rows.reserve(static_cast<size_t>(height));
    const size_t row_bytes = static_cast<size_t>(Bar_Pitch) * sizeof(QRgb);
    for (int y = 0; y < height; ++y) {
        const auto same = std::find_if(distinct.begin(), distinct.end(), [&](int kept) {
            return std::memcmp(bar.constScanLine(kept), bar.constScanLine(y), row_bytes) == 0;
        });
        if (same == distinct.end()) {
            made.Rows.push_back(static_cast<uint16_t>(distinct.size()));
            distinct.push_back(y);
        } else {
            made.Rows.push_back(static_cast<uint16_t>(same - distinct.begin()));
        }
    }
    made.Distinct = QImage(Bar_Pitch, static_cast<int>(distinct.size()), QImage::Format_RGB32);
    for (size_t i = 0; i < distinct.size(); ++i)
        std::memcpy(made.Distinct.scanLine(static_cast<int>(i)), bar.constScanLine(distinct[i]), row_bytes);
    return made;
}

const Bar_Rows& Bar_Of(bool selected, int height)
{
    // By height and picture; heights of an earlier layout are let go.
    static std::vector<Bar_Rows> made(2 * (Largest_Made_Bar + 1));
    static int made_count = 0;
    Bar_Rows& bar = made[static_cast<size_t>(height * 2 + (selected ? 1 : 0))];
    if (bar.Rows.empty()) {
        if (made_count >= 128) {
            for (Bar_Rows& old : made)
                old = Bar_Rows{};
            made_count = 0;
        }
        bar = Make_Bar_Rows(selected, height);
        ++made_count;
    }
    return bar;
}

// Whether Paint_Bar paints every pixel of its column from the top down to its foot.
bool Covers_Column(int top, int graph_height)
{
    const int foot = graph_height + Bar_Foot;
    return foot - top > 0 && foot - top < Largest_Made_Bar;
}

// The bar of one column, from its top down past the baseline, outlined in black.
void Paint_Bar(Picture_Box* graph, int column, int top, int graph_height, bool selected)
{
    const int foot = graph_height + Bar_Foot;
    if (foot - top <= 0)
        return;
    if (Covers_Column(top, graph_height)) {
        const Bar_Rows& bar = Bar_Of(selected, foot - top + 1);
        graph->Paint_Rows(bar.Distinct, bar.Rows, Bar_Pitch * column, top);
        return;
    }
    // A bar far above the graph (a scale for small values): painted as it comes.
    const int x = Bar_Pitch * column;
    graph->Paint_Picture(Bar_Picture(selected), x, top, Bar_Pitch, foot - top);
    graph->Line(x, top, x + Bar_Edge, top, Qt::black);
    graph->Line(x, top, x, foot, Qt::black);
    graph->Line(x + Bar_Edge, top, x + Bar_Edge, foot, Qt::black);
}

bool Fuel_Family() { return Connection.Chip_Family == Chip_Fuel; }

// The trigger chip's pages 61 and 63 hold values of 0-15.
float Fuel_Full_Scale(int page)
{
    return Live_Frame.Chip_Code == Chip_Trig && (page == 61 || page == 63) ? 15.0f : 255.0f;
}

// The ignition graph counts down from its limit: a bar's top lies as far
// below row 0 as a fuel bar of the same value stands above the baseline.
int Ign_Top(const Bar_Graph& graph, int value)
{
    return graph.Graph_Rules().Baseline - graph.Top(value);
}

} // namespace

void frm_Tuner::Configure_Graphs()
{
    // Heights are rounded and measured from the baseline; the live column
    // has a marker of its own (the load bar), not a bar picture.
    Bar_Graph::Rules rules;
    rules.Bar_Count = 32;
    rules.Round_Height = true;
    Fuel_Graph.Set_Rules(rules);
    Ign_Graph.Set_Rules(rules);
    Bar_Graph::Host fuel;
    fuel.Set_Picture = [this](int bar, Bar_Graph::Picture picture) {
        Paint_Fuel_Bar(bar - 1, picture == Bar_Graph::Picture::Cursor);
    };
    Fuel_Graph.Set_Host(fuel);
    Bar_Graph::Host ign;
    ign.Set_Picture = [this](int bar, Bar_Graph::Picture picture) {
        const int cell = bar - 1;
        if (cell >= 0 && cell < 32)
            Paint_Ign_Bar(cell, Ign_Top(Ign_Graph, Live_Frame.Cells_B[static_cast<size_t>(cell)]),
                          picture == Bar_Graph::Picture::Cursor);
    };
    Ign_Graph.Set_Host(ign);
}

void frm_Tuner::Reset_Graph_Cursors()
{
    // The cursor's bar is the first of each graph; no bar is the live one.
    for (Bar_Graph* graph : {&Fuel_Graph, &Ign_Graph}) {
        graph->Last_Cursor_Bar = 1;
        graph->Last_Live_Column = 0;
    }
}

void frm_Tuner::Reset_Fuel_Bar_Cache() { Fuel_Graph.Forget(Fuel_Cache_Unset); }

void frm_Tuner::Reset_Ign_Bar_Cache() { Ign_Graph.Forget(Ign_Cache_Unset); }

// ---- the page display

void frm_Tuner::Show_Page(int16_t& Repaint_All)
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    // The size the big read-out is designed with; it draws a long text smaller.
    // Set again only when it changes: setting it undoes that fitting.
    Panel_Label* big = Panel->Big_Analog;
    const double big_points = big->height() * Twips_Per_Pixel / 25.0;
    if (big != Big_Sized || big_points != Big_Sized_Points) {
        if (big->Font_Size() != big_points)
            big->Set_Font_Size(big_points);
        Big_Sized = big;
        Big_Sized_Points = big_points;
    }
    Size_Graph_Area(page);
    if (page == Config_Page) {
        Show_Config_Page(Config_Panes());
        return;
    }
    Set_Shown(pic_Back, true);
    Set_Shown(Config_Fuel, false);
    Set_Shown(Config_Trig[0], false);
    Set_Shown(Config_Trig[1], false);
    if (Live_Frame.Cursor_Cell < 32 || page > Last_Row_Page) {
        Fuel_Layout(page);
        Draw_Fuel_Graph(Repaint_All, page);
    } else {
        Ignition_Layout();
    }
}

void frm_Tuner::Note_Active_Half()
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    if (page == Config_Page)
        return;
    const bool fuel = Live_Frame.Cursor_Cell < 32 || page > Last_Row_Page;
    Active_First_Cell = static_cast<int16_t>(fuel ? 0 : 32);
    Active_Last_Cell = static_cast<int16_t>(fuel ? 31 : 63);
}

void frm_Tuner::Size_Graph_Area(int page)
{
    const int chip = Live_Frame.Chip_Code;
    const double scale_height = Window_Scale_Height();
    const bool two_graphs = chip != Chip_Trig && chip != Chip_Aux && page <= Last_Row_Page;
    const double units = two_graphs ? scale_height * 2 / 3 : scale_height / 3;
    const int height = Round_To<int>(units * Window_Y_Twips / 1000.0 / Twips_Per_Pixel);
    if (pic_Back->height() != height)
        pic_Back->resize(pic_Back->width(), height);
    const QRect pane(0, 0, pic_Back->width(), two_graphs ? Round_To<int>(pic_Back->height() / 2.0) : pic_Back->height());
    if (pic_INJ_Back->geometry() != pane)
        pic_INJ_Back->setGeometry(pane);
}

void frm_Tuner::Fuel_Layout(int page)
{
    Set_Text_Colour(lbl_INJ_Header, Vb_Color(Black));
    Set_Text_Colour(lbl_IGN_Header, Vb_Color(White));
    if (Range_Label_Colour == 0)
        Range_Label_Colour = Light_Green;
    Set_Back_Colour(lbl_INJ_Range, Range_Label_Colour);
    Set_Shown(IGN_Load_Bar, false);
    Set_Shown(INJ_Load_Bar, true);
    Slice_Drawn = false;
    Set_Shown(pic_INJ_Graph, true);
    const bool ignition_row = Fuel_Family() && page <= Last_Row_Page;
    Set_Back_Colour(lbl_IGN_Range, ignition_row ? White : Black);
    Set_Shown(pic_IGN_Graph, ignition_row);
    pic_IGN_Graph->Set_Fill_Color(Qt::black);
}

void frm_Tuner::Ignition_Layout()
{
    Set_Text_Colour(lbl_IGN_Header, Vb_Color(Black));
    Set_Text_Colour(lbl_INJ_Header, Vb_Color(White));
    if (Range_Label_Colour == 0)
        Range_Label_Colour = Light_Green;
    Set_Back_Colour(lbl_IGN_Range, Range_Label_Colour);
    Set_Back_Colour(lbl_INJ_Range, White);
    Set_Shown(INJ_Load_Bar, false);
    Set_Shown(IGN_Load_Bar, true);
    Slice_Drawn = false;
    Set_Shown(pic_INJ_Graph, true);
    Set_Shown(pic_IGN_Graph, true);
    pic_INJ_Graph->Set_Fill_Color(Qt::black);
}

void frm_Tuner::Paint_Fuel_Bar(int cell, bool selected)
{
    if (cell < 0 || cell > 31)
        return;
    Paint_Bar(pic_INJ_Graph, cell, Fuel_Graph.Top(Live_Frame.Cells_A[static_cast<size_t>(cell)]), Graph_Height,
              selected);
}

void frm_Tuner::Draw_Fuel_Graph(int16_t& Repaint_All, int page)
{
    const int cursor = Live_Frame.Cursor_Cell;
    Bar_Graph::Rules rules = Fuel_Graph.Graph_Rules();
    rules.Baseline = Graph_Height;
    rules.Full_Scale = Fuel_Full_Scale(page);
    Fuel_Graph.Set_Rules(rules);
    const float scale = static_cast<float>(Graph_Height) / rules.Full_Scale;
    if (Repaint_All)
        Reset_Fuel_Bar_Cache();

    // No bar is the live one: the live column's marker is the load bar.
    if (cursor < 32)
        Fuel_Graph.Show_Cursor_And_Live(cursor + 1, 0, false);

    for (int i = 1; i <= 32; ++i) {
        const int k = i - 1;
        const int value = Live_Frame.Cells_A[static_cast<size_t>(k)];
        const int drawn = Fuel_Graph.Drawn(i);
        if (Fuel_Graph.Changed(i, value)) {
            const double x = Bar_Pitch * k;
            if (drawn > value) {
                // The bar shrinks: the strip above its new top goes white.
                const double old_top = Fuel_Graph.Top(drawn);
                pic_INJ_Graph->Box(x, old_top, x + Bar_Edge, old_top + scale * (drawn - value), Qt::white, true);
            }
            const bool is_cursor = k == cursor;
            const bool last_cursor = i == Fuel_Graph.Last_Cursor_Bar;
            const int top = Fuel_Graph.Top(value);
            if (is_cursor || !last_cursor || cursor >= 32) {
                Paint_Bar(pic_INJ_Graph, k, top, Graph_Height, is_cursor || last_cursor);
            } else {
                pic_INJ_Graph->Line(x, top, x + Bar_Edge, top, Qt::black);
                pic_INJ_Graph->Line(x, top, x, Graph_Height + Bar_Foot, Qt::black);
                pic_INJ_Graph->Line(x + Bar_Edge, top, x + Bar_Edge, Graph_Height + Bar_Foot, Qt::black);
            }
        }
        QFrame* mark = Ramp_Mark[static_cast<size_t>(i)];
        if (!mark->isHidden())
            Move_Ramp_Mark(i, Round_To<int>(Graph_Height - scale * value + 3));
    }
}

// ---- the ignition graph

void frm_Tuner::Paint_Ign_Bar(int cell, int top, bool selected)
{
    if (cell < 0 || cell > 31)
        return;
    Paint_Bar(pic_IGN_Graph, cell, top, Graph_Height, selected);
}

void frm_Tuner::Draw_Ign_Graph(int16_t& Repaint_All)
{
    if (!Fuel_Family() || Get_Page(Live_Frame.Page_Echo) >= 53)
        return;
    const int cursor = Live_Frame.Cursor_Cell;
    const int limit = Ign_Limit;
    // Without a limit there is no scale: every bar stands full height.
    Bar_Graph::Rules rules = Ign_Graph.Graph_Rules();
    rules.Baseline = Graph_Height;
    rules.Full_Scale = static_cast<float>(limit);
    Ign_Graph.Set_Rules(rules);
    const float scale = limit != 0 ? static_cast<float>(Graph_Height) / static_cast<float>(limit) : 0.0f;
    if (Repaint_All)
        Reset_Ign_Bar_Cache();

    if (cursor >= 32 && cursor < Frame_Cells)
        Ign_Graph.Show_Cursor_And_Live(cursor - 31, 0, false);

    for (int i = 1; i <= 32; ++i) {
        const int k = i - 1;
        const int raw = Live_Frame.Cells_B[static_cast<size_t>(k)];
        // The cache holds the capped value, so it is compared with that: a
        // byte beyond the limit draws its empty column once, not every frame.
        const int value = std::min(raw, limit);
        const int drawn = Ign_Graph.Drawn(i);
        if (Ign_Graph.Changed(i, value)) {
            const double x = Bar_Pitch * k;
            const bool is_cursor = k + 32 == cursor;
            const bool last_cursor = i == Ign_Graph.Last_Cursor_Bar;
            const int top = Ign_Top(Ign_Graph, value);
            const bool whole_bar = is_cursor || !last_cursor || cursor < 32;
            if (drawn < value) { // the bar shrinks: the old one goes
                // A whole bar covers its column from its top down; only the
                // strip above it is whitened then.
                const int old_top = Ign_Top(Ign_Graph, drawn);
                const int foot = Graph_Height + Bar_Foot;
                const int white_foot = whole_bar && Covers_Column(top, Graph_Height) ? top - 1 : foot;
                if (old_top <= white_foot)
                    pic_IGN_Graph->Box(x, old_top, x + Bar_Edge, white_foot, Qt::white, true);
            }
            if (whole_bar) {
                Paint_Ign_Bar(k, top, is_cursor || last_cursor);
            } else {
                pic_IGN_Graph->Line(x, top, x + Bar_Edge, top, Qt::black);
                pic_IGN_Graph->Line(x, top, x, Graph_Height + Bar_Foot, Qt::black);
                pic_IGN_Graph->Line(x + Bar_Edge, top, x + Bar_Edge, Graph_Height + Bar_Foot, Qt::black);
            }
        }
        QFrame* mark = Ramp_Mark[static_cast<size_t>(i + 32)];
        if (!mark->isHidden())
            Move_Ramp_Mark(i + 32, Round_To<int>(scale * raw + 3));
    }
}

// ---- which graph the frame selects

void frm_Tuner::Select_Graph(bool fuel)
{
    if (fuel ? Fuel_Graph_Selected : Ign_Graph_Selected)
        return;
    Fuel_Graph_Selected = fuel;
    Ign_Graph_Selected = !fuel;
    // The selected graph's header turns white and the other pane grey.
    Set_Text_Colour(fuel ? lbl_INJ_Header : lbl_IGN_Header, Vb_Color(White));
    Set_Back_Colour(fuel ? pic_IGN_Back : pic_INJ_Back, Vb_Color(Vb_Rgb(128, 128, 128)));
    Set_Text_Colour(fuel ? lbl_IGN_Header : lbl_INJ_Header, Vb_Color(Black));
    if (Range_Label_Colour == 0)
        Range_Label_Colour = Light_Green;
    Set_Back_Colour(fuel ? lbl_IGN_Range : lbl_INJ_Range, White);
    Set_Back_Colour(fuel ? lbl_INJ_Range : lbl_IGN_Range, Range_Label_Colour);
    Set_Shown(fuel ? IGN_Load_Bar : INJ_Load_Bar, false);
    Set_Shown(fuel ? INJ_Load_Bar : IGN_Load_Bar, true);
    Active_First_Cell = fuel ? 0 : 32;
    Active_Last_Cell = fuel ? 31 : 63;
    Slice_Drawn = false;
}

// ---- scales and load bars

void frm_Tuner::Show_Graph_Scales()
{
    Get_Page(Live_Frame.Page_Echo);
    Set_Label_Text(lbl_INJ_Max, Number_Text(Round_To<int>(Setup.Inj_Full_Scale_Ms)));
    pic_INJ_0->setGeometry(0, Graph_Height, pic_INJ_Graph->width(), 1);
    pic_IGN_0->setGeometry(0, Graph_Height, pic_IGN_Graph->width(), 1);
    if (Setup.Rotary_Engine) {
        // Ignition reads 20 degrees lower on a rotary engine.
        Set_Label_Text(lbl_IGN_Max, Number_Text(Round_To<int>(Setup.Trigger_Degrees) - 20));
        Set_Label_Text(lbl_IGN_0, QStringLiteral("-20"));
        if (Setup.Trigger_Degrees != 0) {
            const int zero_row = Graph_Height - Round_To<int>(20 / Setup.Trigger_Degrees * Graph_Height);
            const int five_row = Graph_Height - Round_To<int>(15 / Setup.Trigger_Degrees * Graph_Height);
            Y_Rot_0->setGeometry(0, zero_row, pic_IGN_Graph->width(), 1);
            Y_Rot_5->setGeometry(0, five_row, pic_IGN_Graph->width(), 1);
            lbl_Rot_5->move(lbl_Rot_5->x(), lbl_IGN_Header->height() + five_row - lbl_Rot_5->height() / 2);
            lbl_Rot_0->move(lbl_Rot_0->x(), lbl_IGN_Header->height() + zero_row - lbl_Rot_0->height() / 2);
        }
        lbl_Rot_0->setVisible(!(lbl_IGN_Max->y() + lbl_IGN_Max->height() - 2 > lbl_Rot_0->y()));
        lbl_Rot_5->show();
        Y_Rot_0->show();
        Y_Rot_5->show();
    } else {
        Set_Label_Text(lbl_IGN_Max, Number_Text(Round_To<int>(Setup.Trigger_Degrees)));
        Set_Label_Text(lbl_IGN_0, QStringLiteral("0"));
        lbl_Rot_0->hide();
        lbl_Rot_5->hide();
        Y_Rot_0->hide();
        Y_Rot_5->hide();
    }
}

void frm_Tuner::Init_Load_Bars()
{
    const QPixmap picture = QPixmap::fromImage(Stored_Picture(Picture_Id::pic_engine_bar));
    for (QLabel* bar : {INJ_Load_Bar, IGN_Load_Bar}) {
        bar->setGeometry(0, -1, 9, pic_INJ_Graph->height() + 1);
        bar->setPixmap(picture);
    }
}

void frm_Tuner::Hide_Graph_Images()
{
    img_INJ->hide();
    img_IGN->hide();
}
