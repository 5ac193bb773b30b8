#include "core/setup_read.h"

#include "core/connection.h"
#include "core/debug_log.h"
#include "core/ecu_commands.h"
#include "core/ecu_frame.h"
#include "core/link_table.h"
#include "core/serial_link.h"
#include "core/status_bar.h"
#include "map_screens/frm_tuner.h"
#include "platform/dialogs.h"
#include "platform/numeric.h"

uint8_t Cylinder_Count = 0;
bool Rotary_Engine = false;
uint8_t Engine_Setup = 0;
uint8_t Ignition_Divide = 0;
float Coil_Charge_Ms = 0;
float Max_Rpm = 0;
float Lambda_Preset = 0;
int32_t Primary_Input = 0;
float Pot_Setting = 0;
uint8_t Load_Increment = 0;
uint8_t Cold_Accel_Mode = 0;
float Lambda_Mod_Limit_Ms = 0;
float Lambda_Stop_Load = 0;
float Lambda_Start_Rpm = 0;
SYSTEMTIME Launch_Retard_Time{};
int16_t Gpo1_Mode = 0;
uint8_t Dual_Map_Mode = 0;
bool Map_Sensor_High_Range = false;
bool Double_Rpm_Range = false;
bool Half_Rpm_Range = false;
float Trigger_Degrees = 0;
float Inj_Ms_Per_Count = 0;
float Inj_Full_Scale_Ms = 0;
std::array<int32_t, 8> Alarm_Limits{};
bool Setup_Repaired = false;
QString Repaired_Settings_Text;
int16_t Repeat_Wait = 0;
bool Aux_Vvti_Mode = false;
bool Aux_Fbw_Mode = false;

namespace {

constexpr int Config_Page_Echo = 62;
constexpr int Alarm_Config_Byte = 24; // trig chip: the eight alarm limits from here on
constexpr int Trigger_Degrees_Byte = 47;
constexpr int Ignition_Divide_Byte = 1;
constexpr float Repaired_Trigger_Degrees = 40;
constexpr uint8_t Repaired_Ignition_Divide = 1;

// An RPM setting byte in engine RPM, to the hundred.
float Rpm_From_Setting(uint8_t value)
{
    return static_cast<float>(100 * Round_Half_Even((value * 60.0 - 600.0) / 98.0));
}

// A 0 setting is written back only to the ECU it was read from as such: a
// device identified otherwise has another layout, and the write could hit
// anything there.
bool May_Write_Back() { return Ecu_Variant_Name == Variant_Long_Frames; }

void Write_Back(int16_t cell, int16_t value, const char* name)
{
    if (!May_Write_Back())
        return;
    Set_Cell_Value(cell, value);
    Setup_Repaired = true;
    Repaired_Settings_Text += QStringLiteral("- %1\n").arg(QLatin1String(name));
}

void Decode_Launch_Retard(uint8_t value)
{
    const double t = Round_Half_Even(12.0 / 255.0 * value, 2);
    const int16_t seconds = Floor_To<int16_t>(t);
    Launch_Retard_Time = SYSTEMTIME{};
    Launch_Retard_Time.Second = seconds;
    Launch_Retard_Time.Milliseconds = Round_To<int16_t>((t - seconds) * 1000.0);
}

// The fuel chip configuration from one frame of its configuration page.
void Decode_Configuration(const Ecu_Frame& config)
{
    auto byte = [&config](int k) { return config.Cell(k); };

    Decode_Cylinders(byte(0));
    if (byte(37) <= 8)
        Gpo1_Mode = byte(37);
    Map_Sensor_High_Range = byte(40) >= 2 && byte(40) <= 5;
    Double_Rpm_Range = byte(42) == 2;
    Half_Rpm_Range = byte(42) == 3;
    Pot_Setting = byte(12);

    Trigger_Degrees = byte(Trigger_Degrees_Byte);
    if (Trigger_Degrees == 0) {
        Trigger_Degrees = Repaired_Trigger_Degrees;
        Write_Back(Trigger_Degrees_Byte, static_cast<int16_t>(Repaired_Trigger_Degrees), "Trigger degrees");
    }
    Ignition_Divide = byte(Ignition_Divide_Byte);
    if (Ignition_Divide == 0) {
        Ignition_Divide = Repaired_Ignition_Divide;
        Write_Back(Ignition_Divide_Byte, Repaired_Ignition_Divide, "Ignition Divide");
    }

    Max_Rpm = Rpm_From_Setting(byte(4));
    Coil_Charge_Ms = static_cast<float>(Round_Half_Even(byte(2) / 35.0, 2));
    Inj_Ms_Per_Count = static_cast<float>(config.Inj_Multiplier * 0.029);
    Inj_Full_Scale_Ms = Inj_Ms_Per_Count * 255;
    Decode_Launch_Retard(byte(33));
    Primary_Input = byte(8);
    Dual_Map_Mode = byte(38);
    Load_Increment = byte(13);
    Lambda_Preset = byte(6);
    Lambda_Start_Rpm = Rpm_From_Setting(byte(22));
    Engine_Setup = byte(3);
    Cold_Accel_Mode = byte(17);
    if (Cylinder_Count == 5 && Engine_Setup == 4)
        Cylinder_Count = 10;

    Debug_Log(static_cast<long long>(Load_Increment), true);
    Debug_Log(QString(), true);
    Debug_Log(static_cast<long long>(byte(21)), true);

    // Both results divide by the load increment.
    if (Load_Increment == 0)
        Load_Increment = 1;
    const double increment = Load_Increment;
    const float stop_factor = static_cast<float>(increment / 8.0 * byte(21) / increment);
    Lambda_Stop_Load = static_cast<float>((32.0 / (255.0 / increment)) * stop_factor);
    Lambda_Mod_Limit_Ms = static_cast<float>(byte(20) * 28 / 1000.0);
}

void Open_Tuner_Once()
{
    if (Tuner_Opened)
        return;
    Tuner_Opened = true;
    frm_Tuner& tuner = frm_Tuner::Instance();
    tuner.Show_Window();
    Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    tuner.Activate_Link_Processing();
}

// Steps 3 to 5: the trig chip's alarm limits, then the fuel chip's
// configuration page. False when no fuel chip answered (the ECU is left on
// the aux chip).
bool Show_Fuel_Configuration()
{
    Send_Command("X");
    Send_Command_Wait_Echo("C", 1);
    if (Live_Frame.Chip_Code == Chip_Trig) {
        for (size_t k = 0; k < Alarm_Limits.size(); ++k)
            Alarm_Limits[k] = Live_Frame.Cells_A[Alarm_Config_Byte + k];
    } else {
        Message_Box(QStringLiteral("No Alarm Values Found, Load Defaults"), Box_Buttons::Ok, Box_Icon::Critical);
        Alarm_Limits = Default_Alarm_Limits;
    }

    Send_Command("Y");
    Send_Command_Wait_Echo("C", 1);
    if (Live_Frame.Chip_Code != Chip_Fuel) {
        Message_Box(QStringLiteral("No FI Chip Found, Loading Aux"), Box_Buttons::Ok, Box_Icon::Critical);
        Send_Command("W");
        return false;
    }
    return true;
}

} // namespace

void Decode_Cylinders(uint8_t value)
{
    switch (value) {
    case 7: Cylinder_Count = 4; break;
    case 11: Cylinder_Count = 6; break;
    case 13: Cylinder_Count = 8; break;
    case 9:
        Cylinder_Count = 4;
        Rotary_Engine = true;
        break;
    default:
        Cylinder_Count = value;
        Rotary_Engine = false;
        break;
    }
}

void Calculate_Timing()
{
    Repeat_Wait = 2;
    Default_Wait = 30;
    Load_ECU_Setup();
    Set_Status_Text(QString(), 2, 2);
}

void Load_ECU_Setup()
{
    Setup_Repaired = false;
    Process_Frame(Read_Frame()); // which chip is answering

    bool fuel_chip_shown = true;
    // A single chip has no trig chip; neither has the simulated ECU, which
    // holds one fuel-chip image (and reports a chip code of its own).
    if (Offline_Mode || Live_Frame.Chip_Code == Chip_Single_A || Live_Frame.Chip_Code == Chip_Single_B)
        Alarm_Limits = Default_Alarm_Limits;
    else
        fuel_chip_shown = Show_Fuel_Configuration();

    if (fuel_chip_shown) {
        Send_Command_Wait_Echo("C", 1);
        if (Live_Frame.Page_Echo == Config_Page_Echo) {
            const Ecu_Frame config = Live_Frame; // the repairs below read further frames
            Decode_Configuration(config);
        } else {
            // Whatever page is shown is no configuration: keep the values
            // from before and write nothing back.
            Message_Box(QStringLiteral("Press (B) to Load Boot Program"), Box_Buttons::Ok, Box_Icon::Critical);
        }
    }

    if (Setup_Repaired)
        Message_Box(QStringLiteral("Boot Error "), Box_Buttons::Ok, Box_Icon::Information);
    Open_Tuner_Once();
}

void Reload_ECU_Setup()
{
    if (Connection_State == State_Connected)
        Load_ECU_Setup();
}

void Reset_Setup_State()
{
    Cylinder_Count = 0;
    Rotary_Engine = false;
    Engine_Setup = 0;
    Ignition_Divide = 0;
    Coil_Charge_Ms = 0;
    Max_Rpm = 0;
    Lambda_Preset = 0;
    Primary_Input = 0;
    Pot_Setting = 0;
    Load_Increment = 0;
    Cold_Accel_Mode = 0;
    Lambda_Mod_Limit_Ms = 0;
    Lambda_Stop_Load = 0;
    Lambda_Start_Rpm = 0;
    Launch_Retard_Time = SYSTEMTIME{};
    Gpo1_Mode = 0;
    Dual_Map_Mode = 0;
    Map_Sensor_High_Range = false;
    Double_Rpm_Range = false;
    Half_Rpm_Range = false;
    Trigger_Degrees = 0;
    Inj_Ms_Per_Count = 0;
    Inj_Full_Scale_Ms = 0;
    Alarm_Limits = {};
    Setup_Repaired = false;
    Repaired_Settings_Text.clear();
    Repeat_Wait = 0;
    Aux_Vvti_Mode = false;
    Aux_Fbw_Mode = false;
}
