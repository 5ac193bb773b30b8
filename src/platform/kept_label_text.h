#pragma once
// A plain-text label's text painted from a picture of it, kept while the
// text, font, colour, alignment and room stay. A label that stands over
// something redrawn on every frame (a graph, a needle, a value beside it) is
// painted again each time, and laying its text out afresh is most of what
// that costs. The picture is drawn as the label draws its text and laid over
// what lies below it: the pixels are the label's own.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QPainter;

class Kept_Label_Text {
public:
    // When the picture is made: at the first paint, or at the second paint
    // of the same text (a read-out whose text changes at every paint would
    // only make pictures it never uses again).
    enum class Keep { At_Once, When_Painted_Twice };
    explicit Kept_Label_Text(Keep keep) : keep_(keep) {}

    // Draws the label's text with `painter` (on the label, its frame drawn)
    // and returns true; false when the label must paint itself: no plain
    // text, disabled, or a picture would not be drawn the same way.
    bool Paint(const QLabel& label, QPainter& painter);
    // Whether Paint would draw the label's text (before anything is drawn:
    // a label that paints itself draws its frame too).
    static bool Can_Paint(const QLabel& label);

private:
    struct Key {
        QString Text;
        QFont Font;
        QColor Colour;
        int Flags = 0;
        QSize Size;
        qreal Ratio = 0;
        int Dpi = 0;
        bool operator==(const Key& other) const = default;
    };

    Keep keep_;
    Key key_;
    bool painted_once_ = false;
    bool unusable_ = false; // no picture can be drawn the same way
    QPixmap picture_;
};
