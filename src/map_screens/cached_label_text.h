#pragma once
// Paints plain-text labels from a picture of their text that is kept until
// the text, font, colour, alignment or size changes (platform/kept_label_text.h),
// for labels of the plain QLabel kind: a label that stands over a graph is
// painted again with every change of a bar under it.
#include <map>
#include <QObject>

#include "platform/kept_label_text.h"

class QLabel;

class Cached_Label_Text : public QObject {
    Q_OBJECT
public:
    explicit Cached_Label_Text(QObject* parent) : QObject(parent) {}
    // From now on the label paints through this object (once, however often asked).
    void Attach(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<const QObject*, Kept_Label_Text> texts_;
};
