#pragma once
// Records each text a label is painted with, as the user saw them in turn.
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QStringList>

class Label_Recorder : public QObject {
public:
    // keep_empty false: an empty label (nothing to read) is not recorded.
    explicit Label_Recorder(QLabel* label, bool keep_empty = true) : label_(label), keep_empty_(keep_empty)
    {
        label->installEventFilter(this);
    }
    ~Label_Recorder() override { label_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QString text = label_->text();
        if (event->type() == QEvent::Paint && (keep_empty_ || !text.isEmpty()) && (Texts.isEmpty() || Texts.last() != text))
            Texts << text;
        return false;
    }
    QStringList Texts;

private:
    QLabel* label_;
    bool keep_empty_;
};
