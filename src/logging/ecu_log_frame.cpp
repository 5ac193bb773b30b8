/*
 * Reads frames out of the log's bytes and turns channel bytes into header settings, display texts
 * and chart values. Access goes through a bounds-checked lookup that yields null outside the log,
 * so callers may pass positions beyond either end. The texts and the chart value scale the same
 * raw bytes separately, so a change to one formula does not carry over to the other.
 */
#include "logging/ecu_log_frame.h"

#include "platform/numeric.h"

namespace {

std::optional<uint8_t> Element(const Ecu_Log_Bytes& log, int64_t index)
{
    // The upper bound is inclusive because the array is one longer than the log: 53248 is the last
    // valid index.
    if (index < 0 || index > Ecu_Log_Size)
        return std::nullopt;
    return log[static_cast<size_t>(index)];
}

QString Number(double x) { return Number_Text(x); }

} // namespace

Ecu_Log_Frame Ecu_Log_Frame_At(const Ecu_Log_Bytes& log, int64_t position)
{
    Ecu_Log_Frame frame;
    frame.Position = position;
    // Channels that are not reached, or that lie outside the log, stay null.
    for (int c = 0; c < Ecu_Log_Channel_Count; ++c) {
        // A position far out of range must not wrap into the log.
        if (position > INT64_MAX - c)
            break;
        frame.Channel[static_cast<size_t>(c)] = Element(log, position + c);
    }
    return frame;
}

std::optional<Ecu_Log_Header> Ecu_Log_Header_Of(const Ecu_Log_Frame& frame)
{
    if (!frame.Is_Header())
        return std::nullopt;
    // Channel 1 inside the log puts the whole frame inside it.
    const auto& ch = frame.Channel;
    // At an unaligned position such as 53247, channel 1 is the last element and channels 2 to 8
    // lie outside; those settings then read 0.
    Ecu_Log_Header header;
    header.Cylinders = ch[2].value_or(0);
    header.Lambda = ch[3].value_or(0);
    header.Map_Type = ch[4].value_or(0);
    header.Log_Hz = ch[5].value_or(0);
    header.Mode = ch[6].value_or(0);
    header.Gears = ch[7].value_or(0);
    header.Log_Index = ch[8].value_or(0);
    return header;
}

QString Header_Caption_At_Load(int channel)
{
    switch (channel) {
    case 2: return QStringLiteral("CYL");
    case 3: return QStringLiteral("LAMBDA");
    case 4: return QStringLiteral("MAP TYPE");
    case 5: return QStringLiteral("LOG Hz");
    case 6: return QStringLiteral("MODE");
    case 7: return QStringLiteral("GEARS");
    case 8: return QStringLiteral("LOG I");
    default: return {};
    }
}

QString Header_Caption(int channel, uint8_t b)
{
    const QString value = QString::number(b);
    switch (channel) {
    case 2: return QStringLiteral("CYL ") + value;
    case 3: return QStringLiteral("LAMBDA ") + value;
    case 4: return QStringLiteral("MAP ") + value;
    case 5: return QStringLiteral("LOG Hz ") + value;
    case 6: return QStringLiteral("MODE ") + value;
    case 7: return QStringLiteral("GEARS ") + value;
    case 8: return QStringLiteral("INDEX ") + value;
    default: return {};
    }
}

// Dividing by 25.5 makes the sum floating point: 128 gives 90.35, shown as 90.
QString Angle_Text(uint8_t b) { return Number(Round_Half_Even(b * 18 / 25.5)) + QStringLiteral("°"); }

// The byte falls as the temperature rises: 240 is 0 degrees and 255 is -6.
QString Temperature_Text(uint8_t b) { return Number(Round_Half_Even((240 - b) / 2.33)) + QStringLiteral("°c"); }

QString Tps_Text(uint8_t b) { return Number(Round_Half_Even(b / 2.55)) + QStringLiteral(" %"); }

QString Voltage_Text(uint8_t b) { return Number(Round_Half_Even(b / 15.35, 2)); }

// Rounded before the subtraction: 128 gives 5, shown as 15 AFR.
QString Lambda_Text(uint8_t b) { return Number(20 - Round_Half_Even(b / 25.6, 1)) + QStringLiteral(" AFR"); }

QString Map_Pressure_Text(uint8_t b)
{
    // The scale starts at -1 for byte 0 and reaches 1.7 at 255.
    return Number(Round_Half_Even(2.55 / 240.78 * b - 1, 2)) + QStringLiteral(" kPa");
}

QString Input_Bit_Text(uint8_t b, int bit)
{
    // Checked before shifting, since a negative or overlong shift is undefined in C++. For byte 5,
    // bit 2 gives "1" and bit 1 gives "0".
    if (bit < 0 || bit > 7)
        return QStringLiteral("0");
    return (b >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<QString> Cam_Angle_Text(uint8_t b, uint8_t b13)
{
    if (b13 == 0)
        return std::nullopt;
    // The cast avoids integer division: 60 against 120 gives 90, where whole numbers would give 0.
    return Number(Round_Half_Even(static_cast<double>(b) / b13 * 180)) + QStringLiteral(" °");
}

std::optional<double> Ecu_Log_Engine_Speed(uint8_t hi, uint8_t lo, int cylinders)
{
    if (cylinders == 0)
        return std::nullopt;
    // The added 1 keeps the period above zero when both bytes are 0. High 1 and low 254 make 510,
    // which with 4 cylinders is 2002 rpm.
    const double period = lo + hi * 255.0 + 1;
    return Round_Half_Even(4084000.0 / (period * cylinders));
}

std::optional<int> Ecu_Log_Chart_Value(const Ecu_Log_Bytes& log, int channel, int64_t element, int cylinders)
{
    const std::optional<uint8_t> b = Element(log, element);
    if (!b)
        return std::nullopt;
    switch (channel) {
    case Period_Lo_Channel: {
        const std::optional<uint8_t> hi = element > INT64_MIN ? Element(log, element - 1) : std::nullopt;
        // Element 0 has no byte before it, so it gives no engine speed either.
        if (!hi || cylinders == 0)
            return std::nullopt;
        const double period = *hi * 255.0 + *b + 1;
        // The same period formula at about 80 rpm a unit: a period of 510 with 4 cylinders gives
        // 25.
        return Round_To<int>(51000.0 / (period * cylinders));
    }
    case Water_Temp_Channel:
    case Air_Temp_Channel:
    case Analog1_Temp_Channel:
    case Analog2_Temp_Channel:
        // Inverted because a smaller byte means hotter, so that a rising temperature climbs on the
        // chart.
        return 255 - *b;
    case Gear_Dwn_Channel:
    case Gear_Up_Channel:
        // Stretches 180 to the chart's full 255: a byte of 60 gives 85, and bytes above 180 go
        // beyond 255.
        return Round_To<int>(*b * 255 / 180.0);
    default:
        return *b;
    }
}
