#include "live_panel/panel_label.h"

#include <algorithm>
#include <cmath>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QStyle>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// Where a label that fits its text keeps the size it was designed with.
constexpr const char* Designed_Size_Property = "panel_designed_point_size";
constexpr double Smallest_Point_Size = 1;
constexpr double Size_Step = 0.25;

// The room the label gives its text across with this font: its inside less
// the margins, and less the indent that QLabel keeps from a border on the
// side the text is aligned to.
double Room_Across(const QLabel* label, const QFont& font)
{
    const int margin = label->margin();
    double room = label->contentsRect().width() - 2.0 * margin;
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            room -= indent;
        if (align & Qt::AlignRight)
            room -= indent;
    }
    return room;
}

double Room_Down(const QLabel* label) { return label->contentsRect().height() - 2.0 * label->margin(); }

bool Fits(const QLabel* label, const QFont& font, const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(text) <= Room_Across(label, font)
           && metrics.tightBoundingRect(text).height() <= Room_Down(label);
}

} // namespace

Panel_Label::Panel_Label(QWidget* parent, const QString& caption) : QLabel(caption, parent)
{
    Apply_Palette();
}

void Panel_Label::Set_Back_Color(uint32_t bbggrr)
{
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
    if (property(Designed_Size_Property).isValid())
        Set_Fitted_Font_Size(this, font.pointSizeF());
}

void Panel_Label::Set_Font_Size(double point_size)
{
    const double size = point_size > 0 ? point_size : 1;
    if (property(Designed_Size_Property).isValid()) {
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

void Panel_Label::Place(double left, double top, double width, double height)
{
    Place_Widget(this, left, top, width, height);
}

void Panel_Label::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void Panel_Label::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit Clicked();
}

void Set_Fitted_Font_Size(QLabel* label, double points)
{
    if (!label)
        return;
    label->setProperty(Designed_Size_Property, std::isfinite(points) && points > 0 ? points : Smallest_Point_Size);
    Fit_Font_To_Text(label);
}

double Designed_Font_Size(const QLabel* label)
{
    if (!label)
        return 0;
    const QVariant designed = label->property(Designed_Size_Property);
    return designed.isValid() ? designed.toDouble() : label->font().pointSizeF();
}

void Set_Fitted_Text(QLabel* label, const QString& text)
{
    if (!label || label->text() == text)
        return;
    label->setText(text);
    Fit_Font_To_Text(label);
}

void Fit_Font_To_Text(QLabel* label)
{
    if (!label)
        return;
    const QVariant designed = label->property(Designed_Size_Property);
    if (!designed.isValid())
        return;
    const QString text = label->text();
    QFont font = label->font();
    double size = designed.toDouble();
    font.setPointSizeF(size);
    if (!Fits(label, font, text)) {
        // Straight to about the size the room allows, then down a step at a time.
        const QFontMetricsF metrics(font);
        const double advance = metrics.horizontalAdvance(text);
        const double across = advance > 0 ? Room_Across(label, font) / advance : 1.0;
        const double ink = metrics.tightBoundingRect(text).height();
        const double down = ink > 0 ? Room_Down(label) / ink : 1.0;
        const double share = std::clamp(std::min(across, down), 0.0, 1.0);
        size = std::max(std::floor(size * share / Size_Step) * Size_Step, Smallest_Point_Size);
        font.setPointSizeF(size);
        while (size > Smallest_Point_Size && !Fits(label, font, text)) {
            size = std::max(size - Size_Step, Smallest_Point_Size);
            font.setPointSizeF(size);
        }
    }
    if (label->font() != font)
        label->setFont(font);
}

void Place_Widget(QWidget* widget, double left, double top, double width, double height)
{
    if (!widget)
        return;
    const int w = Round_To<int>(width);
    const int h = Round_To<int>(height);
    widget->setGeometry(Round_To<int>(left), Round_To<int>(top), w > 0 ? w : 0, h > 0 ? h : 0);
}

void Set_Overlay_If_Changed(Picture_Box* box, int index, const Picture_Box::Overlay_Item& item)
{
    if (!box || index < 0 || index >= box->Overlay_Count())
        return;
    const Picture_Box::Overlay_Item& now = box->Overlay(index);
    const bool same = now.Shape == item.Shape && now.X1 == item.X1 && now.Y1 == item.Y1 && now.X2 == item.X2
                      && now.Y2 == item.Y2 && now.Border == item.Border && now.Border_Width == item.Border_Width
                      && now.Filled == item.Filled && now.Fill == item.Fill && now.Invert == item.Invert
                      && now.Visible == item.Visible;
    if (!same)
        box->Set_Overlay(index, item);
}
