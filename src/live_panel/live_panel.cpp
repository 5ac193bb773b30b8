// The panel's controls and their layout.
#include "live_panel/live_panel.h"

#include <algorithm>
#include <cmath>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "live_panel/panel_label.h"
#include "live_panel/panel_rows.h"
#include "live_panel/round_gauge.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"
#include "platform/vb_timer.h"

namespace {

using Overlay = Picture_Box::Overlay_Item;

// Overlay items of a gauge box, in drawing order.
constexpr int Gauge_Od_Item = 0;
// These three numbers hold only while Build_Gauges adds frame, needle and cap in this order. The
// cap comes last so that it covers the root of the needle.
constexpr int Pointer_Item = 1;
constexpr int Dial_Center_Item = 2;

constexpr uint32_t Panel_Back = 0x404040;
constexpr uint32_t Face_Back = 0xE0E0E0;
constexpr uint32_t Face_Border = 0x404040;
// Colours carry red in the lowest byte: 0x80FF is red 255, green 128, blue 0.
constexpr uint32_t Gauge_7_Face = 0x80FF;
constexpr uint32_t Gauge_Needle = 0xC0;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Black = 0;
constexpr uint32_t Alarm_Green = 0x8000;
// A font size, not a colour, in spite of its type and its place among the colours.
constexpr uint32_t Header_Normal_Size = 16;

// Used only when the host brings no command-button frame of its own.
constexpr int Command_Frame_Top = 520;
// The rows as the form places them, before the first layout (pixels).
constexpr double Designed_Caption_Width = 100;
constexpr double Designed_Value_Left = 133;
constexpr double Designed_Value_Width = 62;
constexpr int Alarm_Box_Width = 44;
constexpr int Alarm_Box_Height = 16;
constexpr int Big_Analog_Width = 520;
constexpr int Big_Analog_Height = 260;
// At 15 twips to the pixel this is 17 pixels.
constexpr int Close_Box_Px = 255 / 15; // 255 twips
constexpr double Scale_Radius = 0.78;    // where the scale texts stand, as a share of the half size

// The position is the row number used by lbl_Disp, Row_Value and the named value labels that
// Build_Rows assigns. Moving an entry means moving its value, its named label and its click
// handler as well.
const QString Initial_Caption[Panel_Row_Count] = {
    QStringLiteral("Injection mS:"), QStringLiteral("Ign Angle:"),    QStringLiteral("Accel Time:"),
    QStringLiteral("Inj  Duty:"),    QStringLiteral("Coil Duty:"),    QStringLiteral("Rpm/Sec:"),
    QStringLiteral("Load Site:"),    QStringLiteral("Chip Select:"),  QStringLiteral("Cylinders:"),
    QStringLiteral("Inj Factor:"),   QStringLiteral("Injection Div:"), QStringLiteral("Ign Preset:"),
};
// Placeholder values, row for row with the captions above, shown until something writes a reading.
const QString Initial_Value[Panel_Row_Count] = {
    QStringLiteral("7.5"),  QStringLiteral("32"),  QStringLiteral(" 2.00"), QStringLiteral(" 75 %"),
    QStringLiteral(" 75 %"), QStringLiteral("  00"), QStringLiteral(" 00"),  QStringLiteral(" 00"),
    QStringLiteral("4"),    QStringLiteral(" 60"), QStringLiteral(" 2"),    QStringLiteral(" 40"),
};

Overlay Shape_Item(Overlay::Kind kind, uint32_t fill, uint32_t border, int border_width)
{
    Overlay item;
    item.Shape = kind;
    item.Filled = true;
    item.Fill = Vb_Color(fill);
    item.Border = Vb_Color(border);
    item.Border_Width = border_width;
    return item;
}

// The line has no end points yet: Set_Start gives it the fixed end and the needle setters give it
// the moving end.
Overlay Line_Item(uint32_t colour)
{
    Overlay item;
    item.Shape = Overlay::Kind::Line;
    item.Border = Vb_Color(colour);
    item.Border_Width = static_cast<int>(Needle_Line_Width);
    return item;
}

// Works on a copy of the item, so that fill, border and shape stay as they are and only the
// corners change.
void Set_Rect(Picture_Box* box, int index, const QRectF& rect)
{
    Overlay item = box->Overlay(index);
    item.X1 = rect.left();
    item.Y1 = rect.top();
    item.X2 = rect.right();
    item.Y2 = rect.bottom();
    Set_Overlay_If_Changed(box, index, item);
}

// Moves only the fixed end of a line. The other end keeps its old place until a needle setter
// runs, so the layout calls one straight afterwards.
void Set_Start(Picture_Box* box, int index, QPointF start)
{
    Overlay item = box->Overlay(index);
    item.X1 = start.x();
    item.Y1 = start.y();
    Set_Overlay_If_Changed(box, index, item);
}

// Reads back what Set_Rect stored. The needle code takes a frame's size and centre from here and
// keeps no copy of its own.
QRectF Rect_Of(const Overlay& item) { return QRectF(QPointF(item.X1, item.Y1), QPointF(item.X2, item.Y2)); }

// A box's inner size in its own units, and the scale that makes its drawing count in them.
QSizeF Fit_Box_Units(Picture_Box* box)
{
    const QSize px = box->contentsRect().size();
    const QSizeF units(Panel_Units::Px_To_Box_X(px.width()), Panel_Units::Px_To_Box_Y(px.height()));
    // A box without width or height keeps its former scale, since a zero extent can't be scaled
    // to. The computed size is returned in either case.
    if (units.width() > 0 && units.height() > 0)
        box->Scale(0, 0, units.width(), units.height());
    return units;
}

// The box starts hidden, so nothing shows at an unplaced position before the layout or a click
// brings it up. The Qt parent owns and deletes it.
Picture_Box* New_Box(QWidget* parent, uint32_t back)
{
    auto* box = new Picture_Box(parent);
    box->Set_Back_Color(Vb_Color(back));
    box->hide();
    return box;
}

Panel_Label* Face_Text(QWidget* parent, const QString& text, double size, bool bold, uint32_t colour = Black)
{
    auto* label = new Panel_Label(parent, text);
    label->Set_Font(QStringLiteral("Arial"), size, bold);
    label->Set_Fore_Color(colour);
    label->setAlignment(Qt::AlignCenter);
    label->adjustSize();
    // Without this a click on a face text would stop at the label and not reach the box beneath
    // it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Centres a label on a point (pixels).
void Centre_On(QLabel* label, QPointF centre)
{
    // The text may have changed since the last placing, so the label is fitted first and its new
    // size is used. A label 40 pixels wide centred on x = 100 starts at 80.
    label->adjustSize();
    label->move(Round_To<int>(centre.x() - label->width() / 2.0), Round_To<int>(centre.y() - label->height() / 2.0));
}

// Asks whether the widget itself was hidden, not whether it can be seen now. A box that was shown
// still counts as shown while its window is not yet open. Null counts as not shown.
bool Shown(const QWidget* widget) { return widget && !widget->isHidden(); }

} // namespace

Live_Panel::Live_Panel(const Panel_Host& host, Panel_Context& context, QObject* parent)
    : QObject(parent ? parent : host.pic_Panel), host_(host), context_(context)
{
    // Without an outer widget the screen's own size is used for the layout.
    if (!host_.Outer)
        host_.Outer = host_.Screen;
    // The analog labels belong to the host. Their pointers are copied before the dials are built,
    // because Build_Dials puts its own labels in five of the Label26 places. A channel may lack a
    // value label.
    for (int n = 0; n < Analog_Channel_Count; ++n) {
        Label26[static_cast<size_t>(n)] = host_.Label26[static_cast<size_t>(n)];
        if (QLabel* value = host_.Analog[static_cast<size_t>(n)]) {
            // The channel number travels with the label, so one event filter can serve all
            // channels and still tell which was clicked.
            value->setProperty("panel_analog_index", n);
            value->installEventFilter(this);
        }
    }
    if (host_.pic_Panel)
        host_.pic_Panel->Set_Back_Color(Vb_Color(Panel_Back));
    // All the Build_ methods must run before Reset_Controls, which uses rows, gauges, alarm boxes,
    // dials and the big readout without checking that they exist.
    Build_Rows();
    Build_Gauges();
    Build_Dials();
    Build_Big_Analog();
    Reset_Controls();
}

// Only stores the widget; its size takes effect at the next Layout_Panel. Null returns to the
// screen.
void Live_Panel::Set_Outer(QWidget* outer) { host_.Outer = outer ? outer : host_.Screen; }

// Puts texts, colours, needles and visibility back to their starting state without creating
// anything, so that it can run again on controls already built. Sizes of gauges and dials are left
// to the next layout.
void Live_Panel::Reset_Controls()
{
    lbl_Panel_Header->Set_Caption(QString());
    lbl_Panel_Header->Set_Font_Size(Header_Normal_Size);
    lbl_Panel_Header->Set_Fore_Color(Black);
    for (int k = 0; k < Panel_Row_Count; ++k) {
        Panel_Label* caption = lbl_Disp[static_cast<size_t>(k)];
        caption->Set_Caption(Initial_Caption[k]);
        caption->Set_Back_Color(Row_Colour::Caption_Back);
        Panel_Label* value = Row_Value[static_cast<size_t>(k)];
        value->Set_Caption(Initial_Value[k]);
        value->Set_Back_Color(Row_Colour::White);
        // Rows up to and including Traction_Row have one text colour and the rows below it
        // another. Build_Rows makes the same split, so the two must be changed together.
        value->Set_Fore_Color(k <= Traction_Row ? Row_Colour::Upper_Value_Text : Row_Colour::Lower_Value_Text);
    }
    // Each opening lays the rows out from where the form puts them, whatever
    // size the screen had the last time: the first row pitch reads their height.
    Place_Rows_As_Designed();
    // lbl_Disp has one entry more than there are rows; the last one is the gauge button.
    lbl_Disp[Panel_Row_Count]->Set_Caption(QStringLiteral("Show Analog Gauge"));
    lbl_Isp_Api->hide();

    for (int k = 0; k < Gauge_Count; ++k) {
        Picture_Box* box = pic_Gauge[static_cast<size_t>(k)];
        box->hide();
        // Only the fill is put back. The item is read first so that the frame keeps the rectangle
        // from the last layout.
        Overlay frame = box->Overlay(Gauge_Od_Item);
        frame.Fill = Vb_Color(k == 7 ? Gauge_7_Face : Face_Back);
        Set_Overlay_If_Changed(box, Gauge_Od_Item, frame);
        // The resting angle is also remembered, so a layout that follows redraws the needle there.
        Set_Gauge_Needle(k, -45);
    }
    for (Panel_Label* alarm : Alarm)
        alarm->Set_Caption(QStringLiteral("000"));

    for (Picture_Box* box : pic_Ign_Angle)
        box->hide();
    // Needles 0 and 3 rest at 90 because a value of 0 on the ignition scale stands straight up.
    // The scales of the other dials begin at 0 degrees.
    for (int n = 0; n < Dial_Needle_Count; ++n)
        Set_Dial_Needle(n, n == 0 || n == 3 ? 90 : 0);
    // The chip branches can replace these three captions, so the face titles are written back.
    // Titles 74 and 86 don't change and need no reset.
    Label26[31]->setText(Dial_Face(0).Title);
    Label26[32]->setText(Dial_Face(1).Title);
    Label26[73]->setText(Dial_Face(2).Title);
    Label28->hide();

    Pic_Big_Analog->hide();
    lbl_Big_Analog->Set_Caption(QString());
    Big_Analog->Set_Caption(QStringLiteral("18500"));
}

// Parent for the gauges, the dials and the big readout. Without a screen they are placed on the
// panel itself.
QWidget* Live_Panel::Screen() const { return host_.Screen ? host_.Screen : host_.pic_Panel; }

// Reads the shared live frame at each call, so the answer can change between two ticks.
int Live_Panel::Chip_Code() { return Live_Frame.Chip_Code; }

// ---- building

void Live_Panel::Build_Rows()
{
    // The header and rows are children of the panel and are hidden and deleted with it.
    QWidget* panel = host_.pic_Panel;
    lbl_Panel_Header = new Panel_Label(panel);
    lbl_Panel_Header->Set_Back_Color(Row_Colour::Caption_Back);
    lbl_Panel_Header->Set_Border(true);
    lbl_Panel_Header->Set_Font(QStringLiteral("Arial"), Header_Normal_Size, true);
    lbl_Panel_Header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_Panel_Header->Fit_Text();
    connect(lbl_Panel_Header, &Panel_Label::Clicked, this, [this] { lbl_Panel_Header_Click(); });

    for (int k = 0; k < Panel_Row_Count; ++k) {
        auto* caption = new Panel_Label(panel, Initial_Caption[k]);
        caption->Set_Back_Color(Row_Colour::Caption_Back);
        caption->Set_Border(true);
        caption->Set_Font(QStringLiteral("Arial"), 12, true);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->Fit_Text();
        lbl_Disp[static_cast<size_t>(k)] = caption;

        auto* value = new Panel_Label(panel, Initial_Value[k]);
        value->Set_Back_Color(Row_Colour::White);
        value->Set_Fore_Color(k <= Traction_Row ? Row_Colour::Upper_Value_Text : Row_Colour::Lower_Value_Text);
        value->Set_Border(true);
        value->Set_Font(QStringLiteral("Arial"), 12, true);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->Fit_Text();
        Row_Value[static_cast<size_t>(k)] = value;
    }
    Place_Rows_As_Designed();
    // The named labels are second pointers to the row values, not labels of their own: writing to
    // Disp_Inj changes row 0. The numbers follow the order of Initial_Caption.
    Disp_Inj = Row_Value[0];
    Disp_Ign = Row_Value[1];
    Disp_Acc = Row_Value[2];
    Disp_Inj_Dc = Row_Value[3];
    Disp_Coil_Dc = Row_Value[4];
    lbl_M1 = Row_Value[5];
    lbl_Load_site = Row_Value[6];
    lbl_Chip_Sel = Row_Value[7];
    lbl_Val_Eng_Cyl = Row_Value[8];
    lbl_Val_Inj_Fac = Row_Value[9];
    lbl_Val_Ign_Div = Row_Value[10];
    lbl_Val_Trg_Deg = Row_Value[11];

    // In row order: entry k is what a click on row k enlarges, for rows 0 to 4. Rows 5 to 7 have
    // no click on their value, and rows 8 to 11 have handlers of their own.
    const std::array<Big_Value, 5> big{Big_Value::Inj, Big_Value::Ign, Big_Value::Acc, Big_Value::Inj_Dc,
                                       Big_Value::Coil_Dc};
    for (size_t k = 0; k < big.size(); ++k)
        connect(Row_Value[k], &Panel_Label::Clicked, this, [this, value = big[k]] { Disp_Click(value); });
    connect(lbl_Val_Eng_Cyl, &Panel_Label::Clicked, this, [this] { lbl_Val_Eng_Cyl_Click(); });
    connect(lbl_Val_Inj_Fac, &Panel_Label::Clicked, this, [this] { lbl_Val_Inj_Fac_Click(); });
    connect(lbl_Val_Ign_Div, &Panel_Label::Clicked, this, [this] { lbl_Val_Ign_Div_Click(); });
    connect(lbl_Val_Trg_Deg, &Panel_Label::Clicked, this, [this] { lbl_Val_Trg_Deg_Click(); });

    fra_Com = host_.fra_Com;
    // A host without its own frame gets one at a fixed place on the panel, so later code can use
    // fra_Com without a check.
    if (!fra_Com) {
        fra_Com = new QWidget(panel);
        fra_Com->setGeometry(1, Command_Frame_Top, static_cast<int>(Command_Frame_Width),
                             static_cast<int>(Command_Frame_Height));
    }
    auto* button = new Panel_Label(fra_Com, QStringLiteral("Show Analog Gauge"));
    button->Set_Back_Color(Row_Colour::Caption_Back);
    button->Set_Border(true);
    button->Set_Font(QStringLiteral("Arial"), 12, true);
    button->setAlignment(Qt::AlignCenter);
    button->Fit_Text();
    // Stored after the last row, so the loop below must run up to and including Panel_Row_Count. A
    // click on the button then reaches lbl_Disp_Click with that number.
    lbl_Disp[Panel_Row_Count] = button;
    for (int k = 0; k <= Panel_Row_Count; ++k)
        connect(lbl_Disp[static_cast<size_t>(k)], &Panel_Label::Clicked, this, [this, k] { lbl_Disp_Click(k); });

    // The reflash warning stands on the ignition graph.
    lbl_Isp_Api = new Panel_Label(host_.Ignition_Graph ? host_.Ignition_Graph : Screen());
    lbl_Isp_Api->Set_Font(QStringLiteral("Arial"), 14, true);
    lbl_Isp_Api->Set_Fore_Color(Red);
    lbl_Isp_Api->setAlignment(Qt::AlignCenter);
    lbl_Isp_Api->Fit_Text();
    lbl_Isp_Api->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks go on to the graph
    lbl_Isp_Api->hide();
}

// Besides placing the rows this sets the height of lbl_Val_Eng_Cyl, which Read_Layout_Inputs takes
// as the row height before the layout.
void Live_Panel::Place_Rows_As_Designed()
{
    for (int k = 0; k < Panel_Row_Count; ++k) {
        // The first two row heights are left free for the header. With a height of 20, row 0 would
        // start at 42 and row 3 at 102.
        const double top = 2 + (k + 2) * First_Row_Height;
        lbl_Disp[static_cast<size_t>(k)]->Place(1, top, Designed_Caption_Width, First_Row_Height);
        Row_Value[static_cast<size_t>(k)]->Place(Designed_Value_Left, top, Designed_Value_Width, First_Row_Height);
    }
}

void Live_Panel::Build_Gauges()
{
    // Each gauge is complete after one pass: three overlay items, then the scale texts, then the
    // words. The texts are child labels and have no place until Place_Gauges runs.
    for (int k = 0; k < Gauge_Count; ++k) {
        Picture_Box* box = New_Box(Screen(), Black);
        pic_Gauge[static_cast<size_t>(k)] = box;
        // The order of the three calls gives the items the indices Gauge_Od_Item, Pointer_Item and
        // Dial_Center_Item.
        box->Add_Overlay(Shape_Item(Overlay::Kind::Ellipse, k == 7 ? Gauge_7_Face : Face_Back, Face_Border, 5));
        box->Add_Overlay(Line_Item(Gauge_Needle));
        box->Add_Overlay(Shape_Item(Overlay::Kind::Ellipse, Black, Black, 3));

        const Gauge_Face_Text& face = Gauge_Face(k);
        for (const QString& text : face.Scale)
            gauge_scale_[static_cast<size_t>(k)].push_back(Face_Text(box, text, 7, false));
        // Place_Gauges relies on this order of title, unit and maker.
        gauge_words_[static_cast<size_t>(k)] = {Face_Text(box, face.Title, 9, true), Face_Text(box, face.Unit, 7, false),
                                                Face_Text(box, face.Maker, 6, true)};
    }
    // The boxes are children of their gauges, so the gauges have to exist first, and an alarm box
    // disappears when its gauge is hidden.
    for (int n = 0; n < static_cast<int>(Alarm.size()); ++n) {
        auto* alarm = new Panel_Label(pic_Gauge[static_cast<size_t>(Gauge_Of_Alarm_Box(n))], QStringLiteral("000"));
        alarm->Set_Back_Color(Black);
        alarm->Set_Fore_Color(Alarm_Green);
        alarm->Set_Font(QStringLiteral("Arial"), 8, true);
        alarm->setGeometry(0, 0, Alarm_Box_Width, Alarm_Box_Height);
        alarm->Fit_Text();
        Alarm[static_cast<size_t>(n)] = alarm;
    }
}

// Makes the four dial boxes and notes in needle_place_ where each needle is: its box, its overlay
// item, the frame it turns in, and whether that frame is the right half of dial 3. The needle
// setters and the layout find needles only through this table.
void Live_Panel::Build_Dials()
{
    for (int k = 0; k < Dial_Count; ++k) {
        Picture_Box* box = New_Box(Screen(), Black);
        pic_Ign_Angle[static_cast<size_t>(k)] = box;
        const auto frame = [box] {
            return box->Add_Overlay(Shape_Item(Overlay::Kind::Ellipse, Face_Back, Face_Border, 5));
        };
        const auto needle = [box](uint32_t colour) { return box->Add_Overlay(Line_Item(colour)); };
        const auto cap = [box] { return box->Add_Overlay(Shape_Item(Overlay::Kind::Ellipse, Black, Black, 3)); };
        if (k == 0) {
            frame();
            // Dial 0 carries two needles in one frame: red for needle 0 and black for needle 3.
            // Its items are frame 0, needles 1 and 2, cap 3.
            needle_place_[0] = {0, needle(Red), 0, false};
            needle_place_[3] = {0, needle(Black), 0, false};
            cap();
        } else if (k < 3) {
            frame();
            needle_place_[static_cast<size_t>(k)] = {k, needle(Red), 0, false};
            cap();
        } else {
            // Dial 3 has two frames, so its items are frames 0 and 1, needles 2 and 3, caps 4 and
            // 5. Place_Dials uses the frame and cap numbers directly, so this order must stay.
            const int left = frame();
            const int right = frame();
            needle_place_[4] = {3, needle(Red), left, false};
            // The last entry marks the right half, whose needle end has to be shifted by the width
            // of the left frame.
            needle_place_[5] = {3, needle(Red), right, true};
            cap();
            cap();
        }
    }
    // Captions: Label26(31), (32) and (73) change with the chip; (74) and (86) never.
    const std::array<std::pair<int, int>, 5> captions{{{31, 0}, {32, 1}, {73, 2}, {74, 3}, {86, 4}}};
    for (const auto& [index, face] : captions) {
        // Faces 3 and 4 share the box of dial 3: min(4, 3) is 3.
        QWidget* box = pic_Ign_Angle[static_cast<size_t>(std::min(face, 3))];
        // From here on these five Label26 entries point to the dials' own labels and no longer to
        // any label copied from the host.
        Label26[static_cast<size_t>(index)] = Face_Text(box, Dial_Face(face).Title, 8, true);
        for (const QString& text : Dial_Face(face).Scale)
            dial_scale_[static_cast<size_t>(face)].push_back(Face_Text(box, text, 7, false));
    }
    // Only the three single dials get a maker's text; the split dial has none.
    for (int k = 0; k < 3; ++k)
        dial_makers_.push_back(Face_Text(pic_Ign_Angle[static_cast<size_t>(k)], QStringLiteral("CORVANTIS"), 6, true));

    // The button stands on the screen and not on the panel, because the narrow layout can hide the
    // panel while the button has to stay clickable.
    Label28 = new Panel_Label(Screen(), QStringLiteral("View "));
    Label28->Set_Transparent();
    Label28->Set_Fore_Color(0xFFFFFF);
    Label28->Set_Font(QStringLiteral("Arial"), 12, true);
    Label28->adjustSize();
    Label28->hide();
    connect(Label28, &Panel_Label::Clicked, this, [this] { Label28_Click(); });
}

void Live_Panel::Build_Big_Analog()
{
    // The background follows the screen's text colour, turned into the number form that New_Box
    // expects.
    Pic_Big_Analog = New_Box(Screen(), To_Vb_Color(Screen()->palette().color(QPalette::WindowText)));
    // The readout has a fixed size; Layout_Panel neither moves nor resizes it.
    Pic_Big_Analog->resize(Big_Analog_Width, Big_Analog_Height);
    lbl_Big_Analog = new Panel_Label(Pic_Big_Analog);
    lbl_Big_Analog->Set_Font(QStringLiteral("Arial Black"), 27.75, true);
    lbl_Big_Analog->Set_Fore_Color(0xFFFFFF);
    lbl_Big_Analog->setAlignment(Qt::AlignCenter);
    lbl_Big_Analog->setGeometry(0, 4, Big_Analog_Width, Big_Analog_Height / 4);
    lbl_Big_Analog->Fit_Text();
    Big_Analog = new Panel_Label(Pic_Big_Analog, QStringLiteral("18500"));
    Big_Analog->Set_Font(QStringLiteral("Arial Black"), 72, true);
    Big_Analog->Set_Back_Color(Row_Colour::White);
    Big_Analog->Set_Fore_Color(0x4000);
    Big_Analog->Set_Border(true);
    Big_Analog->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts at 65 + 8 = 73 and is 195 - 16 = 179 high, so it ends at 252 and leaves 8 pixels of
    // the 260 free below.
    Big_Analog->setGeometry(8, Big_Analog_Height / 4 + 8, Big_Analog_Width - 16, Big_Analog_Height * 3 / 4 - 16);
    Big_Analog->Fit_Text();
    // Created last so that it lies above the title label, which spans the full width and would
    // otherwise cover the button and take its clicks.
    Label5 = new Panel_Label(Pic_Big_Analog, QStringLiteral("X"));
    Label5->Set_Back_Color(Row_Colour::Caption_Back);
    Label5->Set_Border(true);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setGeometry(Big_Analog_Width - Close_Box_Px, 0, Close_Box_Px, Close_Box_Px);
    connect(Label5, &Panel_Label::Clicked, this, [this] { Label5_Click(); });
}

// ---- layout

Panel_Layout_Inputs Live_Panel::Read_Layout_Inputs() const
{
    using namespace Panel_Units;
    // Inputs whose widget is absent keep the defaults of the structure. The units are mixed: the
    // panel's inner size and the row and frame heights are in pixels, positions and most other
    // sizes in screen units, and the outer size in twips.
    Panel_Layout_Inputs in;
    if (host_.pic_Panel) {
        const QRect inside = host_.pic_Panel->contentsRect();
        in.Panel_Inner_Width = inside.width();
        in.Panel_Inner_Height = inside.height();
        in.Panel_Left = Px_To_Screen_X(host_.pic_Panel->x());
        in.Panel_Top = Px_To_Screen_Y(host_.pic_Panel->y());
        in.Panel_Width = Px_To_Screen_X(host_.pic_Panel->width());
    }
    // Takes the height that the last placing left, so it has to be read before Place_Rows changes
    // it. One layout's result thus feeds the next.
    in.Row_Height_Before = lbl_Val_Eng_Cyl->height();
    in.Command_Frame_Height = fra_Com->height();
    if (host_.Outer) {
        in.Outer_Width_Twips = host_.Outer->width() * Pixel_Twips;
        in.Outer_Height_Twips = host_.Outer->height() * Pixel_Twips;
    }
    if (host_.Screen)
        in.Screen_Inner_Height = Px_To_Screen_Y(host_.Screen->height());
    if (host_.pic_Back) {
        in.Back_Left = Px_To_Screen_X(host_.pic_Back->x());
        in.Back_Width = Px_To_Screen_X(host_.pic_Back->width());
    }
    if (host_.Label42)
        in.Analog_Column_Height = Px_To_Screen_Y(host_.Label42->height());
    return in;
}

// Measures first, then places everything from the one stored geometry. It can run at any size and
// as often as needed; needle angles survive because they are kept apart from the drawing.
void Live_Panel::Layout_Panel()
{
    ++Layout_Runs;
    // Must come before the Place_ methods, which read geometry_ and don't measure the surroundings
    // again.
    geometry_ = Compute_Panel_Geometry(Read_Layout_Inputs());
    Place_Rows();
    // While the header is used as a big display it is left alone, since writing the chip's text
    // would also put its font size and colour back to normal.
    if (!context_.Big_Header())
        Write_Header_For_Chip();
    if (host_.pic_Panel)
        host_.pic_Panel->update();
    Place_Gauges();
    Place_Dials();
    // The limits are read from the setup at each layout, so a changed limit shows after the next
    // one. Of the eight texts the first seven, 0 to 6, are written.
    const std::array<QString, 8> texts = Alarm_Texts(Setup.Alarm_Limits);
    for (int n = 0; n <= 6; ++n)
        Alarm[static_cast<size_t>(n)]->Set_Caption(texts[static_cast<size_t>(n)]);
}

// Applies the computed rectangles to the header, captions and values. The caption and the value of
// a row come from separate lists under the same number.
void Live_Panel::Place_Rows()
{
    const QRectF& header = geometry_.Header;
    lbl_Panel_Header->Place(header.left(), header.top(), header.width(), header.height());
    for (int k = 0; k < Panel_Row_Count; ++k) {
        const QRectF& c = geometry_.Captions[static_cast<size_t>(k)];
        const QRectF& v = geometry_.Values[static_cast<size_t>(k)];
        lbl_Disp[static_cast<size_t>(k)]->Place(c.left(), c.top(), c.width(), c.height());
        Row_Value[static_cast<size_t>(k)]->Place(v.left(), v.top(), v.width(), v.height());
    }
    // The gauge button at the foot of the command-button frame.
    Panel_Label* button = lbl_Disp[Panel_Row_Count];
    const int button_height = static_cast<int>(Gauge_Button_Height);
    // Sits at the bottom edge of the frame. In a frame lower than the button the top would be
    // negative, so it is held at 0.
    button->setGeometry(0, std::max(fra_Com->height() - button_height, 0), fra_Com->width(), button_height);
}

void Live_Panel::Write_Header_For_Chip()
{
    lbl_Panel_Header->Set_Font_Size(Header_Normal_Size);
    lbl_Panel_Header->Set_Fore_Color(Black);
    // Size and colour have already been reset at this point; if there is no text for the chip,
    // only the old caption stays.
    if (const auto text = Header_Text(Chip_Code(), Setup.Dual_Map_Mode))
        lbl_Panel_Header->Set_Caption(*text);
}

// Puts each text on an ellipse at its angle. Angle 0 is to the left, 90 straight up and 180 to the
// right. With centre (100, 100) and half size 100 by 100, they land at (22, 100), (100, 22) and
// (178, 100).
void Live_Panel::Place_Face_Texts(const std::vector<QLabel*>& texts, const std::vector<double>& angles,
                                       QPointF centre_px, QSizeF half_px)
{
    // Stops at the shorter list, so a text without an angle keeps its place and no entry is read
    // past the end.
    for (size_t i = 0; i < texts.size() && i < angles.size(); ++i) {
        const double radians = angles[i] * 3.1416 / 180;
        Centre_On(texts[i], QPointF(centre_px.x() - Scale_Radius * half_px.width() * std::cos(radians),
                                    centre_px.y() - Scale_Radius * half_px.height() * std::sin(radians)));
    }
}

// Each box is sized first, then its scale, its shapes and its texts follow from that size.
// Changing this order would compute the parts from the previous size.
void Live_Panel::Place_Gauges()
{
    using namespace Panel_Units;
    for (int k = 0; k < Gauge_Count; ++k) {
        Picture_Box* box = pic_Gauge[static_cast<size_t>(k)];
        const QRectF& r = geometry_.Gauges[static_cast<size_t>(k)];
        Place_Widget(box, Screen_X_To_Px(r.left()), Screen_Y_To_Px(r.top()), Screen_X_To_Px(r.width()),
                     Screen_Y_To_Px(r.height()));
        // Every layout shows gauges 0, 1 and 3 and hides the others, whatever was shown before.
        box->setVisible(k == 0 || k == 1 || k == 3);

        // From here the shapes count in the box's own units, while the child labels further down
        // are placed in pixels.
        const QSizeF units = Fit_Box_Units(box);
        const Gauge_Parts face = Compute_Gauge_Parts(units.width(), units.height());
        Set_Rect(box, Gauge_Od_Item, face.Frame);
        Set_Rect(box, Dial_Center_Item, face.Cap);
        Set_Start(box, Pointer_Item, face.Needle_Start);
        // The needle's end depends on the frame's size, so the remembered angle is applied again
        // after the frame has been set.
        Set_Gauge_Needle(k, gauge_angle_[static_cast<size_t>(k)]);

        const QSizeF px = box->contentsRect().size();
        const QPointF centre(px.width() / 2, px.height() / 2);
        const Gauge_Face_Text& text = Gauge_Face(k);
        // The angles are evenly spaced from the first one. With a first angle of -45 and a step of
        // 30, the third text would stand at 15.
        std::vector<double> angles;
        for (size_t i = 0; i < text.Scale.size(); ++i)
            angles.push_back(text.First_Angle + text.Step_Angle * static_cast<double>(i));
        Place_Face_Texts(gauge_scale_[static_cast<size_t>(k)], angles, centre, px / 2);
        const auto& words = gauge_words_[static_cast<size_t>(k)];
        Centre_On(words[0], QPointF(centre.x(), px.height() * 0.32)); // title
        Centre_On(words[1], QPointF(centre.x(), px.height() * 0.64)); // unit
        Centre_On(words[2], QPointF(centre.x(), px.height() * 0.74)); // maker
    }
}

// Places the boxes, decides what is visible, then lays out shapes, needles and titles. Hidden
// boxes are laid out too, so they are ready when the view button brings them up.
void Live_Panel::Place_Dials()
{
    using namespace Panel_Units;
    const bool wide = geometry_.Wide;
    for (int k = 0; k < Dial_Count; ++k) {
        Picture_Box* box = pic_Ign_Angle[static_cast<size_t>(k)];
        const QRectF& r = geometry_.Dials[static_cast<size_t>(k)];
        Place_Widget(box, Screen_X_To_Px(r.left()), Screen_Y_To_Px(r.top()), Screen_X_To_Px(r.width()),
                     Screen_Y_To_Px(r.height()));
    }
    // With enough width the dials and the panel stand side by side, and the view button has
    // nothing to switch.
    if (wide) {
        for (Picture_Box* box : pic_Ign_Angle)
            box->show();
        Label28->hide();
        if (host_.pic_Panel)
            host_.pic_Panel->show();
    } else {
        // The view button stands where the fuel chips' ticks keep it, so that
        // it is beside the panel on every chip from the first layout on.
        Place_View_Button();
        Label28->show();
        // In the narrow layout panel and dials take turns: the panel shows only while dial 0 is
        // hidden. The dials' own visibility is left as it was, so a resize doesn't change the
        // chosen view.
        if (host_.pic_Panel)
            host_.pic_Panel->setVisible(!Shown(pic_Ign_Angle[0]));
    }

    for (int k = 0; k < Dial_Count; ++k) {
        Picture_Box* box = pic_Ign_Angle[static_cast<size_t>(k)];
        const QSizeF units = Fit_Box_Units(box);
        const QSizeF px = box->contentsRect().size();
        if (k < 3) {
            const Dial_Parts face = Compute_Dial_Parts(units.width(), units.height());
            Set_Rect(box, 0, face.Frame);
            // The cap is the last item, with a different index per dial: 3 on dial 0 with its two
            // needles, 2 on dials 1 and 2.
            Set_Rect(box, box->Overlay_Count() - 1, face.Cap);
            const QPointF centre(px.width() / 2, px.height() / 2);
            Place_Face_Texts(dial_scale_[static_cast<size_t>(k)], Dial_Face(k).Scale_Angle, centre, px / 2);
            Centre_On(dial_makers_[static_cast<size_t>(k)], QPointF(centre.x(), px.height() * 0.84));
        } else {
            const Split_Dial_Parts face = Compute_Split_Dial_Parts(units.width(), units.height());
            Set_Rect(box, 0, face.Left.Frame);
            Set_Rect(box, 1, face.Right.Frame);
            Set_Rect(box, 4, face.Left.Cap);
            Set_Rect(box, 5, face.Right.Cap);
            // Each half is half the box wide, so its own half width is a quarter. In a box of 400
            // by 200 the centres are at x = 100 and 300, with half sizes of 100 by 100.
            const QSizeF half(px.width() / 4, px.height() / 2);
            Place_Face_Texts(dial_scale_[3], Dial_Face(3).Scale_Angle, QPointF(px.width() / 4, px.height() / 2),
                             half);
            Place_Face_Texts(dial_scale_[4], Dial_Face(4).Scale_Angle,
                             QPointF(px.width() * 3 / 4, px.height() / 2), half);
        }
    }
    // Needle starts: every needle turns about its frame's centre.
    for (int n = 0; n < Dial_Needle_Count; ++n) {
        const Needle_Place& place = needle_place_[static_cast<size_t>(n)];
        Picture_Box* box = pic_Ign_Angle[static_cast<size_t>(place.Box)];
        // The frames must be up to date here, so this loop comes after the one that sets them. On
        // dial 3 each needle takes the centre of its own half.
        const QRectF frame = Rect_Of(box->Overlay(place.Frame));
        Set_Start(box, place.Overlay, frame.center());
        // Writes the end that belongs to the new frame size, using the remembered angle.
        Set_Dial_Needle(n, dial_angle_[static_cast<size_t>(n)]);
    }
    for (int index : {31, 32, 73, 74, 86})
        Place_Dial_Title(index);
}

// Measures the label's parent, so it works for any of the five titles. Centre_On fits the label to
// its text; after a caption changes, this has to run again to keep it centred.
void Live_Panel::Place_Dial_Title(int index)
{
    // The dial's title under its centre; dial 3's two under its halves.
    QPointF at(0.5, 0.70);
    if (index == 74)
        at = QPointF(0.25, 0.80);
    else if (index == 86)
        at = QPointF(0.75, 0.80);
    QLabel* label = Label26[static_cast<size_t>(index)];
    const QWidget* box = label->parentWidget();
    Centre_On(label, QPointF(box->width() * at.x(), box->height() * at.y()));
}

// ---- needles

void Live_Panel::Set_Gauge_Needle(int k, double angle)
{
    // Remembered before drawing, so Place_Gauges can repeat it at another size. The index is not
    // clamped here, unlike in the reading methods below, so k must be a valid gauge number.
    gauge_angle_[static_cast<size_t>(k)] = angle;
    Picture_Box* box = pic_Gauge[static_cast<size_t>(k)];
    const QRectF frame = Rect_Of(box->Overlay(Gauge_Od_Item));
    const QPointF end = Needle_End(frame.width(), frame.height(), angle);
    // Only the moving end is changed; the fixed end belongs to Set_Start in the layout.
    Overlay item = box->Overlay(Pointer_Item);
    item.X2 = end.x();
    item.Y2 = end.y();
    Set_Overlay_If_Changed(box, Pointer_Item, item);
}

// The same as for a gauge, except that box, item and frame come from needle_place_, since dial 0
// and dial 3 hold two needles each. The number n must be in range.
void Live_Panel::Set_Dial_Needle(int n, double angle)
{
    dial_angle_[static_cast<size_t>(n)] = angle;
    const Needle_Place& place = needle_place_[static_cast<size_t>(n)];
    Picture_Box* box = pic_Ign_Angle[static_cast<size_t>(place.Box)];
    const QRectF frame = Rect_Of(box->Overlay(place.Frame));
    QPointF end;
    // The right half starts where the left one ends, so its needle end also needs the width of the
    // left frame, found through needle 4.
    if (place.Right_Half) {
        const QRectF left = Rect_Of(box->Overlay(needle_place_[4].Frame));
        end = Needle_End_Right(left.width(), frame.width(), frame.height(), angle);
    } else {
        end = Needle_End(frame.width(), frame.height(), angle);
    }
    Overlay item = box->Overlay(place.Overlay);
    item.X2 = end.x();
    item.Y2 = end.y();
    Set_Overlay_If_Changed(box, place.Overlay, item);
}

// Reads the moving end as drawn, in the box's own units and not in pixels. The index is clamped,
// so a number too large reads the last gauge.
QPointF Live_Panel::Pointer_End(int k) const
{
    const Overlay& item = pic_Gauge[static_cast<size_t>(std::clamp(k, 0, Gauge_Count - 1))]->Overlay(Pointer_Item);
    return QPointF(item.X2, item.Y2);
}

QPointF Live_Panel::Pointer_Start(int k) const
{
    const Overlay& item = pic_Gauge[static_cast<size_t>(std::clamp(k, 0, Gauge_Count - 1))]->Overlay(Pointer_Item);
    return QPointF(item.X1, item.Y1);
}

// Returns the fill of the face, not the colour of its border.
uint32_t Live_Panel::Gauge_Frame_Colour(int k) const
{
    return To_Vb_Color(pic_Gauge[static_cast<size_t>(std::clamp(k, 0, Gauge_Count - 1))]->Overlay(Gauge_Od_Item).Fill);
}

// Finds the item through needle_place_, so the result is in the units of the box that holds the
// needle.
QPointF Live_Panel::Dial_Needle_End(int n) const
{
    const Needle_Place& place = needle_place_[static_cast<size_t>(std::clamp(n, 0, Dial_Needle_Count - 1))];
    const Overlay& item = pic_Ign_Angle[static_cast<size_t>(place.Box)]->Overlay(place.Overlay);
    return QPointF(item.X2, item.Y2);
}

QPointF Live_Panel::Dial_Needle_Start(int n) const
{
    const Needle_Place& place = needle_place_[static_cast<size_t>(std::clamp(n, 0, Dial_Needle_Count - 1))];
    const Overlay& item = pic_Ign_Angle[static_cast<size_t>(place.Box)]->Overlay(place.Overlay);
    return QPointF(item.X1, item.Y1);
}

// Gives the angle last set, even if the box is hidden or not yet laid out.
double Live_Panel::Gauge_Angle(int k) const
{
    return gauge_angle_[static_cast<size_t>(std::clamp(k, 0, Gauge_Count - 1))];
}

double Live_Panel::Dial_Angle(int n) const
{
    return dial_angle_[static_cast<size_t>(std::clamp(n, 0, Dial_Needle_Count - 1))];
}

// An index out of range gives false here and is not clamped, so it can't report on a neighbouring
// gauge.
bool Live_Panel::Gauge_Shown(int k) const
{
    return k >= 0 && k < Gauge_Count && Shown(pic_Gauge[static_cast<size_t>(k)]);
}

bool Live_Panel::Dial_Shown(int k) const
{
    return k >= 0 && k < Dial_Count && Shown(pic_Ign_Angle[static_cast<size_t>(k)]);
}

// ---- the analog column's clicks (its labels are the screen's)

bool Live_Panel::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on release and not on press, so the user can still cancel by moving off the label. The
    // cast to a mouse event below relies on this test.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant index = watched->property("panel_analog_index");
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Counts as a click only with the left button, released inside the label, on a widget that
        // the constructor gave a channel number. Other watched objects have no such property and
        // fall through.
        if (index.isValid() && widget && mouse->button() == Qt::LeftButton
            && widget->rect().contains(mouse->position().toPoint()))
            Analog_Click(index.toInt());
    }
    // The event is not consumed, so the label still gets its own release event after the click has
    // been handled.
    return QObject::eventFilter(watched, event);
}
