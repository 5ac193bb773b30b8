/*
 * Draws a table of numbers as vertical bars: a strip is painted into the graph for each bar, and a
 * rectangle overlay slides over it to set the visible height. Set_Bars must come first, since it
 * sizes the values and lays out strips and covers. Set_Bar_Value then fills the table, and
 * Draw_Bar or Draw_Bars turns the stored numbers into cover positions. Heights stay at zero until
 * Set_Max_Value has set the scale. Resizing and showing go through Layout_Controls, which rebuilds
 * bars, heights and selection when the graph's size has changed.
 */
#include "controls/cnt_m2d_slice.h"

#include <algorithm>
#include <cmath>
#include <QFontMetrics>
#include <QLabel>

#include "core/picture_store.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

constexpr int Label_Width = 21;
constexpr int Label_Height = 15;
constexpr int Label_Top_Gap = 5;
constexpr int Strip_Width = 25;
constexpr int Strip_Height = 10;

QLabel* New_Unit_Label(QWidget* parent, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    label->setFont(Vb_Font("Arial", 9, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->resize(Label_Width, Label_Height);
    return label;
}

// A strip shaded across: black outer columns, the middle columns at their
// brightest, darker towards the edges.
QImage Shaded_Strip(const QColor& middle, const QColor& edge)
{
    QImage strip(Strip_Width, Strip_Height, QImage::Format_RGB32);
    const int centre = Strip_Width / 2;
    for (int x = 0; x < Strip_Width; ++x) {
        QColor colour = Qt::black;
        if (x > 0 && x < Strip_Width - 1) {
            // The middle seven columns are flat, so any bar width shows the middle colour.
            const int away = std::max(std::abs(x - centre) - 3, 0);
            // From x = 9 to 15 t is 0; at x = 1 the distance is 11 - 3 = 8 and t = 8 / 8 = 1, so
            // the shade runs through the full mix inside the black outer columns.
            const double t = away / static_cast<double>(centre - 4);
            colour = Mixed_Color(middle, edge, t);
        }
        for (int y = 0; y < Strip_Height; ++y)
            strip.setPixelColor(x, y, colour);
    }
    return strip;
}

} // namespace

QImage cnt_m2d_Slice::Normal_Strip() { return Shaded_Strip(QColor(75, 75, 180), QColor(33, 33, 128)); }

QImage cnt_m2d_Slice::Selected_Strip() { return Shaded_Strip(QColor(0, 255, 0), QColor(0, 110, 0)); }

cnt_m2d_Slice::cnt_m2d_Slice(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(Vb_Font("Arial", 8.25));
    norm_strip_ = Normal_Strip();
    sel_strip_ = Selected_Strip();

    pic_Left_Units = new Picture_Box(this);
    pic_Left_Units->Set_Border(true);
    pic_Left_Units->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    pic_Left_Units->Set_Back_Color(System_Window_Color());

    Pic_Graph = new Picture_Box(this);
    Pic_Graph->Set_Border(false);
    Pic_Graph->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    Pic_Graph->Set_Back_Color(Qt::white);

    lbl_Unit_1 = New_Unit_Label(this, QStringLiteral("15"));
    lbl_Unit_2 = New_Unit_Label(this, QStringLiteral("0"));

    // Bar(0) exists from the start; it covers nothing until the bars are laid out.
    Picture_Box::Overlay_Item cover;
    cover.Shape = Picture_Box::Overlay_Item::Kind::Rectangle;
    cover.Filled = true;
    cover.Fill = System_Window_Color();
    cover.Border = cover.Fill;
    covers_.push_back(Pic_Graph->Add_Overlay(cover));

    Picture_Box::Overlay_Item base_line;
    base_line.Shape = Picture_Box::Overlay_Item::Kind::Line;
    base_line.Border = Qt::white;
    base_line.Invert = true;
    y0_line_ = Pic_Graph->Add_Overlay(base_line);

    Layout_Controls();
}

// Reads the position back from the line overlay, which Layout_Controls moves on each resize, so
// there is no second copy to keep in step.
int cnt_m2d_Slice::Base_Line_Y() const { return Round_To<int>(Pic_Graph->Overlay(y0_line_).Y1); }

// A cover this tall keeps its top edge at or above y 0 for a lower edge anywhere down to twice the
// graph's height, so sliding it does not bare the top of the strip.
int cnt_m2d_Slice::Cover_Height() const { return 2 * Pic_Graph->contentsRect().height(); }

void cnt_m2d_Slice::Layout_Controls()
{
    const int w = width();
    const int h = height();
    pic_Left_Units->setGeometry(0, 0, Units_Width, h);
    const int label_x = Round_To<int>((Units_Width - Label_Width) / 2.0) + 1;
    lbl_Unit_1->move(label_x, Label_Top_Gap);
    lbl_Unit_2->move(label_x, h - Label_Height);
    // The labels and the scale image are siblings that overlap, so the labels are raised to stay
    // in front.
    lbl_Unit_1->raise();
    lbl_Unit_2->raise();
    Pic_Graph->setGeometry(Units_Width + 1, 0, std::max(w - Units_Width - 2, 0), h);
    Picture_Box::Overlay_Item line = Pic_Graph->Overlay(y0_line_);
    const int graph_height = Pic_Graph->contentsRect().height();
    line.X1 = 0;
    line.X2 = Pic_Graph->contentsRect().width();
    line.Y1 = line.Y2 = graph_height - Base_Line_Gap;
    Pic_Graph->Set_Overlay(y0_line_, line);
    Paint_Units();
    // Bars laid out at another size (a hidden control takes its size only
    // when shown) are laid out again to fit, at their heights.
    if (bar_count_ > 0 && Pic_Graph->contentsRect().size() != bars_laid_out_for_) {
        // Layout_Bars clears selection_valid_ and covers every bar again, so the flag is saved
        // first, then the heights are redrawn and the bar is selected once more.
        const bool had_selection = selection_valid_;
        Layout_Bars();
        Draw_Bars();
        if (had_selection)
            Select_Bar(static_cast<int16_t>(selected_bar_));
    }
}

void cnt_m2d_Slice::Paint_Units()
{
    // A stretched image follows its box's size.
    pic_Left_Units->Cls();
    if (units_picture_.isNull())
        return;
    const QRect inner = pic_Left_Units->contentsRect();
    pic_Left_Units->Paint_Picture(units_picture_, 0, 0, inner.width(), inner.height());
}

void cnt_m2d_Slice::Paint_Strip(const QImage& strip, int Bar_No)
{
    Pic_Graph->Paint_Picture(strip, static_cast<double>(Bar_No) * bar_width_, 0, bar_width_,
                             Pic_Graph->contentsRect().height());
}

void cnt_m2d_Slice::Set_Bars(int16_t Bars)
{
    if (Bars < 1 || Bars > Max_Bars)
        return;
    values_.assign(static_cast<size_t>(Bars) + 1, 0);
    bar_count_ = Bars;
    units_picture_ = Stored_Picture(Picture_Id::Pic_Bar_Fuel);
    Paint_Units();
    Layout_Bars();
}

void cnt_m2d_Slice::Layout_Bars()
{
    const QRect graph = Pic_Graph->contentsRect();
    // Whole pixels keep the bars equally wide: 300 pixels for 128 bars give 2.34, so 2, and the
    // bars fill 256 pixels.
    bar_width_ = Round_To<int>(static_cast<double>(graph.width()) / bar_count_);
    // The first cover comes from the constructor, so front() is valid here; added covers copy its
    // fill and border.
    Picture_Box::Overlay_Item cover = Pic_Graph->Overlay(covers_.front());
    for (int i = 0; i < bar_count_; ++i) {
        if (i >= static_cast<int>(covers_.size()))
            covers_.push_back(Pic_Graph->Add_Overlay(cover));
        Paint_Strip(norm_strip_, i);
        cover.X1 = static_cast<double>(i) * bar_width_;
        cover.X2 = cover.X1 + bar_width_;
        cover.Y1 = 0;
        cover.Y2 = Cover_Height();
        cover.Visible = true;
        Pic_Graph->Set_Overlay(covers_[static_cast<size_t>(i)], cover);
    }
    // Every strip is normal again: the next Select_Bar paints its strip afresh.
    selection_valid_ = false;
    bars_laid_out_for_ = graph.size();
}

void cnt_m2d_Slice::Draw_Bars()
{
    for (int i = 0; i < bar_count_; ++i)
        Draw_Bar(static_cast<int16_t>(i));
}

// Slides the bar's cover until its lower edge sits at the level of the stored value. In a graph
// 200 pixels high the base line is at 188 and the cover is 400 high. On the 255 scale the value
// 255 lifts it by 186, so top is 188 - 186 - 400 = -398 and the lower edge lies at y 2. Value 0
// gives -212 and an edge at 188, which leaves 12 pixels of strip in view.
void cnt_m2d_Slice::Draw_Bar(int16_t Bar_No)
{
    if (Bar_No < 0 || Bar_No >= bar_count_)
        return;
    const int index = covers_[static_cast<size_t>(Bar_No)];
    Picture_Box::Overlay_Item cover = Pic_Graph->Overlay(index);
    const double height = cover.Y2 - cover.Y1;
    // Taken from the graph as it is now: a resize moves the base line.
    const double pixels_per_unit = full_scale_ > 0 ? std::max(Base_Line_Y() - 2, 0) / full_scale_ : 0.0;
    const int lift = Round_To<int>(values_[static_cast<size_t>(Bar_No)] * pixels_per_unit);
    const int top = Saturate_To<int16_t>(static_cast<double>(Base_Line_Y()) - lift - height);
    if (Round_To<int>(cover.Y1) == top)
        return;
    cover.Y1 = top;
    cover.Y2 = top + height;
    Pic_Graph->Set_Overlay(index, cover);
}

void cnt_m2d_Slice::Set_Max_Value(double Max_Val)
{
    // From now on bars span raw 0-255 up to two pixels below the top; a graph
    // too low for a base line above y 2 shows no bar heights.
    full_scale_ = 255.0;
    // Halves go to the even number, so 12.5 is shown as 12.
    lbl_Unit_1->setText(Number_Text(Round_Half_Even(Max_Val)));
}

void cnt_m2d_Slice::Set_Min_Value(double Min_Val)
{
    // Rounding goes towards minus infinity: -0.5 becomes -1.
    const QString number = Number_Text(std::floor(Min_Val));
    if (Metrics_At_96_Dpi(font()).horizontalAdvance(number) > lbl_Unit_2->width()) {
        lbl_Unit_2->setFont(Vb_Font("Arial", 9, false));
        lbl_Unit_2->setText(QStringLiteral("..."));
        lbl_Unit_2->setToolTip(QStringLiteral("    ") + number + QStringLiteral("    "));
    } else {
        // The bold font is set again because an earlier long number may have switched the label to
        // the plain one.
        lbl_Unit_2->setFont(Vb_Font("Arial", 9, true));
        lbl_Unit_2->setText(number);
    }
}

void cnt_m2d_Slice::Set_Bar_Value(int16_t Bar_No, int16_t Value)
{
    // The limit is the table's size, not the bar count: after Set_Bars(16) index 16 is stored too,
    // though no bar draws it.
    if (Bar_No < 0 || Bar_No >= static_cast<int>(values_.size()))
        return;
    values_[static_cast<size_t>(Bar_No)] = Value;
}

// Moves the highlight by repainting strips; the covers are not touched, so the heights stay.
// Selecting the bar that is already highlighted redraws its height instead.
void cnt_m2d_Slice::Select_Bar(int16_t Bar_No)
{
    if (Bar_No < 0 || Bar_No >= bar_count_)
        return;
    if (Bar_No == selected_bar_ && selection_valid_) {
        Draw_Bar(Bar_No);
        return;
    }
    Paint_Strip(sel_strip_, Bar_No);
    // The flag also vouches for the old index: Layout_Bars clears it whenever the count changes,
    // so selected_bar_ cannot lie past the last bar here.
    if (selection_valid_)
        Paint_Strip(norm_strip_, selected_bar_);
    selected_bar_ = Bar_No;
    selection_valid_ = true;
    Pic_Graph->Refresh();
}

void cnt_m2d_Slice::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout_Controls();
}

void cnt_m2d_Slice::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Layout_Controls();
}
