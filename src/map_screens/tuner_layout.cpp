// The tuning screen's controls and their layout: the analog column, the graph
// area with its two panes, the configuration boxes, the side panel and the
// progress box.
#include <algorithm>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "configuration/config_page_view.h"
#include "controls/cnt_m2d_matrix.h"
#include "controls/cnt_m2d_slice.h"
#include "controls/cnt_pro.h"
#include "controls/user_com_button.h"
#include "core/picture_store.h"
#include "core/shell_services.h"
#include "ecu/ecu_frame.h"
#include "live_panel/live_panel.h"
#include "live_panel/panel_geometry.h"
#include "live_panel/panel_label.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/tall_picture_label.h"
#include "platform/vb_color.h"
#include "platform/vb_timer.h"

namespace {

// The window measures across in pixels and down in units of 57.902 twips.
constexpr double Window_Y_Unit_Px = 57.902 / Twips_Per_Pixel;
// The graph area keeps its designed width: room for 32 bars of 19 pixels.
constexpr int Graph_Area_Width_Px = 9555 / Twips_Per_Pixel;
// Inside each pane, as designed.
constexpr int Graph_Left_Px = 360 / Twips_Per_Pixel;
constexpr int Graph_Width_Px = 9240 / Twips_Per_Pixel;
constexpr int Header_Height_Px = 24;
constexpr int Load_Strip_Height_Px = 12;
constexpr int Wide_Window_Twips = 18000;
constexpr int Mark_Width_Px = 17;
constexpr int Mark_Height_Px = 5;
constexpr int Afr_Point_Size_Px = 10;
// The four command buttons stand one above the other at the top of the
// command-button frame, clear of the panel's gauge button at its foot.
constexpr int Command_Button_Height_Px = 30;
constexpr int Command_Button_Pitch_Px = 35;
static_assert(3 * Command_Button_Pitch_Px + Command_Button_Height_Px <= Command_Frame_Height - Gauge_Button_Height,
              "the command buttons reach into the gauge button");
constexpr int Panel_Laid_Out_Interval_Ms = 250;
// The analog column's captions as designed, channel 0 to 8; the panel
// renames 1, 2 and 8 by chip.
constexpr const char* Analog_Caption[9] = {"AFR mV", "POT I", "POT F", "AIR TMP", "TEMP ", "VOLTS", "TPS", "MAP", "RPM"};

// Rows of each column of the configuration grids.
constexpr int Config_Rows = 16;

int Y_Px(double units) { return Round_To<int>(units * Window_Y_Unit_Px); }

QLabel* New_Label(QWidget* parent, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setAutoFillBackground(true);
    return label;
}

QFrame* New_Strip(QWidget* parent, const QColor& colour)
{
    auto* strip = new QFrame(parent);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, colour);
    strip->setPalette(palette);
    return strip;
}

void Set_Back(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The command-button frame and its four buttons as the form places them,
// one above the other at the frame's top, clear of the gauge button at its
// foot. The screen's load sizes them from here on every opening.
void Place_Command_Buttons_As_Designed(QWidget* frame, std::initializer_list<User_com_Button*> buttons)
{
    frame->resize(static_cast<int>(Command_Frame_Width), static_cast<int>(Command_Frame_Height));
    int top = 0;
    for (User_com_Button* button : buttons) {
        button->setGeometry(0, top, frame->width(), Command_Button_Height_Px);
        top += Command_Button_Pitch_Px;
    }
}

} // namespace

// ---- building

void frm_Tuner::Build_Controls()
{
    Set_Back(this, Vb_Color(Vb_Rgb(64, 64, 64)));
    setFocusPolicy(Qt::StrongFocus);

    Label42 = new QWidget(this);
    Set_Back(Label42, Vb_Color(Vb_Rgb(0, 0, 0)));
    // The column's captions and values are drawn whole at any window size.
    for (size_t n = 0; n < Label26.size(); ++n) {
        auto* caption = new Panel_Label(Label42);
        caption->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192);"));
        caption->Fit_Text();
        Label26[n] = caption;
        auto* value = new Panel_Label(Label42);
        value->setStyleSheet(QStringLiteral("color: rgb(128, 128, 0);"));
        value->Fit_Text();
        Analog[n] = value;
        Analog[n]->setCursor(Qt::PointingHandCursor); // a click shows the value in the big box
    }

    pic_Back = new QWidget(this);
    pic_Back->setFocusPolicy(Qt::StrongFocus);
    Set_Back(pic_Back, Vb_Color(Vb_Rgb(64, 64, 64)));
    Build_Graph_Pane(true);
    Build_Graph_Pane(false);

    Build_Config_Boxes();

    pic_Panel = new Picture_Box(this);
    Build_Command_Buttons();
    Build_Panel();

    pic_Pro = new Picture_Box(this);
    lbl_Pro_Header = new QLabel(QStringLiteral("Loading Active Site History Data..."), pic_Pro);
    lbl_Pro_Header->adjustSize();
    lbl_Pro_Val = new QLabel(pic_Pro);
    lbl_Pro_Val->resize(60, 16);
    Pro = new cnt_Pro(pic_Pro);
    Pro->resize(200, 16);
    Slice = new cnt_m2d_Slice(this);
    Matrix = new cnt_m2d_Matrix(this);

    tmr_m2d = new Vb_Timer(this);
    tmr_m2d->Set_Interval(200);
    connect(tmr_m2d, &Vb_Timer::Timer, this, [this] { tmr_m2d_Timer(); });
    tmr_Matrix = new Vb_Timer(this);
    tmr_Matrix->Set_Interval(70);
    connect(tmr_Matrix, &Vb_Timer::Timer, this, [this] { tmr_Matrix_Timer(); });

    // Tab reaches the key handler from whichever control has the focus.
    for (QWidget* focusable : std::initializer_list<QWidget*>{pic_Back, Config_Fuel, Config_Trig[0], Config_Trig[1],
                                                              com_All_Ranges, com_Auto_RPM, com_Auto_Load, com_Ramp})
        focusable->installEventFilter(this);
}

void frm_Tuner::Build_Graph_Pane(bool fuel)
{
    auto* pane = new QWidget(pic_Back);
    Set_Back(pane, Vb_Color(Vb_Rgb(128, 128, 128)));
    auto* graph = new Picture_Box(pane);
    graph->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    graph->Set_Back_Color(fuel ? Vb_Color(Vb_Rgb(192, 192, 192)) : Vb_Color(Vb_Rgb(255, 255, 255)));
    graph->setGeometry(Graph_Left_Px, Header_Height_Px, Graph_Width_Px, 2055 / Twips_Per_Pixel);
    auto* strip = new Picture_Box(pane);
    strip->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    strip->setGeometry(Graph_Left_Px, 0, Graph_Width_Px, Load_Strip_Height_Px);

    auto* header = New_Label(pane, fuel ? QStringLiteral(" FUEL") : QStringLiteral(" IGNITION"));
    Set_Back(header, Vb_Color(Vb_Rgb(128, 128, 128)));
    header->setFont(Vb_Font(QStringLiteral("Arial"), 10, true));
    header->setGeometry(0, 0, 86, Header_Height_Px);
    auto* range = New_Label(pane);
    range->setGeometry(90, 2, 250, Header_Height_Px - 4);
    auto* value = New_Label(pane);
    value->setAutoFillBackground(false);
    value->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    value->setGeometry(350, 2, 140, Header_Height_Px - 4);
    auto* max = new QLabel(pane);
    max->setGeometry(0, Header_Height_Px, Graph_Left_Px, 14);
    auto* zero = new QLabel(pane);
    zero->setGeometry(0, Header_Height_Px, Graph_Left_Px, 14);
    auto* loading = new QLabel(QStringLiteral("Loading..."), pane);
    loading->adjustSize();
    loading->hide();
    auto* image = new QLabel(pane);
    image->setScaledContents(true);
    image->setGeometry(0, Header_Height_Px, Graph_Left_Px - 2, graph->height());

    auto* load_bar = new Tall_Picture_Label(graph);
    load_bar->setScaledContents(true);
    auto* zero_strip = New_Strip(graph, Vb_Color(Vb_Rgb(0, 255, 255)));

    for (int k = 1; k <= 32; ++k) {
        QFrame* mark = New_Strip(graph, Vb_Color(Vb_Rgb(255, 0, 0)));
        mark->resize(Mark_Width_Px, Mark_Height_Px);
        mark->hide();
        Ramp_Mark[static_cast<size_t>(fuel ? k : k + 32)] = mark;
    }

    if (fuel) {
        pic_INJ_Back = pane;
        pic_INJ_Graph = graph;
        pic_Load_INJ = strip;
        lbl_INJ_Header = header;
        lbl_INJ_Range = range;
        lbl_Inj_Value = value;
        lbl_INJ_Max = max;
        lbl_INJ_0 = zero;
        lbl_Inj_Loading = loading;
        img_INJ = image;
        INJ_Load_Bar = load_bar;
        pic_INJ_0 = zero_strip;
        pic_INJ_AFR = new Afr_Overlay(pane);
        pic_INJ_AFR->setGeometry(graph->geometry());
        for (size_t i = 1; i <= 8; ++i) {
            pic_afr_point[i] = New_Strip(pic_INJ_AFR, Vb_Color(Vb_Rgb(0, 255, 0)));
            pic_afr_point[i]->resize(Afr_Point_Size_Px, Afr_Point_Size_Px);
            lbl_afr_val[i] = new QLabel(pic_INJ_AFR);
            lbl_afr_val[i]->resize(48, 14);
        }
        connect(graph, &Picture_Box::Clicked, this, [this] { Inj_Graph_Click(); });
    } else {
        pic_IGN_Back = pane;
        pic_IGN_Graph = graph;
        pic_Load_IGN = strip;
        lbl_IGN_Header = header;
        lbl_IGN_Range = range;
        lbl_Ign_Value = value;
        lbl_IGN_Max = max;
        lbl_IGN_0 = zero;
        lbl_IGN_Loading = loading;
        img_IGN = image;
        IGN_Load_Bar = load_bar;
        pic_IGN_0 = zero_strip;
        Y_Rot_0 = New_Strip(graph, Vb_Color(Vb_Rgb(192, 192, 0)));
        Y_Rot_5 = New_Strip(graph, Vb_Color(Vb_Rgb(255, 0, 0)));
        lbl_Rot_0 = new QLabel(QStringLiteral("0"), pane);
        lbl_Rot_0->setGeometry(0, 0, Graph_Left_Px, 14);
        lbl_Rot_5 = new QLabel(QStringLiteral("-5"), pane);
        lbl_Rot_5->setGeometry(0, 0, Graph_Left_Px, 14);
        connect(graph, &Picture_Box::Clicked, this, [this] { Ign_Graph_Click(); });
    }
}

void frm_Tuner::Build_Config_Boxes()
{
    Config_Fuel = new QWidget(this);
    Config_Fuel->setFocusPolicy(Qt::StrongFocus);
    Set_Back(Config_Fuel, Vb_Color(Vb_Rgb(64, 64, 64)));
    for (size_t i = 0; i < Config_1.size(); ++i) {
        Config_1[i] = New_Label(Config_Fuel);
        M1_data[i] = New_Label(Config_Fuel);
        M1_data[i]->setProperty("config_index", static_cast<int>(i));
        M1_data[i]->installEventFilter(this);
    }
    Config_Trig[0] = new QWidget(Config_Fuel);
    Config_Trig[1] = new QWidget(Config_Trig[0]);
    for (QWidget* box : Config_Trig) {
        box->setFocusPolicy(Qt::StrongFocus);
        Set_Back(box, Vb_Color(Vb_Rgb(64, 64, 64)));
    }
    for (size_t i = 0; i < Config_T.size(); ++i) {
        QWidget* box = Config_Trig[i < 32 ? 0 : 1];
        Config_T[i] = New_Label(box);
        M1_Data_Trig[i] = New_Label(box);
        M1_Data_Trig[i]->setProperty("config_trig_index", static_cast<int>(i));
        M1_Data_Trig[i]->installEventFilter(this);
    }
    // A nested box covers the items of the one that holds it.
    Config_Trig[1]->raise();
    // The captions are boxes of their own, black on white like the values.
    for (QLabel* caption : Config_1)
        Set_Back(caption, Vb_Color(Vb_Rgb(255, 255, 255)));
    for (QLabel* caption : Config_T)
        Set_Back(caption, Vb_Color(Vb_Rgb(255, 255, 255)));
    Set_Config_Page_Captions(Config_Panes());
}

Config_Page_Panes frm_Tuner::Config_Panes() const
{
    return {pic_Back, Config_Fuel, Config_Trig[0], Config_Trig[1], Config_1, M1_data, Config_T, M1_Data_Trig};
}

void frm_Tuner::Build_Command_Buttons()
{
    fra_Com = new QWidget(pic_Panel);
    com_All_Ranges = new User_com_Button(fra_Com);
    com_Auto_RPM = new User_com_Button(fra_Com);
    com_Auto_Load = new User_com_Button(fra_Com);
    com_Ramp = new User_com_Button(fra_Com);
    // As designed; the screen's load then widens it to the rows and puts it at
    // the panel's foot, and the panel's row pitch leaves its height free.
    Place_Command_Buttons_As_Designed(fra_Com, {com_All_Ranges, com_Auto_RPM, com_Auto_Load, com_Ramp});
    connect(com_All_Ranges, &User_com_Button::ButtonClick, this, [this] { com_All_Ranges_ButtonClick(); });
    connect(com_Auto_RPM, &User_com_Button::ButtonClick, this, [this] { com_Auto_RPM_ButtonClick(); });
    connect(com_Auto_Load, &User_com_Button::ButtonClick, this, [this] { com_Auto_Load_ButtonClick(); });
    connect(com_Ramp, &User_com_Button::ButtonClick, this, [this] { com_Ramp_ButtonClick(); });
}

void frm_Tuner::Build_Panel()
{
    tmr_Panel = new Vb_Timer(this);
    // Refreshes at the screens' beat, with the key poll and the line's
    // frames, at one wake.
    static_assert(Panel_Running_Interval_Ms == Screen_Show_Interval_Ms);
    tmr_Panel->Set_Coarse_At(Panel_Running_Interval_Ms);
    tmr_Panel->Set_Interval(Panel_Laid_Out_Interval_Ms);

    // Each tick starts with the screen's own page lookup and page captions;
    // a page the lookup cannot bring into 0-63 is captioned twice.
    Panel_State.Page_Captions = [this] {
        const int page = Get_Page(Live_Frame.Page_Echo);
        Show_Page_Captions();
        if (page < 0 || page > 63)
            Show_Page_Captions();
    };
    // A click that moves the ECU's cursor stops a running ramp as a key does.
    Panel_State.Stop_Ramp = [this] {
        if (Ramp.Ramp_Active)
            com_Ramp->Click();
    };

    Panel_Host host;
    host.Screen = this;
    host.Outer = Frame_Widget();
    host.pic_Panel = pic_Panel;
    host.pic_Back = pic_Back;
    host.Label42 = Label42;
    host.Label26 = Label26;
    host.Analog = Analog;
    host.fra_Com = fra_Com;
    host.Ignition_Graph = pic_IGN_Graph; // the warning stands below the pane's caption row
    Panel = new Live_Panel(host, Panel_State, this);
    Panel->Attach_Timer(tmr_Panel);
}

// The controls as designed, as each load finds them.
void frm_Tuner::Reset_Controls()
{
    tmr_Panel->Set_Enabled(false);
    tmr_Panel->Set_Interval(Panel_Laid_Out_Interval_Ms);
    for (size_t n = 0; n < Label26.size(); ++n) {
        Set_Fitted_Text(Label26[n], QString::fromLatin1(Analog_Caption[n]));
        Set_Fitted_Text(Analog[n], QStringLiteral("0"));
    }
    Panel->Reset_Controls();
    // Whatever size the last opening gave them: this one sizes them afresh.
    Place_Command_Buttons_As_Designed(fra_Com, {com_All_Ranges, com_Auto_RPM, com_Auto_Load, com_Ramp});
    pic_Back->hide();
    Label42->hide();
    Config_Fuel->hide();
    pic_Panel->hide();
    pic_Pro->hide();
    Slice->hide();
    Matrix->hide();
    pic_INJ_Back->hide();
    pic_IGN_Back->hide();
    pic_INJ_Graph->hide();
    pic_IGN_Graph->hide();
    pic_INJ_AFR->hide();
    for (QLabel* label : {lbl_INJ_Range, lbl_IGN_Range, lbl_Inj_Value, lbl_Ign_Value})
        label->setText(QStringLiteral("N/A"));
    lbl_INJ_0->setText(QStringLiteral("0"));
    for (size_t k = 1; k < Ramp_Mark.size(); ++k)
        Ramp_Mark[k]->hide();
    Ramp.Clear_Marks();
    for (User_com_Button* button : {com_All_Ranges, com_Auto_RPM, com_Auto_Load, com_Ramp})
        button->Button_Status = false;
    pic_Load_INJ->Set_Picture(QImage());
    pic_Load_IGN->Set_Picture(QImage());
    img_INJ->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::Pic_Bar_Fuel)));
    img_IGN->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::Pic_Bar_Fuel)));
}

// ---- layout at load

double frm_Tuner::Window_Scale_Height() const { return height() / Window_Y_Unit_Px; }

void frm_Tuner::Layout_Window()
{
    // The whole client area of the main window.
    QMdiArea* area = Shell().Mdi_Area();
    QWidget* frame = Frame_Widget();
    if (area)
        frame->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
    frame->show();

    const double scale_width = width();
    const double scale_height = Window_Scale_Height();
    const int width_twips = frame->width() * Twips_Per_Pixel;

    // The analog column.
    const bool wide = width_twips >= Wide_Window_Twips;
    const int column_left = wide ? 20 : 5;
    const int column_width = Round_To<int>(wide ? scale_width / 8 : scale_width / 10);
    Label42->setGeometry(column_left, Y_Px(2), column_width, Y_Px(scale_height - 5));
    Label42->show();
    const double h = Label42->height();
    const double w = Label42->width();
    for (int n = 8; n >= 0; --n) {
        QLabel* caption = Label26[static_cast<size_t>(n)];
        caption->setGeometry(Round_To<int>(w / 10), Round_To<int>(h / 9 * (8 - n) + 10), Round_To<int>(w - w / 5),
                             Round_To<int>(h / 18));
        Set_Fitted_Font_Size(caption, Round_To<int>(scale_height / 18));
        QLabel* value = Analog[static_cast<size_t>(n)];
        value->setGeometry(Round_To<int>(w / 10), caption->y() + caption->height() / 4 * 2, Round_To<int>(w - w / 5),
                           Round_To<int>(h / 15));
        Set_Fitted_Font_Size(value, Round_To<int>(scale_height / 8));
    }

    // The configuration boxes, then the graph area and the side panel.
    const int area_left = Label42->x() + Label42->width() + 10;
    const int gauge_top = Round_To<int>(Panel_Units::Screen_Y_To_Px(Gauge_Top(scale_height)));
    Config_Fuel->setGeometry(area_left, Y_Px(2), Graph_Area_Width_Px, std::max(gauge_top - 2 - Y_Px(2), 0));
    Layout_Config_Boxes();

    pic_Back->setGeometry(area_left, Label42->y(), Graph_Area_Width_Px, Y_Px(scale_height * 2 / 3));
    pic_Panel->setGeometry(pic_Back->x() + pic_Back->width() + 5, Label42->y(), Round_To<int>(scale_width / 6),
                           Label42->height());

    // The progress box sits at the foot of the graph area; the 2-D view shares its band.
    const int pro_height = pic_Back->height() / 3 - lbl_INJ_Header->height() - 6;
    pic_Pro->setGeometry(pic_Back->x(), pic_Back->y() + pic_Back->height() - pro_height, pic_Back->width(),
                         pro_height > 0 ? pro_height : 0);
    Slice->setGeometry(pic_Back->x(), pic_Pro->y(), Graph_Left_Px + 287 / Twips_Per_Pixel, pic_Pro->height());
    Matrix->setGeometry(pic_Back->x() + Slice->width(), pic_Pro->y(), pic_Back->width() - Slice->width(),
                        pic_Pro->height());
}

void frm_Tuner::Layout_Config_Boxes()
{
    // The grids take the place of the graphs, above the round gauges, with
    // their 16 rows spread over that height; each caption and value is drawn
    // whole, in a smaller size where its box cannot hold it at the designed
    // one. The designed sizes follow the window's height.
    const double designed_height = Window_Scale_Height() - 5;
    const double fw = Config_Fuel->width();
    const double rows_top = 20;
    const double pitch = std::max((Config_Fuel->height() - rows_top) / Config_Rows, 1.0);
    const int box_height = std::max(Round_To<int>(pitch * 0.75), 1);
    const auto place = [&](QLabel* name, QLabel* value, int row, double left, double name_width, double value_width,
                           int gap, double points) {
        name->setGeometry(Round_To<int>(left), Round_To<int>(rows_top + pitch * row), Round_To<int>(name_width),
                          box_height);
        value->setGeometry(name->x() + name->width() + gap, name->y(), Round_To<int>(value_width), box_height);
        Set_Fitted_Font_Size(name, points);
        Set_Fitted_Font_Size(value, points);
    };
    const double fuel_column = fw / 3;
    for (size_t i = 0; i < Config_1.size(); ++i) {
        const int column = static_cast<int>(i) / Config_Rows;
        const int row = static_cast<int>(i) - Config_Rows * column;
        place(Config_1[i], M1_data[i], row, column == 0 ? 1 : fuel_column * column, fw / 6,
              fuel_column - fw / 6 - 5 - 8, 5, Round_To<int>(designed_height / 25));
    }
    // Each nested box covers the one that holds it.
    Config_Trig[0]->setGeometry(0, 0, Config_Fuel->width(), Config_Fuel->height());
    Config_Trig[1]->setGeometry(0, 0, Config_Fuel->width(), Config_Fuel->height());
    const double trig_column = fw / 2;
    for (size_t i = 0; i < Config_T.size(); ++i) {
        const int counted = static_cast<int>(i % 32);
        const int column = counted / Config_Rows;
        const int row = counted - Config_Rows * column;
        place(Config_T[i], M1_Data_Trig[i], row, column == 0 ? 1 : trig_column, fw / 4, trig_column - fw / 4 - 10 - 8,
              10, Round_To<int>(designed_height / 20));
    }
}

void frm_Tuner::Layout_Graphs(int pane_height, bool centre_loading)
{
    const int sw = pic_Back->width();
    const int sh = pic_Back->height();
    pic_INJ_Back->setGeometry(0, 0, sw, pane_height >= 0 ? pane_height : Round_To<int>(sh / 2.0));
    const int inj_height = pic_INJ_Back->height() - pic_Load_INJ->height() - lbl_INJ_Header->height() - 1;
    img_INJ->resize(img_INJ->width(), inj_height > 0 ? inj_height : 0);
    pic_INJ_Graph->resize(pic_INJ_Graph->width(), img_INJ->height());
    pic_INJ_AFR->setGeometry(pic_INJ_Graph->geometry());
    pic_Load_INJ->move(pic_Load_INJ->x(), pic_INJ_Back->height() - pic_Load_INJ->height() - 1);
    const QPoint loading_at((pic_INJ_Back->width() - lbl_Inj_Loading->width()) / 2,
                            (pic_INJ_Back->height() - lbl_Inj_Loading->height()) / 2);
    if (centre_loading)
        lbl_Inj_Loading->move(loading_at);

    pic_IGN_Back->setGeometry(0, pic_INJ_Back->height(), sw, pic_INJ_Back->height());
    const int ign_height = pic_IGN_Back->height() - pic_Load_IGN->height() - lbl_IGN_Header->height() - 1;
    img_IGN->resize(img_IGN->width(), ign_height > 0 ? ign_height : 0);
    pic_IGN_Graph->resize(pic_IGN_Graph->width(), img_IGN->height());
    pic_Load_IGN->move(pic_Load_IGN->x(), pic_IGN_Back->height() - pic_Load_IGN->height() - 1);
    if (centre_loading)
        lbl_IGN_Loading->move(loading_at);

    Graph_Height = Round_To<int16_t>(pic_INJ_Graph->Scale_Height() - 10);
    // The scale's foot stands level with the bars' base.
    for (auto [zero, graph] : {std::pair{lbl_INJ_0, pic_INJ_Graph}, std::pair{lbl_IGN_0, pic_IGN_Graph}})
        zero->move(zero->x(), graph->y() + graph->contentsRect().top() + Graph_Height - zero->height() / 2);
}

void frm_Tuner::Layout_Progress()
{
    const int w = pic_Pro->width();
    const int h = pic_Pro->height();
    lbl_Pro_Header->move((w - lbl_Pro_Header->width()) / 2,
                         ((h - lbl_Pro_Header->height() - lbl_Pro_Val->height()) - Pro->height()) / 2);
    lbl_Pro_Val->move((w - lbl_Pro_Val->width()) / 2, lbl_Pro_Header->y() + lbl_Pro_Header->height() + 2);
    Pro->resize(w / 2, Pro->height());
    Pro->move((w - Pro->width()) / 2, lbl_Pro_Val->y() + lbl_Pro_Val->height() + 2);
}
