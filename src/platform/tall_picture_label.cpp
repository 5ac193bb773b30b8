#include "platform/tall_picture_label.h"

#include <algorithm>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>

const QPixmap& Tall_Picture_Label::Shown_Picture(const QSize& size)
{
    const QPixmap shown = pixmap();
    if (!hasScaledContents())
        return scaled_ = shown;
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
    for (int top = 0; top < shown.height(); top += Band_Rows) {
        const int rows = std::min(Band_Rows, shown.height() - top);
        painter.drawPixmap(shown.x(), shown.y() + top, picture, shown.x() - aligned.x(), shown.y() - aligned.y() + top,
                           shown.width(), rows);
    }
}
