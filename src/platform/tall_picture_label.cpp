/*
 * Paints a label's picture in bands, keeping a stretched copy between paints, and hands the cases
 * it does not cover to QLabel.
 */
#include "platform/tall_picture_label.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>

#include "platform/band_drawing.h"

const QPixmap& Tall_Picture_Label::Shown_Picture(const QSize& size)
{
    const QPixmap shown = pixmap();
    if (!hasScaledContents())
        return scaled_ = shown;
    // Smooth scaling is costly, so it is repeated only when the picture or the size differs from
    // the last time.
    if (scaled_from_ != shown.cacheKey() || scaled_.size() != size) {
        scaled_ = shown.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_from_ = shown.cacheKey();
    }
    return scaled_;
}

void Tall_Picture_Label::paintEvent(QPaintEvent* event)
{
    // Text, a disabled look or a scaled screen: the plain label's way.
    if (pixmap().isNull() || !text().isEmpty() || !isEnabled() || devicePixelRatio() != 1.0
        || pixmap().devicePixelRatio() != 1.0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect contents = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QPixmap& picture = Shown_Picture(contents.size());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const QRect aligned = QStyle::alignedRect(QGuiApplication::layoutDirection(), align, picture.size(), contents);
    const QRect shown = aligned.intersected(contents);
    // The offset is the part cut off at the top left: a picture 500 high, centred in 200, starts
    // at -150, so 150 is passed.
    Draw_In_Bands(painter, shown, picture, shown.topLeft() - aligned.topLeft());
}
