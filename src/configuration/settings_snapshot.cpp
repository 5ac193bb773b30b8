/*
 * Copies a fixed set of values from the shared Setup and Current_Lambda into a plain struct, and
 * back again. The configuration screen saves as it loads and once more after the fuel chip is
 * read, then restores on unload unless its changes were applied. Both functions must name the same
 * fields: one left out of the save would be restored as the struct's default, and one left out of
 * the restore would keep the user's edit.
 */
#include "configuration/settings_snapshot.h"

#include "ecu/setup_read.h"

Settings_Snapshot Save_Settings_Snapshot()
{
    Settings_Snapshot s;
    s.Cylinder_Count = Setup.Cylinder_Count;
    s.Coil_Charge_Ms = Setup.Coil_Charge_Ms;
    s.Trigger_Degrees = Setup.Trigger_Degrees;
    s.Ignition_Divide = Setup.Ignition_Divide;
    s.Inj_Ms_Per_Count = Setup.Inj_Ms_Per_Count;
    s.Inj_Full_Scale_Ms = Setup.Inj_Full_Scale_Ms;
    // The lambda type is a global of its own, outside Setup.
    s.Lambda = Current_Lambda;
    s.Lambda_Start_Rpm = Setup.Lambda_Start_Rpm;
    s.Lambda_Stop_Load = Setup.Lambda_Stop_Load;
    s.Lambda_Mod_Limit_Ms = Setup.Lambda_Mod_Limit_Ms;
    s.Rotary_Engine = Setup.Rotary_Engine;
    s.Double_Rpm_Range = Setup.Double_Rpm_Range;
    s.Primary_Input = Setup.Primary_Input;
    s.Load_Increment = Setup.Load_Increment;
    s.Map_Sensor_High_Range = Setup.Map_Sensor_High_Range;
    return s;
}

void Restore_Settings_Snapshot(const Settings_Snapshot& s)
{
    Setup.Cylinder_Count = s.Cylinder_Count;
    Setup.Coil_Charge_Ms = s.Coil_Charge_Ms;
    Setup.Trigger_Degrees = s.Trigger_Degrees;
    Setup.Ignition_Divide = s.Ignition_Divide;
    Setup.Inj_Ms_Per_Count = s.Inj_Ms_Per_Count;
    Setup.Inj_Full_Scale_Ms = s.Inj_Full_Scale_Ms;
    Current_Lambda = s.Lambda;
    Setup.Lambda_Start_Rpm = s.Lambda_Start_Rpm;
    Setup.Lambda_Stop_Load = s.Lambda_Stop_Load;
    Setup.Lambda_Mod_Limit_Ms = s.Lambda_Mod_Limit_Ms;
    Setup.Rotary_Engine = s.Rotary_Engine;
    Setup.Double_Rpm_Range = s.Double_Rpm_Range;
    Setup.Primary_Input = s.Primary_Input;
    Setup.Load_Increment = s.Load_Increment;
    Setup.Map_Sensor_High_Range = s.Map_Sensor_High_Range;
}
