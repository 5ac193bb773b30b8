/*
 * Draws the bar row as shapes on one surface that fills the control. A stored maximum adds copies
 * of the hidden shape 0 until there are enough bars; a stored value then places and colours them.
 * The maximum therefore has to come first, and after a resize the bars keep their old places until
 * the next value is stored.
 */
#include "controls/user_ratio.h"

#include <algorithm>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

constexpr uint32_t Template_Fill = 0x00FFC0C0; // light blue
constexpr uint32_t Lit_Fill = 0x000000FF;      // red
constexpr int Row_Left = 5;
constexpr int Row_Top = 3;

} // namespace

User_Ratio::User_Ratio(QWidget* parent) : Value_Gauge(parent)
{
    pic_Surface = new Picture_Box(this);
    pic_Surface->Set_Border(false);
    pic_Surface->Set_Back_Color(Qt::white);
    pic_Surface->setGeometry(0, 0, width(), height());

    Picture_Box::Overlay_Item bar;
    bar.Shape = Picture_Box::Overlay_Item::Kind::Rectangle;
    bar.X1 = bar.X2 = Row_Left;
    bar.Y1 = bar.Y2 = Row_Top;
    bar.Filled = true;
    bar.Fill = Vb_Color(Template_Fill);
    bar.Visible = false;
    pic_Surface->Add_Overlay(bar);
}

int User_Ratio::Bar_Count() const { return pic_Surface->Overlay_Count() - 1; }

void User_Ratio::Load_Bars()
{
    // The copies start as a point at the row's corner; Paint_Bars gives them their size.
    Picture_Box::Overlay_Item bar = pic_Surface->Overlay(0);
    bar.Visible = true;
    while (Bar_Count() < max_)
        pic_Surface->Add_Overlay(bar);
}

void User_Ratio::Paint_Bars()
{
    if (max_ < 1)
        return; // no maximum yet: no bars to lay out
    // The pitch from bar to bar: a width of 200 and a maximum of 10 give 20 - 1 = 19, so bar 1
    // spans 5 to 23 and bar 2 starts at 24.
    const int w = Round_To<int>(static_cast<double>(width()) / max_ - 1);
    const int high = height() - 6;
    for (int i = 1; i <= max_ && i <= Bar_Count(); ++i) {
        Picture_Box::Overlay_Item bar = pic_Surface->Overlay(i);
        bar.X1 = w * (i - 1) + Row_Left;
        bar.Y1 = Row_Top;
        // A row too narrow or too low for its bars leaves them empty.
        bar.X2 = bar.X1 + std::max(0, w - 1);
        bar.Y2 = bar.Y1 + std::max(0, high);
        if (i <= value_)
            bar.Fill = Vb_Color(Lit_Fill);
        pic_Surface->Set_Overlay(i, bar);
    }
}

void User_Ratio::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    pic_Surface->setGeometry(0, 0, width(), height());
}
