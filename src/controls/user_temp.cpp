/*
 * Paints the left part of a fixed colour scale onto a white graph area. Each stored value clears
 * the area and copies a strip as long as the value times the width of one unit. A new maximum or a
 * resize does not call Draw_Graph, so the strip follows at the next stored value. The hidden Pic
 * only holds the scale that the strip is copied from.
 */
#include "controls/user_temp.h"

#include <algorithm>
#include <iterator>
#include <QPainter>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

const QImage& User_Temp::Scale_Image()
{
    // Built at the first call and shared by all gauges after that.
    static const QImage scale = [] {
        // Graded column by column so both ends keep their exact colours.
        struct Stop {
            double At;
            QColor Colour;
        };
        const Stop stops[] = {{0.0, QColor(18, 88, 160)},
                              {0.35, QColor(140, 190, 230)}, // light blue
                              {0.65, QColor(250, 240, 170)}, // pale yellow
                              {1.0, QColor(198, 56, 56)}};
        QImage image(200, 25, QImage::Format_RGB32);
        QPainter painter(&image);
        for (int x = 0; x < image.width(); ++x) {
            const double at = static_cast<double>(x) / (image.width() - 1);
            // Finds the stop that ends the column's section. For a position of 0.5 it passes 0.35
            // and stays at 0.65, so t is 0.15 / 0.3 = 0.5, midway between the two colours. The
            // bound on i keeps it on the last stop at most.
            size_t i = 1;
            while (i + 1 < std::size(stops) && at > stops[i].At)
                ++i;
            const Stop& from = stops[i - 1];
            const Stop& to = stops[i];
            const double t = (at - from.At) / (to.At - from.At);
            painter.setPen(Mixed_Color(from.Colour, to.Colour, t));
            painter.drawLine(x, 0, x, image.height() - 1);
        }
        return image;
    }();
    return scale;
}

User_Temp::User_Temp(QWidget* parent) : Value_Gauge(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    Pic = new Picture_Box(this);
    Pic->Set_Border(false);
    Pic->Set_Picture(Scale_Image());
    Pic->Set_Auto_Size(true);
    Pic->hide();

    Pic_Graph = new Picture_Box(this);
    Pic_Graph->Set_Border(false);
    Pic_Graph->Set_Back_Color(Qt::white);
    Pic_Graph->Set_Scale_Mode(Picture_Box::Scale_Unit::Twips);
    Pic_Graph->setGeometry(0, 0, width(), height());
}

void User_Temp::Draw_Graph()
{
    Pic_Graph->Cls();
    if (max_ < 1)
        return; // no maximum yet: an empty gauge
    // Rounded before it is multiplied, so a full strip can differ slightly from the width: 3000
    // twips over a maximum of 7 give 429 a unit and 3003 in all.
    const double unit = Round_Half_Even(Pixels_To_Twips(width()) / max_);
    // Copied unscaled, and never past the edges of the stored scale.
    const QImage& scale = Pic->Picture();
    // In a gauge wider than the scale, the strip ends where the scale does, even at the maximum.
    const double strip = std::min(value_ * unit, Pixels_To_Twips(scale.width()));
    const double high = std::min(Pic_Graph->Scale_Height(), Pixels_To_Twips(scale.height()));
    if (strip <= 0 || high <= 0)
        return;
    Pic_Graph->Paint_Picture(scale, 0, 0, strip, high, 0, 0, strip, high);
}

void User_Temp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The host sizes the control after creating it: the gauge area follows.
    Pic_Graph->setGeometry(0, 0, width(), height());
}
