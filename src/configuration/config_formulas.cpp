/*
 * Converts raw configuration bytes into the figures the screen shows, holding no state between
 * calls. The RPM conversions scale the byte by the cylinder count, then pass through one shared
 * step that applies the range flags and rounds. The trigger tooth conversion instead adds an
 * offset chosen by the trigger mode.
 */
#include "configuration/config_formulas.h"

#include <algorithm>

#include "platform/numeric.h"

double Rpm_In_Range_Mode(double rpm, const Rpm_Context& context)
{
    // Double range wins if both flags are set.
    if (context.Double_Range)
        rpm *= 2;
    else if (context.Half_Range)
        rpm /= 2;
    return Round_Half_Even(rpm);
}

std::optional<double> Rpm_Limit_Shown(int raw, const Rpm_Context& context)
{
    if (context.Cylinders <= 0)
        return std::nullopt;
    // Raw 160 with 4 cylinders gives (100 - 6) * 100 / 4 * 4 = 9400.
    return Rpm_In_Range_Mode((raw / 1.6 - 6) * 100 / context.Cylinders * 4, context);
}

std::optional<double> Traction_Rate_Shown(int raw, const Rpm_Context& context)
{
    if (context.Cylinders <= 0)
        return std::nullopt;
    return Rpm_In_Range_Mode(raw / 1.6 * 100 / context.Cylinders * 16, context);
}

double Launch_Timer_Shown(int raw) { return Round_Half_Even(12.0 / 255.0 * raw, 2); }

bool Counts_From_Missing_Tooth(const QString& model_name)
{
    return model_name == QLatin1String("Renu V1.2") || model_name == QLatin1String("Ozmira V6");
}

int Trigger_Tooth_Shown(int raw, int trigger_mode, bool from_missing_tooth)
{
    if (!from_missing_tooth)
        return raw;
    switch (trigger_mode) {
    case 4:
    case 5: return raw + 8;
    // Capped at 12: raw 6 shows 11, raw 7 and above show 12.
    case 6: return std::min(raw + 5, 12);
    case 7: return std::min(raw + 2, 9);
    default: return raw;
    }
}

std::optional<double> Aux_Rpm_Shown(int raw, const Rpm_Context& context)
{
    if (context.Cylinders <= 0)
        return std::nullopt;
    return Rpm_In_Range_Mode((raw / 1.666667 - 6) * 100 / context.Cylinders * 4, context);
}

std::optional<double> Aux_Rpm_Step_Shown(int raw, const Rpm_Context& context)
{
    if (context.Cylinders <= 0)
        return std::nullopt;
    return Rpm_In_Range_Mode(raw / 1.66667 * 100 / context.Cylinders * 4, context);
}
