// The Ignition tab: trigger degrees, coil charge time, altitude retard,
// rotary trailing degrees, and the cold acceleration byte seen as an advance.
#include "configuration/config_ignition_tab.h"

#include "ecu/conversions.h"
#include "ecu/setup_read.h"
#include "platform/numeric.h"

namespace {

// A rotary engine's trigger degrees count from 20: it never holds less than 21.
constexpr int Rotary_Offset = 20;

int Trigger_Degrees_Raw(int raw) { return Setup.Rotary_Engine && raw <= Rotary_Offset ? Rotary_Offset + 1 : raw; }

double Coil_Charge_Shown(int raw) { return raw == 1 || raw == 2 ? 50.0 : Round_Half_Even(raw / 35.0, 2); }

} // namespace

std::vector<Config_Item> Ignition_Tab_Items()
{
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    const QString degrees = QString::fromUtf8("°");
    return {
        {.Editor = S("key_Ign_Preset"), .Byte = 47, .Caption = S("Trigger Degrees:"), .Min = 1, .Max = 80,
         .Units = degrees,
         .Shown = [](int raw, Config_Host&) -> std::optional<double> {
             const int held = Trigger_Degrees_Raw(raw);
             return Setup.Rotary_Engine ? held - Rotary_Offset : held;
         },
         .Changed =
             [](int raw, Config_Host& host) {
                 const int held = Trigger_Degrees_Raw(raw);
                 if (held != raw)
                     host.Set_Raw(QStringLiteral("key_Ign_Preset"), held);
                 Setup.Trigger_Degrees = static_cast<float>(held);
             },
         .Previous = S("key_Rot_Trail"), .Next = S("key_Coil_Charge"), .Column = 0, .Row = 0,
         .Section = S(" Trigger Degrees")},
        // Raw 1 and 2 are a duty cycle, not a time.
        {.Editor = S("key_Coil_Charge"), .Byte = 2, .Caption = S("Coil Charge Time:"), .Min = 1, .Max = 245,
         .Units = S(" MS."), .Specials = {{1, S("50 %")}, {2, S("50 %")}},
         .Shown = [](int raw, Config_Host&) -> std::optional<double> { return Coil_Charge_Shown(raw); },
         .Changed = [](int raw, Config_Host&) { Setup.Coil_Charge_Ms = static_cast<float>(Coil_Charge_Shown(raw)); },
         .Previous = S("key_Ign_Preset"), .Next = S("key_Alt_Retard"), .Column = 0, .Row = 1,
         .Section = S(" Coil Charge Time")},
        // Shares byte 44 with the anti-lag method: only with the throttle as
        // the load input is it this item's to change.
        {.Editor = S("key_Alt_Retard"), .Byte = 44, .Caption = S("Altitude Retard:"), .Min = 0, .Max = 245,
         .Units = degrees,
         .Shown = [](int raw, Config_Host&) -> std::optional<double> {
             return Timing_Step_Degrees(static_cast<int16_t>(raw));
         },
         .Changed =
             [](int, Config_Host& host) {
                 host.Enable_Editor(QStringLiteral("key_Alt_Retard"), Setup.Primary_Input == 2);
             },
         .Previous = S("key_Coil_Charge"), .Next = S("key_Cold_Ign_Adv"), .Column = 0, .Row = 2,
         .Section = S(" Altitude Retard for Ignition")},
        // Byte 17 is the Setup tab's traction rate; this view of it is never written.
        {.Editor = S("key_Cold_Ign_Adv"), .Byte = 17, .Caption = S("Cold Accel Mode:"), .Min = 0, .Max = 245,
         .Units = degrees, .Previous = S("key_Alt_Retard"), .Next = S("key_Rot_Trail"), .Column = 1, .Row = 0,
         .Section = S(" Cold Ignition Advance")},
        {.Editor = S("key_Rot_Trail"), .Byte = 39, .Caption = S("Rotary Trailing Degrees:"), .Min = 0, .Max = 245,
         .Units = degrees,
         .Shown = [](int raw, Config_Host&) -> std::optional<double> {
             return Round_Half_Even(5.0 / 15.0 * raw, 2);
         },
         .Previous = S("key_Cold_Ign_Adv"), .Next = S("key_Ign_Preset"), .Column = 1, .Row = 1,
         .Section = S(" Rotary Trainling Degrees")},
    };
}
