#pragma once
// The numbers under a bar graph of 32 bars, each centred under the bar it
// names, whatever the font's widths: the strips' texts space their numbers
// with blanks, which no proportional face keeps in step with the bars.
#include <QRect>
#include <QString>

class QWidget;

enum class Axis_Scale {
    Cells,        // the number n stands under bar n
    Engine_Speed, // 250 rpm a bar from 0 under the first bar
    Even,         // the numbers spread evenly from the first bar to the last
};

// A strip at `place` (its left edge that of the graph's first bar), the
// numbers of `text` in the given points; bars `pitch` pixels apart.
QWidget* Make_Axis_Strip(QWidget* parent, const QRect& place, const QString& text, Axis_Scale scale, int pitch,
                         double points);
