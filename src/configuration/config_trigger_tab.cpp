// The Trigger tab: the trig chip's cylinders, trigger type, wheel and edge,
// logger settings, trigger teeth, injection angle, cam settings and RPM
// calibrations.
#include "configuration/config_trigger_tab.h"

namespace {

// Decoded as UTF-8 because some texts hold a degree sign, as in " °BTDC"; read as Latin-1 it would
// come out as two characters.
QString S(const char* text) { return QString::fromUtf8(text); }

// The editor of trig byte k: numeric ones begin "key_", lists "Key_".
QString Trig(int byte)
{
    // Byte 0 has a name without a number, so it is answered before the general rule.
    if (byte == 0)
        return S("key_Cylinders_T");
    // These are the bytes that Trigger_Tab_Items gives the kind List. Byte 15 becomes
    // "Key_Config_T15" and byte 14 "key_Config_T14"; lookups are case-sensitive, so spell a name
    // through this function, not by hand.
    static const int lists[] = {2, 3, 7, 8, 9, 15};
    for (int list : lists)
        if (list == byte)
            return S("Key_Config_T") + QString::number(byte);
    return S("key_Config_T") + QString::number(byte);
}

// Takes the wheel from its editor, not from the ECU's frame, so a wheel chosen but not yet written
// already counts in the shown teeth and angles.
int Wheel(Config_Host& host) { return host.Raw(Trig(3)); }

// Display rule of bytes 5 and 10; the stored value is not touched. With wheel setting 6 a stored
// 10 shows as 15.
std::optional<double> Tooth_Shown(int raw, Config_Host& host)
{
    return Trigger_Tooth_Count_Shown(raw, Wheel(host));
}

// Display rule of byte 12. It depends on three editors: its own raw value, the fuel/ignition tooth
// in byte 10 and the wheel in byte 3.
std::optional<double> Angle_Shown(int raw, Config_Host& host)
{
    return Injection_Trigger_Angle(raw, host.Raw(Trig(10)), Wheel(host));
}

// An angle of 0 keeps whichever side was shown last.
void Angle_Units(int raw, Config_Host& host)
{
    // Value_Changed has already put the signed number into the editor through Angle_Shown; here
    // the same angle is worked out again just to pick the suffix by its sign.
    const int angle = Injection_Trigger_Angle(raw, host.Raw(Trig(10)), Wheel(host));
    if (angle < 0)
        host.Set_Units(Trig(12), S(" °BTDC"));
    else if (angle > 0)
        host.Set_Units(Trig(12), S(" °ATDC"));
}

// The injection angle counts from the fuel/ignition tooth.
void Fuel_Tooth_Changed(int, Config_Host& host)
{
    // The angle shown for byte 12 is calculated from this tooth, so it goes stale when the tooth
    // moves. With wheel 6 and a stored injection tooth of 12, moving this tooth from 5 to 7 takes
    // the angle from (12 - 5 - 5) * 10 = 20 to 0.
    host.Reset_Editor(Trig(11));
    host.Reset_Editor(Trig(12));
}

} // namespace

// The degrees are 360 divided by the tooth positions of the full wheel, the missing ones included:
// 360 / 60 = 6 and 360 / 36 = 10. A new wheel needs both numbers, since the offset feeds the tooth
// display as well as the angle.
std::optional<Trigger_Wheel> Trigger_Wheel_Of(int wheel)
{
    switch (wheel) {
    case 4: return Trigger_Wheel{8, 6};   // 60 - 2
    case 5: return Trigger_Wheel{2, 30};  // 12 - 1
    case 6: return Trigger_Wheel{5, 10};  // 36 - 1
    case 7: return Trigger_Wheel{3, 15};  // 24 - 1
    // Settings 0 to 3, 8 and 9 of the wheel list end here too, and so does a number outside the
    // list; their teeth and angles are then shown as stored.
    default: return std::nullopt;
    }
}

// For setting 4 a stored 12 gives 12 + 8 = 20. The result is for display and must not be written
// back as the byte, or the offset would be added again at the next reading.
int Trigger_Tooth_Count_Shown(int raw, int wheel)
{
    const std::optional<Trigger_Wheel> found = Trigger_Wheel_Of(wheel);
    return raw + (found ? found->Tooth_Offset : 0);
}

// Only the fuel/ignition tooth gets the wheel's offset; the injection tooth goes in as stored. The
// result is therefore the distance from the fuel/ignition tooth as shown, turned into degrees.
int Injection_Trigger_Angle(int raw, int fuel_tooth_raw, int wheel)
{
    const std::optional<Trigger_Wheel> found = Trigger_Wheel_Of(wheel);
    if (!found)
        return raw;
    // For setting 4 with a stored injection tooth of 10 and a stored fuel tooth of 4 this is (10 -
    // 4 - 8) * 6 = -12, so 12 degrees before top dead centre. The offset is in teeth and has to
    // come off before the multiplication. The result is not limited to one turn.
    return (raw - fuel_tooth_raw - found->Tooth_Offset) * found->Degrees_Per_Tooth;
}

// Previous and Next link the twenty editors into one closed ring that follows the places on the
// screen, not the byte order: byte 3 leads to 15, then 4, 7, 8, 9 and over to 5 at the top of the
// second column, and byte 14 leads back to 0. Moving or adding an item means changing the links of
// both neighbours as well as Column and Row, or the arrow keys will jump or skip it.
std::vector<Config_Item> Trigger_Tab_Items()
{
    const auto list = Editor_Kind::List;
    // Designated initialisers must follow the order in which Config_Item declares its fields, so a
    // field added to an item goes in its declared place; fields left out keep their defaults.
    return {
        {.Editor = Trig(0), .Byte = 0, .Caption = S("Trigger Cylinders:"), .Min = 1, .Max = 16,
         .Units = S(" Cylinder"), .Previous = Trig(14), .Next = Trig(1), .Column = 0, .Row = 0,
         .Section = S("  Engine Cylinders")},
        {.Editor = Trig(1), .Byte = 1, .Caption = S("Custom Trigger tooth and Rpm to Aux Chip:"), .Min = 0,
         .Max = 255, .Previous = Trig(0), .Next = Trig(2), .Column = 0, .Row = 1, .Section = S(" Trigger Sensing")},
        {.Editor = Trig(2), .Byte = 2, .Kind = list, .Caption = S("Trigger Type Select:"), .Min = 1, .Max = 8,
         .Options = Options({{1, "Trigger Normal"},
                             {2, "Trigger Normal + TDC"},
                             {3, "Trigger Normal + Invert TDC"},
                             {4, "Trigger Magnetic"},
                             {5, "Trigger Magnetic + TDC"},
                             {6, "Trigger Magnetic + Invert TDC"},
                             {7, "Trigger Normal + Mag TDC"},
                             {8, "Trigger Normal + Invert Mag TDC"}}),
         .Previous = Trig(1), .Next = Trig(3), .Column = 0, .Row = 2},
        {.Editor = Trig(3), .Byte = 3, .Kind = list, .Caption = S("Trigger Wheel Select:"), .Min = 0, .Max = 9,
         .Options = Options({{0, "Trigger Per Event"},
                             {1, "Custom Trigger"},
                             {2, "12 + TDC Trigger"},
                             {3, "24 + TDC Trigger"},
                             {4, "60 - 2 Trigger"},
                             {5, "12 - 1 Trigger"},
                             {6, "36 - 1 Trigger"},
                             {7, "24 - 1 Trigger"},
                             {8, "36 -2 + 2 Mopar"},
                             {9, "Nissan RB25/6"}}),
         .Previous = Trig(2), .Next = Trig(15), .Column = 0, .Row = 3},
        {.Editor = Trig(4), .Byte = 4, .Caption = S("Logging Freq:"), .Min = 1, .Max = 255, .Units = S(" Hz/Minutes"),
         .Previous = Trig(15), .Next = Trig(7), .Column = 0, .Row = 5, .Section = S(" Logger Settings")},
        {.Editor = Trig(5), .Byte = 5, .Caption = S("Start Trigger Tooth:"), .Min = 0, .Max = 255, .Units = S(" Teeth"),
         .Shown = Tooth_Shown, .Previous = Trig(9), .Next = Trig(6), .Column = 1, .Row = 0,
         .Section = S(" Trigger Tooth Count")},
        {.Editor = Trig(6), .Byte = 6, .Caption = S("Start Trigger Duration:"), .Min = 0, .Max = 255,
         .Units = S(" Pulses"), .Previous = Trig(5), .Next = Trig(10), .Column = 1, .Row = 1},
        {.Editor = Trig(7), .Byte = 7, .Kind = list, .Caption = S("Logging Type:"), .Min = 0, .Max = 2,
         .Options = Options({{0, "No Logging"}, {1, "Software Trigger"}, {2, "Hardware Trigger"}}),
         .Previous = Trig(4), .Next = Trig(8), .Column = 0, .Row = 6},
        {.Editor = Trig(8), .Byte = 8, .Kind = list, .Caption = S("Logging Display:"), .Min = 0, .Max = 1,
         .Options = Options({{0, "Show Eeprom Log"}, {1, "Show Ram Log"}}), .Previous = Trig(7), .Next = Trig(9),
         .Column = 0, .Row = 7},
        {.Editor = Trig(9), .Byte = 9, .Kind = list, .Caption = S("Spare:"), .Min = 0, .Max = 2,
         .Options = Options({{0, "1st Signal Log"}, {1, "2nd Signal Log"}, {2, "3rd Signal Log"}}),
         .Previous = Trig(8), .Next = Trig(5), .Column = 0, .Row = 8},
        {.Editor = Trig(10), .Byte = 10, .Caption = S("Trigger Tooth Fuel/Ign:"), .Min = 0, .Max = 255,
         .Units = S(" Teeth"), .Shown = Tooth_Shown, .Changed = Fuel_Tooth_Changed, .Previous = Trig(6),
         .Next = Trig(11), .Column = 1, .Row = 2},
        {.Editor = Trig(11), .Byte = 11, .Caption = S("Trigger Tooth Auxillary:"), .Min = 0, .Max = 255,
         .Units = S(" Teeth"), .Previous = Trig(10), .Next = Trig(12), .Column = 1, .Row = 3},
        {.Editor = Trig(12), .Byte = 12, .Caption = S("Injection Trigger:"), .Min = 1, .Max = 25,
         .Units = S(" °TDC"), .Specials = {{1, S("Set By RPM and Load Maps")}}, .Shown = Angle_Shown,
         .Changed = Angle_Units, .Previous = Trig(11), .Next = Trig(16), .Column = 1, .Row = 4},
        {.Editor = Trig(13), .Byte = 13, .Caption = S("RPM Output Calibrate:"), .Min = 1, .Max = 255,
         .Previous = Trig(19), .Next = Trig(14), .Column = 1, .Row = 9, .Section = S(" Rpm Calibrations")},
        {.Editor = Trig(14), .Byte = 14, .Caption = S("RPM ECU Calibrate:"), .Min = 1, .Max = 255,
         .Previous = Trig(13), .Next = Trig(0), .Column = 1, .Row = 10},
        {.Editor = Trig(15), .Byte = 15, .Kind = list, .Caption = S("Trigger Sensing:"), .Min = 0, .Max = 1,
         .Options = Options({{0, "Falling Edge"}, {1, "Rising Edge"}}), .Previous = Trig(3), .Next = Trig(4),
         .Column = 0, .Row = 4},
        {.Editor = Trig(16), .Byte = 16, .Caption = S("Cam Teeth Sense:"), .Min = 0, .Max = 255,
         .Previous = Trig(12), .Next = Trig(17), .Column = 1, .Row = 5},
        {.Editor = Trig(17), .Byte = 17, .Caption = S("Cam Start Angle:"), .Min = 0, .Max = 255,
         .Previous = Trig(16), .Next = Trig(18), .Column = 1, .Row = 6},
        {.Editor = Trig(18), .Byte = 18, .Caption = S("Min Teeth To Next TDC:"), .Min = 0, .Max = 255,
         .Previous = Trig(17), .Next = Trig(19), .Column = 1, .Row = 7},
        {.Editor = Trig(19), .Byte = 19, .Caption = S("Spare:"), .Min = 1, .Max = 255,
         .Specials = {{1, S("Disabled")}}, .Previous = Trig(18), .Next = Trig(13), .Column = 1, .Row = 8,
         .Section = S("Spare")},
    };
}
