/*
 * Takes over the painting of attached labels through an event filter: a paint event is answered
 * from the text kept for that label, or left to the label itself.
 */
#include "map_screens/cached_label_text.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

void Cached_Label_Text::Attach(QLabel* label)
{
    if (texts_.count(label) != 0)
        return;
    texts_.emplace(label, Kept_Label_Text(Kept_Label_Text::Keep::At_Once));
    label->installEventFilter(this);
    connect(label, &QObject::destroyed, this, [this](QObject* gone) { texts_.erase(gone); });
}

bool Cached_Label_Text::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    auto* label = qobject_cast<QLabel*>(watched);
    const auto found = texts_.find(watched);
    // A frame is the label's own to draw.
    if (!label || found == texts_.end() || label->frameStyle() != QFrame::NoFrame)
        return false;
    QPainter painter(label);
    if (found->second.Paint(*label, painter))
        return true;
    // The painter must be closed first, because the label now opens its own on the same widget.
    painter.end();
    return false;
}
