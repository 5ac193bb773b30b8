/*
 * Turns the raw bytes of a configuration page into the captions and texts of the read-only view,
 * with one family of functions for each of the trig, fuel and aux chips. An item's number is also
 * the index of its byte, so a text function checks the number, picks the byte and formats it
 * through a list, a unit conversion or the plain number. Some items also need neighbouring bytes,
 * because a mode elsewhere on the page decides their unit. RPM texts depend on the cylinder count
 * and a range factor as well. The functions keep no state; whatever they need comes in as
 * arguments.
 */
#include "configuration/config_text_view_items.h"

#include <array>

#include "ecu/ecu_frame.h"
#include "platform/numeric.h"

namespace {

// The length is part of the type, so too many texts fail to compile, while too few leave null
// entries at the end that still count as valid indices.
template <size_t N>
using Texts = std::array<const char*, N>;

QString Raw(uint8_t v) { return QString::number(v); }
QString Invalid(uint8_t v) { return QStringLiteral("Invalid ") + Raw(v); }
QString Number(double x) { return Number_Text(x); }

// Option v of a list; past its end "Invalid " and the value.
template <size_t N>
QString Listed(const Texts<N>& texts, uint8_t v)
{
    // The bound covers only values past the end. A null entry inside the list passes the test and
    // gives an empty text, which is why lists starting with nullptr need their zero handled before
    // this call.
    return v < N ? QString::fromUtf8(texts[v]) : Invalid(v);
}

template <size_t N>
QString Caption_Of(const Texts<N>& captions, int item)
{
    // The sign is tested before the cast, since a negative item would turn into a huge index.
    return item >= 0 && item < static_cast<int>(N) ? QString::fromUtf8(captions[static_cast<size_t>(item)]) : QString();
}

// An RPM setting in steps of 50 for a range factor k; with no cylinder count
// there is no RPM, so the raw value stands.
QString Rpm_Text(uint8_t v, int cylinders, double k)
{
    // Keeps the division below from running with zero, which in floating point would give infinity
    // instead of a speed.
    if (cylinders == 0)
        return Raw(v);
    // Raw 100 with 4 cylinders and k = 1: 62.5 - 6 = 56.5, times 100 / 4 * 4 is 5650, or 113 steps
    // of 50, so 5650 Rpm. With 6 cylinders it is 3766.7, which rounds to 75 steps and 3750.
    // Dividing by 1.6 first keeps the whole chain in floating point. Very low values go negative:
    // raw 9 with 4 cylinders reads -50.
    return Number(Round_Half_Even((v / 1.6 - 6) * 100 / cylinders * 4 * k / 50) * 50) + QStringLiteral(" Rpm");
}

// ---- trig chip

constexpr Texts<Trig_View_Items> Trig_Caption{
    "Trig Cyl:",       "Custom Teeth:",   "Input Mode:",      "Trigger Mode:",   "Log Hz:",
    "Start Tooth:",    "Start Duration:", "Log Type:",        "Log Show:",       "Ram Input:",
    "Ignition Trig T:", "Aux Trig T:",    "Fuel Trig T:",     "Rpm Output Cal:", "Rpm Ecu Cal:",
    "Trig Sensing:",   "No of Cam Teeth:", "Cam Scan Tooth:", "Min Teeth Count:", "Noise Filter:",
    ":",               ":",               ":",                ":",               ":",
    "Afr Alarm:",      "Rpm Alarm:",      "Tps Alarm:",       "Voltage Alarm:",  "Boost Alarm:",
    "Air Temp Alarm:", "Temp Alarm:",
};

// Index 0 is null; Trig_View_Text shows the bare number for it and does not look here.
constexpr Texts<4> Trig_Input_Mode{nullptr, "Trigger", "TDC + Trigger", "InvTDC + Trigger"};
constexpr Texts<10> Trig_Trigger_Mode{
    "Trigger Per Event", "Custom Trigger", "12 + TDC Trigger", "24 + TDC Trigger", "60 - 2 Trigger",
    "12 - 1 Trigger",    "36 - 1 Trigger", "24 - 1 Trigger",   "36 -2 + 2 Mopar",  "Nissan RB25/6",
};

// ---- fuel chip

constexpr Texts<Fuel_View_Items> Fuel_Caption{
    "Cylinders:",         "Ignition Divide:",  "Charge Time:",       "Trigger Mode:",      "RPM Limit:",
    "GPO1 On:",           "GPO1 Off:",         "Lambda Target:",     "Map/Tps Mode:",      "Interpolate:",
    "Trigger Tooth:",     "Staged Divide:",    "Pot Enable = 0:",    "Load Incr:",         "GPO2 PWM Hz:",
    "Cold Accel Trig:",   "Alt/Anti Lag Fuel:", "Traction Control:", "Cold Debur:",        "Lambda Response:",
    "Lambda mS Limit:",   "Lambda Load Limit:", "Lambda Rpm On:",    "Trigger Edge :",     "Accel Hrpm Decay:",
    "Accel Trig:",        "Fan On:",           "Fan Off:",           "Max Inj Time :",     "Accel Lrpm Decay:",
    "GPO3 Rpm On:",       "Chip/Version ID:",  "Launch Rpm:",        "Launch Timer :",     " GPO2 Mode:",
    " GPO2 On:",          " GPO2 Off:",        "GPO1 Mode:",         "Enable Map ISP:",    "Spare:",
    "Map Type:",          "Lambda Type:",      " RPM Range:",        "TPS Mode:",          " Altitude Retard :",
    "GPO3 Mode/AL Deg:",  "GPO3 Trigger :",    "Ignition Preset :",
};

// Three lists for the same byte 3, chosen by chip in Fuel_Trigger_Mode. They are not
// interchangeable: they differ in length, and the last has no text for 0.
constexpr Texts<4> Fuel_Trigger_Mode_30{"Multi Coil", "Single Coil", "Multi Coil", "Batch,SC"};
constexpr Texts<6> Fuel_Trigger_Mode_60{"MODE 0", "MODE 1", "MODE 2", "MODE 3", "MODE 4", "MODE 5"};
constexpr Texts<8> Fuel_Trigger_Mode_50{nullptr,          "Dist S Coil", "Dist,TDC M Coil", "12/24,TDC M Coil",
                                        "60-2 M Coil",    "60-2 S Coil", "36-1 M Coil",     "12-1 M Coil"};
constexpr Texts<7> Fuel_Map_Tps_Mode{"0", "MAP", "TPS", "MAP/TPS 50%", "MAP/TPS 25%", "MAP TPS-Acc", "TPS-M MAP-S"};
constexpr Texts<3> Fuel_Interpolate{"Disable", "Enable", "Enable +/-"};
constexpr Texts<3> Fuel_Trigger_Edge{nullptr, "Falling", "Rising"};
constexpr Texts<11> Fuel_Gpo2_Mode{"Temp & Map", "On - Off ",    "Map Mode",  "Pot An2",     "Boost An1",  "Boost/Gear",
                                   "Vvt Rpm/Load", "VVT Cam2", "VVT Lift", "Flap Contol", "Shift Light"};
constexpr Texts<12> Fuel_Gpo1_Mode{"On - Off",   "Temp Mode",    "RPM Mode ",          "Idle RPM ",
                                   "VVT Cam1",   "VVT Cam2",     "VVT Lift ",          "Flap Contol ",
                                   "Shift Light ", "Mitsi 5spd RED Sol", "Merc 722.6 Shift Press ", "Shift Retard "};
constexpr Texts<6> Fuel_Map_Type{nullptr, "2.5 Bar Std", "3 Bar Opt", "3.5 Bar Opt", "4 Bar Opt", "4.5 Bar Opt"};
constexpr Texts<6> Fuel_Lambda_Type{"Flat Shift", "NB 4 Wire", "Innov 5v", "WBo2 5v", "LSU4 1v Sp", "LSU4 2v Sp"};
constexpr Texts<4> Fuel_Rpm_Range{nullptr, " Normal", " Double", " Half"};
constexpr Texts<2> Fuel_Tps_Mode{"0 - 5v (Std)", "5 - 0v (Inv)"};
constexpr Texts<4> Fuel_Gpo3_Mode{"Shift Light", "Pressure", "TPS Switch", "Anti Lag"};

// A list whose value 0 has no text of its own: 0 reads as unknown too.
template <size_t N>
QString Listed_From_One(const Texts<N>& texts, uint8_t v)
{
    // For lists whose first entry is null. Without this test a zero byte would show as an empty
    // label instead of "Invalid 0".
    return v == 0 ? Invalid(v) : Listed(texts, v);
}

// The same byte reads differently by chip: 11 is "6 Cyl Seq" on Chip_Fuel but "11 Cyl" on the two
// single chips.
QString Fuel_Cylinders(int chip_code, uint8_t v)
{
    const QString plain = Raw(v) + QStringLiteral(" Cyl");
    switch (chip_code) {
    case Chip_Fuel:
        switch (v) {
        case 7: return QStringLiteral("4 Cyl Seq");
        case 5: return QStringLiteral("5 Cyl Seq");
        case 9: return QStringLiteral("Rotary");
        case 10: return QStringLiteral("5 Semi Seq");
        case 11: return QStringLiteral("6 Cyl Seq");
        case 13: return QStringLiteral("8 Cyl Seq");
        case 15: return QStringLiteral("ISP Enable");
        default: return plain;
        }
    case Chip_Single_A:
        if (v == 7)
            return QStringLiteral("4 Cyl Seq");
        // Chip_Single_A differs from Chip_Single_B only in naming 7, so it goes on into the shared
        // tests; with a break here 9 and 15 would lose their names on that chip.
        [[fallthrough]];
    case Chip_Single_B:
        if (v == 9)
            return QStringLiteral("Rotary");
        if (v == 15)
            return QStringLiteral("ISP Enable");
        return plain;
    default:
        return Raw(v); // no chip of the fuel family: the setting as it stands
    }
}

QString Fuel_Trigger_Mode(int chip_code, uint8_t v)
{
    switch (chip_code) {
    case Chip_Fuel: return Listed(Fuel_Trigger_Mode_30, v);
    case Chip_Single_B: return Listed(Fuel_Trigger_Mode_60, v);
    case Chip_Single_A: return Listed_From_One(Fuel_Trigger_Mode_50, v);
    default: return Raw(v);
    }
}

// The models that count from the wheel's missing tooth show the tooth as the
// ECU counts it, which the trigger mode (byte 3) offsets.
QString Fuel_Trigger_Tooth(int chip_code, uint8_t trigger_mode, uint8_t v)
{
    // The offset goes by trigger mode: raw 3 reads 5 in modes 3 and 7, 11 in modes 4 and 5, and 8
    // in mode 6. The sum is an int, so a high byte does not wrap. Other modes, and other chips,
    // fall out to the "Not Used" text.
    if (chip_code == Chip_Single_A) {
        switch (trigger_mode) {
        case 3: case 7: return QString::number(v + 2);
        case 4: case 5: return QString::number(v + 8);
        case 6: return QString::number(v + 5);
        default: break;
        }
    }
    return QStringLiteral("Not Used ") + Raw(v);
}

QString Fuel_Pot_Enable(int chip_code, uint8_t v)
{
    if (v == 0)
        return QStringLiteral("Pot Enable");
    if (v == 1)
        return QStringLiteral("Pots Disable");
    // Value 2 exists on Chip_Fuel alone. The same value of byte 12 makes Fuel_View_Caption_30
    // rename item 30, so the two tests belong together.
    if (v == 2 && chip_code == Chip_Fuel)
        return QStringLiteral("FBW Fail En");
    return Invalid(v);
}

QString Fuel_Version(uint8_t v)
{
    // The number is appended as it is, without padding: 5 gives "V1.05" and 12 gives "V1.012".
    if (v <= 29)
        return QStringLiteral("V1.0") + Raw(v);
    switch (v) {
    case 32: return QStringLiteral("Quenta V1.1");
    case 37: return QStringLiteral("Corvantis");
    case 38: return QStringLiteral("8 Coil Sp");
    // Three outcomes meet here: from 41 up the value is invalid, while unnamed values between 30
    // and 40 show as plain numbers.
    default: return v >= 41 ? Invalid(v) : Raw(v);
    }
}

// One step is 0.03 mS times the injector multiplier: raw 50 with a multiplier of 2 reads 3 mS.
QString Ms_Text(uint8_t v, uint8_t multiplier) { return Number(Round_Half_Even(v * 0.03 * multiplier, 2)) + QStringLiteral(" mS"); }
QString Percent_Text(uint8_t v) { return Number(Round_Half_Even(v / 2.55)) + QStringLiteral(" %"); }
// The scale runs backwards: 240 is 0 degrees and 7 is 100, and values above 240 go below zero,
// with 255 at about -6.4.
QString Temp_Text(uint8_t v) { return Number(Round_Half_Even((240 - v) / 2.33, 1)) + QStringLiteral(" °c"); }
QString Kpa_Text(uint8_t v) { return Number(Round_Half_Even(255 / 240.78 * v, 1)) + QStringLiteral(" Kpa"); }
QString Tps_Percent_Text(uint8_t v) { return Number(Round_Half_Even(100.0 / 255 * v, 1)) + QStringLiteral(" %"); }
QString Decay_Text(uint8_t v) { return Number(Round_Half_Even(v * 33.33)) + QStringLiteral(" mS"); }
// A third of a degree per step, so 30 reads 10. The 5.0 matters: with whole numbers 5 / 15 would
// be 0 and so would each angle.
QString Degrees_Text(uint8_t v) { return Number(Round_Half_Even(5.0 / 15 * v, 1)) + QStringLiteral("°"); }

// The GPO3 trigger reads in the unit of its mode (byte 45); in anti-lag mode
// in that of the anti-lag source (byte 44).
QString Fuel_Gpo3_Trigger(uint8_t mode, uint8_t source, uint8_t v)
{
    // The default branch covers mode 3 and the values above it, which item 45 shows as anti-lag
    // with an angle. There the source byte decides: 0 gives pressure, 1 gives throttle percent and
    // anything higher the bare number.
    switch (mode) {
    case 0: return Raw(v);
    case 1: return Kpa_Text(v);
    case 2: return Tps_Percent_Text(v);
    default:
        if (source == 0)
            return Kpa_Text(v);
        if (source == 1)
            return Tps_Percent_Text(v);
        return Raw(v); // altitude retard in degrees: no trigger unit of its own
    }
}

// ---- aux chip

constexpr int Aux_Mode_Byte = 1;
constexpr int Aux_Range_Byte = 30;
// These two numbers are positions in the Aux_Mode list below; moving an entry there means changing
// them and the bounds in Shift_Mode.
constexpr uint8_t Aux_Vvti = 10;
constexpr uint8_t Aux_Fbw = 11;

constexpr Texts<Aux_View_Items> Aux_Caption{
    "Aux Cyl:",        "Aux Mode:",       "No of Gears:",     "RPM Calibrate:",  "Shift L Start Rpm:",
    "GPO5 Rpm On:",    "GPO5 Rpm Off:",   "Logging Freq:",    "Map/Tps Mode:",   "FBW Control %:",
    "Shift2 Fbw Fault T :", "Shift L Inc Rpm:", "Load Start:", "Load Increment:", "Gpo6 Frequency:",
    "Cam 1 Mode:",     "Log H Timer:",    "Log L Time:",      "Map Sensor Type:", "GPO6 Mode:",
    "GPO6 Rpm On:",    "GPO6 Rpm Off:",   "GPO5 Mode:",       "Lambda Type:",    "Post Shift Time:",
    "Version chip ID:", "Fan 2 On:",      "Fan 2 Off:",       "Log Start Rpm:",  "Pre Shift Time:",
    "RPM Range:",      "Reboot Counter:",
};

constexpr Texts<12> Aux_Mode{"GPO Mode", "Shift Lights", "4LE80",       "4LE80 Inv LU",    "Lexus ",    "Lexus Inv LU",
                             "Lexus 5Spd", "Pajero 5Spd", "MERC 722.6 5SPB", "Type 2", "VVTi Mode", "FBW Mode"};
constexpr Texts<11> Aux_Logging_Freq{"0.2Hz 3hrs", "10Hz 3min", "5Hz 6min", "10Hz",  "2.5Hz",    "2Hz 15min",
                                     "1.75Hz",     "1.5Hz",     "1.25Hz",   "1.1Hz", "1Hz 30min"};

// Modes 0, 10 and 11 are outside, and so are unknown values from 12 up, which therefore get the
// captions and units of the plain GPO case.
bool Shift_Mode(uint8_t mode) { return mode >= 1 && mode <= 9; }

QString Aux_Percent_Text(uint8_t v) { return Number(Round_Half_Even(v * 100 / 255.0)) + QStringLiteral("%"); }

} // namespace

// ---- trig chip

QString Trig_View_Caption(int item) { return Caption_Of(Trig_Caption, item); }

QString Trig_View_Text(int item, Config_Page_Bytes bytes)
{
    // Has to come before the index below, since an item outside the page would read past the
    // bytes.
    if (item < 0 || item >= Trig_View_Items)
        return QString();
    const uint8_t v = bytes[static_cast<size_t>(item)];
    switch (item) {
    case 2: return v == 0 ? Raw(v) : Listed(Trig_Input_Mode, v);
    case 3: return Listed(Trig_Trigger_Mode, v);
    // Spans 10 to 20 over the byte: 51 reads 12 and 255 reads 20.
    case 25: return Number(Round_Half_Even(v / 25.5 + 10, 1));
    case 26: return Number(v * 50);
    case 27: case 30: case 31: return Number(Round_Half_Even(v / 2.0, 1));
    case 28: return Number(Round_Half_Even(v / 10.0, 1));
    // The offset lets the value go below zero: 0 reads -1, 100 reads 0 and 200 reads 1.
    case 29: return Number(Round_Half_Even(v / 100.0 - 1, 1));
    default: return Raw(v);
    }
}

// ---- fuel chip

QString Fuel_View_Caption(int item) { return Caption_Of(Fuel_Caption, item); }

// An empty optional means this chip has no mode-dependent caption for item 30, which is different
// from an empty caption.
std::optional<QString> Fuel_View_Caption_30(int chip_code, uint8_t byte_12)
{
    if (chip_code != Chip_Fuel)
        return std::nullopt;
    return byte_12 == 2 ? QStringLiteral("FBW Fail Rpm:") : QStringLiteral("Gpo3 Rpm On:");
}

// Mostly formats the item's own byte, but item 10 also reads byte 3, item 16 byte 8 and item 46
// bytes 44 and 45, so the whole page has to be current even when one item is wanted. The cylinder
// count, range and injector multiplier come from the context, not from the page.
QString Fuel_View_Text(int item, Config_Page_Bytes bytes, const Fuel_View_Context& context)
{
    if (item < 0 || item >= Fuel_View_Items)
        return QString();
    const uint8_t v = bytes[static_cast<size_t>(item)];
    // If both flags are set the double range wins; with neither the factor is 1.
    const double k = context.Double_Range ? 2 : context.Half_Range ? 0.5 : 1;
    const int chip = context.Chip_Code;
    switch (item) {
    case 0: return Fuel_Cylinders(chip, v);
    case 2: return Number(Round_Half_Even(v * 0.03, 2)) + QStringLiteral(" mS");
    case 3: return Fuel_Trigger_Mode(chip, v);
    case 4: case 5: case 6: case 22: case 30: case 32: case 35: case 36:
        return Rpm_Text(v, context.Cylinders, k);
    // Falls as the byte rises, from 20 at 0 to 10 at 255; raw 135 gives 20 - 5.3 = 14.7 AFR.
    case 7: return Number(20 - Round_Half_Even(v / 25.5, 1)) + QStringLiteral(" AFR");
    case 8: return Listed(Fuel_Map_Tps_Mode, v);
    case 9: return Listed(Fuel_Interpolate, v);
    case 10: return Fuel_Trigger_Tooth(chip, bytes[3], v);
    case 12: return Fuel_Pot_Enable(chip, v);
    // Also inverted: 255 is the lowest frequency, 60 Hz, and 0 the highest, 998 Hz.
    case 14: return Number(Round_Half_Even((255 - v) * 3.68 + 60)) + QStringLiteral(" Hz");
    case 15: case 21: case 25: return Percent_Text(v);
    // Byte 8 set to 2 is the TPS mode, in which this item is a percentage; otherwise it is an
    // injection time and scales with the multiplier.
    case 16: return bytes[8] == 2 ? Percent_Text(v) : Ms_Text(v, context.Inj_Multiplier);
    case 17:
        if (context.Cylinders == 0)
            return Raw(v);
        // Unlike Rpm_Text there is no offset of 6, and each rounded step of 50 counts as 200. Raw
        // 16 with 4 cylinders and k = 1: 10 * 100 = 1000, 20 steps, 4000 Rpm/Sec.
        return Number(Round_Half_Even(v / 1.6 * 100 / context.Cylinders * 4 * k / 50) * 200) + QStringLiteral(" Rpm/Sec");
    case 18: case 20: return Ms_Text(v, context.Inj_Multiplier);
    case 23: return Listed_From_One(Fuel_Trigger_Edge, v);
    case 24: case 29: return Decay_Text(v);
    case 26: case 27: return Temp_Text(v);
    case 31: return Fuel_Version(v);
    // 0 and 1 are a mode of their own, not times; from 2 up the byte is scaled to 12 seconds, so
    // 85 reads 4.
    case 33: return v > 1 ? Number(Round_Half_Even(12.0 / 255 * v, 2)) + QStringLiteral(" sec ") : QStringLiteral("Ign Pot RPM");
    case 34: return Listed(Fuel_Gpo2_Mode, v);
    case 37: return Listed(Fuel_Gpo1_Mode, v);
    case 38: return (v == 1 || v == 2 ? QStringLiteral("En Map ") : QStringLiteral("Dis Dual ")) + Raw(v);
    case 39: return Degrees_Text(v);
    case 40: return Listed_From_One(Fuel_Map_Type, v);
    case 41: return Listed(Fuel_Lambda_Type, v);
    case 42: return Listed_From_One(Fuel_Rpm_Range, v);
    case 43: return Listed(Fuel_Tps_Mode, v);
    case 44:
        if (v == 0)
            return QStringLiteral("Anti Lag MAP");
        if (v == 1)
            return QStringLiteral("Anti Lag TPS");
        return Degrees_Text(v);
    case 45:
        // The first four values are plain modes. From 4 up the byte itself is the anti-lag angle,
        // in thirds of a degree: 30 reads "Anti Lag 10°".
        if (v < Fuel_Gpo3_Mode.size())
            return QString::fromUtf8(Fuel_Gpo3_Mode[v]);
        return QStringLiteral("Anti Lag ") + Number(Round_Half_Even(5.0 / 15 * v)) + QStringLiteral("°");
    case 46: return Fuel_Gpo3_Trigger(bytes[45], bytes[44], v);
    case 47: return Raw(v) + QStringLiteral("° BTDC");
    default: return Raw(v);
    }
}

// Value 1 and unknown values leave both flags false, which the text function treats as the normal
// range. The two flags cannot both be true here.
Rpm_Range_Flags Fuel_View_Range_Flags(Config_Page_Bytes bytes)
{
    return {bytes[42] == 2, bytes[42] == 3};
}

// ---- aux chip

QString Aux_View_Initial_Caption(int item) { return Caption_Of(Aux_Caption, item); }

// Has to agree with Aux_View_Text about the mode: items 20, 21, 26 and 27 change their unit with
// it, so a caption changed here alone could name a pressure above an RPM. Items without a case
// keep their initial caption.
QString Aux_View_Caption(int item, uint8_t mode)
{
    const bool shift = Shift_Mode(mode);
    const bool fbw = mode == Aux_Fbw;
    switch (item) {
    case 4: return shift ? QStringLiteral("Min Gear RPM:") : QStringLiteral("Shift L Start Rpm:");
    case 5: return shift ? QStringLiteral("RPM Force G_Up:") : QStringLiteral("GPO5 On RPM:");
    case 6: return shift ? QStringLiteral("RPM Block G_Dwn:") : QStringLiteral("GPO5 OFF RPM:");
    case 20:
        return shift ? QStringLiteral("AUX1 SOL PRESS:") : fbw ? QStringLiteral("FBW Rpm Close En:") : QStringLiteral("GPO6 ON RPM:");
    case 21:
        return shift ? QStringLiteral("AUX2 SOL PRESS:") : fbw ? QStringLiteral("FBW An1 Close En:") : QStringLiteral("GPO6 OFF RPM:");
    case 26: return shift ? QStringLiteral("AUX3 SOL PRESS:") : QStringLiteral("FAN 2 ON:");
    case 27: return shift ? QStringLiteral("AUX4 SOL PRESS:") : QStringLiteral("FAN 2 OFF:");
    default: return Aux_View_Initial_Caption(item);
    }
}

QString Aux_View_Text(int item, Config_Page_Bytes bytes, int cylinders)
{
    if (item < 0 || item >= Aux_View_Items)
        return QString();
    const uint8_t v = bytes[static_cast<size_t>(item)];
    const uint8_t mode = bytes[Aux_Mode_Byte];
    const uint8_t range = bytes[Aux_Range_Byte];
    // The aux page carries its own range byte, so no flags are passed in; values other than 2 and
    // 3 count as normal.
    const double k = range == 2 ? 2 : range == 3 ? 0.5 : 1;
    const bool shift = Shift_Mode(mode);
    switch (item) {
    case 1: return Listed(Aux_Mode, v);
    case 4: case 5: case 6: case 11: case 28: return Rpm_Text(v, cylinders, k);
    // A value past the list shows as a bare number here, not as "Invalid", unlike the mode above.
    case 7: return v < Aux_Logging_Freq.size() ? QString::fromUtf8(Aux_Logging_Freq[v]) : Raw(v);
    case 20: return shift ? Aux_Percent_Text(v) : Rpm_Text(v, cylinders, k);
    // Item 21 is a percentage in FBW mode as well, whereas item 20 stays an RPM there, so the two
    // lines cannot be merged.
    case 21: return shift || mode == Aux_Fbw ? Aux_Percent_Text(v) : Rpm_Text(v, cylinders, k);
    case 25: return v == 41 ? QStringLiteral("Version 1.2") : Raw(v);
    case 26: case 27: return shift ? Aux_Percent_Text(v) : Raw(v);
    default: return Raw(v);
    }
}

// Both flags come from the same byte, so at most one is true, and in the GPO and shift modes
// neither is.
Aux_Mode_Flags Aux_View_Mode_Flags(Config_Page_Bytes bytes)
{
    return {bytes[Aux_Mode_Byte] == Aux_Vvti, bytes[Aux_Mode_Byte] == Aux_Fbw};
}
