/*
 * Splits a text into numbers and gives each its own label, placed by turning the number or its
 * position into a bar and the bar into a pixel centre.
 */
#include "map_screens/axis_strip.h"

#include <algorithm>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include "map_screens/tuner_controls.h"
#include "platform/numeric.h"

namespace {

constexpr int Bars = 32;
constexpr double Rpm_Per_Bar = 250;

// The bar (1 = the first, real-valued) that number `index` of `count` names.
double Bar_Of(Axis_Scale scale, const QString& number, int index, int count)
{
    switch (scale) {
    case Axis_Scale::Cells: return number.toDouble();
    // 0 rpm gives bar 1 and 7750 rpm gives 1 + 31 = 32.
    case Axis_Scale::Engine_Speed: return 1 + number.toDouble() / Rpm_Per_Bar;
    case Axis_Scale::Even: break;
    }
    // The third of five numbers falls on 1 + 2 * 31 / 4 = 16.5, between two bars. A single number
    // takes bar 1, which avoids dividing by zero.
    return count > 1 ? 1 + static_cast<double>(index) * (Bars - 1) / (count - 1) : 1;
}

} // namespace

QWidget* Make_Axis_Strip(QWidget* parent, const QRect& place, const QString& text, Axis_Scale scale, int pitch,
                         double points)
{
    auto* strip = new QWidget(parent);
    strip->setGeometry(place);
    const QStringList numbers = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int i = 0; i < numbers.size(); ++i) {
        QLabel* label = Make_Label(strip, numbers[i], QRect(), points, Qt::AlignCenter);
        const int width = label->fontMetrics().horizontalAdvance(numbers[i]) + 4;
        // Bar 1 covers 0 to pitch, hence the half: at pitch 19 its centre is 9.5.
        const double centre = (Bar_Of(scale, numbers[i], i, static_cast<int>(numbers.size())) - 0.5) * pitch;
        // Whole within the strip: a number at either end leans inwards.
        const int left = std::clamp(Round_To<int>(centre - width / 2.0), 0, std::max(place.width() - width, 0));
        label->setGeometry(left, 0, width, place.height());
    }
    return strip;
}
