// The Gpo Control tab: the fuel chip's three general purpose outputs, the
// cooling fan, the shift light and the anti-lag options. Byte 45 has two
// editors (the GPO3 mode and the anti-lag retard), and the GPO3 mode lays
// out its section.
#include "configuration/config_gpo_tab.h"

#include "configuration/config_formulas.h"
#include "ecu/setup_read.h"
#include "platform/numeric.h"

namespace {

// Shared by the mode's setup, the mode's change and the help text of the trigger method, so that
// all three act on the same label.
const char* const Warning_Label = "lbl_Antilag_Warning";

// Latin-1 is enough for the plain ASCII names and captions here; the degree signs are built from
// Unicode literals instead.
QString L(const char* text) { return QString::fromLatin1(text); }

// Items that use this with a minimum of 10 start at the lowest byte that does not come out
// negative: with 4 cylinders, raw 10 gives (6.25 - 6) * 100 = 25 RPM, while raw 9 would fall below
// zero.
std::optional<double> Rpm_Shown(int raw, Config_Host& host)
{
    // Takes the fuel chip's cylinder count, where the aux tab takes the aux count. With 8
    // cylinders raw 80 gives (50 - 6) * 100 / 8 * 4 = 2200, or 1100 in half range. A count of 0
    // gives no value.
    return Rpm_Limit_Shown(raw, {Setup.Cylinder_Count, Setup.Double_Rpm_Range, host.Half_Range()});
}

// Inverted items: the raw byte falls as the frequency or temperature rises.
std::optional<double> Gpo2_Hz_Shown(int raw, Config_Host&)
{
    // The byte spans 60 to 1000 Hz backwards: raw 255 shows 60, raw 128 shows 528.2 and raw 0
    // shows 1000.
    return Round_Half_Even(940.0 / 255.0 * (255 - raw) + 60, 1);
}

// Raw 240 shows 0 and raw 7 shows 100. The fan items stop at 240, as a higher byte would show a
// negative temperature.
std::optional<double> Fan_Shown(int raw, Config_Host&) { return Round_Half_Even((240 - raw) / 2.33, 1); }

// Only captions are switched here; the two RPM editors themselves are not touched by the mode.
void Gpo1_Mode_Changed(int mode, Config_Host& host)
{
    // Modes 4 and up leave the captions as the last of 0 to 3 set them.
    if (mode < 0 || mode > 3)
        return;
    // Of the four modes that get this far, 0 shows this label and both RPM captions, 1 shows none
    // of them, and 2 and 3 show the RPM captions alone.
    host.Show_Label(L("Label45"), mode == 0);
    host.Show_Label(L("lbl_GPO1_RPM_On"), mode != 1);
    host.Show_Label(L("lbl_GPO1_RPM_Off"), mode != 1);
}

// The GPO1 list is read again from the ECU: an unapplied GPO1 choice goes.
void Gpo2_Mode_Changed(int, Config_Host& host) { host.Setup_Editor(L("Key_GPO1_Mode")); }

// Anti-lag is not offered while the load is measured by the throttle.
void Prepare_Gpo3_Mode(Item_Setup& setup, Config_Host&)
{
    // The list is assigned afresh on each setup, so the anti-lag entry added below cannot pile up,
    // and it goes away again once the load input is the throttle.
    setup.Options = Options({{0, "Shift Light Control"}, {1, "Pressure Control"}, {2, "TPS Switch Control"}});
    setup.Min = 0;
    setup.Max = 2;
    // The maximum moves together with the list: 0 to 2 with the throttle as load input, 0 to 3
    // otherwise. Raising one without the other would leave a value without a caption or a caption
    // out of reach.
    if (Setup.Primary_Input != 2) {
        setup.Options.push_back({3, L("Anti Lag Control")});
        setup.Max = 3;
    }
}

// After the mode's own change, which hides the warning: only a setup shows it.
void Gpo3_Mode_Set_Up(Config_Host& host)
{
    // One test drives all three calls, so the warning is visible exactly when the two editors
    // below are enabled.
    const bool throttle = Setup.Primary_Input == 2;
    host.Show_Label(L(Warning_Label), throttle);
    // The same rule as the Fuel tab's own lock on this editor. Its byte 16 is also the anti-lag
    // enrichment here, so with another load input the byte is left to the anti-lag side.
    host.Enable_Editor(L("key_Alt_Cor"), throttle);
    host.Enable_Editor(L("key_Alt_Retard"), throttle);
}

// Lays out the section in two passes: everything that depends on the mode is hidden first, then
// the groups the mode needs are shown. Going from a higher mode to a lower one therefore leaves
// nothing behind. The groups add up: mode 0 shows the shift light, modes 1 and 2 add the trigger
// value, and mode 3 adds the anti-lag panel.
void Gpo3_Mode_Changed(int mode, Config_Host& host)
{
    // Captions and editors are switched through separate host calls, hence this helper and its
    // twin for editors below.
    const auto show = [&host](bool shown, std::initializer_list<const char*> labels) {
        for (const char* label : labels)
            host.Show_Label(L(label), shown);
    };
    // With auto, a braced list of literals becomes an initializer_list of const char*, the type
    // both helpers take. Its array lives as long as the variable, so the lists stay valid
    // throughout the function.
    const auto shift_light = {"lbl_Light_On_Rpm", "lbl_Shift_Light_Header"};
    const auto trigger = {"lbl_TPS_Trig", "lbl_Trigger_Value_Header"};
    const auto antilag = {"lbl_Anti_Method", "lbl_Anti_Deg", "lbl_Anti_mS", "lbl_Antilag_Header"};
    // The anti-lag panel goes as a whole, its editors with its captions.
    const auto antilag_editors = {"Key_Anti_Method", "key_Anti_Deg", "key_Anti_mS"};
    const auto show_editors = [&host](bool shown, std::initializer_list<const char*> editors) {
        for (const char* editor : editors)
            host.Show_Editor(L(editor), shown);
    };
    host.Show_Editor(L("key_Light_On_Rpm"), false);
    host.Show_Editor(L("key_TPS_Trig"), false);
    show_editors(false, antilag_editors);
    show(false, shift_light);
    show(false, trigger);
    show(false, antilag);
    show(false, {Warning_Label});
    // The trigger value is a percentage in some modes and a pressure in others, so the editor is
    // reset on each mode change, while it is still hidden.
    host.Reset_Editor(L("key_TPS_Trig"));
    // The shift light's editor and captions come back in every mode, not in mode 0 alone.
    host.Show_Editor(L("key_Light_On_Rpm"), true);
    show(true, shift_light);
    // At least 1 and not exactly 1, because the throttle switch and anti-lag modes need a trigger
    // value as well.
    if (mode >= 1) {
        host.Show_Editor(L("key_TPS_Trig"), true);
        show(true, trigger);
    }
    if (mode >= 3) {
        show(true, antilag);
        show_editors(true, antilag_editors);
    }
}

// A throttle switch, or anti-lag triggered by the throttle: a percentage of
// the throttle; otherwise a pressure.
bool Trigger_On_Throttle(Config_Host& host)
{
    // The answer depends on two other editors, so it is worked out on each call and not stored.
    // Mode 1 is a pressure whatever the method says; mode 3 is a pressure with method 0 and a
    // throttle percentage with any other method.
    const int mode = host.Raw(L("Key_GPO3_Mode"));
    return mode == 2 || (mode == 3 && host.Raw(L("Key_Anti_Method")) != 0);
}

std::optional<double> Tps_Trig_Shown(int raw, Config_Host& host)
{
    // The same byte has two scales: raw 128 shows 50.2 as a percentage of the throttle.
    if (Trigger_On_Throttle(host))
        return Round_Half_Even(100.0 / 255.0 * raw, 1);
    // As a pressure, raw 128 shows 136 and raw 255 shows 270, in whole units.
    return Round_Half_Even(255.0 / 240.78 * raw, 0);
}

void Tps_Trig_Changed(int, Config_Host& host)
{
    // The units rest on the same test as Tps_Trig_Shown. Both must keep using it, or a pressure
    // could be labelled as a percentage.
    host.Set_Units(L("key_TPS_Trig"), Trigger_On_Throttle(host) ? L(" %") : L(" kpa"));
}

// In mode 3 the method decides between pressure and percentage, so a new method puts the trigger
// value on another scale with other units.
void Anti_Method_Changed(int, Config_Host& host) { host.Reset_Editor(L("key_TPS_Trig")); }

// Three raw steps make one degree: raw 3 shows 1, and the item's lowest raw value of 2 shows 0.67.
std::optional<double> Anti_Deg_Shown(int raw, Config_Host&) { return Round_Half_Even(5.0 / 15.0 * raw, 2); }

// In the Fuel tab's injection time unit as it is now.
std::optional<double> Anti_mS_Shown(int raw, Config_Host& host)
{
    // The same arithmetic as the Fuel tab's Injection_Unit_Ms: with unit 2, raw 10 shows 2 * 0.029
    // * 10 = 0.58 ms. Nothing in this tab resets the item when the unit changes.
    return Round_Half_Even(host.Raw(L("key_Inj_Multi")) * 0.029 * raw, 2);
}

} // namespace

// Unlike the aux tab, places and neighbours are written by hand here. The Previous and Next names
// form one closed ring from the GPO1 mode to the enrichment and back, so adding or removing an
// item means mending the links on both sides of it. The shift light RPM and the trigger method
// also name each other as their _Else neighbours, on either side of the trigger value that mode 0
// hides.
std::vector<Config_Item> Gpo_Control_Tab_Items()
{
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    // Written as an escape, so the sign does not depend on how the source file is encoded.
    const QString degrees_c = QStringLiteral(u"\u00B0c");
    // An item here is told apart by its editor name, not its byte, since byte 45 stands in two
    // entries. The GPO2 On item replaces its caption with "Rpm On" while it is being prepared. The
    // trigger method accepts raw values up to 255 though it lists two, and Trigger_On_Throttle
    // takes any but 0 as the throttle.
    return {
        // General purpose output (1)
        {.Editor = S("Key_GPO1_Mode"), .Byte = 37, .Kind = Editor_Kind::List, .Caption = S("GPO1 Mode:"), .Min = 0,
         .Max = 8,
         .Options = Options({{0, "GPO1 Pwm"}, {1, "GPO1 Temp Map"}, {2, "GPO1 Rpm Map"}, {3, "GPO1 Idle Rpm Map"},
                             {4, "VVT Cam1"}, {5, "VVT Cam2"}, {6, "VVT Lift"}, {7, "Flap Contol"},
                             {8, "Shift Light"}}),
         .Changed = Gpo1_Mode_Changed, .Previous = S("key_Anti_mS"), .Next = S("key_GPO1_RPM_On"), .Column = 0,
         .Row = 0, .Section = S(" General Purpose Output (1)")},
        {.Editor = S("key_GPO1_RPM_On"), .Byte = 5, .Caption_Label = S("lbl_GPO1_RPM_On"), .Caption = S("RPM ON:"),
         .Min = 10, .Max = 255, .Units = S(" RPM"), .Shown = Rpm_Shown, .Previous = S("Key_GPO1_Mode"),
         .Next = S("key_GPO1_RPM_Off"), .Column = 0, .Row = 1},
        {.Editor = S("key_GPO1_RPM_Off"), .Byte = 6, .Caption_Label = S("lbl_GPO1_RPM_Off"),
         .Caption = S("RPM OFF:"), .Min = 10, .Max = 255, .Units = S(" RPM"), .Shown = Rpm_Shown,
         .Previous = S("key_GPO1_RPM_On"), .Next = S("key_GPO2_Hz"), .Column = 0, .Row = 2},
        // General purpose output (2), then the cooling fan
        {.Editor = S("key_GPO2_Hz"), .Byte = 14, .Caption = S("GPO2 PWM freq:"), .Min = 0, .Max = 255,
         .Units = S(" Hz"), .Inverted = true, .Shown = Gpo2_Hz_Shown, .Previous = S("key_GPO1_RPM_Off"),
         .Next = S("Key_GPO2_Mode"), .Column = 0, .Row = 3, .Section = S(" General Purpose Output (2)")},
        {.Editor = S("Key_GPO2_Mode"), .Byte = 34, .Kind = Editor_Kind::List, .Caption = S("GPO2 Mode:"), .Min = 0,
         .Max = 10,
         .Options = Options({{0, "Temp and Map Mode"}, {1, "Vvt/Flap Control"}, {2, "Map Sensor Control"},
                             {3, "Pot An2 Control"}, {4, "Pot An1 Boost"}, {5, "Boost/Gear"}, {6, "Vvt Rpm/Load"},
                             {7, "VVT Cam2"}, {8, "VVT Lift"}, {9, "Flap Contol"}, {10, "Shift Light"}}),
         .Changed = Gpo2_Mode_Changed, .Previous = S("key_GPO2_Hz"), .Next = S("key_GPO2_On"), .Column = 0,
         .Row = 4},
        {.Editor = S("key_GPO2_On"), .Byte = 35, .Caption_Label = S("lbl_GPO2_On"), .Caption = S("GPO2 On:"),
         .Min = 0, .Max = 255, .Units = S(" RPM"),
         .Prepare = [](Item_Setup&, Config_Host& host) { host.Set_Label_Text(L("lbl_GPO2_On"), L("Rpm On")); },
         .Shown = Rpm_Shown, .Previous = S("Key_GPO2_Mode"), .Next = S("key_GPO2_Off"), .Column = 0, .Row = 5},
        {.Editor = S("key_GPO2_Off"), .Byte = 36, .Caption = S("GPO2 Off:"), .Min = 0, .Max = 255,
         .Units = S(" RPM"), .Shown = Rpm_Shown, .Previous = S("key_GPO2_On"), .Next = S("key_Fan_On"), .Column = 0,
         .Row = 6},
        {.Editor = S("key_Fan_On"), .Byte = 26, .Caption = S("Cooling Fan On Temp:"), .Min = 0, .Max = 240,
         .Units = degrees_c, .Inverted = true, .Shown = Fan_Shown, .Previous = S("key_GPO2_Off"),
         .Next = S("key_Fan_Off"), .Column = 0, .Row = 7, .Section = S(" Cooling Fan On Temperature")},
        {.Editor = S("key_Fan_Off"), .Byte = 27, .Caption = S("Cooling Fan Off Temp:"), .Min = 0, .Max = 240,
         .Units = degrees_c, .Inverted = true, .Shown = Fan_Shown, .Previous = S("key_Fan_On"),
         .Next = S("Key_GPO3_Mode"), .Column = 0, .Row = 8},
        // General purpose output (3): its layout follows the mode
        {.Editor = S("Key_GPO3_Mode"), .Byte = 45, .Kind = Editor_Kind::List, .Caption = S("GPO3 Mode:"), .Min = 0,
         .Max = 3, .Prepare = Prepare_Gpo3_Mode, .Changed = Gpo3_Mode_Changed, .After_Setup = Gpo3_Mode_Set_Up,
         .Previous = S("key_Fan_Off"), .Next = S("key_Light_On_Rpm"), .Column = 1, .Row = 0,
         .Section = S(" General Purpose Output (3)")},
        {.Editor = S("key_Light_On_Rpm"), .Byte = 30, .Caption_Label = S("lbl_Light_On_Rpm"), .Caption = S("On RPM:"),
         .Min = 10, .Max = 255, .Units = S(" RPM."), .Shown = Rpm_Shown, .Previous = S("Key_GPO3_Mode"),
         .Next = S("key_TPS_Trig"), .Next_Else = S("Key_Anti_Method"), .Column = 1, .Row = 1,
         .Section = S(" RPM at which to switch the Shift light"), .Section_Label = S("lbl_Shift_Light_Header")},
        {.Editor = S("key_TPS_Trig"), .Byte = 46, .Caption_Label = S("lbl_TPS_Trig"), .Caption = S("Trigger Value:"),
         .Min = 0, .Max = 255, .Shown = Tps_Trig_Shown, .Changed = Tps_Trig_Changed,
         .Previous = S("key_Light_On_Rpm"), .Next = S("Key_Anti_Method"), .Column = 1, .Row = 2,
         .Section = S("Input Sensor Trigger Value"), .Section_Label = S("lbl_Trigger_Value_Header")},
        {.Editor = S("Key_Anti_Method"), .Byte = 44, .Kind = Editor_Kind::List, .Caption_Label = S("lbl_Anti_Method"),
         .Caption = S("Trigger Method:"), .Min = 0, .Max = 255,
         .Options = Options({{0, "Use MAP Sensor"}, {1, "Use TPS Sensor"}}), .Changed = Anti_Method_Changed,
         .Previous = S("key_TPS_Trig"), .Next = S("key_Anti_Deg"), .Previous_Else = S("key_Light_On_Rpm"),
         .Column = 1, .Row = 3, .Section = S("Anti Turbo Lag Options"), .Section_Label = S("lbl_Antilag_Header"),
         .Help = S("Antilag is NOT availible with TPS mode"), .Help_Label = S(Warning_Label)},
        {.Editor = S("key_Anti_Deg"), .Byte = 45, .Caption_Label = S("lbl_Anti_Deg"), .Caption = S("Retard Degrees:"),
         .Min = 2, .Max = 255, .Units = QStringLiteral(u"\u00B0"), .Shown = Anti_Deg_Shown,
         .Previous = S("Key_Anti_Method"), .Next = S("key_Anti_mS"), .Column = 1, .Row = 4},
        {.Editor = S("key_Anti_mS"), .Byte = 16, .Caption_Label = S("lbl_Anti_mS"), .Caption = S("Enrichment in ms:"),
         .Min = 0, .Max = 255, .Units = S(" ms"), .Shown = Anti_mS_Shown, .Previous = S("key_Anti_Deg"),
         .Next = S("Key_GPO1_Mode"), .Column = 1, .Row = 5},
    };
}
