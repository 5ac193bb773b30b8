/*
 * Turns one set of readings into needle angles and captions, and supplies the fixed texts printed
 * on the dial faces. Compute_Dials picks one branch by chip and fills only the entries that branch
 * drives. Dial_Face uses the same degrees per unit as the fuel branch, so a change to one scale
 * needs the same change in the other.
 */
#include "live_panel/dial.h"

#include <algorithm>

#include "platform/numeric.h"

namespace {

// The ignition dial turns anticlockwise from straight up: 255 counts span 270 degrees.
double Ignition_Scale(double value) { return 90 - (270.0 / 255) * value; }

// Fills the texts and their angles in step, one of each per value. On the injection face the value
// 5 gives the text "5" at 45 degrees.
Dial_Face_Text Face(const QString& title, std::vector<int> values, double (*angle)(double))
{
    Dial_Face_Text face{title, {}, {}};
    for (int v : values) {
        face.Scale.push_back(QString::number(v));
        face.Scale_Angle.push_back(angle(v));
    }
    return face;
}

} // namespace

Dial_Update Compute_Dials(const Panel_Readings& r)
{
    Dial_Update d;
    const int chip = r.Chip_Code();
    if (Dial_Fuel_Family(chip)) {
        d.Caption_31 = QStringLiteral("Ignition Angle");
        d.Place_View_Button = true;
        // A value of 0 stands at 90 degrees and 85 at 0.
        d.Needle[0] = Ignition_Scale(r.Ignition_Angle);
        d.Needle[3] = Ignition_Scale(r.Trigger_Degrees);
        d.Needle[1] = r.Injection_Ms * (180.0 / 20);
        d.Needle[2] = r.Injection_Ms_2 * (180.0 / 8);
        // The duty is rounded before scaling, so the needle moves in steps of 1.8 degrees; 75
        // stands at 135.
        d.Needle[4] = Round_Half_Even(r.Injector_Duty) * (180.0 / 100);
        d.Needle[5] = Round_Half_Even(r.Coil_Duty) * (180.0 / 100);
    } else if (chip == Chip_Aux && r.Aux_Vvti_Mode) {
        // The cam unit divides by byte 82; a 0 there counts as 1 (the frame keeps its 0).
        const double unit = std::max<int>(r.Frame.Inj_Multiplier, 1);
        d.Caption_31 = QStringLiteral(" Cam1 Deg/Set:");
        d.Needle[0] = r.Injection_Ms / unit * 180;
        // 18 / 25.5 is 180 / 255, so 51 gives 36 degrees and 255 gives 180.
        d.Needle[3] = (r.Frame.Gear_Or_Rate * 18) / 25.5;
        d.Caption_32 = QStringLiteral(" Cam2 Deg:");
        d.Needle[1] = r.Ignition_Angle / unit * 180;
        d.Caption_73 = QStringLiteral(" Cam2 Set:");
        d.Needle[2] = (r.Frame.Switch_Inputs * 18) / 25.5;
    } else if (chip == Chip_Aux) {
        d.Caption_31 = QStringLiteral(" TPS & FBW % ");
        d.Needle[0] = r.Tps_Percent * (180.0 / 100);
        d.Needle[3] = r.Fbw1_Percent * (180.0 / 100);
        d.Caption_32 = QStringLiteral(" Gear Hex ");
        d.Needle[1] = Ignition_Scale(r.Frame.Inj_Multiplier);
        d.Caption_73 = QStringLiteral(" Analog1 % x10");
        d.Needle[2] = r.Fbw1_Percent * (180.0 / 80);
    } else if (chip == Chip_Trig) {
        // Only dial 0 is driven here; the other dials' entries stay unset.
        d.Caption_31 = QStringLiteral(" Sync Count ");
        d.Needle[0] = Ignition_Scale(r.Ignition_Angle);
        d.Needle[3] = Ignition_Scale(r.Frame.Accel_Count);
    }
    // A chip that matches no branch returns an update with nothing set.
    return d;
}

int Dial_Of_Needle(int needle)
{
    switch (needle) {
    case 0:
    case 3: return 0;
    case 1: return 1;
    case 2: return 2;
    // Needles 4 and 5 land here, as does any number out of range.
    default: return 3;
    }
}

const Dial_Face_Text& Dial_Face(int face)
{
    // Built at the first call and kept, so the returned reference stays valid. An index out of
    // range is clamped to the nearest face.
    static const std::array<Dial_Face_Text, 5> faces{
        Face(QStringLiteral("Ignition Angle"), {-90, -45, 0, 45, 90, 180}, Ignition_Scale),
        Face(QStringLiteral("Injection mS"), {0, 5, 10, 15, 20}, [](double v) { return v * 9; }),
        Face(QStringLiteral("Accel mS"), {0, 2, 4, 6, 8}, [](double v) { return v * 22.5; }),
        Face(QStringLiteral("Inj  Duty"), {0, 25, 50, 75, 100}, [](double v) { return v * 1.8; }),
        Face(QStringLiteral("Coil  Duty"), {0, 25, 50, 75, 100}, [](double v) { return v * 1.8; }),
    };
    return faces[static_cast<size_t>(std::clamp(face, 0, 4))];
}
