/*
 * Turns one tick's analog texts and frame readings into needle angles and frame colours, and
 * supplies the fixed lettering of the faces. Compute_Gauges parses the texts back into numbers,
 * tests them against the alarm limits and scales them linearly; the traction gauge has its own
 * stepped scaling. The gauge index ties readings and lettering together, so the order of the faces
 * must match the order in which the readings are filled.
 */
#include "live_panel/round_gauge.h"

#include <algorithm>

#include "platform/numeric.h"

namespace {

// Linear and not clamped: 5500 of 11000 gives 90, while a value beyond full scale turns the needle
// past 225.
double Scale_Angle(double value, double full_scale) { return value * (270 / full_scale) - 45; }

Gauge_Reading Reading(double value, double full_scale, bool alarm, uint32_t normal = Gauge_Colour::Grey)
{
    return Gauge_Reading{Scale_Angle(value, full_scale), alarm ? Gauge_Colour::Red : normal};
}

std::vector<QString> Steps(int first, int last, int step)
{
    std::vector<QString> texts;
    // The last value is included, so 0 to 30 by 5 gives seven texts. The step must be positive or
    // the loop does not end.
    for (int v = first; v <= last; v += step)
        texts.push_back(QString::number(v));
    return texts;
}

std::vector<Gauge_Face_Text> Build_Faces()
{
    const QString maker = QStringLiteral("CORVANTIS");
    // Temperatures start a tenth of the scale below its zero.
    const double temp_step = 10 * 270.0 / 110;
    // Each step angle has to agree with the full scale that Compute_Gauges uses for the same
    // gauge. The temperature faces begin one step early, near -69.5, so that their second text, 0,
    // stands at -45 and 110 stands at 225.
    std::vector<Gauge_Face_Text> faces{
        {QStringLiteral("RPM"), Steps(0, 11, 1), -45, 270.0 / 11, QStringLiteral("X 1000"), maker, 1},
        {QStringLiteral("BOOST"),
         {QStringLiteral("-1"), QStringLiteral("-0.5"), QStringLiteral("0"), QStringLiteral("0.5"),
          QStringLiteral("1.0"), QStringLiteral("1.5")},
         -45, 270.0 / 5, QStringLiteral("X 100 Kpa"), maker, 4},
        {QStringLiteral("AFR"), Steps(10, 20, 1), -45, 27, QStringLiteral("X 1"), maker, 0},
        {QStringLiteral("TEMP"), Steps(-10, 110, 10), -45 - temp_step, temp_step, QString(), maker, 6},
        {QStringLiteral("AIR TEMP"), Steps(-10, 110, 10), -45 - temp_step, temp_step, QString(), maker, 5},
        {QStringLiteral("VOLTS"), Steps(0, 20, 2), -45, 27, QString(), maker, 3},
        {QStringLiteral("TPS %"), Steps(0, 100, 10), -45, 27, QString(), maker, 2},
        {QStringLiteral("RPM/SEC"), Steps(0, 30, 5), -45, 45, QStringLiteral("X 1000"), QStringLiteral("VELMORA"), 7},
    };
    return faces;
}

} // namespace

Gauge_Reading Traction_Gauge(int rate, int cylinders, bool double_range, bool half_range, int limit)
{
    // At least one, so that a cylinder count of 0 does not divide by zero.
    const double c = std::max(cylinders, 1);
    double r = rate / 1.6 * 100 / c * 4;
    // The double range wins when both flags are set.
    if (double_range)
        r *= 2;
    else if (half_range)
        r /= 2;
    const double step = 270.0 / 30000 * 200;
    // A rate of 100 with 4 cylinders and no range flag gives r = 6250, so 125 steps and 180
    // degrees. The colour test takes the raw rate: cylinders and range do not move the alarm
    // point.
    return Gauge_Reading{Round_Half_Even(r / 50) * step - 45,
                         rate > limit ? Gauge_Colour::Red : Gauge_Colour::Grey};
}

std::array<Gauge_Reading, Gauge_Count> Compute_Gauges(const std::array<QString, Analog_Channel_Count>& analog,
                                                      const Panel_Readings& r)
{
    const auto& limit = r.Alarm_Limits;
    const auto value = [&analog](int channel) { return Panel_Number(analog[static_cast<size_t>(channel)]); };
    std::array<Gauge_Reading, Gauge_Count> g;

    const double rpm = value(8);
    // The limit counts in units of 50 rpm: 160 stands for 8000, and a reading of exactly 8000
    // stays grey.
    const int64_t rpm_limit = static_cast<int64_t>(limit[2]) * 50; // a whole number before the test
    g[0] = Reading(rpm, 11000, rpm > static_cast<double>(rpm_limit));
    const double boost = value(7);
    g[1] = Reading(boost, 250, boost > limit[5]);
    const double afr = 5100 - value(0); // millivolts, shown inverted
    g[2] = Reading(afr, 5100, afr > static_cast<double>(limit[1]) * 20);
    const double water = value(4);
    // Dividing by 2.0 keeps the half: a limit of 181 alarms above 90.5.
    g[3] = Reading(water, 110, water > limit[7] / 2.0);
    const double air = value(3);
    g[4] = Reading(air, 110, air > limit[6] / 2.0);
    const double volts = value(5);
    // This alarm fires below its limit: 115 means red under 11.5 volts and light yellow otherwise.
    g[5] = Reading(volts, 20, volts < limit[4] / 10.0, Gauge_Colour::Light_Yellow);
    const double tps = value(6);
    g[6] = Reading(tps, 100, tps > limit[3] / 2.0);
    g[7] = Traction_Gauge(r.Frame.Gear_Or_Rate, r.Cylinder_Count, r.Double_Rpm_Range, r.Half_Rpm_Range,
                          r.Cold_Accel_Mode);
    return g;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const Gauge_Face_Text& Gauge_Face(int k)
{
    static const std::vector<Gauge_Face_Text> faces = Build_Faces();
    return faces[static_cast<size_t>(k >= 0 && k < Gauge_Count ? k : 0)];
}

int Gauge_Of_Alarm_Box(int n)
{
    for (int k = 0; k < Gauge_Count; ++k) {
        if (Gauge_Face(k).Alarm_Box == n)
            return k;
    }
    // An unknown box falls back to gauge 0, the same answer as for box 1.
    return 0;
}
