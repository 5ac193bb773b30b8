#pragma once
// Small setters for the tuning screen's controls that change a control only
// when the new value differs: the screen sets most of them on every frame,
// and an unchanged control must cost nothing.
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "platform/vb_color.h"

inline void Set_Shown(QWidget* widget, bool shown)
{
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

inline void Set_Back_Colour(QWidget* widget, const QColor& colour)
{
    if (widget->autoFillBackground() && widget->palette().color(QPalette::Window) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

inline void Set_Back_Colour(QWidget* widget, uint32_t bbggrr) { Set_Back_Colour(widget, Vb_Color(bbggrr)); }
// Qt::white would otherwise be taken for the number 3 (&HBBGGRR: black).
inline void Set_Back_Colour(QWidget* widget, Qt::GlobalColor colour) { Set_Back_Colour(widget, QColor(colour)); }

inline void Set_Text_Colour(QWidget* widget, const QColor& colour)
{
    if (widget->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

inline void Set_Label_Text(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void Move_To(QWidget* widget, int x, int y)
{
    if (widget->x() != x || widget->y() != y)
        widget->move(x, y);
}

inline void Set_Point_Size(QWidget* widget, double points)
{
    const double size = points > 0 ? points : 1;
    if (widget->font().pointSizeF() == size)
        return;
    QFont font = widget->font();
    font.setPointSizeF(size);
    widget->setFont(font);
}

// A label of the map screens as laid out: its text, place and point size.
inline QLabel* Make_Label(QWidget* parent, const QString& text, const QRect& place, double points = 9,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(align);
    Set_Point_Size(label, points);
    return label;
}
