#pragma once
// The panel's texts that belong to no single instrument: the analog column,
// the big analog box, the header and the alarm-limit texts. Numbers are
// written in their shortest decimal form with the user's separator, and
// read back the same way (the gauges read the analog column's texts).
#include <array>
#include <optional>
#include <QString>

#include "live_panel/panel_readings.h"

constexpr int Analog_Channel_Count = 9;

// The number in a text the panel wrote; 0 for anything else.
double Panel_Number(const QString& text);
// Round half to even to `digits` decimals, then the text of it.
QString Rounded_Text(double x, int digits);

struct Analog_Column {
    // Channel n's value text (Analog(n)).
    std::array<QString, Analog_Channel_Count> Value;
    // Channel n's caption (Label26(n)) where the chip changes it: 8, 2 and 1.
    std::array<std::optional<QString>, Analog_Channel_Count> Caption;
};
Analog_Column Compute_Analog_Column(const Panel_Readings& r);

// One tick of the big analog box: the channel's value at once for channel 8
// (and above), otherwise at most 0.1 towards it. `shown` is the box's text.
QString Big_Analog_Step(const QString& shown, const QString& channel_value, int channel);

// The normal header's text for a chip; nothing for a chip it does not name.
std::optional<QString> Header_Text(int chip_code, int dual_map_mode);

// Alarm(0) to Alarm(6): the alarm limits in their gauges' units, one decimal.
// Alarm(7) is not written (empty here).
std::array<QString, 8> Alarm_Texts(const std::array<int32_t, 8>& limits);
