/*
 * Turns one Panel_Readings into the texts and flags of the panel's rows, without touching a widget
 * or a shared record. Compute_Rows writes the rows common to all chips, then hands the same
 * Row_Update to one of three chip passes. The passes read the same frame bytes and conversions
 * under different captions, so a field's meaning depends on the chip. An optional left empty tells
 * the receiver to keep what it shows.
 */
#include "live_panel/panel_rows.h"

#include <algorithm>

#include "live_panel/panel_values.h"
#include "platform/numeric.h"

namespace {

const QString Degrees = QString(QChar(0x00B0));

QString Text(int value) { return QString::number(value); }
// Narrowing drops digits that double arithmetic would bring out: 60.1 held as a float, less 20.0,
// would read 40.09999847... as a double but reads 40.1 as a float.
QString Single_Text(double value) { return Number_Text(static_cast<float>(value)); }
// Round(Single(x), n): the value is taken to single precision first.
QString Rounded_Single(double value, int digits) { return Rounded_Text(static_cast<float>(value), digits); }

// The engine speed of a map page, as the page captions have it; 0 only on page 0.
double Page_Rpm(int page, const Panel_Readings& r)
{
    // Page 3 with 6 cylinders gives 1000, or 2000 and 500 in the double and half ranges. Rounding
    // comes before the range is applied: page 1 gives 333, which doubles to 666, not 667. The
    // double range wins if both flags are set.
    const double rpm = Round_Half_Even(page * 2000.0 / r.Cylinder_Count);
    if (r.Double_Rpm_Range)
        return rpm * 2;
    if (r.Half_Rpm_Range)
        return Round_Half_Even(rpm / 2);
    return rpm;
}

void Set(Row_Update& u, int row, const QString& caption, const QString& value)
{
    // The index is not checked, so row must lie from 0 to Panel_Row_Count - 1.
    u.Caption[static_cast<size_t>(row)] = caption;
    u.Value[static_cast<size_t>(row)] = value;
}

// The caption slot stays empty, so the row keeps the caption it has.
void Set_Value(Row_Update& u, int row, const QString& value) { u.Value[static_cast<size_t>(row)] = value; }

void Aux_Rows(const Panel_Readings& r, Row_Update& u)
{
    const Ecu_Frame& f = r.Frame;
    Set(u, 3, QStringLiteral(" :"), Text(0));
    Set(u, 4, QStringLiteral(" :"), Text(0));
    Set(u, 9, QStringLiteral("RPM (H):"), Text(f.Inj_Multiplier));
    if (r.Aux_Vvti_Mode) {
        // Byte 82 is the cam unit; a 0 there counts as 1 (the frame keeps its 0).
        const double unit = std::max<int>(f.Inj_Multiplier, 1);
        // An Injection_Ms of 2 with a unit of 8 gives 2 / 8 * 180 = 45 degrees.
        Set(u, 0, QStringLiteral("Cam1 Deg:"), Rounded_Single(r.Injection_Ms / unit * 180, 0));
        Set(u, 1, QStringLiteral("Cam2 Deg:"), Rounded_Single(r.Ignition_Angle / unit * 180, 0));
        // The scale takes 255 to 180 degrees; 128 gives 90.35 and shows 90.
        Set(u, 2, QStringLiteral("CAM1 SetP:"), Rounded_Text(f.Gear_Or_Rate * 18 / 25.5, 0));
        // Replaces the placeholder written to row 3 above; row 4 keeps its own.
        Set(u, 3, QStringLiteral("CAM2 SetP:"), Rounded_Text(f.Accel_Count * 18 / 25.5, 0));
    } else {
        // Rows 8 and 10 are written in this mode only and row 2 in the cam mode only, so after a
        // change of mode they keep their older texts.
        Set(u, 0, QStringLiteral("Gear DwnH:"), Rounded_Text(r.Injection_Ms, 1));
        Set(u, 1, QStringLiteral("Gear UpH:"), Rounded_Text(r.Ignition_Angle, 0));
        Set(u, 10, QStringLiteral("GEAR:"), Text(f.Gear_Or_Rate));
        Set(u, 8, QStringLiteral("Man Inputs:"), Text(f.Switch_Inputs));
    }
    Set(u, 11, QStringLiteral("  :"), QStringLiteral(" 00"));
}

void Trig_Rows(const Panel_Readings& r, Row_Update& u)
{
    const Ecu_Frame& f = r.Frame;
    Set(u, 9, QStringLiteral("Check Hex:"), Text(f.Inj_Multiplier));
    Set(u, 2, QStringLiteral("Tdc Teeth Count"), Text(f.Accel_Count));
    Set(u, 3, QStringLiteral("Gap to Tdc Count"), Text(f.Analog2_Raw));
    Set(u, 4, QStringLiteral("Mopar Gap"), Text(f.Switch_Inputs));
    Set(u, 10, QStringLiteral("Trig Hex:"), Text(f.Gear_Or_Rate));
    Set(u, 0, QStringLiteral("Gap Hex:"), Rounded_Text(r.Injection_Ms, 1));
    Set(u, 1, QStringLiteral("Sync Teeth:"), Rounded_Text(r.Ignition_Angle, 0));
    // The teeth per gap divide by byte 70; a 0 there counts as 1 (the frame keeps its 0).
    const double gap = std::max<int>(f.Gear_Or_Rate, 1);
    // An Injection_Ms of 12 with a byte of 4 shows 3. Row 10 above still shows the byte itself,
    // even when it is 0.
    Set(u, 11, QStringLiteral("Gap Teeth:"), Rounded_Single(r.Injection_Ms / gap, 1));
}

void Fuel_Rows(const Panel_Readings& r, Row_Update& u)
{
    if (r.Rotary_Engine) {
        // On a rotary engine both angles are shown 20 degrees lower than they are held, so 35
        // reads 15.
        Set(u, 1, QStringLiteral("Ign Angle:"), Rounded_Single(r.Ignition_Angle - 20.0, 0) + Degrees);
        // False hides the warning; leaving the optional empty would leave it as it was.
        u.Isp_Api_Visible = false;
        // Rows 8 and 11 get values only, so their captions stay from an earlier pass; row 11
        // therefore carries its label inside the value.
        Set_Value(u, 8, QStringLiteral("Rotary"));
        Set_Value(u, 11, QStringLiteral("Trigger Preset: ") + Single_Text(r.Trigger_Degrees - 20.0) + Degrees);
    } else {
        Set(u, 1, QStringLiteral("Ign Angle:"), Rounded_Text(r.Ignition_Angle, 0) + Degrees);
        switch (r.Cylinder_Count) {
        case 5:
            Set(u, 8, QStringLiteral("Cylinders:"), QStringLiteral("5 Seq"));
            u.Isp_Api_Visible = false;
            break;
        case 10:
            Set(u, 8, QStringLiteral("Cylinders:"), QStringLiteral("5 Semi"));
            u.Isp_Api_Visible = false;
            break;
        case 15:
            // The cylinder setting 15 arms the ECU's reflash sequence.
            Set(u, 8, QStringLiteral("Set Cyl:"), QStringLiteral("ISP On"));
            u.Cylinder_Caption_Red = true;
            u.Isp_Api_Visible = true;
            // With 15 cylinders page 1 gives 133, and 66 in the half range, so the speed passed on
            // is 0 on page 0 only.
            u.Isp_Api_Text = Reflash_Warning(Round_To<int>(Page_Rpm(r.Page(), r)), r.Frame.Cursor_Cell);
            break;
        default:
            Set(u, 8, QStringLiteral("Cylinders:"), Text(r.Cylinder_Count));
            u.Isp_Api_Visible = false;
            break;
        }
        Set(u, 11, QStringLiteral("Ign Preset:"), Number_Text(r.Trigger_Degrees) + Degrees);
    }
    Set(u, 3, QStringLiteral("Inj Duty:"), Rounded_Text(r.Injector_Duty, 0) + QStringLiteral(" %"));
    Set(u, 4, QStringLiteral("Coil Duty:"), Rounded_Text(r.Coil_Duty, 0) + QStringLiteral(" %"));
    Set(u, 0, QStringLiteral("Inj Time:"), Rounded_Text(r.Injection_Ms, 1) + QStringLiteral("mS"));
    Set(u, 9, QStringLiteral("Inj Multi:"), Number_Text(r.Inj_Ms_Per_Count * 1000.0f) + QStringLiteral("uS"));
    Set(u, 10, QStringLiteral("Inj Divide:"), Text(r.Ignition_Divide));
    Set(u, 2, QStringLiteral("Accell Time:"), Rounded_Text(r.Injection_Ms_2, 1) + QStringLiteral("mS"));
}

} // namespace

QString Reflash_Warning(int page_rpm, int cursor_cell)
{
    QString text = QStringLiteral("Reflash Sequence Activated, Set Cylinders");
    // On any other page the first text stands, even with the cursor on cell 63.
    if (page_rpm == 0) {
        text = QStringLiteral("Reflash Sequence 2 Warning Set Cyl ");
        if (cursor_cell == 63)
            text = QStringLiteral("Reflash Sequence 3 Last Warning Set Cyl");
    }
    return text;
}

Row_Update Compute_Rows(const Panel_Readings& r)
{
    Row_Update u;
    const Ecu_Frame& f = r.Frame;

    // Rows common to every chip: the traction rate, the cursor cell, the chip.
    double per_cylinder = static_cast<double>(f.Gear_Or_Rate) / r.Cylinder_Count;
    // A rate of 6 on 6 cylinders is 1 per cylinder and shows 1000, or 2000 and 500 in the double
    // and half ranges. The division relies on Cylinder_Count being at least 1.
    if (r.Double_Rpm_Range)
        per_cylinder *= 2000;
    else if (r.Half_Rpm_Range)
        per_cylinder *= 500;
    else
        per_cylinder *= 1000;
    Set_Value(u, Traction_Row, Rounded_Text(per_cylinder, 0));
    // The limit is compared with the raw frame byte, not with the scaled figure shown in the row.
    u.Traction_Over_Limit = f.Gear_Or_Rate > r.Cold_Accel_Mode;
    Set_Value(u, 6, Text(f.Cursor_Cell));
    Set_Value(u, 7, Text(f.Chip_Code));

    switch (r.Chip_Code()) {
    case Chip_Aux: Aux_Rows(r, u); break;
    case Chip_Trig: Trig_Rows(r, u); break;
    // This split must match Row_Fuel_Family, which decides whether the duties shown by Fuel_Rows
    // were taken; otherwise they would read 0.
    default: Fuel_Rows(r, u); break;
    }
    return u;
}
