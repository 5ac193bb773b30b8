/*
 * Chooses, by chip code, the list of bytes a configuration write sends. The trig and aux chips get
 * a plain numbered list without editor names, while the three fuel codes share a table of 48 rows
 * in which bytes 16, 44 and 45 switch between two editors by the values passed in. Nothing is kept
 * between calls, so a list made earlier does not follow a later change of those values. The
 * progress percentage is worked out apart from the lists, from the byte number alone.
 */
#include "configuration/config_write_table.h"

#include "ecu/ecu_frame.h"
#include "platform/numeric.h"

namespace {

// last_byte is included: 19 gives twenty items and 31 gives thirty-two.
std::vector<Config_Write_Item> Numbered_Table(int last_byte)
{
    std::vector<Config_Write_Item> items;
    items.push_back({0, QString(), QStringLiteral("Cylinders")});
    for (int byte = 1; byte <= last_byte; ++byte)
        items.push_back({byte, QString(), QStringLiteral("CONFIG ") + QString::number(byte)});
    return items;
}

std::vector<Config_Write_Item> Fuel_Table(const Config_Write_Choices& choices)
{
    // One setting moves bytes 16 and 44 together, so both come from the altitude editors or both
    // from the anti-lag ones.
    const bool altitude = choices.Primary_Input == 2;
    // Byte 45 gets the GPO3 mode chosen: anti-lag its retard, which must not
    // fall below 3 or it reads as another mode; every other mode its own
    // number. A retard the ECU holds stays while the list, offering no
    // anti-lag, can only show it as "TPS Switch Control" and that is chosen.
    const int gpo3 = choices.Gpo3_Mode_Raw;
    // With mode 3 and a retard of 5 the retard editor is written; with mode 3 and a retard of 2
    // the mode's own 3 goes out instead. With mode 2, primary input 2 and a stored 7, the retard
    // editor is written and not the 2.
    const bool retard_written = (gpo3 >= 3 && choices.Anti_Deg_Raw >= 3) ||
                                (gpo3 == 2 && choices.Primary_Input == 2 && choices.Gpo3_Stored >= 3);
    // Decides just the name in the progress display; which editor is written hangs on
    // retard_written.
    const bool antilag_retard = gpo3 >= 2;
    struct Row {
        const char* Editor;
        const char* Name;
    };
    // A row's position is its byte number. A row inserted or left out would shift the later
    // editors onto the wrong bytes, and the compiler does not report a list that is too short.
    const Row rows[48] = {
        {"key_Cylinders", "Cylinders"},
        {"key_Ign_Factor", "Ignition Factor"},
        {"key_Coil_Charge", "Coil Charge time"},
        {"Key_Engine_Setup", "Engine Setup"},
        {"key_Max_Rpm", "Maximum Engine RPM"},
        {"key_GPO1_RPM_On", "GPO1 on RPM"},
        {"key_GPO1_RPM_Off", "GPO1 off RPM"},
        {"key_Lamb_Preset", "Lambda Preset"},
        {"Key_Primary_input", "Primary Sensor Input"},
        {"Key_Interpolation", "Interpolation Method"},
        {"key_Sense_Tooth", "Trigger Tooth Count"},
        {"key_micro_fuel", "Micro Fuel Mode"},
        {"key_Load_Start", "Load Start"},
        {"key_Load_Incr", "Load Increment"},
        {"key_GPO2_Hz", "GPO2 PWM Frequency"},
        {"key_Cold_Sens", "Baud Rate"},
        {altitude ? "key_Alt_Cor" : "key_Anti_mS", altitude ? "Altitude Correction for Fuel" : "Antilag Fueling"},
        {"key_Cold_Mode", "Cold Accel Mode"},
        {"key_Cold_Debur", "Cold Debur"},
        {"key_Lamb_Ramp", "Lambda Ramp Interval"},
        {"key_Lamb_ModMax", "Lambda Mod Limit"},
        {"key_Lamb_Stop_Load", "Lambda Stop Load"},
        {"key_Lamb_Start_Rpm", "Lambda Start RPM"},
        {"Key_Trig_Edge", "Sensor Trigger Method"},
        {"key_Accel_Hrpm", "High RPM Decay"},
        {"key_Accel_Sens", "Accel Sensitivity"},
        {"key_Fan_On", "Fan On Temperature"},
        {"key_Fan_Off", "Fan Off Temperature"},
        {"key_Inj_Multi", "Injection Modifier"},
        {"key_Accel_Lrpm", "Low RPM Decay"},
        {"key_Light_On_Rpm", "Shift Light On RPM"},
        {"Key_Noise_Filter", "Noise Filter Strength"},
        {"key_Launch_Rpm_Limit", "Launch RPM Limit"},
        {"key_Launch_Timer", "Launch Retard Timer"},
        {"Key_GPO2_Mode", "GPO2 Mode"},
        {"key_GPO2_On", "GPO2 Idle Cold"},
        {"key_GPO2_Off", "GPO2 Idle Hot"},
        {"Key_GPO1_Mode", "GPO1 Mode"},
        {"key_GPO1_PWM_On", "GPO1 DC"},
        {"key_Rot_Trail", "Rotary Trailing Degrees"},
        {"Key_Maptype", "Sensor Type"},
        {"Key_Lamb_Type", "Lambda Type"},
        {"Key_Double_Range", "single Range"},
        {"Key_Tps_Inv", "TPS Mode"},
        {altitude ? "key_Alt_Retard" : "Key_Anti_Method", altitude ? "Altitude Retard for Ignition" : "Antilag Method"},
        {retard_written ? "key_Anti_Deg" : "Key_GPO3_Mode", antilag_retard ? "Antilag Retard for Ignition" : "GPO3 Mode"},
        {"key_TPS_Trig", "Input Sensor Trigger Value"},
        {"key_Ign_Preset", "Trigger Degrees"},
    };
    std::vector<Config_Write_Item> items;
    for (int byte = 0; byte < 48; ++byte)
        items.push_back({byte, QString::fromLatin1(rows[byte].Editor), QString::fromLatin1(rows[byte].Name)});
    return items;
}

} // namespace

// An empty optional means the chip is unknown, so callers must test it before using the list.
std::optional<std::vector<Config_Write_Item>> Config_Write_Table(int chip_code, const Config_Write_Choices& choices)
{
    switch (chip_code) {
    case Chip_Trig: return Numbered_Table(19);
    case Chip_Aux: return Numbered_Table(31);
    case Chip_Fuel:
    case Chip_Single_A:
    case Chip_Single_B: return Fuel_Table(choices);
    default: return std::nullopt;
    }
}

// Byte 63 would give 100, so shorter lists end below it: the trig chip's last byte, 19, shows 30,
// the aux chip's 31 shows 49 and the fuel chip's 47 shows 75.
int Config_Write_Percent(int byte) { return Round_To<int>(Round_Half_Even(100.0 / 63.0 * byte)); }
