// The Lambda tab: the lambda sensor type, which every air/fuel ratio of the
// program follows, its preset on the sensor's curve, and the start, stop,
// response and limit of the lambda correction (the flat shift settings).
#include "configuration/config_lambda_tab.h"

#include "configuration/config_formulas.h"
#include "configuration/config_fuel_tab.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"
#include "platform/numeric.h"

namespace {

const QString Preset = QStringLiteral("key_Lamb_Preset");

std::vector<Config_Option> Type_Options()
{
    std::vector<Config_Option> options{{0, QStringLiteral("Flat Shift active")}};
    for (int k = 1; k <= Built_In_Lambda_Types; ++k)
        options.push_back({Lambda_Types[static_cast<size_t>(k)].Lambda_Index, Lambda_Types[static_cast<size_t>(k)].Lambda_Name});
    return options;
}

// The choice holds for the whole program at once; the preset is drawn on the
// new curve and takes no keys without one.
void Type_Chosen(int raw, Config_Host& host)
{
    Current_Lambda = Get_Lambda_Type(raw);
    host.Reset_Editor(Preset);
    host.Enable_Editor(Preset, Current_Lambda.Lambda_Index != 0);
}

std::optional<double> Start_Rpm_Shown(int raw, Config_Host& host)
{
    return Rpm_Limit_Shown(raw, {Setup.Cylinder_Count, Setup.Double_Rpm_Range, host.Half_Range()});
}

double Stop_Load_Shown(int raw) { return Round_Half_Even(raw / 8.0, 1); }

double Mod_Limit_Shown(int raw, Config_Host& host)
{
    return static_cast<float>(Injection_Unit_Ms(host.Raw(QStringLiteral("key_Inj_Multi")), raw));
}

} // namespace

std::vector<Config_Item> Lambda_Tab_Items()
{
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    return {
        {.Editor = S("Key_Lamb_Type"), .Byte = Lambda_Type_Config_Byte, .Kind = Editor_Kind::List, .Min = 0,
         .Max = Lambda_Type_Count, .Options = Type_Options(), .Changed = Type_Chosen, .Previous = S("key_Lamb_ModMax"),
         .Next = Preset, .Next_Else = S("key_Lamb_Start_Rpm"), .Column = 0, .Row = 0,
         .Section = S(" Lambda Target Air Fuel Ratio"), .Help = S("Select the type of Lambda that you used.")},
        // No rule of its own: the write reads the preset from the editor.
        {.Editor = Preset, .Byte = 7, .Kind = Editor_Kind::Lambda, .Previous = S("Key_Lamb_Type"),
         .Next = S("key_Lamb_Start_Rpm"), .Column = 0, .Row = 1},
        {.Editor = S("key_Lamb_Start_Rpm"), .Byte = 22, .Caption = S("Lambda/Flat Shift Start rpm:"), .Min = 1,
         .Max = 255, .Units = S(" RPM."), .Shown = Start_Rpm_Shown,
         .Changed =
             [](int raw, Config_Host& host) {
                 // Without a cylinder count there is no RPM: the last one stays.
                 if (const std::optional<double> rpm = Start_Rpm_Shown(raw, host))
                     Setup.Lambda_Start_Rpm = static_cast<float>(*rpm);
             },
         .Previous = Preset, .Next = S("key_Lamb_Stop_Load"), .Previous_Else = S("Key_Lamb_Type"), .Column = 1,
         .Row = 0, .Section = S(" Lambda/Flat Shift Start rpm ")},
        {.Editor = S("key_Lamb_Stop_Load"), .Byte = 21, .Caption = S("Lambda/Flat Shift Stop Load:"), .Min = 0,
         .Max = 255, .Shown = [](int raw, Config_Host&) -> std::optional<double> { return Stop_Load_Shown(raw); },
         .Changed =
             [](int raw, Config_Host&) {
                 // No load increment, no load scale: the last stop load stays.
                 if (Setup.Load_Increment == 0)
                     return;
                 const double shown = static_cast<float>(Stop_Load_Shown(raw));
                 Setup.Lambda_Stop_Load =
                     static_cast<float>(Round_Half_Even(32.0 / (255.0 / Setup.Load_Increment) * shown, 1));
             },
         .Previous = S("key_Lamb_Start_Rpm"), .Next = S("key_Lamb_Ramp"), .Column = 1, .Row = 1,
         .Section = S(" Lambda/Flat Shift Stop Load")},
        {.Editor = S("key_Lamb_Ramp"), .Byte = 19, .Caption = S("Lambda/Flat Shift Response time:"), .Min = 0,
         .Max = 255, .Units = S(" ms."),
         .Shown = [](int raw, Config_Host&) -> std::optional<double> {
             return Round_Half_Even(raw / 20.0 / 12.5 * 1000.0, 2);
         },
         .Previous = S("key_Lamb_Stop_Load"), .Next = S("key_Lamb_ModMax"), .Column = 1, .Row = 2,
         .Section = S(" Lambda/Flat Shift Response Time")},
        // Converted with the injection time unit of the moment, unrounded.
        {.Editor = S("key_Lamb_ModMax"), .Byte = 20, .Caption = S("Lambda/Flat Shift Modification Limit:"), .Min = 1,
         .Max = 245, .Units = S(" MS."),
         .Shown = [](int raw, Config_Host& host) -> std::optional<double> { return Mod_Limit_Shown(raw, host); },
         .Changed =
             [](int raw, Config_Host& host) {
                 Setup.Lambda_Mod_Limit_Ms = static_cast<float>(Mod_Limit_Shown(raw, host));
             },
         .Previous = S("key_Lamb_Ramp"), .Next = S("Key_Lamb_Type"), .Column = 1, .Row = 3,
         .Section = S(" Lambda Modification Limit/Flat Shift fuel")},
    };
}
