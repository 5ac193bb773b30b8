#pragma once
// What the configuration screen shows for a raw configuration byte: pure
// functions of the byte and the setup values they depend on.
#include <optional>
#include <QString>

// The range flags and the cylinder count the RPM items are shown with. The
// screen's half-range flag is its own, taken from the range item it shows.
struct Rpm_Context {
    int Cylinders = 0;
    bool Double_Range = false;
    bool Half_Range = false;
};

// An RPM worked out for the normal range, in the range the flags set, whole.
double Rpm_In_Range_Mode(double rpm, const Rpm_Context& context);

// Engine and launch RPM limits (bytes 4 and 32), whole RPM. Nothing while the
// cylinder count is unknown (0): the item keeps what it showed.
std::optional<double> Rpm_Limit_Shown(int raw, const Rpm_Context& context);
// Traction control's rate of change (byte 17), whole RPM a second.
std::optional<double> Traction_Rate_Shown(int raw, const Rpm_Context& context);
// Launch retard timer (byte 33), seconds to two decimals.
double Launch_Timer_Shown(int raw);

// Whether the model counts trigger teeth from the wheel's missing tooth.
bool Counts_From_Missing_Tooth(const QString& model_name);
// Trigger tooth count (byte 10) as shown: on those models the raw count plus
// the wheel's offset, which the trigger mode (byte 3) decides.
int Trigger_Tooth_Shown(int raw, int trigger_mode, bool from_missing_tooth);

// The aux chip's RPM items (shift light start, GPO5 and GPO6 on and off),
// whole RPM with the aux cylinder count in the context. Nothing while that
// count is unknown (0): the item keeps what it showed.
std::optional<double> Aux_Rpm_Shown(int raw, const Rpm_Context& context);
// The shift light's RPM interval (byte 11), the same way.
std::optional<double> Aux_Rpm_Step_Shown(int raw, const Rpm_Context& context);
