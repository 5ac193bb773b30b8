#pragma once
// The eight round gauges: needle angles and alarm colours. Gauges 0 to 6 read
// their values back from the analog column's texts of the same tick, so its
// rounding (and the tenth added to whole volts) reaches them; the traction
// gauge reads its frame byte. Angles are degrees: 0 left, 90 up, 180 right;
// every scale runs clockwise from -45 (lower left) to 225 (lower right).
#include <array>
#include <cstdint>
#include <vector>
#include <QString>

#include "live_panel/panel_geometry.h"
#include "live_panel/panel_values.h"

namespace Gauge_Colour {
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Grey = 0xE0E0E0;
constexpr uint32_t Light_Yellow = 0x80FFFF;
} // namespace Gauge_Colour

struct Gauge_Reading {
    double Angle = -45;
    uint32_t Frame_Colour = Gauge_Colour::Grey; // &HBBGGRR
};

// Gauges 0 to 7 for one tick.
std::array<Gauge_Reading, Gauge_Count> Compute_Gauges(const std::array<QString, Analog_Channel_Count>& analog,
                                                      const Panel_Readings& r);

// The traction (rpm per second) gauge: steps of 1.8 degrees of 200 rpm per
// second each; red above the traction limit.
Gauge_Reading Traction_Gauge(int rate, int cylinders, bool double_range, bool half_range, int limit);

// What each face shows; the places are the face's own.
struct Gauge_Face_Text {
    QString Title;
    std::vector<QString> Scale; // low to high
    double First_Angle = -45;   // where the first scale text stands
    double Step_Angle = 0;      // between scale texts
    QString Unit;
    QString Maker;
    int Alarm_Box = 0;          // the Alarm(n) that sits in this gauge
};
const Gauge_Face_Text& Gauge_Face(int k); // k outside 0-7 reads gauge 0

// The gauge that holds Alarm(n).
int Gauge_Of_Alarm_Box(int n);
