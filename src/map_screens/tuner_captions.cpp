// The captions over the two page graphs (the page with its RPM span, or the
// name of the map or table) and the read-out of the cell under the cursor in
// engine units.
#include <array>
#include <optional>
#include <utility>
#include <QLabel>

#include "ecu/connection.h"
#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"

namespace {

const QString Dash = QStringLiteral(" - ");

// A row given as a real number, rounded half to even to a byte.
int32_t Rpm_Of_Row(double row) { return Page_Rpm(Round_To<uint8_t>(row)); }

QString Number(int value) { return Number_Text(value); }

// Pages 54, 55 and 63 carry a different name for each half of their cells, so the caller says
// which half the cursor is in. A page not listed gives an empty string, which the caller takes as
// no caption instead of showing it.
QString Fuel_Page_Text(int page, bool upper_half)
{
    switch (page) {
    case 54: return upper_half ? QStringLiteral(" Accell Cold % or mS ") : QStringLiteral(" Individual Inj Trim % ");
    case 55: return upper_half ? QStringLiteral(" Launch Fuel Map mS ") : QStringLiteral(" GPO Temp/Rpm PWM % ");
    case 63: return upper_half ? QStringLiteral(" Accell mS ") : QStringLiteral(" Config extended ");
    case 56: return QStringLiteral(" GPO2 Load PWM %");
    case 57: return QStringLiteral(" Launch Ignition Retard");
    case 58: return QStringLiteral(" Staged Inj Map mS ");
    case 59: return QStringLiteral(" Water Temp Correction % ");
    case 60: return QStringLiteral(" Air Temp Correction % ");
    case 61: return QStringLiteral(" Voltage Correction mS ");
    case 62: return QStringLiteral(" Config Fuel ");
    default: return QString();
    }
}

// Indexed by the page less 16, so the order of the entries is the order of pages 16 to 27: page 19
// takes entry 3, "Sport 2-3 Shift Up".
const std::array<const char*, 12> Sport_Names = {
    "Sport 1-0 Shift Down ", "Sport 1-2 Shift Up ", "Sport 2-1 Shift Down ", "Sport 2-3 Shift Up ",
    "Sport 3-2 Shift Down ", "Sport 3-4 Shift Up ", "Sport 4-3 Shift Down ", "Sport 4-5 Shift Up ",
    "Sport 5-4 Shift Down ", "Sport 5-6 Shift Up ", "Sport 6-5 Shift Down ", "Sport 6-7 Shift Up "};
const std::array<const char*, 12> Gear_Names = {
    "Gear 1-0 Shift Down ", "Gear 1-2 Shift Up ", "Gear 2-1 Shift Down ", "Gear 2-3 Shift Up ",
    "Gear 3-2 Shift Down ", "Gear 3-4 Shift Up ", "Gear 4-3 Shift Down ", "Gear 4-5 Shift Up ",
    "Gear 5-4 Shift Down ", "Gear 5-6 Shift Up ", "Gear 6-5 Shift Down ", "Gear 6-7 Shift Up "};
const std::array<const char*, 4> Fbw_Names = {"FBW1 +Calibrate ", "FBW1 -Calibrate ", "FBW2 +Calibrate ",
                                              "FBW2 -Calibrate "};
// Indexed by the page less 48; the sixteen entries end at page 63.
const std::array<const char*, 16> Gpo_Names = {
    " GPO5 RPM PWM", " GPO5 TEMP PWM", " GPO5 TPS PWM ", " GPO5 AT PWM  ", " GPO5 MAP PWM", " GPO5 P3 PWM",
    " GPO6 RPM PWM ", " GPO6 TEMP PWM ", " GPO6 TPS PWM ", " GPO6 AT PWM", " GPO6 P3 PWM", " GPO6 MAP PWM",
    " FBW HOLD MAP", " FBW DECELL MAP", " Config Aux ", " FBW ACCEL MAP"};

// The tests run upwards and each takes its lower bound from the ones before, so their order must
// stay. Page 35 falls through to the gear names, takes entry 35 - 32 = 3 and reads "Gear 2-3 Shift
// Up 35". The last return has no test of its own and needs a page of at most 63.
QString Aux_Page_Text(int page)
{
    const QString number = Number(page);
    if (page <= 15)
        return number + QStringLiteral(" Cam deg Aux ");
    if (page <= 27)
        return QLatin1String(Sport_Names[static_cast<size_t>(page - 16)]) + number;
    if (page <= 31)
        return QLatin1Char(' ') + number;
    if (page <= 43)
        return QLatin1String(Gear_Names[static_cast<size_t>(page - 32)]) + number;
    if (page <= 47)
        return QLatin1String(Fbw_Names[static_cast<size_t>(page - 44)]) + number;
    return number + QLatin1String(Gpo_Names[static_cast<size_t>(page - 48)]);
}

} // namespace

namespace {

// What the page captions are made of: the panel's tick shows them 20 times
// a second, and they change only with the page, the chip or the setup.
struct Caption_Inputs {
    int Page = 0;
    int Chip = 0;
    int Chip_Family = 0;
    int Range_Mode = 0;
    bool Upper_Half = false;
    int32_t Page_Start = 0;
    int32_t Row_Start = 0;
    int32_t Row_Next = 0;
    int32_t Row_Plus_4 = 0;
    int32_t Last_Row = 0;
    // Decides whether the captions are built again. A new value that a caption depends on must
    // become a member here, or the old text stays on show when it changes.
    bool operator==(const Caption_Inputs& other) const = default;
};

// An unset text means that the label is left as it stands, which is not the same as setting it to
// an empty one.
struct Caption_Texts {
    std::optional<QString> Inj;
    std::optional<QString> Ign;
};

// Works from its argument alone, which is what lets the caller keep the result. The three chip
// tests are not exclusive: each runs in turn, and a later one replaces the Inj text of an earlier
// one.
Caption_Texts Make_Caption_Texts(const Caption_Inputs& in)
{
    Caption_Texts texts;
    const int page = in.Page;
    if (in.Chip == Chip_Trig) {
        QString text;
        if (page < 61)
            text = Number(page) + QStringLiteral(" Log Data ");
        else if (page == 61)
            text = QStringLiteral("61 TPS Fuel Trig Tooth");
        else if (page == 62)
            text = QStringLiteral("62 Config Trig ");
        else
            text = QStringLiteral("63 RPM Fuel Trig Tooth");
        texts.Inj = text;
        texts.Ign = text;
    }

    if (in.Chip_Family == Chip_Fuel) {
        // On page 8 the row is 4: the captions start with 8 and 9, and the span ends at row 5.
        // Range mode 2 runs it from row 4 to the last row, mode 3 keeps the start and ends it at
        // row 8.
        if (page < 53) {
            // Page 2r is fuel row r; the next page is ignition row r.
            const QString start = Number_Text(in.Page_Start / 2.0);
            QString span_start = start;
            QString span_end = Number(in.Row_Next);
            if (in.Range_Mode == 2) {
                span_start = Number(in.Row_Start);
                span_end = Number(in.Last_Row);
            } else if (in.Range_Mode == 3) {
                span_end = Number(in.Row_Plus_4);
            }
            texts.Inj = Number(page) + Dash + span_start + Dash + span_end;
            texts.Ign = Number(page + 1) + Dash + span_start + Dash + span_end;
        } else if (page > 53) {
            const QString text = Fuel_Page_Text(page, in.Upper_Half);
            if (!text.isEmpty())
                texts.Inj = Number(page) + text;
        }
    }

    if (in.Chip == Chip_Aux)
        texts.Inj = Aux_Page_Text(page);
    return texts;
}

} // namespace

void frm_Tuner::Show_Page_Captions()
{
    Caption_Inputs in;
    in.Page = Get_Page(Live_Frame.Page_Echo);
    in.Chip = Live_Frame.Chip_Code;
    in.Chip_Family = Connection.Chip_Family;
    in.Range_Mode = Shown_Range_Mode;
    in.Upper_Half = Live_Frame.Cursor_Cell >= 16;
    in.Page_Start = Page_Rpm(Live_Frame.Page_Echo);
    // Divided as a real number, so an odd page lands between two rows and Rpm_Of_Row settles it:
    // page 9 gives 4.5, taken as row 4, while h + 1 is 5.5, taken as row 6.
    const double h = in.Page / 2.0;
    in.Row_Start = Rpm_Of_Row(h);
    in.Row_Next = Rpm_Of_Row(h + 1);
    in.Row_Plus_4 = Rpm_Of_Row(h + 4);
    in.Last_Row = Page_Rpm(26);
    // The texts are made again only when what they show changed; they are
    // set again each time, as another caption may have been set meanwhile.
    static std::optional<std::pair<Caption_Inputs, Caption_Texts>> made;
    // The first call finds nothing made, and the test for that must come before the comparison
    // that reads it.
    if (!made || made->first != in)
        made.emplace(in, Make_Caption_Texts(in));
    const Caption_Texts& texts = made->second;
    if (texts.Inj)
        Set_Label_Text(lbl_INJ_Range, *texts.Inj);
    if (texts.Ign)
        Set_Label_Text(lbl_IGN_Range, *texts.Ign);
}

void frm_Tuner::Show_Ign_Value(float angle)
{
    // The 20 degrees come off before rounding: an angle of 35 reads 15° with the rotary setting
    // and 35° without it.
    const int degrees = Setup.Rotary_Engine ? Round_To<int>(angle - 20.0) : Round_To<int>(angle);
    Set_Label_Text(lbl_Ign_Value, Number(degrees) + QStringLiteral("°"));
}

// Picks the unit by chip and page. A page that no branch names leaves the read-outs with the text
// they had.
void frm_Tuner::Show_Cursor_Value()
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    const int chip = Live_Frame.Chip_Code;
    // The column of the cursor, worked on a copy: the shared frame record
    // keeps the ECU's cursor for every other reader.
    const int cursor = Live_Frame.Cursor_Cell;
    const int column = cursor >= 32 ? cursor - 32 : cursor;
    // Guards the two array reads below: a cursor below 0 or above 63 changes nothing.
    if (column < 0 || column > 31)
        return;
    // Both halves are read at the same column, so on a fuel page cells 8 and 40 show the same pair
    // of fuel and ignition values.
    const int a = Live_Frame.Cells_A[column];
    const int b = Live_Frame.Cells_B[column];
    // In air-fuel target mode the read-out shows the target, written later in
    // the same frame: writing the value first would repaint it twice a frame.
    auto show_inj_value = [this](const QString& text) {
        if (!Afr_Edit_Mode)
            Set_Label_Text(lbl_Inj_Value, text);
    };

    if (chip == Chip_Trig) {
        if (page < 61) {
            Show_Ign_Value(static_cast<float>(a));
            // Copies the text just set by the call above, so the two must stay in this order.
            show_inj_value(lbl_Ign_Value->text());
        } else if (page == 61 || page == 63) {
            // Each count takes off 30 degrees: 0 reads 360, 3 reads 270 and 12 reads 0.
            show_inj_value(Number(360 - 30 * a) + QStringLiteral(" Deg BTDC"));
        }
    }

    if (Connection.Chip_Family == Chip_Fuel) {
        const QString ms = Number_Text(Inj_Ms_From_Byte(static_cast<uint8_t>(a))) + QStringLiteral("mS");
        if (page <= 52 || page == 58 || page == 61 || page == 63) {
            show_inj_value(ms);
            Show_Ign_Value(Timing_From_Byte(static_cast<int16_t>(b)));
        } else if (page == 54) {
            // Column 16 is where the page changes from percent to milliseconds, in step with its
            // two captions. A byte of 126 in the lower half gives 126 / 12.6 = 10 percent.
            show_inj_value(
                           column < 16 ? Number_Text(Round_Half_Even(a / 12.6, 1)) + QStringLiteral("%") : ms);
        } else if (page == 55) {
            // The full byte range spans 0 to 100 percent here: 255 / 2.55 = 100.
            show_inj_value(
                           column < 16 ? Number_Text(Round_Half_Even(a / 2.55, 1)) + QStringLiteral("%") : ms);
        } else if (page == 56) {
            show_inj_value(Number_Text(Round_Half_Even(a / 2.55, 0)) + QStringLiteral("%"));
        } else if (page == 57) {
            show_inj_value(Number(a) + QStringLiteral("deg"));
        } else if (page == 59) {
            // The byte range spans 0 to 60 percent, as 255 / 4.25 = 60.
            show_inj_value(Number_Text(Round_Half_Even(a / 4.25, 1)) + QStringLiteral("%"));
        } else if (page == 60) {
            // A signed correction with its zero at byte 126: 0 gives -10 percent and 252 gives
            // +10.
            show_inj_value(Number_Text(Round_Half_Even(a / 12.6 - 10, 1)) + QStringLiteral("%"));
        }
    }

    if (chip == Chip_Aux) {
        if (page < 48) {
            // With the VVTi setting a byte of 255 stands for 180 degrees. The product is taken
            // first and divided as a real number, so no fraction is lost before Show_Ign_Value
            // rounds: 100 gives 70.59.
            Show_Ign_Value(Setup.Aux_Vvti_Mode ? static_cast<float>(a * 18 / 25.5) : static_cast<float>(a));
            show_inj_value(lbl_Ign_Value->text());
        } else if (page != Config_Page) {
            // The configuration page is left out, so its bytes are not shown as a percentage.
            show_inj_value(Number_Text(Round_Half_Even(a / 2.55, 2)) + QStringLiteral("%"));
        }
    }
}
