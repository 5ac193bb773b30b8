/*
 * Works out the panel's shared texts from a Panel_Readings or from plain values, and keeps no
 * state between calls. Rounded_Text writes numbers and Panel_Number reads them back, so a
 * displayed text can serve as the input of the next step. Big_Analog_Step relies on this: the
 * box's own text is its only memory.
 */
#include "live_panel/panel_values.h"

#include <cmath>
#include <QLocale>

#include "platform/numeric.h"

double Panel_Number(const QString& text)
{
    bool ok = false;
    // The default locale decides the separator, so "12,5" reads as 12.5 where the comma is the
    // decimal sign. Text that does not parse, and infinity or NaN, count as 0.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString Rounded_Text(double x, int digits) { return Number_Text(Round_Half_Even(x, digits)); }

Analog_Column Compute_Analog_Column(const Panel_Readings& r)
{
    Analog_Column c;
    const int chip = r.Chip_Code();

    c.Caption[8] = chip > Chip_Trig ? QStringLiteral("RPM") : QStringLiteral("Trig Speed");
    c.Value[8] = Number_Text(r.Rpm);
    c.Value[7] = Rounded_Text(r.Map_Kpa, 0);
    c.Value[6] = Rounded_Text(r.Tps_Percent, 0);
    // A whole 11 to 14 volts shows a tenth more, on the column and so on the gauge.
    const float volts = r.Battery_Volts;
    // Only exact whole values match: 12 shows 12.1, while 12.5 stays as it is. The sum is made in
    // double so that its text comes out as 12.1.
    if (volts == 11 || volts == 12 || volts == 13 || volts == 14)
        c.Value[5] = Number_Text(static_cast<double>(volts) + 0.1);
    else
        c.Value[5] = Number_Text(volts);
    c.Value[4] = Rounded_Text(r.Engine_Temp, 0);
    c.Value[3] = Rounded_Text(r.Air_Temp, 0);

    if (chip == Chip_Aux || chip == Chip_Trig || r.Pot_Setting > 0) {
        c.Caption[2] = QStringLiteral("Fbw1/An1 Input");
        c.Value[2] = Rounded_Text(r.Fbw1_Percent, 0);
    } else {
        c.Caption[2] = QStringLiteral("POT F");
        c.Value[2] = Rounded_Text(r.Pot_F, 0);
    }
    // Tested first, so an aux chip shows the box temperature whatever Pot_Setting is.
    if (chip == Chip_Aux) {
        c.Caption[1] = QStringLiteral("Box Temp");
        c.Value[1] = Rounded_Text(r.Box_Temp, 0);
    } else if (r.Pot_Setting > 0) {
        c.Caption[1] = QStringLiteral("Fbw2/An2 Input");
        c.Value[1] = Rounded_Text(r.Fbw2_Percent, 0);
    } else {
        c.Caption[1] = QStringLiteral("POT I");
        c.Value[1] = Rounded_Text(r.Pot_I, 0);
    }
    c.Value[0] = Number_Text(r.Afr_Mv);
    return c;
}

QString Big_Analog_Step(const QString& shown, const QString& channel_value, int channel)
{
    if (channel >= Analog_Channel_Count - 1)
        return channel_value;
    const double v = Panel_Number(channel_value);
    QString text = shown;
    double b = Panel_Number(text);
    // From 5 towards 7 the box shows 5.1, then 5.2 on the next tick; rounding to one decimal keeps
    // binary errors from adding up.
    if (b < v)
        text = Rounded_Text(b + 0.1, 1);
    // The text is read again after the upward step, so an overshoot is taken back in the same
    // tick: 12.3 towards 12.34 goes to 12.4 and returns to 12.3.
    b = Panel_Number(text);
    if (b > v)
        text = Rounded_Text(b - 0.1, 1);
    return text;
}

std::optional<QString> Header_Text(int chip_code, int dual_map_mode)
{
    const QString map = QString::number(dual_map_mode);
    switch (chip_code) {
    case Chip_Trig: return QStringLiteral("TRIG CHIP");
    case Chip_Fuel: return QStringLiteral("FUEL CHIP MAP ") + map;
    case Chip_Aux: return QStringLiteral("AUX CHIP");
    case Chip_Single_A: return QStringLiteral("RENU_V1 MAP ") + map;
    case Chip_Single_B: return QStringLiteral("TAVI_V1 MAP ") + map;
    default: return std::nullopt;
    }
}

std::array<QString, 8> Alarm_Texts(const std::array<int32_t, 8>& limits)
{
    // Text k comes from limit k + 1, and limits[0] is not used.
    const auto limit = [&limits](int k) { return static_cast<double>(limits[static_cast<size_t>(k)]); };
    std::array<QString, 8> texts;
    // A limit of 51 gives 51 / 25.5 + 10 = 12.
    texts[0] = Rounded_Text(limit(1) / 25.5 + 10, 1);
    texts[1] = Rounded_Text(limit(2) * 50, 1);
    texts[2] = Rounded_Text(limit(3) / 2, 1);
    texts[3] = Rounded_Text(limit(4) / 10, 1);
    // The offset puts 100 at 0, so 250 shows 1.5 and limits below 100 come out negative.
    texts[4] = Rounded_Text(limit(5) / 100 - 1, 1);
    texts[5] = Rounded_Text(limit(6) / 2, 1);
    texts[6] = Rounded_Text(limit(7) / 2, 1);
    return texts;
}
