/*
 * Paints a label's plain text from a cached pixmap and lays the text out again only when something
 * that shapes it changes. Paint first checks that the label qualifies, then works out the text
 * rectangle and flags as QLabel would, and compares them with the stored key. Depending on the
 * keep mode and the screen's resolution it then draws the picture or the text directly. A false
 * result means that nothing was drawn.
 */
#include "platform/kept_label_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace {

// Whether QLabel draws the text in one call of the style's text drawing
// (rather than through a text document or with a picture).
bool Plain_Text_Label(const QLabel& label)
{
    const QString text = label.text();
    if (text.isEmpty() || !label.pixmap().isNull() || !label.isEnabled() || label.buddy() != nullptr)
        return false;
    if (label.textFormat() == Qt::RichText || label.textFormat() == Qt::MarkdownText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return false;
    const Qt::TextInteractionFlags editing = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return (label.textInteractionFlags() & editing) == 0;
}

// The rectangle QLabel gives its text: inside its margin, and inside the
// indent a frame brings on the sides it is aligned to.
QRect Text_Rect(const QLabel& label, Qt::Alignment visual)
{
    QRect area = label.contentsRect();
    const int margin = label.margin();
    area.adjust(margin, margin, -margin, -margin);
    int indent = label.indent();
    // A negative indent means automatic, and counts only with a frame: an "x" 8 pixels wide and a
    // margin of 1 give 8 / 2 - 1 = 3.
    if (indent < 0 && label.frameWidth() != 0)
        indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        if (visual & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        if (visual & Qt::AlignRight)
            area.setRight(area.right() - indent);
        if (visual & Qt::AlignTop)
            area.setTop(area.top() + indent);
        if (visual & Qt::AlignBottom)
            area.setBottom(area.bottom() - indent);
    }
    return area;
}

} // namespace

bool Kept_Label_Text::Can_Paint(const QLabel& label)
{
    // The key holds only the brush's colour, so a gradient or pattern could change without the
    // picture being redrawn.
    return Plain_Text_Label(label) && label.palette().brush(label.foregroundRole()).style() == Qt::SolidPattern;
}

bool Kept_Label_Text::Paint(const QLabel& label, QPainter& painter)
{
    if (!Can_Paint(label))
        return false;
    const QBrush brush = label.palette().brush(label.foregroundRole());
    const QString text = label.text();
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    Qt::Alignment align = label.alignment();
    if (label.wordWrap())
        align |= Qt::Alignment(Qt::TextWordWrap);
    const Qt::Alignment visual = QStyle::visualAlignment(direction, align);
    const QRect area = Text_Rect(label, visual);
    // True keeps the label from painting the text itself.
    if (area.isEmpty())
        return true; // nothing of the text shows
    const int flags = static_cast<int>(visual)
                      | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    const Key key{text, label.font(), brush.color(), flags, area.size(), label.devicePixelRatioF(), label.logicalDpiY()};
    // The position is not part of the key, so a label that only moves keeps its picture. Any other
    // change also starts the count of paints again.
    if (key != key_) {
        key_ = key;
        picture_ = QPixmap();
        painted_once_ = false;
        unusable_ = false;
    }

    const QPen pen = painter.pen();
    const QPen text_pen(brush, pen.widthF());
    // With When_Painted_Twice the first paint of a key draws directly and the second makes the
    // picture.
    if (picture_.isNull() && !unusable_ && (keep_ == Keep::At_Once || painted_once_)) {
        // Sized in device pixels: an area of 100 x 20 at ratio 2 needs 200 x 40, while the
        // painting below stays in label coordinates.
        picture_ = QPixmap(area.size() * key.Ratio);
        picture_.setDevicePixelRatio(key.Ratio);
        // A picture takes its fonts at the screen's resolution: a label on
        // another screen draws its text itself.
        if (picture_.logicalDpiX() != label.logicalDpiX() || picture_.logicalDpiY() != label.logicalDpiY()) {
            picture_ = QPixmap();
            // Remembered until the key changes, so later paints skip the attempt and go straight
            // to drawing the text.
            unusable_ = true;
        } else {
            // A new pixmap's content is undefined, and what lies below the label has to show
            // through.
            picture_.fill(Qt::transparent);
            QPainter text_painter(&picture_);
            text_painter.setFont(key.Font);
            text_painter.setPen(text_pen);
            text_painter.drawText(QRect(QPoint(0, 0), area.size()), flags, text);
        }
    }
    painted_once_ = true;
    if (!picture_.isNull()) {
        painter.drawPixmap(area.topLeft(), picture_);
        return true;
    }
    painter.setPen(text_pen);
    painter.drawText(area, flags, text);
    painter.setPen(pen);
    return true;
}
