// The Load Input tab: how the fuel chip measures load, interpolates its maps,
// uses its pots and scales RPM. Four items change shared values at once, so
// the rest of the program follows them before anything is written.
#include "configuration/config_load_tab.h"

#include <algorithm>

#include "ecu/setup_read.h"

namespace {

// The input decides what the GPO3 section offers and which editors write
// bytes 16 and 44.
void Primary_Input_Changed(int raw, Config_Host& host)
{
    Setup.Primary_Input = raw;
    host.Setup_Editor(QStringLiteral("Key_GPO3_Mode"));
}

// 3 bar and above: the whole program's MAP reading changes at once, and the
// load increment is read again and locked.
void Map_Type_Changed(int raw, Config_Host& host)
{
    Setup.Map_Sensor_High_Range = raw >= 2 && raw <= 5;
    host.Setup_Editor(QStringLiteral("key_Load_Incr"));
}

void Load_Increment_Locked(Config_Host& host)
{
    host.Enable_Editor(QStringLiteral("key_Load_Incr"), !Setup.Map_Sensor_High_Range);
}

void Load_Increment_Changed(int raw, Config_Host&)
{
    Setup.Load_Increment = static_cast<uint8_t>(std::clamp(raw, 0, 255));
}

// The range flags, then every RPM item of the screen shown again with them.
void Rpm_Range_Changed(int raw, Config_Host& host)
{
    Setup.Double_Rpm_Range = raw == 2;
    host.Set_Half_Range(raw == 3);
    for (const char* editor : {"key_Max_Rpm", "key_Light_On_Rpm", "key_Lamb_Start_Rpm", "key_Launch_Rpm_Limit",
                               "key_GPO1_RPM_On", "key_GPO1_RPM_Off", "key_GPO2_Off", "key_GPO2_On"})
        host.Reset_Editor(QString::fromLatin1(editor));
}

} // namespace

std::vector<Config_Item> Load_Input_Tab_Items()
{
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    return {
        {.Editor = S("Key_Primary_input"), .Byte = 8, .Kind = Editor_Kind::List, .Caption = S("Primary Input Method:"),
         .Min = 1, .Max = 6,
         .Options = Options({{1, "Manifold Air Pressure Sensor"}, {2, "Throttle Position Sensor"},
                             {3, "Mixture between MAP & TPS/2 NA"}, {4, "Mixture between MAP & TPS/4 T"},
                             {5, "Map for load & Tps for accel pump"}, {6, "TPS Main & Map Staged"}}),
         .Changed = Primary_Input_Changed, .Previous = S("Key_Double_Range"), .Next = S("Key_Interpolation"),
         .Column = 0, .Row = 0, .Section = S(" Primary Load Input Method")},
        {.Editor = S("Key_Interpolation"), .Byte = 9, .Kind = Editor_Kind::List, .Caption = S("Interpolation Method:"),
         .Min = 0, .Max = 2, .Options = Options({{0, "Disable"}, {1, "Enable"}, {2, "Enable +/- Interpolation "}}),
         .Previous = S("Key_Primary_input"), .Next = S("Key_Tps_Inv"), .Column = 0, .Row = 1,
         .Section = S(" Load Interpolation Method")},
        {.Editor = S("Key_Tps_Inv"), .Byte = 43, .Kind = Editor_Kind::List, .Caption = S("Tps Sensor Type:"), .Min = 0,
         .Max = 1, .Options = Options({{0, "0 - 5v (Standard)"}, {1, "5 - 0v (Inverted)"}}),
         .Previous = S("Key_Interpolation"), .Next = S("Key_Maptype"), .Column = 0, .Row = 2},
        {.Editor = S("Key_Maptype"), .Byte = 40, .Kind = Editor_Kind::List, .Caption = S("Map Sensor Type:"), .Min = 1,
         .Max = 5,
         .Options = Options({{1, "2.5 Bar Map Sensor (Standard)"}, {2, "3 Bar Map setup (Optional)"},
                             {3, "3.5 Bar Map setup (Optional)"}, {4, "4 Bar Map setup (Optional)"},
                             {5, "4.5 Bar Map setup (Optional)"}}),
         .Changed = Map_Type_Changed, .Previous = S("Key_Tps_Inv"), .Next = S("key_Load_Start"), .Column = 0,
         .Row = 3},
        {.Editor = S("key_Load_Start"), .Byte = 12, .Kind = Editor_Kind::List, .Caption = S("Pot Enable = 0:"),
         .Min = 0, .Max = 1, .Options = Options({{0, "Pots Enable"}, {1, "Pots Disable"}}),
         .Previous = S("Key_Maptype"), .Next = S("key_Load_Incr"), .Column = 1, .Row = 0,
         .Section = S("Fuel and Ignition Pots Enable or Disable")},
        {.Editor = S("key_Load_Incr"), .Byte = 13, .Caption = S("Sensor Load Range:"), .Min = 1, .Max = 8,
         .Changed = Load_Increment_Changed, .After_Setup = Load_Increment_Locked, .Previous = S("key_Load_Start"),
         .Next = S("Key_Double_Range"), .Column = 1, .Row = 1, .Section = S(" Load Sensor Range Set")},
        {.Editor = S("Key_Double_Range"), .Byte = 42, .Kind = Editor_Kind::List, .Caption = S("Double RPM Range:"),
         .Min = 1, .Max = 3, .Options = Options({{1, "Standard "}, {2, "Double"}, {3, "Half "}}),
         .Changed = Rpm_Range_Changed, .Previous = S("key_Load_Incr"), .Next = S("Key_Primary_input"), .Column = 1,
         .Row = 2, .Section = S(" Double RPM Range")},
    };
}
