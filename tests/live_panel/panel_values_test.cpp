// The panel's numbers and texts that need no widget: the analog column, the
// big analog box's creep, the header, the alarm texts and the gauges.
#include <gtest/gtest.h>
#include <QLocale>

#include "ecu/setup_read.h"
#include "live_panel/panel_values.h"
#include "live_panel/round_gauge.h"

namespace {

// The chip code decides captions and channels, so each test picks it here and then changes only
// the readings it is about.
Panel_Readings Readings_For_Chip(int chip)
{
    Panel_Readings r;
    r.Frame.Chip_Code = static_cast<uint8_t>(chip);
    r.Cylinder_Count = 4;
    r.Alarm_Limits = Default_Alarm_Limits;
    r.Cold_Accel_Mode = 255;
    return r;
}

// The column's texts with one channel set.
std::array<QString, Analog_Channel_Count> Column_With(int channel, const QString& text)
{
    std::array<QString, Analog_Channel_Count> column;
    column.fill(QStringLiteral("0"));
    column[8] = QStringLiteral("0");
    // A "0" here would put gauge 2 at the far end and turn it red.
    column[0] = QStringLiteral("5100"); // the air-fuel gauge at its zero
    // Written last so that a case for channel 0 can replace the 5100 above.
    column[static_cast<size_t>(channel)] = text;
    return column;
}

} // namespace

// The extra tenth goes to the whole readings 11, 12 and 14 here; 10 and 15 stay as they are, and
// so does a reading with a fraction such as 12.3.
TEST(Analog_Column, WholeVoltsShowATenthMoreAndOtherReadingsAsTheyAre)
{
    struct Case {
        float volts;
        const char* text;
    };
    for (const Case& c : {Case{12, "12.1"}, Case{11, "11.1"}, Case{14, "14.1"}, Case{12.3f, "12.3"}, Case{15, "15"},
                          Case{10, "10"}}) {
        Panel_Readings r = Readings_For_Chip(Chip_Fuel);
        r.Battery_Volts = c.volts;
        EXPECT_EQ(Compute_Analog_Column(r).Value[5], QString::fromLatin1(c.text)) << c.volts;
    }
}

// Channel 2 shows the pot only when the chip is neither aux nor trigger and the pot setting is 0.
// Channel 1 follows the pot setting too, except on the aux chip, where it is the box temperature
// whatever the setting.
TEST(Analog_Column, TheChipAndThePotSettingNameChannels8_2And1)
{
    struct Case {
        int chip;
        float pot_setting;
        const char* speed;
        const char* input_2;
        const char* input_1;
    };
    const Case cases[] = {
        {Chip_Fuel, 0, "RPM", "POT F", "POT I"},
        {Chip_Fuel, 1, "RPM", "Fbw1/An1 Input", "Fbw2/An2 Input"},
        {Chip_Aux, 0, "RPM", "Fbw1/An1 Input", "Box Temp"},
        {Chip_Aux, 1, "RPM", "Fbw1/An1 Input", "Box Temp"},
        {Chip_Trig, 0, "Trig Speed", "Fbw1/An1 Input", "POT I"},
        {Chip_Trig, 2, "Trig Speed", "Fbw1/An1 Input", "Fbw2/An2 Input"},
        {11, 0, "RPM", "POT F", "POT I"},
        {0, 0, "Trig Speed", "POT F", "POT I"},
    };
    for (const Case& c : cases) {
        Panel_Readings r = Readings_For_Chip(c.chip);
        r.Pot_Setting = c.pot_setting;
        // Each source gets its own value, so a caption paired with the wrong reading shows up. The
        // expected texts are whole numbers: 40.4 gives 40, 60.6 gives 61, and -3.5 goes to the
        // even -4.
        r.Fbw1_Percent = 40.4f;
        r.Fbw2_Percent = 60.6f;
        r.Pot_F = -3.5f;
        r.Pot_I = -2;
        r.Box_Temp = 31;
        const Analog_Column column = Compute_Analog_Column(r);
        SCOPED_TRACE(testing::Message() << "chip " << c.chip << " pots " << c.pot_setting);
        EXPECT_EQ(column.Caption[8], QString::fromLatin1(c.speed));
        EXPECT_EQ(column.Caption[2], QString::fromLatin1(c.input_2));
        EXPECT_EQ(column.Caption[1], QString::fromLatin1(c.input_1));
        EXPECT_EQ(column.Value[2], column.Caption[2] == "POT F" ? QStringLiteral("-4") : QStringLiteral("40"));
        const QString input_1 = column.Caption[1] == "Box Temp" ? QStringLiteral("31")
                                : column.Caption[1] == "POT I"  ? QStringLiteral("-2")
                                                                : QStringLiteral("61");
        EXPECT_EQ(column.Value[1], input_1);
        // An unset caption means leave the label alone, which differs from an empty text that
        // would clear it.
        EXPECT_FALSE(column.Caption[0]); // the others keep the captions they have
        EXPECT_FALSE(column.Caption[5]);
    }
}

// The gauges and the big box take their numbers from the column's texts, so writing and reading
// must use the same locale.
TEST(Analog_Column, WithADecimalCommaTheGaugesReadBackWhatTheColumnWrote)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Panel_Readings r = Readings_For_Chip(Chip_Fuel);
    r.Battery_Volts = 12;
    const Analog_Column column = Compute_Analog_Column(r);
    const auto gauges = Compute_Gauges(column.Value, r);
    const QString big = Big_Analog_Step(QStringLiteral("12"), column.Value[5], 5);
    // Restored before the checks, so a failing one cannot leave the German locale behind for later
    // tests.
    QLocale::setDefault(saved);
    EXPECT_EQ(column.Value[5], "12,1");
    // This gauge turns 13.5 degrees per volt from -45, so 12.1 gives 163.35 - 45 = 118.35. Losing
    // the part after the comma would give 117.
    EXPECT_NEAR(gauges[5].Angle, 118.35, 1e-9);
    EXPECT_EQ(big, "12,1");
}

// Each step reads the shown text, moves it by 0.1 towards the target and writes it back, so the
// text itself is the only state between ticks.
TEST(Big_Analog_Box, CreepsATenthPerTickAndComesToRestOnTheValue)
{
    QString shown = QStringLiteral("40");
    QStringList seen;
    for (int tick = 0; tick < 12; ++tick) {
        shown = Big_Analog_Step(shown, QStringLiteral("41"), 6);
        seen << shown;
    }
    EXPECT_EQ(seen.mid(0, 3), QStringList({"40.1", "40.2", "40.3"}));
    EXPECT_EQ(seen[8], "40.9");
    // The last step lands on the target's own text, "41" and not "41.0", and further ticks must
    // not swing past it.
    EXPECT_EQ(seen[9], "41");  // the tenth tick
    EXPECT_EQ(seen[11], "41"); // and it stays

    shown = QStringLiteral("100");
    int ticks = 0;
    // The same creep downwards, from 100 to 99. The bound of 50 ends the loop if the text never
    // matches.
    while (shown != QStringLiteral("99") && ticks < 50) {
        shown = Big_Analog_Step(shown, QStringLiteral("99"), 3);
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(Big_Analog_Step(QStringLiteral("99"), QStringLiteral("99"), 3), "99");

    // The engine speed channel shows its value at once.
    EXPECT_EQ(Big_Analog_Step(QStringLiteral("18500"), QStringLiteral("2868"), 8), "2868");
}

// Three of the five names carry the map number; the trigger and aux chips ignore it. For other
// codes the result is unset, so the caller can keep the text it has.
TEST(Panel_Header, NamesTheChipAndItsMapAndNothingForOtherCodes)
{
    EXPECT_EQ(Header_Text(10, 2), "TRIG CHIP");
    EXPECT_EQ(Header_Text(30, 2), "FUEL CHIP MAP 2");
    EXPECT_EQ(Header_Text(40, 1), "AUX CHIP");
    EXPECT_EQ(Header_Text(50, 1), "RENU_V1 MAP 1");
    EXPECT_EQ(Header_Text(60, 0), "TAVI_V1 MAP 0");
    for (int other : {0, 20, 11, 255})
        EXPECT_FALSE(Header_Text(other, 0)) << other;
}

// Text n comes from limit n + 1, each with the scale of its own gauge. That is why the changes to
// limits 5 and 4 below are checked in texts 4 and 3.
TEST(Alarm_Texts, LimitsInTheGaugesUnitsToOneDecimalHalvesToEven)
{
    const std::array<QString, 8> defaults = Alarm_Texts(Default_Alarm_Limits);
    const QStringList expected{"14.9", "7200", "99", "11.6", "1", "60", "95"};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(defaults[static_cast<size_t>(n)], expected[n]) << "Alarm(" << n << ")";
    // Eight limits give only seven texts; the last one stays empty.
    EXPECT_TRUE(defaults[7].isEmpty());

    std::array<int32_t, 8> limits = Default_Alarm_Limits;
    limits[5] = 125; // 0.25 -> 0.2
    limits[4] = 125;
    const std::array<QString, 8> texts = Alarm_Texts(limits);
    // 125 is 0.25 in this gauge's unit, and the half goes to the even 0.2. In the neighbouring
    // gauge's unit the same 125 is 12.5, with nothing to round.
    EXPECT_EQ(texts[4], "0.2");
    EXPECT_EQ(texts[3], "12.5");
}

// An angle is -45 plus 270 degrees times the share of full scale, so 5500 of 11000 gives 90.
// Nothing stops the needle at the end of the scale: 12000 gives 249.545.
TEST(Round_Gauges, NeedleAnglesAndAlarmColoursFromTheColumnTexts)
{
    struct Case {
        int gauge;
        int channel;
        const char* text;
        double angle;
        uint32_t colour;
    };
    using namespace Gauge_Colour;
    // The cases come in pairs around each limit. The limit itself does not alarm, as with 7200
    // grey and 7201 red. Gauge 2 runs backwards, from 5100 at -45 to 0 at 225, and alarms on low
    // readings. Gauge 5 also alarms when low, and its normal colour is light yellow instead of
    // grey.
    const Case cases[] = {
        {0, 8, "0", -45, Grey},         {0, 8, "5500", 90, Grey},      {0, 8, "11000", 225, Red},
        {0, 8, "12000", 249.545, Red},  {0, 8, "7200", 131.727, Grey}, {0, 8, "7201", 131.752, Red},
        {1, 7, "200", 171, Grey},       {1, 7, "201", 172.08, Red},    {2, 0, "5100", -45, Grey},
        {2, 0, "0", 225, Red},          {2, 0, "2620", 86.294, Grey},  {2, 0, "2600", 87.353, Red},
        {3, 4, "95", 188.182, Grey},    {3, 4, "96", 190.636, Red},    {4, 3, "60", 102.273, Grey},
        {4, 3, "61", 104.727, Red},     {5, 5, "11.5", 110.25, Red},   {5, 5, "11.6", 111.6, Light_Yellow},
        {5, 5, "12.1", 118.35, Light_Yellow},                          {6, 6, "99", 222.3, Grey},
        {6, 6, "100", 225, Red},
    };
    for (const Case& c : cases) {
        const Panel_Readings r = Readings_For_Chip(Chip_Fuel);
        const auto gauges = Compute_Gauges(Column_With(c.channel, QString::fromLatin1(c.text)), r);
        const Gauge_Reading& g = gauges[static_cast<size_t>(c.gauge)];
        SCOPED_TRACE(testing::Message() << "gauge " << c.gauge << " at " << c.text);
        EXPECT_NEAR(g.Angle, c.angle, 0.001);
        EXPECT_EQ(g.Frame_Colour, c.colour);
    }
}

// The rate times 250, divided by the cylinder count, is doubled or halved by the range flags, then
// divided by 50 and rounded to whole steps of 1.8 degrees from -45. For rate 20 on 4 cylinders
// that is 1250 / 50 = 25 steps, or 45 degrees, so the needle stands at 0.
TEST(Round_Gauges, TheTractionGaugeStepsBy200RpmPerSecondAndAlarmsAboveItsLimit)
{
    struct Case {
        int rate;
        int cylinders;
        bool double_range;
        bool half_range;
        int limit;
        double angle;
        uint32_t colour;
    };
    using namespace Gauge_Colour;
    // The alarm compares the raw rate with the limit, not the rounded steps: with a limit of 10,
    // rate 10 stays grey and rate 11 is red. The angle is not clamped, so rate 255 on one cylinder
    // gives 1275 steps and 2250 degrees.
    const Case cases[] = {
        {2, 4, false, false, 255, -41.4, Grey}, // 125 / 50 = 2.5 rounds to 2
        {20, 4, false, false, 255, 0, Grey},
        {20, 4, true, false, 255, 45, Grey},
        {20, 4, false, true, 255, -23.4, Grey}, // 625 / 50 = 12.5 rounds to 12
        {255, 1, false, false, 255, 2250, Grey}, // never red with the limit disabled
        {10, 4, false, false, 10, -23.4, Grey},
        {11, 4, false, false, 10, -19.8, Red},
        {5, 0, false, false, 10, 0, Grey}, // a count of 0 cylinders divides by 1
    };
    for (const Case& c : cases) {
        const Gauge_Reading g = Traction_Gauge(c.rate, c.cylinders, c.double_range, c.half_range, c.limit);
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " cylinders " << c.cylinders);
        EXPECT_NEAR(g.Angle, c.angle, 1e-9);
        EXPECT_EQ(g.Frame_Colour, c.colour);
    }
}
