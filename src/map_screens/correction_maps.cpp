/*
 * Answers by page number what the fuel correction screen writes around its graph: the title, the
 * strip under it, and the cursor cell's value with its axis labels. The functions keep no state;
 * the scales of some pages come from Setup, so the same raw byte can read differently after the
 * setup changes.
 */
#include "map_screens/correction_maps.h"

#include "ecu/conversions.h"
#include "ecu/setup_read.h"
#include "platform/numeric.h"

// The order is that of the buttons on the screen. Each title starts with a space because
// Correction_Title puts the page number directly before it.
const std::array<Correction_Map, 6> Correction_Maps = {{
    {56, "3rd Stage Injectors MAP", " 3rd Stage Inj Map mS  "},
    {57, "Launch Retard Map", " Launch Retard Map \u00b0 "},
    {58, "2nd Stage Injectors MAP", " 2nd Stage Inj Map mS "},
    {59, "Water Temperature Map", " Water Temp Correction % "},
    {60, "Air Temperature Map", " Air Temp Correction % "},
    {61, "Battery Voltage Map", " Voltage Correction mS "},
}};

Correction_Strip Correction_Strip_For(int page)
{
    switch (page) {
    case 61: return Correction_Strip::Volts;
    case 48:
    case 51:
    case 59:
    case 60: return Correction_Strip::Temperatures;
    case 62: return Correction_Strip::Unchanged;
    default: return Correction_Strip::Cells;
    }
}

namespace {

QString Rounded(double x, int digits) { return Number_Text(Round_Half_Even(x, digits)); }

Correction_Read_Out Milliseconds(int raw)
{
    // The full scale is rounded to a whole number before it is halved, so the middle label can end
    // in .5: 15 gives 7.5.
    const int full = Round_To<int>(Setup.Inj_Full_Scale_Ms);
    return {Number_Text(Inj_Ms_From_Byte(static_cast<uint8_t>(raw))) + QStringLiteral("mS"), QStringLiteral("0"),
            Number_Text(full / 2.0), Number_Text(full)};
}

} // namespace

std::optional<Correction_Read_Out> Correction_Read_Out_For(int page, int raw)
{
    // Past this check the raw value fits a byte, so the narrowing casts below lose nothing.
    if (raw < 0 || raw > 255)
        return std::nullopt;
    if (page < 54)
        return Milliseconds(raw);
    switch (page) {
    case 56:
        // 255 / 2.55 gives 100%, the top label.
        return Correction_Read_Out{Rounded(raw / 2.55, 1) + QStringLiteral("%"), QStringLiteral("0"),
                                   QStringLiteral("50"), QStringLiteral("100")};
    case 57: {
        int degrees = -Round_To<int>(Timing_Step_Degrees(static_cast<int16_t>(raw)));
        if (Setup.Rotary_Engine)
            degrees += 20;
        return Correction_Read_Out{Number_Text(degrees) + QStringLiteral("\u00b0"), QStringLiteral("0"),
                                   Rounded(Setup.Trigger_Degrees / 2.0, 0), Number_Text(Setup.Trigger_Degrees)};
    }
    case 58:
    case 61: return Milliseconds(raw);
    case 59:
        // 255 / 4.25 gives 60%.
        return Correction_Read_Out{Rounded(raw / 4.25, 1) + QStringLiteral("%"), QStringLiteral("0"),
                                   QStringLiteral("30"), QStringLiteral("60")};
    case 60:
        // Raw 126 is the zero point: 126 / 12.6 - 10 = 0; raw 0 reads -10%.
        return Correction_Read_Out{Rounded(raw / 12.6 - 10, 1) + QStringLiteral("%"), QStringLiteral("-10"),
                                   QStringLiteral("0"), QStringLiteral("10"), true};
    default: return std::nullopt;
    }
}

std::optional<QString> Correction_Title(int page)
{
    for (const Correction_Map& map : Correction_Maps)
        if (map.Page == page)
            return QString::number(page) + QString::fromUtf8(map.Title);
    return std::nullopt;
}
