// The Fuel tab: injection time unit, ignition divide factor, acceleration
// sensitivities and decays, start-up fuelling, altitude correction and the
// micro fuel mode of the fuel chip.
#include "configuration/config_fuel_tab.h"

#include "ecu/setup_read.h"
#include "platform/numeric.h"

namespace {

std::optional<double> Percent_Of_Byte(int raw, Config_Host&) { return Round_Half_Even(100.0 / 255.0 * raw, 1); }

std::optional<double> Decay_Ms(int raw, Config_Host&) { return Round_Half_Even(raw / 30.0 * 1000.0); }

// The altitude correction shares byte 16 with the anti-lag fuelling: only
// with the throttle as the load input is it this item's to change.
void Altitude_Lock(int, Config_Host& host)
{
    host.Enable_Editor(QStringLiteral("key_Alt_Cor"), Setup.Primary_Input == 2);
}

} // namespace

double Injection_Unit_Ms(int unit, int count) { return unit * 0.029 * count; }

std::vector<Config_Item> Fuel_Tab_Items()
{
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    return {
        // No rule of its own: the items counting injection time read it when they change.
        {.Editor = S("key_Inj_Multi"), .Byte = 28, .Kind = Editor_Kind::List, .Caption = S("Injection Time Modifier:"),
         .Min = 1, .Max = 3, .Options = {{1, S("30uS")}, {2, S("60uS")}, {3, S("90uS")}},
         .Previous = S("key_Accel_Lrpm"), .Next = S("key_Ign_Factor"), .Column = 0, .Row = 0,
         .Section = S(" Injection Time Modifier")},
        {.Editor = S("key_Ign_Factor"), .Byte = 1, .Caption = S("Ignition divide factor:"), .Min = 1, .Max = 16,
         .Changed = [](int raw, Config_Host&) { Setup.Ignition_Divide = Saturate_To<uint8_t>(raw); },
         .Previous = S("key_Inj_Multi"), .Next = S("key_Accel_Sens"), .Column = 0, .Row = 1,
         .Section = S(" Ignition Divide Factor")},
        {.Editor = S("key_Accel_Sens"), .Byte = 25, .Caption = S("Accel Sensitivity:"), .Min = 1, .Max = 255,
         .Units = S("%"), .Shown = Percent_Of_Byte, .Previous = S("key_Ign_Factor"), .Next = S("key_Cold_Sens"),
         .Column = 0, .Row = 2, .Section = S(" Acceleration Sensitivity")},
        {.Editor = S("key_Cold_Sens"), .Byte = 15, .Caption = S("Cold Accel Sensitivity"), .Min = 0, .Max = 255,
         .Units = S(" %"), .Shown = Percent_Of_Byte, .Previous = S("key_Accel_Sens"), .Next = S("key_Cold_Debur"),
         .Column = 0, .Row = 3},
        // Converted with the unit of the moment; a later change of unit shows at its next change.
        {.Editor = S("key_Cold_Debur"), .Byte = 18, .Caption = S("Start-Up Fuelling:"), .Min = 0, .Max = 255,
         .Units = S(" ms."),
         .Shown = [](int raw, Config_Host& host) -> std::optional<double> {
             return Round_Half_Even(Injection_Unit_Ms(host.Raw(QStringLiteral("key_Inj_Multi")), raw), 2);
         },
         .Previous = S("key_Cold_Sens"), .Next = S("key_Alt_Cor"), .Column = 1, .Row = 0,
         .Section = S(" StartUp Fuelling")},
        {.Editor = S("key_Alt_Cor"), .Byte = 16, .Caption = S("Altitude Correction:"), .Min = 1, .Max = 245,
         .Units = S("%"), .Shown = Percent_Of_Byte, .Changed = Altitude_Lock, .Previous = S("key_Cold_Debur"),
         .Next = S("key_micro_fuel"), .Column = 1, .Row = 1, .Section = S(" Altitude Correction for Fuel")},
        {.Editor = S("key_micro_fuel"), .Byte = 11, .Caption = S("Micro Fuel Mode:"), .Min = 0, .Max = 1,
         .Specials = {{0, S(" Use Ignition Divide")}, {1, S(" 1 Pulse")}}, .Previous = S("key_Alt_Cor"),
         .Next = S("key_Accel_Hrpm"), .Column = 1, .Row = 2, .Section = S(" Micro Fuel Mode")},
        {.Editor = S("key_Accel_Hrpm"), .Byte = 24, .Caption = S("Accel High Rpm Decay:"), .Min = 0, .Max = 255,
         .Units = S(" ms"), .Shown = Decay_Ms, .Previous = S("key_micro_fuel"), .Next = S("key_Accel_Lrpm"),
         .Column = 1, .Row = 3, .Section = S(" Acceleration High RPM Decay")},
        {.Editor = S("key_Accel_Lrpm"), .Byte = 29, .Caption = S("Accel Low Rpm Decay:"), .Min = 0, .Max = 255,
         .Units = S(" ms"), .Shown = Decay_Ms, .Previous = S("key_Accel_Hrpm"), .Next = S("key_Inj_Multi"),
         .Column = 1, .Row = 4},
    };
}
