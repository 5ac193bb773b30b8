#pragma once
// The shared setup values the configuration screen's editors change while
// the user edits, kept so that leaving without applying puts them back.
#include <cstdint>

#include "ecu/lambda_types.h"

struct Settings_Snapshot {
    uint8_t Cylinder_Count = 0;
    float Coil_Charge_Ms = 0;
    float Trigger_Degrees = 0;
    uint8_t Ignition_Divide = 0;
    float Inj_Ms_Per_Count = 0;
    float Inj_Full_Scale_Ms = 0;
    Lambda_Type Lambda;
    float Lambda_Start_Rpm = 0;
    float Lambda_Stop_Load = 0;
    float Lambda_Mod_Limit_Ms = 0;
    bool Rotary_Engine = false;
    bool Double_Rpm_Range = false;
    int32_t Primary_Input = 0;
    uint8_t Load_Increment = 0;
    // The sensor item changes it too: leaving without applying puts it back.
    bool Map_Sensor_High_Range = false;
};

Settings_Snapshot Save_Settings_Snapshot();
void Restore_Settings_Snapshot(const Settings_Snapshot& snapshot);
