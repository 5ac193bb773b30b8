/*
 * Draws a bar gauge by sliding a plain cover over a painted scale. The scale picture stays still
 * on the track, and the cover's left edge marks the value, so moving the cover right uncovers more
 * of the scale. Set_Value either hands a text to Cover_All or passes a changed number to
 * Draw_Value, which places the cover and picks the text colour from the scale. Both paths share
 * last_value_, which decides whether the next number is drawn.
 */
#include "controls/disp_panel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <QLabel>
#include <QPalette>

#include "core/picture_store.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// Shared by the panel's background and the cover, so the covered part of the scale blends into the
// panel.
constexpr uint32_t Panel_Blue = 0x00400000;
// No value on view: the next one is drawn whatever it is.
constexpr double No_Value = -1000;

} // namespace

// The nesting matters: the cover is a child of the track, so its position counts from the track's
// left edge and it is clipped there. Qt's parent chain owns the controls.
Disp_Panel::Disp_Panel(QWidget* parent) : QWidget(parent)
{
    pic_Back = new Picture_Box(this);
    pic_Back->Set_Border(false);
    pic_Back->Set_Back_Color(Vb_Color(Panel_Blue));

    lbl_Name = new QLabel(pic_Back);
    lbl_Name->setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 8.25, true));
    QPalette name_palette = lbl_Name->palette();
    name_palette.setColor(QPalette::WindowText, Qt::white);
    lbl_Name->setPalette(name_palette);

    lbl_Val = new QLabel(pic_Back);
    lbl_Val->setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 12, true));

    pic_Track = new Picture_Box(pic_Back);
    pic_Track->Set_Border(false);
    pic_Track->Set_Back_Color(Qt::white);

    lbl_Track = new Picture_Box(pic_Track);
    lbl_Track->Set_Border(false);
    lbl_Track->Set_Back_Color(Vb_Color(Panel_Blue));
    Layout_Controls();
}

void Disp_Panel::Set_Value(double Value, const QString& Text)
{
    if (!Text.isEmpty()) {
        Cover_All(Text);
        Set_Value_Color(Qt::white);
        return;
    }
    // Cover_All resets last_value_, so a number is drawn again after a text: with 50 drawn, then a
    // text, then 50, the last call doesn't stop here.
    if (Value == last_value_)
        return;
    last_value_ = Value;
    Draw_Value();
}

void Disp_Panel::Set_Name(const QString& Value) { lbl_Name->setText(Value); }

void Disp_Panel::Set_Pic(int16_t Value)
{
    // Value is the index into this table, so its order is part of what callers of Set_Pic rely on.
    static constexpr Picture_Id Scales[] = {Picture_Id::pic_Danger, Picture_Id::pic_Temperature_Inv,
                                            Picture_Id::pic_Voltage, Picture_Id::pic_AFR};
    if (Value >= 0 && Value < static_cast<int16_t>(std::size(Scales)))
        pic_Track->Paint_Picture(Stored_Picture(Scales[Value]), 0, 0, pic_Track->Scale_Width(),
                                 pic_Track->Scale_Height());
    Cover_All(QStringLiteral("..."));
}

// Leaves the text colour alone: Set_Value turns it white afterwards, while Set_Pic keeps the
// colour of the last drawing.
void Disp_Panel::Cover_All(const QString& text)
{
    last_value_ = No_Value;
    lbl_Track->move(0, 0);
    lbl_Val->setText(text);
}

void Disp_Panel::Draw_Value()
{
    const int track_width = pic_Track->width();
    // A maximum of 0 (or one that is not a number) leaves the scale covered.
    const double per_unit = max_ != 0 && std::isfinite(max_) ? track_width / max_ : 0.0;
    // With a track of 200 pixels and a maximum of 50, a unit is 4 pixels and a value of 30 puts
    // the cover at 120. The colour then comes from pixel 119, the last one uncovered; a value of
    // 60 gives 240 and is sampled at 199.
    const int x = Round_To<int>(per_unit * last_value_);
    if (x > 0) {
        lbl_Track->move(x, 0);
        // A value past the maximum takes the colour of the scale's end.
        const int sample = std::min(x, track_width) - 1;
        Set_Value_Color(pic_Track->Point(sample, pic_Track->Scale_Height() / 2.0));
    } else {
        lbl_Track->move(0, 0);
        Set_Value_Color(Qt::white);
    }
    lbl_Val->setText(Number_Text(last_value_) + unit_);
}

void Disp_Panel::Set_Value_Color(const QColor& colour)
{
    QPalette palette = lbl_Val->palette();
    palette.setColor(QPalette::WindowText, colour);
    lbl_Val->setPalette(palette);
}

void Disp_Panel::Layout_Controls()
{
    pic_Back->setGeometry(0, 0, width(), height());
    const int inner_width = pic_Back->width();
    const int inner_height = pic_Back->height();
    const int name_width = Round_To<int>(inner_width / 2.0);
    const int name_height = Round_To<int>(inner_height * 0.85);
    lbl_Name->setGeometry(3, 2, name_width, name_height);
    lbl_Val->setGeometry(name_width, 0, name_width, name_height);
    pic_Track->setGeometry(0, name_height, inner_width, std::max(0, inner_height - name_height));
    // The cover is as wide as the track, so at 0 it hides the whole scale. Here it is parked just
    // past the right edge; Draw_Value and Cover_All move it without changing its size.
    lbl_Track->setGeometry(pic_Track->width(), 0, pic_Track->width(), pic_Track->height());
}

void Disp_Panel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout_Controls();
}

void Disp_Panel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Layout_Controls();
}
