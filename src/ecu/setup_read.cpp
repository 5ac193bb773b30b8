#include "ecu/setup_read.h"

#include <algorithm>
#include <QStringList>

#include "core/debug_log.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "ecu/connection.h"
#include "ecu/deadline.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/lambda_types.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "platform/dialogs.h"
#include "platform/numeric.h"

namespace {

constexpr int Alarm_Config_Byte = 24; // trig chip: the eight alarm limits from here on
constexpr int Trigger_Degrees_Byte = 47;
constexpr int Ignition_Divide_Byte = 1;
constexpr float Repaired_Trigger_Degrees = 40;
constexpr uint8_t Repaired_Ignition_Divide = 1;
// A chip command the ECU's own moves overtook is sent again, this often at most.
constexpr int Chip_Command_Sends = 3;

// An RPM setting byte in engine RPM, to the hundred.
float Rpm_From_Setting(uint8_t value)
{
    return static_cast<float>(100 * Round_Half_Even((value * 60.0 - 600.0) / 98.0));
}

// A 0 setting is written back only to the ECU it was read from as such: a
// device identified otherwise has another layout, and the write could hit
// anything there.
// The connection ended under the read (the user disconnected while a box was
// open or a burst yielded, the adapter was pulled) or the program is ending:
// nothing more is read, written or reported.
bool Called_Off() { return Line_Gone(); }

bool May_Write_Back() { return Connection.Ecu_Variant_Name == Variant_Long_Frames; }

// The settings this read wrote back, for its box: "- Trigger degrees (written back as 40)".
QStringList repaired_now;

void Write_Back(int16_t cell, int16_t value, const char* name)
{
    if (!May_Write_Back() || Called_Off())
        return;
    Set_Cell_Value(cell, value);
    Setup.Setup_Repaired = true;
    Setup.Repaired_Settings_Text += QStringLiteral("- %1\n").arg(QLatin1String(name));
    repaired_now << QStringLiteral("- %1 (written back as %2)").arg(QLatin1String(name)).arg(value);
}

// Configuration byte 0 as the setup read takes it: 7, 11 and 13 are 4, 6
// and 8 cylinders and leave the rotary flag as it was, 9 is a rotary engine
// of 4, any other value is the count itself of a piston engine. (The tuning
// screen's configuration page view has a rule of its own.)
void Decode_Cylinders(uint8_t value)
{
    Setup.Cylinder_Count = Cylinders_Of_Setting(value);
    // 7, 11 and 13 keep the rotary flag as it was: they are sequential modes.
    if (value == 9)
        Setup.Rotary_Engine = true;
    else if (value != 7 && value != 11 && value != 13)
        Setup.Rotary_Engine = false;
}

void Decode_Launch_Retard(uint8_t value)
{
    const double t = Round_Half_Even(12.0 / 255.0 * value, 2);
    const int16_t seconds = Floor_To<int16_t>(t);
    Setup.Launch_Retard_Time = SYSTEMTIME{};
    Setup.Launch_Retard_Time.Second = seconds;
    Setup.Launch_Retard_Time.Milliseconds = Round_To<int16_t>((t - seconds) * 1000.0);
}

// The fuel chip configuration from one frame of its configuration page.
void Decode_Configuration(const Ecu_Frame& config)
{
    auto byte = [&config](int k) { return config.Cell(k); };

    Decode_Cylinders(byte(0));
    if (byte(37) <= 8)
        Setup.Gpo1_Mode = byte(37);
    Setup.Map_Sensor_High_Range = byte(40) >= 2 && byte(40) <= 5;
    Setup.Double_Rpm_Range = byte(42) == 2;
    Setup.Half_Rpm_Range = byte(42) == 3;
    Take_Lambda_Type(byte(Lambda_Type_Config_Byte));
    Setup.Pot_Setting = byte(12);

    Setup.Trigger_Degrees = byte(Trigger_Degrees_Byte);
    if (Setup.Trigger_Degrees == 0) {
        Setup.Trigger_Degrees = Repaired_Trigger_Degrees;
        Write_Back(Trigger_Degrees_Byte, static_cast<int16_t>(Repaired_Trigger_Degrees), "Trigger degrees");
    }
    Setup.Ignition_Divide = byte(Ignition_Divide_Byte);
    if (Setup.Ignition_Divide == 0) {
        Setup.Ignition_Divide = Repaired_Ignition_Divide;
        Write_Back(Ignition_Divide_Byte, Repaired_Ignition_Divide, "Ignition Divide");
    }

    Setup.Max_Rpm = Rpm_From_Setting(byte(4));
    Setup.Coil_Charge_Ms = static_cast<float>(Round_Half_Even(byte(2) / 35.0, 2));
    Setup.Inj_Ms_Per_Count = static_cast<float>(config.Inj_Multiplier * 0.029);
    Setup.Inj_Full_Scale_Ms = Setup.Inj_Ms_Per_Count * 255;
    Decode_Launch_Retard(byte(33));
    Setup.Primary_Input = byte(8);
    Setup.Dual_Map_Mode = byte(38);
    Setup.Load_Increment = byte(13);
    Setup.Lambda_Preset = byte(6);
    Setup.Lambda_Start_Rpm = Rpm_From_Setting(byte(22));
    Setup.Engine_Setup = byte(3);
    Setup.Cold_Accel_Mode = byte(17);
    if (Setup.Cylinder_Count == 5 && Setup.Engine_Setup == 4)
        Setup.Cylinder_Count = 10;

    Debug_Log(static_cast<long long>(Setup.Load_Increment), true);
    Debug_Log(QString(), true);
    Debug_Log(static_cast<long long>(byte(21)), true);

    // Both results divide by the load increment.
    if (Setup.Load_Increment == 0)
        Setup.Load_Increment = 1;
    const double increment = Setup.Load_Increment;
    const float stop_factor = static_cast<float>(increment / 8.0 * byte(21) / increment);
    Setup.Lambda_Stop_Load = static_cast<float>((32.0 / (255.0 / increment)) * stop_factor);
    Setup.Lambda_Mod_Limit_Ms = static_cast<float>(byte(20) * 28 / 1000.0);
}

// Sends a chip command and waits until the frames show it, so that the "C"
// after it is judged on that chip's frames. At a connection the line's round
// trip is not measured yet, and an ECU later than the shortest settle time
// has the command judged lost before it shows: it is waited for as long
// again, and its late effect measures the line for the commands after it.
// A chip the ECU lacks never shows: the "C" then shows the chip it stayed on.
// Frames that show the ECU moved by itself before the command showed (frames
// still waiting from before it was sent, a reset) leave its fate unknown: it
// is sent again from where the ECU stands now; a chip command sent twice
// selects the same chip.
void Select_Chip(const std::string& command)
{
    for (int sends = 0; sends < Chip_Command_Sends && !Called_Off(); ++sends) {
        const uint64_t id = Send_Tracked(command);
        if (id == 0)
            return;
        Command_Outcome outcome = Wait_For_Outcome(id, Settle_Deadline());
        const Deadline late = Settle_Deadline();
        while (outcome == Command_Outcome::Lost && !late.Passed() && !Called_Off()) {
            Read_Frame();
            outcome = Link_Model().Outcome(id);
        }
        if (outcome != Command_Outcome::Overtaken)
            return;
    }
}

// Steps 3 to 5: the trig chip's alarm limits, then the fuel chip's
// configuration page. False when no fuel chip answered (the ECU is left on
// the aux chip).
bool Show_Fuel_Configuration()
{
    Select_Chip("X");
    if (Called_Off())
        return false;
    Send_Command_Wait_Echo("C", 1);
    if (Called_Off())
        return false;
    if (Link_Model().Place().Chip == Chip_Trig) {
        for (size_t k = 0; k < Setup.Alarm_Limits.size(); ++k)
            Setup.Alarm_Limits[k] = Link_Model().Last_Frame()[Alarm_Config_Byte + k];
    } else {
        Message_Box(QStringLiteral("No Alarm Values Found, Load Defaults"), Box_Buttons::Ok, Box_Icon::Critical);
        Setup.Alarm_Limits = Default_Alarm_Limits;
    }

    Select_Chip("Y");
    if (Called_Off())
        return false;
    Send_Command_Wait_Echo("C", 1);
    if (Called_Off())
        return false;
    if (Link_Model().Place().Chip != Chip_Fuel) {
        Message_Box(QStringLiteral("No FI Chip Found, Loading Aux"), Box_Buttons::Ok, Box_Icon::Critical);
        Send_Command("W");
        return false;
    }
    return true;
}

} // namespace

void Load_ECU_Setup()
{
    Setup.Setup_Repaired = false;
    repaired_now.clear();
    if (Called_Off())
        return;
    const Line_Exchange line(QStringLiteral("setup read"));
    if (!line.Taken())
        return;
    Read_Frame(); // which chip is answering

    bool fuel_chip_shown = true;
    // A single chip has no trig chip; neither has the simulated ECU, which
    // holds one fuel-chip image (and reports a chip code of its own).
    const uint8_t chip = Link_Model().Place().Chip;
    if (Serial.Offline_Mode || chip == Chip_Single_A || chip == Chip_Single_B)
        Setup.Alarm_Limits = Default_Alarm_Limits;
    else
        fuel_chip_shown = Show_Fuel_Configuration();

    if (fuel_chip_shown) {
        Send_Command_Wait_Echo("C", 1);
        if (Called_Off())
            return;
        if (Link_Model().Place().Page == Config_Page) {
            Ecu_Frame config{}; // the repairs below read further frames
            std::copy_n(Link_Model().Last_Frame().begin(), Frame_Length, config.Bytes());
            Decode_Configuration(config);
        } else {
            // Whatever page is shown is no configuration: keep the values
            // from before and write nothing back.
            Message_Box(QStringLiteral("Press (B) to Load Boot Program"), Box_Buttons::Ok, Box_Icon::Critical);
        }
    }

    if (Setup.Setup_Repaired && !Called_Off())
        Message_Box(QStringLiteral("Boot Error \nThe ECU's setup held 0 for:\n") + repaired_now.join(QLatin1Char('\n')),
                    Box_Buttons::Ok, Box_Icon::Information);
}

void Reload_ECU_Setup()
{
    if (Connection.Connection_State == State_Connected)
        Load_ECU_Setup();
}

uint8_t Cylinders_Of_Setting(uint8_t value)
{
    switch (value) {
    case 7: return 4;  // four, sequential
    case 11: return 6; // six, sequential
    case 13: return 8; // eight, sequential
    case 9: return 4;  // a rotary engine fires as four
    default: return value;
    }
}
