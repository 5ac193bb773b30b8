#pragma once
#include <optional>
#include <vector>

#include "configuration/config_items.h"

// A trigger wheel with a missing tooth: how many teeth the shown count adds to
// the stored one, and the crank angle of one tooth.
struct Trigger_Wheel {
    int Tooth_Offset = 0;
    int Degrees_Per_Tooth = 0;
};

// The wheel of a wheel setting (byte 3); nothing for a wheel without a gap.
std::optional<Trigger_Wheel> Trigger_Wheel_Of(int wheel);
// A tooth setting as shown: the stored tooth plus the wheel's offset.
int Trigger_Tooth_Count_Shown(int raw, int wheel);
// The injection trigger angle in degrees after top dead centre (negative:
// before it), from the stored injection tooth, the stored fuel/ignition
// tooth and the wheel; the stored value itself for a wheel without a gap.
int Injection_Trigger_Angle(int raw, int fuel_tooth_raw, int wheel);

// The Trigger tab's items (trig chip) in byte order.
std::vector<Config_Item> Trigger_Tab_Items();
