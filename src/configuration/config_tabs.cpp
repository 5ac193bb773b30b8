/*
 * Gathers the item lists of the separate tab sources into one table and holds the fixed orders in
 * which named settings are handled. The table and the orders are each built on first use, kept for
 * the life of the program and handed out by constant reference. The orders hold editor names, not
 * items, so they work only as long as their spelling matches the Editor texts in the tab lists.
 * Options is the shared helper with which a tab turns raw values and texts into list entries.
 */
#include "configuration/config_aux_tab.h"
#include "configuration/config_fuel_tab.h"
#include "configuration/config_gpo_tab.h"
#include "configuration/config_ignition_tab.h"
#include "configuration/config_items.h"
#include "configuration/config_lambda_tab.h"
#include "configuration/config_load_tab.h"
#include "configuration/config_setup_tab.h"
#include "configuration/config_trigger_tab.h"

// Keeps the lines in the order given and neither sorts nor checks for repeated raw values, so a
// tab decides how its list reads on screen.
std::vector<Config_Option> Options(std::initializer_list<std::pair<int, const char*>> lines)
{
    std::vector<Config_Option> out;
    for (const auto& [raw, text] : lines)
        out.push_back({raw, QString::fromUtf8(text)});
    return out;
}

const std::vector<Config_Tab>& Config_Tabs()
{
    // The lambda runs once, on the first call, and C++ guards that initialization against
    // concurrent callers. Later calls return the same vector, so references to its tabs stay
    // valid. Each entry names its chip and an editor of that tab; the number after it is zero
    // except for the load inputs.
    static const std::vector<Config_Tab> tabs = [] {
        const auto S = [](const char* text) { return QString::fromLatin1(text); };
        std::vector<Config_Tab> t;
        t.push_back({S("Setup"), Config_Chip::Fuel, S("key_Cylinders"), 0, Setup_Tab_Items()});
        t.push_back({S("Trigger"), Config_Chip::Trig, S("key_Cylinders_T"), 0, Trigger_Tab_Items()});
        t.push_back({S("Fuel"), Config_Chip::Fuel, S("key_Inj_Multi"), 0, Fuel_Tab_Items()});
        t.push_back({S("Ignition"), Config_Chip::Fuel, S("key_Ign_Preset"), 0, Ignition_Tab_Items()});
        t.push_back({S("Lambda"), Config_Chip::Fuel, S("Key_Lamb_Type"), 0, Lambda_Tab_Items()});
        // The ECU takes a moment to show the page again after "C" here.
        t.push_back({S("Load Input"), Config_Chip::Fuel, S("Key_Primary_input"), 200, Load_Input_Tab_Items()});
        t.push_back({S("Gpo Control"), Config_Chip::Fuel, S("Key_GPO1_Mode"), 0, Gpo_Control_Tab_Items()});
        t.push_back({S("Auxillary"), Config_Chip::Aux, S("key_Cylinders_A"), 0, Aux_Tab_Items()});
        return t;
    }();
    return tabs;
}

namespace {

// Turns literals into the QString names used as keys; order and repeats are kept as written.
std::vector<QString> Names(std::initializer_list<const char*> names)
{
    std::vector<QString> out;
    for (const char* name : names)
        out.push_back(QString::fromLatin1(name));
    return out;
}

} // namespace

const std::vector<QString>& Engine_Setup_Order()
{
    // The trigger mode before the tooth count, whose range and value depend on it.
    static const std::vector<QString> order =
        Names({"Key_Engine_Setup", "key_Cylinders", "key_Max_Rpm", "Key_Trig_Edge", "key_Sense_Tooth"});
    return order;
}

// Shares no name with Engine_Setup_Order. The Setup tab is split between the two: its launch,
// dual-map, traction and noise settings are here, the other five there.
const std::vector<QString>& Main_Setup_Order()
{
    static const std::vector<QString> order = Names({
        "key_Accel_Sens", "key_Accel_Hrpm", "key_Accel_Lrpm",
        "Key_Primary_input", "Key_Interpolation", "Key_Maptype", "Key_Tps_Inv", "key_Load_Start", "key_Load_Incr",
        "key_Fan_On", "key_Fan_Off", "key_Light_On_Rpm",
        "key_Rot_Trail", "key_Inj_Multi", "key_Ign_Factor", "key_Cold_Debur", "key_micro_fuel",
        "key_Ign_Preset", "key_Cold_Ign_Adv", "key_Coil_Charge",
        "key_Lamb_Preset", "key_Lamb_Start_Rpm", "key_Lamb_Stop_Load", "key_Lamb_Ramp", "key_Lamb_ModMax",
        "key_Launch_Rpm_Limit", "key_Launch_Timer",
        "Key_GPO1_Mode", "key_GPO1_PWM_On", "key_GPO1_RPM_On", "key_GPO1_RPM_Off", "Key_GPO2_Mode", "key_GPO2_Hz",
        "Key_GPO3_Mode", "key_TPS_Trig", "Key_Anti_Method", "key_Anti_Deg", "key_Anti_mS", "key_GPO2_Off",
        "key_GPO2_On", "key_Cold_Mode",
        "Key_Double_Range", "Key_Noise_Filter", "key_Alt_Cor", "key_Alt_Retard", "key_Cold_Sens",
    });
    return order;
}

// Not a third separate group: key_Max_Rpm comes from the engine order and the remaining names also
// occur in Main_Setup_Order.
const std::vector<QString>& Quick_Write_Resets()
{
    static const std::vector<QString> order = Names({
        "key_Max_Rpm", "key_GPO1_RPM_On", "key_GPO1_RPM_Off", "key_Light_On_Rpm", "key_Lamb_Start_Rpm",
        "key_Launch_Rpm_Limit", "key_GPO2_Off", "key_GPO2_On", "key_Rot_Trail", "key_Inj_Multi", "key_Ign_Factor",
        "key_Cold_Debur", "key_micro_fuel", "key_Ign_Preset", "key_Cold_Ign_Adv", "key_Coil_Charge",
        "key_Accel_Hrpm", "key_Accel_Lrpm", "key_Lamb_Ramp", "key_Lamb_ModMax", "key_Anti_Deg", "key_Anti_mS",
        "key_Cold_Ign_Adv", "Key_Double_Range", "key_Alt_Cor", "key_Alt_Retard", "key_Cold_Sens",
    });
    return order;
}
