#include "map_screens/cached_label_text.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

void Cached_Label_Text::Attach(QLabel* label)
{
    if (pictures_.count(label) != 0)
        return;
    pictures_[label] = Picture{};
    label->installEventFilter(this);
    connect(label, &QObject::destroyed, this, [this](QObject* gone) { pictures_.erase(gone); });
}

bool Cached_Label_Text::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    auto* label = qobject_cast<QLabel*>(watched);
    const auto found = pictures_.find(watched);
    // Only plain text is painted here; a picture or rich text is the label's own.
    if (!label || found == pictures_.end() || label->text().isEmpty() || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return false;
    Picture& picture = found->second;
    const QColor colour = label->palette().color(label->foregroundRole());
    const QRect area = label->contentsRect();
    const qreal ratio = label->devicePixelRatioF();
    const int alignment = static_cast<int>(label->alignment());
    if (picture.Pixels.isNull() || picture.Text != label->text() || picture.Font != label->font()
        || picture.Colour != colour || picture.Alignment != alignment || picture.Size != area.size()
        || picture.Ratio != ratio) {
        picture.Text = label->text();
        picture.Font = label->font();
        picture.Colour = colour;
        picture.Alignment = alignment;
        picture.Size = area.size();
        picture.Ratio = ratio;
        picture.Pixels = QPixmap(area.size() * ratio);
        picture.Pixels.setDevicePixelRatio(ratio);
        picture.Pixels.fill(Qt::transparent);
        QPainter painter(&picture.Pixels);
        painter.setFont(picture.Font);
        painter.setPen(colour);
        painter.drawText(QRect(QPoint(0, 0), area.size()), alignment, picture.Text);
    }
    QPainter painter(label);
    painter.drawPixmap(area.topLeft(), picture.Pixels);
    return true;
}
