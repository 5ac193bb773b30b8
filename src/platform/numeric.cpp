#include "platform/numeric.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <QLocale>

double Round_Half_Even(double x, int digits)
{
    if (!std::isfinite(x))
        return x;
    // nearbyint rounds in the current mode, which is to-nearest-even by default.
    if (digits <= 0)
        return std::nearbyint(x);
    const double scale = std::pow(10.0, digits);
    const double scaled = x * scale;
    if (!std::isfinite(scaled))
        return x;
    return std::nearbyint(scaled) / scale;
}

namespace {

QString Format_Significant(double x, int significant)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (x == 0.0)
        return QStringLiteral("0"); // -0 prints as 0
    // A whole number within the digits prints as its digits: read-outs of
    // whole values are made on every frame, and this skips the C and locale
    // formatting, which give the same text.
    if (std::abs(x) < std::pow(10.0, significant) && std::trunc(x) == x)
        return QString::number(Saturate_To<long long>(x));
    // As printf's "%.*G" gives it (to_chars is defined so), several times faster.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, significant).ptr;
    std::replace(buffer, end, 'e', 'E');
    QString text = QString::fromLatin1(buffer, end - buffer);
    // %G keeps trailing zeros out already, but may give "1E+16"; keep that form.
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    const QString separator = QLocale().decimalPoint();
    if (separator != QLatin1String("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

} // namespace

QString Number_Text(double x) { return Format_Significant(x, 15); }
QString Number_Text(float x) { return Format_Significant(static_cast<double>(x), 7); }
