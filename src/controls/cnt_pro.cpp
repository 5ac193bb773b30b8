/*
 * Shows progress as a coloured label that is widened inside a bordered box. Set_Max only stores
 * the scale; Set_Value clamps the number and has Draw_Progress work out the label's width. Set the
 * scale first, because Set_Value clamps against the Max in force at that moment.
 */
#include "controls/cnt_pro.h"

#include <algorithm>
#include <QLabel>
#include <QPalette>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

cnt_Pro::cnt_Pro(QWidget* parent) : QWidget(parent)
{
    pic_Pro = new Picture_Box(this);
    pic_Pro->Set_Border(true);
    pic_Pro->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    pic_Pro->Set_Back_Color(System_Window_Color());

    lbl_Pro = new QLabel(pic_Pro);
    lbl_Pro->setAutoFillBackground(true);
    lbl_Pro->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The explicit QColor matters: a bare Qt::black is an enum and would pick the packed uint32_t
    // overload.
    Set_Color(QColor(Qt::black));
    lbl_Pro->setGeometry(pic_Pro->contentsRect().x(), pic_Pro->contentsRect().y(), 0, 0);
    Lay_Out_Box();
}

void cnt_Pro::Set_Max(int32_t Max_Value) { Max = Max_Value; }

// While Max is 0 every number becomes 0; the drawing then stores 1, so a second call with 7 writes
// back 1 and fills the box.
void cnt_Pro::Set_Value(int32_t& Val_Value)
{
    if (Val_Value < 0)
        Val_Value = 0;
    if (Val_Value > Max)
        Val_Value = Max;
    Value = Val_Value;
    Draw_Progress();
}

void cnt_Pro::Set_Color(uint32_t Color) { Set_Color(Vb_Color(Color)); }

void cnt_Pro::Set_Color(const QColor& Color)
{
    QPalette palette = lbl_Pro->palette();
    palette.setColor(QPalette::Window, Color.isValid() ? Color : QColor(Qt::black));
    lbl_Pro->setPalette(palette);
}

void cnt_Pro::Draw_Progress()
{
    if (Max == 0)
        Max = 1;
    const QRect inner = pic_Pro->contentsRect();
    int width = 0;
    if (Value != 0) {
        // The step per unit is kept in single precision, as the bar always measured it.
        const float step = static_cast<float>(inner.width()) / static_cast<float>(Max);
        // An inner width of 200 with Max 300 and Value 150 gives 0.667 x 150, a bar of 100 pixels.
        width = Round_To<int>(static_cast<double>(step) * static_cast<double>(Value));
        // Only a negative full scale could leave the box; keep the bar inside it.
        width = std::clamp(width, 0, std::max(inner.width(), 0));
    }
    lbl_Pro->setGeometry(inner.x(), inner.y(), width, std::max(inner.height(), 0));
}

void cnt_Pro::Lay_Out_Box() { pic_Pro->setGeometry(0, 0, width(), height()); }

void cnt_Pro::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Lay_Out_Box(); // the bar keeps its width until the next value
}

void cnt_Pro::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Lay_Out_Box();
}
