/*
 * Keeps a label's colours, font, caption and geometry in step with what the panel's ticks set, and
 * skips repeated colour and size settings. Colour setters store the packed value and go through
 * Apply_Palette, which rebuilds the palette from the stored fields. Font and caption setters go
 * through the fitted-text helpers, which hold the designed size apart from the drawn one. A click
 * is put together from a press and its release. The two free functions at the end place any widget
 * and update picture box overlays.
 */
#include "live_panel/panel_label.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

Panel_Label::Panel_Label(QWidget* parent, const QString& caption) : QLabel(caption, parent)
{
    Apply_Palette();
}

void Panel_Label::Set_Back_Color(uint32_t bbggrr)
{
    // back_ keeps its colour through Set_Transparent, so setting that same colour again must still
    // get past this test to make the label opaque.
    if (back_ == bbggrr && !transparent_)
        return; // a tick sets the same colours again and again
    back_ = bbggrr;
    transparent_ = false;
    Apply_Palette();
}

void Panel_Label::Set_Transparent()
{
    transparent_ = true;
    Apply_Palette();
}

void Panel_Label::Set_Fore_Color(uint32_t bbggrr)
{
    if (fore_ == bbggrr)
        return;
    fore_ = bbggrr;
    Apply_Palette();
}

void Panel_Label::Apply_Palette()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Vb_Color(fore_));
    palette.setColor(QPalette::Window, Vb_Color(back_));
    setPalette(palette);
    setAutoFillBackground(!transparent_);
}

void Panel_Label::Set_Border(bool single)
{
    setFrameStyle(single ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    setLineWidth(1);
}

void Panel_Label::Set_Font(const QString& family, double point_size, bool bold)
{
    const QFont font = Vb_Font(family, point_size, bold);
    setFont(font);
    // setFont has just put the designed size on the widget, so a fitted label has to be fitted
    // again from that size.
    if (Fits_Its_Text(this))
        Set_Fitted_Font_Size(this, font.pointSizeF());
}

void Panel_Label::Set_Font_Size(double point_size)
{
    // Qt takes only point sizes above 0, so 0 and -3 both become 1, while 0.5 stays 0.5.
    const double size = point_size > 0 ? point_size : 1;
    if (Fits_Its_Text(this)) {
        // A tick sets the header's size again and again; its text is fitted
        // whenever the text or the label's room changes.
        if (Designed_Font_Size(this) == size)
            return;
        Set_Fitted_Font_Size(this, size);
        return;
    }
    QFont f = font();
    f.setPointSizeF(size);
    setFont(f);
}

double Panel_Label::Font_Size() const { return Designed_Font_Size(this); }

void Panel_Label::Fit_Text() { Set_Fitted_Font_Size(this, Designed_Font_Size(this)); }

void Panel_Label::Set_Caption(const QString& caption) { Set_Fitted_Text(this, caption); }

void Panel_Label::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Fit_Font_To_Text(this);
}

void Panel_Label::paintEvent(QPaintEvent* event)
{
    // A label the kept text cannot draw paints itself, its frame with it.
    if (!Kept_Label_Text::Can_Paint(*this)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Most labels have no border, and asking the style for none costs more
    // than the text.
    if (frameShape() != QFrame::NoFrame)
        drawFrame(&painter);
    kept_text_.Paint(*this, painter);
}

void Panel_Label::Place(double left, double top, double width, double height)
{
    Place_Widget(this, left, top, width, height);
}

void Panel_Label::mousePressEvent(QMouseEvent* event)
{
    // Each press overwrites the flag, so pressing another button while the left one is held
    // cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void Panel_Label::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, with pressed_ already cleared, so a slot finds no press pending.
    if (click)
        emit Clicked();
}

void Place_Widget(QWidget* widget, double left, double top, double width, double height)
{
    if (!widget)
        return;
    const int w = Round_To<int>(width);
    const int h = Round_To<int>(height);
    // Position and size are rounded separately: left 0.4 and width 10.4 give 0 and 10, so the
    // right edge lies at 10 although 10.8 would round to 11.
    widget->setGeometry(Round_To<int>(left), Round_To<int>(top), w > 0 ? w : 0, h > 0 ? h : 0);
}

void Set_Overlay_If_Changed(Picture_Box* box, int index, const Picture_Box::Overlay_Item& item)
{
    if (!box || index < 0 || index >= box->Overlay_Count())
        return;
    const Picture_Box::Overlay_Item& now = box->Overlay(index);
    // The comparison goes field by field, so a field added to Overlay_Item must be added here too,
    // or a change in it alone would not reach the box.
    const bool same = now.Shape == item.Shape && now.X1 == item.X1 && now.Y1 == item.Y1 && now.X2 == item.X2
                      && now.Y2 == item.Y2 && now.Border == item.Border && now.Border_Width == item.Border_Width
                      && now.Filled == item.Filled && now.Fill == item.Fill && now.Invert == item.Invert
                      && now.Visible == item.Visible;
    if (!same)
        box->Set_Overlay(index, item);
}
