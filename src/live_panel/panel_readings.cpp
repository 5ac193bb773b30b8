/*
 * Takes one tick's snapshot in a fixed order: the shared frame, the conversions, then the setup
 * values. The setup copies come last because conversions can repair those values in place. Two
 * chip tests sort the codes into families, and one of them decides whether the duties are taken.
 */
#include "live_panel/panel_readings.h"

#include <algorithm>

#include "ecu/conversions.h"
#include "ecu/setup_read.h"

bool Dial_Fuel_Family(int chip_code)
{
    return chip_code == Chip_Fuel || chip_code == Chip_Single_A || chip_code == Chip_Single_B;
}

// A code that is none of the named chips is fuel here but not in Dial_Fuel_Family.
bool Row_Fuel_Family(int chip_code) { return chip_code != Chip_Trig && chip_code != Chip_Aux; }

Panel_Readings Take_Panel_Readings()
{
    Panel_Readings r;
    r.Frame = Live_Frame;
    // The engine speed comes first: it is the conversion that repairs a
    // cylinder count of 0 for everything after it.
    r.Rpm = Calculate_Rpm();
    r.Map_Kpa = Map_Kpa();
    r.Tps_Percent = Tps_Percent();
    r.Battery_Volts = Battery_Volts();
    r.Engine_Temp = Engine_Temp();
    r.Air_Temp = Air_Temp_Value();
    r.Fbw1_Percent = Fbw1_Input_Percent();
    r.Fbw2_Percent = Fbw2_Input_Percent();
    r.Pot_F = Pot_F_Value();
    r.Pot_I = Pot_I_Value();
    r.Box_Temp = Box_Temp();
    r.Afr_Mv = Afr_Mv();
    r.Injection_Ms = Injection_Ms();
    r.Injection_Ms_2 = Injection_Ms_2();
    r.Ignition_Angle = Ignition_Angle();
    if (Row_Fuel_Family(r.Chip_Code())) {
        r.Injector_Duty = Injector_Duty_Percent();
        r.Coil_Duty = Coil_Duty_Percent();
    }

    // Page_Rpm and Compute_Rows divide by this copy, so a count below 1 is raised to 1 here.
    r.Cylinder_Count = std::max<int>(Setup.Cylinder_Count, 1);
    r.Rotary_Engine = Setup.Rotary_Engine;
    r.Double_Rpm_Range = Setup.Double_Rpm_Range;
    r.Half_Rpm_Range = Setup.Half_Rpm_Range;
    r.Trigger_Degrees = Setup.Trigger_Degrees;
    r.Inj_Ms_Per_Count = Setup.Inj_Ms_Per_Count;
    r.Ignition_Divide = Setup.Ignition_Divide;
    r.Cold_Accel_Mode = Setup.Cold_Accel_Mode;
    r.Dual_Map_Mode = Setup.Dual_Map_Mode;
    r.Pot_Setting = Setup.Pot_Setting;
    r.Aux_Vvti_Mode = Setup.Aux_Vvti_Mode;
    r.Alarm_Limits = Setup.Alarm_Limits;
    return r;
}
