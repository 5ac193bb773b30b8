#pragma once
// Paints plain-text labels from a picture of their text that is kept until
// the text, font, colour, alignment or size changes. A label that stands over
// a graph is painted again with every change of a bar under it; laying its
// text out afresh each time is most of what that costs.
#include <map>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QString>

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
    struct Picture {
        QString Text;
        QFont Font;
        QColor Colour;
        int Alignment = 0;
        QSize Size;
        qreal Ratio = 0;
        QPixmap Pixels;
    };
    std::map<const QObject*, Picture> pictures_;
};
