// The Setup tab: cylinders, output or trigger mode, RPM limits, trigger
// teeth and sensing, traction rate, noise filter, launch control and the
// dual-map mode of the fuel chip.
#include "configuration/config_formulas.h"
#include "configuration/config_setup_tab.h"

#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"

namespace {

// Joins two sources: the cylinder count and double range come from the global Setup, the half
// range from the host. The conversions below call it each time they run, so the result follows the
// state at that moment rather than the state when the item list was built.
Rpm_Context Rpm_Of(Config_Host& host)
{
    return {Setup.Cylinder_Count, Setup.Double_Rpm_Range, host.Half_Range()};
}

// Byte 3's list and range by chip code; its caption as the chip has it.
void Prepare_Engine_Setup(Item_Setup& setup, Config_Host& host)
{
    // The chip code picks caption, options and range together, because the same byte means an
    // output mode on two of the chips and a trigger mode otherwise. Min and Max have to span the
    // raw values of the list beside them: 1 to 3, 0 to 5 or 1 to 7.
    const int chip = host.Chip_Code();
    if (chip == Chip_Fuel) {
        host.Set_Label_Text(QStringLiteral("Label44"), QStringLiteral("Output Mode:"));
        // The lines stand in display order, not by value; each carries its own raw number, so
        // reordering them does not change what a choice means.
        setup.Options = Options({{3, "Batch, Single Coil"}, {2, "Multi Coil"}, {1, "Single Coil"}});
        setup.Min = 1;
        setup.Max = 3;
    } else if (chip == Chip_Single_B) {
        host.Set_Label_Text(QStringLiteral("Label44"), QStringLiteral("Output Mode:"));
        // Four switch inputs change the wording of options 1 and 3 but not their raw values, so a
        // stored setting keeps its number whichever text is shown.
        const bool gpo2 = host.Switch_Inputs() == 4;
        setup.Options = Options({{0, "PHASE SEQ / 1 COIL & MF"},
                                 {1, gpo2 ? "PHASE SEQ / 1 COIL & GPO2" : "PHASE SEQ / 1 COIL"},
                                 {2, "PHASE SEQ / WST SPARK"},
                                 {3, gpo2 ? "BATCH / WST SPARK & GPO2" : "BATCH / WST SPARK"},
                                 {4, "ROTARY"},
                                 {5, "BATCH / 1 COIL GPO1 & GPO2"}});
        setup.Min = 0;
        setup.Max = 5;
    } else {
        // This branch takes every code other than the two tested above, so a chip code added later
        // gets the trigger list unless it has a branch of its own.
        host.Set_Label_Text(QStringLiteral("Label44"), QStringLiteral("Trigger Mode:"));
        setup.Options = Options({{1, "Distributor "},
                                 {2, "Distributor + TDC "},
                                 {3, "12/24 + TDC Wheel"},
                                 {4, "60-2 Wheel"},
                                 {5, "12-1 Wheel"},
                                 {6, "36-1 Wheel"},
                                 {7, "24-1 Wheel"}});
        setup.Min = 1;
        setup.Max = 7;
    }
}

// Byte 10's range follows the chip and the trigger mode read before it.
void Prepare_Sense_Tooth(Item_Setup& setup, Config_Host& host)
{
    const int chip = host.Chip_Code();
    // Compares codes by size, so the numeric order of the chip constants matters here: any code
    // above Chip_Fuel gets 16 as an extra accepted value beside the range set below.
    if (chip > Chip_Fuel)
        setup.Alternate = Config_Option{16, QString()};
    setup.Min = 0;
    setup.Max = 1;
    if (chip == Chip_Single_A) {
        // Needs the raw trigger mode to be in place already. With modes 4 and 5 the range becomes
        // 0 to 16, with 6 and 7 it becomes 0 to 8; any other mode, and any other chip, keeps 0 to
        // 1. A mode left over from an earlier read would therefore give the wrong limits.
        const int mode = host.Raw(QStringLiteral("Key_Engine_Setup"));
        if (mode == 4 || mode == 5)
            setup.Max = 16;
        else if (mode == 6 || mode == 7)
            setup.Max = 8;
    }
}

// The displayed tooth depends on three things: the raw byte, the trigger mode held by the host and
// whether the model counts from the missing tooth. The same raw value can thus read differently
// once the trigger mode changes.
std::optional<double> Sense_Tooth_Shown(int raw, Config_Host& host)
{
    const bool from_missing_tooth = Counts_From_Missing_Tooth(host.Model_Name());
    return Trigger_Tooth_Shown(raw, host.Raw(QStringLiteral("Key_Engine_Setup")), from_missing_tooth);
}

// Ignores the raw value and goes by model and chip. It also writes Label44, the caption that
// Prepare_Engine_Setup sets for byte 3, so a change to the wording there has to be made with both
// functions in mind.
void Sense_Tooth_Captions(int, Config_Host& host)
{
    // A null header or help leaves that label untouched; mode and tooth are converted
    // unconditionally and have to be real texts.
    auto captions = [&host](const char* mode, const char* tooth, const char* header, const char* help) {
        host.Set_Label_Text(QStringLiteral("Label44"), QString::fromLatin1(mode));
        host.Set_Label_Text(QStringLiteral("Label21"), QString::fromLatin1(tooth));
        if (header)
            host.Set_Label_Text(QStringLiteral("Label73"), QString::fromLatin1(header));
        if (help)
            host.Set_Label_Text(QStringLiteral("Label52"), QString::fromLatin1(help));
    };
    // The model test comes first and wins over the chip code. A chip that matches none of the
    // three branches keeps the captions it has.
    if (Counts_From_Missing_Tooth(host.Model_Name()))
        captions("Trigger Wheel Sensing:", "Trigger Tooth Sensing:", nullptr, nullptr);
    else if (host.Chip_Code() == Chip_Fuel)
        captions("Spare:", "Pots FBW on:", "Pots FWB Enable or Disable", "Pots FWB Enable or Disable Mode");
    else if (host.Chip_Code() == Chip_Single_B)
        captions("Output Mode:", "Spare:", "Spare", "Spare");
}

const char* const Tooth_Help = "Select the number of teeth between the trigger wheel's missing tooth on the and the "
                               "Crank Sensor. NB! Engine must be at TDC.";

} // namespace

// Builds a fresh list on each call; Config_Tabs calls it once and keeps the result. Editors are
// tied together by name: the text in Editor is what Previous, Next and host.Raw refer to, so a
// renamed editor has to be changed in each of those strings, and the compiler will not catch one
// that was missed.
std::vector<Config_Item> Setup_Tab_Items()
{
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    // Shared by the engine and launch RPM limits. It captures nothing and asks for the context at
    // each call, so both limits follow a changed cylinder count or RPM range.
    const auto rpm_limit = [](int raw, Config_Host& host) { return Rpm_Limit_Shown(raw, Rpm_Of(host)); };
    // Previous and Next form a ring that runs down column 0 from the cylinders to the launch
    // timer, then down column 1 from the engine setup to the noise filter and back. Inserting an
    // item means relinking both neighbours. The cylinder values are codes, not always counts: raw
    // 7 stands for a four-cylinder sequential setup and 9 for a rotary. Designated initializers
    // must keep the order in which Config_Item declares its members.
    return {
        {.Editor = S("key_Cylinders"), .Byte = 0, .Kind = Editor_Kind::List, .Caption = S("Engine Cylinders:"),
         .Min = 1, .Max = 16,
         .Options = Options({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5 Cyl Seq INJ and Seq IGN"}, {6, "6"},
                             {8, "8"}, {10, "5 Cyl Semi Seq"}, {12, "12"}, {16, "16"}, {9, "Rotary Engine"},
                             {7, "4 Cyl Seq INJ and Seq IGN"}, {11, "6 Cyl Seq INJ and Phased IGN"},
                             {13, "8 Cyl Seq INJ with 1/2 Coil"}, {15, "Enable ISP API Sequence"}}),
         .Previous = S("Key_Noise_Filter"), .Next = S("key_Max_Rpm"), .Column = 0, .Row = 0,
         .Section = S("  Engine Cylinders")},
        {.Editor = S("Key_Engine_Setup"), .Byte = 3, .Kind = Editor_Kind::List, .Caption_Label = S("Label44"),
         .Caption = S("Trigger Mode:"), .Prepare = Prepare_Engine_Setup, .Previous = S("key_Launch_Timer"),
         .Next = S("key_Sense_Tooth"), .Column = 1, .Row = 0,
         .Section = S("  Engine and Engine Control unit Configuration mode  ")},
        {.Editor = S("key_Max_Rpm"), .Byte = 4, .Caption = S("Engine RPM Limit:"), .Min = 10, .Max = 245,
         .Units = S(" RPM."), .Shown = rpm_limit, .Previous = S("key_Cylinders"), .Next = S("key_Launch_Rpm_Limit"),
         .Column = 0, .Row = 1, .Section = S("  Engine RPM Limit  ")},
        {.Editor = S("key_Sense_Tooth"), .Byte = 10, .Caption_Label = S("Label21"), .Caption = S("Trigger Tooth Count:"),
         .Prepare = Prepare_Sense_Tooth, .Shown = Sense_Tooth_Shown, .Changed = Sense_Tooth_Captions,
         .Previous = S("Key_Engine_Setup"), .Next = S("Key_Trig_Edge"), .Column = 1, .Row = 1,
         .Section = S(" Trigger Tooth Count"), .Section_Label = S("Label73"), .Help = S(Tooth_Help),
         .Help_Label = S("Label52")},
        {.Editor = S("key_Cold_Mode"), .Byte = 17, .Caption = S("Traction Rpm/Second:"), .Min = 1, .Max = 255,
         .Units = S(" Rpm/Sec"), .Specials = {{255, S("Disabled")}},
         .Shown = [](int raw, Config_Host& host) { return Traction_Rate_Shown(raw, Rpm_Of(host)); },
         .Previous = S("Key_Trig_Edge"), .Next = S("Key_Noise_Filter"), .Column = 1, .Row = 3,
         .Section = S("Traction Control Rpm/Sec maximum rate of change")},
        {.Editor = S("Key_Trig_Edge"), .Byte = 23, .Kind = Editor_Kind::List, .Caption = S("Trigger Sensing:"),
         .Min = 1, .Max = 2, .Options = Options({{1, "Falling Edge"}, {2, "Rising Edge"}}),
         .Previous = S("key_Sense_Tooth"), .Next = S("key_Cold_Mode"), .Column = 1, .Row = 2,
         .Section = S(" Trigger Sensing"),
         .Help = S("The Engine Control unit can either sense Rising or falling teeth edges of the gear in order to "
                   "count them.")},
        {.Editor = S("Key_Noise_Filter"), .Byte = 31, .Caption = S("Noise Filter Strength:"), .Min = 1, .Max = 245,
         .Specials = {{1, S("Disabled")}}, .Previous = S("key_Cold_Mode"), .Next = S("key_Cylinders"), .Column = 1,
         .Row = 4, .Section = S(" Noise Filter Strength")},
        {.Editor = S("key_Launch_Rpm_Limit"), .Byte = 32, .Caption = S("Launch RPM Limit:"), .Min = 10, .Max = 255,
         .Units = S(" RPM."), .Shown = rpm_limit, .Previous = S("key_Max_Rpm"), .Next = S("key_Launch_Timer"),
         .Column = 0, .Row = 2, .Section = S(" Launch RPM Limit")},
        {.Editor = S("key_Launch_Timer"), .Byte = 33, .Caption = S("Launch Retard Timer:"), .Min = 0, .Max = 255,
         .Units = S(" SEC."), .Specials = {{0, S(" RPM Control V5+")}},
         .Shown = [](int raw, Config_Host&) { return std::optional<double>(Launch_Timer_Shown(raw)); },
         .Previous = S("key_Launch_Rpm_Limit"), .Next = S("Key_Engine_Setup"), .Column = 0, .Row = 3,
         .Section = S(" Launch Retard Limit")},
        // Outside the focus ring: every arrow leads back to the cylinders.
        {.Editor = S("key_GPO1_PWM_On"), .Byte = 38, .Kind = Editor_Kind::List, .Caption_Label = S("Label45"),
         .Caption = S("Enable Map ISP:"), .Back_Caption_Label = S("Label98"),
         .Back_Caption = S("Enable Dual Map Mode:"), .Min = 0, .Max = 2,
         .Options = Options({{0, "Dual Map Disable"}, {1, "Enable Map1 Save"}, {2, "Enable Map2 Save"}}),
         .Previous = S("key_Cylinders"), .Next = S("key_Cylinders"), .Column = 0, .Row = 4,
         .Help = S("Value of 1 here will allow Map1 and value of 2 will allow Map 2 Save to Map. ")},
    };
}
