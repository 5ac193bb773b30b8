/*
 * Copies a picture unscaled in strips of at most Band_Rows rows; both overloads share one loop
 * that moves target and source down in step.
 */
#include "platform/band_drawing.h"

#include <algorithm>

namespace {

template <typename Draw>
void For_Each_Band(const QRect& target, QPoint from, Draw draw)
{
    for (int top = 0; top < target.height(); top += Band_Rows) {
        // The last band takes what is left: 40 rows give bands of 16, 16 and 8.
        const int rows = std::min(Band_Rows, target.height() - top);
        draw(QRect(target.x(), target.y() + top, target.width(), rows),
             QRect(from.x(), from.y() + top, target.width(), rows));
    }
}

} // namespace

void Draw_In_Bands(QPainter& painter, const QRect& target, const QImage& picture, QPoint from)
{
    For_Each_Band(target, from, [&](const QRect& band, const QRect& source) { painter.drawImage(band, picture, source); });
}

void Draw_In_Bands(QPainter& painter, const QRect& target, const QPixmap& picture, QPoint from)
{
    For_Each_Band(target, from, [&](const QRect& band, const QRect& source) { painter.drawPixmap(band, picture, source); });
}
