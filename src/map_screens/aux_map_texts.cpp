/*
 * Maps a page number and the cursor's value to the labels of the auxiliary maps screen, and
 * decides where Page Up and Page Down lead. Paging rests on Group_Table for a group's first map
 * and on Last_Map for its last, with the FBW group's jumps handled apart. Aux_Page_Read_Out brings
 * the texts together: it chooses unit and axis by page range, takes the caption from
 * Aux_Map_Caption and, on page 62, the value from Aux_Config_Item_Text. The page ranges are
 * written out in several functions and must agree when maps are moved.
 */
#include "map_screens/aux_map_texts.h"

#include <algorithm>

#include "platform/numeric.h"

namespace {

// Aux_Group indexes this by the enum's value, so the rows must keep the order of Aux_Map_Group.
// The last column has to stay in step with Last_Map below.
constexpr std::array<Aux_Group_Info, 6> Group_Table{{
    {"Label11", "Cam Maps", 0},
    {"Label13", "Sport Maps", 16},
    {"Label12", "Gear Maps", 32},
    {"Label17", "FBW Maps", 44},
    {"Label15", "Gpo5 Maps", 48},
    {"Label16", "Gpo6 Maps", 54},
}};

// The last map that Page Up reaches by single steps.
int Last_Map(Aux_Map_Group group)
{
    // Groups do not always meet: Sport ends at 27 and Gear starts at 32, so Page Up in the Sport
    // group does not reach 28-31.
    switch (group) {
    case Aux_Map_Group::Cam: return 15;
    case Aux_Map_Group::Sport: return 27;
    case Aux_Map_Group::Gear: return 43;
    case Aux_Map_Group::Fbw: return 47;
    case Aux_Map_Group::Gpo5: return 53;
    case Aux_Map_Group::Gpo6: return 59;
    }
    return 0;
}

QString Latin(const char* text) { return QString::fromLatin1(text); }

constexpr std::array<const char*, 8> Cam_Loads{"0 - 12",  "13 - 25", "25 - 37", "38 - 50",
                                               "50 - 62", "63 - 75", "75 - 87", "88 - 100"};
constexpr std::array<const char*, 6> Range_Gears{"1 to 4", "2 to 5", "3 to 6", "4 to 6", "5 and 6", "6"};
constexpr std::array<const char*, 4> Fbw_Texts{"FBW1 +Calibrate ", "FBW1 -Calibrate ", "FBW Cold Idle ",
                                               "FBW RPM Limit "};
// Pages 48-63 in order. These follow the page number, hence the leading blank; the FBW texts above
// precede it and end in one.
constexpr std::array<const char*, 16> Upper_Texts{
    " GPO5 RPM PWM", " GPO5 TEMP PWM", " GPO5 TPS PWM ", " GPO5 AT PWM  ", " GPO5 MAP PWM", " GPO5 P3 PWM",
    " GPO6 RPM PWM ", " GPO6 TEMP PWM ", " GPO6 TPS PWM ", " GPO6 AT PWM", " GPO6 P3 PWM", " GPO6 MAP PWM",
    " FBW HOLD MAP", " FBW DECELL MAP", " Config Aux ", " FBW ACCEL MAP"};

// "Sport 3 Shift Down " or, with the range captions, "Sport 3 to 6 Shift Down ".
QString Shift_Text(const char* family, int offset, bool range_group_captions)
{
    // Two maps per gear, down first: page 21 is offset 5, so pair 2 and odd, which gives "Sport 3
    // Shift Up " or, with range captions, "Sport 3 to 6 Shift Up ".
    const int pair = offset / 2; // 0..5, the gear less one
    const QString gears = range_group_captions ? Latin(Range_Gears[static_cast<size_t>(pair)])
                                               : QString::number(pair + 1);
    const char* direction = offset % 2 == 0 ? " Shift Down " : " Shift Up ";
    return Latin(family) + QLatin1Char(' ') + gears + Latin(direction);
}

// The text that follows the number of configuration item `item`.
QString Config_Item_Suffix(int item, int v)
{
    // The tables in this switch are indexed by v, which Aux_Config_Item_Text has already raised to
    // at least 0; std::min sends values past the end to the last entry. A table that grows needs
    // its std::min bound raised too.
    switch (item) {
    case 0: return QStringLiteral(" Cylinders");
    case 1:
        if (v <= 1)
            return QStringLiteral(" Shift Led mode");
        return v == 2 ? QStringLiteral(" Lexus Gearbox") : QStringLiteral(" Sequential Gearbox");
    case 2: return QStringLiteral(" Max Gears");
    case 3: return QStringLiteral(" Rpm Calibrate");
    case 4: return QStringLiteral(" Rpm SL START");
    case 5: return QStringLiteral(" Rpm ON GPO5");
    case 6: return QStringLiteral(" Rpm OFF GPO5");
    case 7: return QStringLiteral(" Rpm IDLE *** CCAP4");
    case 8: {
        static constexpr std::array<const char*, 8> sensors{
            " Map sensor ",           " Map sensor ",          " Tps sensor",           " Map/Tps sensor",
            " Turbo Map/Tps sensor", " Map sensor Tps Accel", " Tps-main :Map-staged", " Map Unknown"};
        return Latin(sensors[static_cast<size_t>(std::min(v, 7))]);
    }
    case 9: return QStringLiteral(" FBW Control %");
    case 10: return QStringLiteral(" FBW Fault Timer");
    case 11: return QStringLiteral(" Rpm Gap Led");
    case 12: return QStringLiteral(" Load Start");
    case 13: return QStringLiteral(" Load Increment");
    case 14: return QStringLiteral("Hz GPO6 FREQ");
    case 15: return QStringLiteral(" Cam1 Trig");
    case 16: return QStringLiteral(" Cam2 Trig");
    case 17: return QStringLiteral(" Cam Mode");
    case 18: {
        static constexpr std::array<const char*, 8> sensors{
            " 2.5Kpa Map sensor ", " 2.5Kpa Map sensor ", " 3Kpa Map sensor ", " 3.5Kpa Map sensor ",
            " 4Kpa Map sensor ",   " 4.5Kpa Map sensor ", " 5Kpa Map sensor ", " Map Unknown"};
        return Latin(sensors[static_cast<size_t>(std::min(v, 7))]);
    }
    case 19: {
        static constexpr std::array<const char*, 6> modes{" GPO6 ON-OFF MODE ", " GPO6 ON-OFF MODE ",
                                                          " GPO6 PWM MAP MODE ", " GPO6 FBW MODE ",
                                                          " GPO6 FBW-FAULT MODE", " GPO6 XXX MODE"};
        return Latin(modes[static_cast<size_t>(std::min(v, 5))]);
    }
    case 20: return QStringLiteral(" Rpm GPO6 ON");
    case 21: return QStringLiteral(" Rpm GPO6 OFF");
    case 22: {
        static constexpr std::array<const char*, 3> modes{" GPO5 ON-OFF MODE ", " GPO5 PWM MAP MODE ",
                                                          " GPO5 XXX MODE"};
        return Latin(modes[static_cast<size_t>(std::min(v, 2))]);
    }
    case 23: return QStringLiteral("Lamda Type");
    case 24: return QStringLiteral(" Post Shift Time");
    case 25: return QStringLiteral(" FBW1+ CALIBRATE");
    case 26: return QStringLiteral(" Fan On if Tmode off");
    case 27: return QStringLiteral(" Fan Off if Tmode off");
    case 28: return QStringLiteral(" FBW2- CALIBRATE");
    case 29: return QStringLiteral(" Pre Shift Time");
    case 30: {
        static constexpr std::array<const char*, 4> ranges{" Half Rpm Range On", " Rpm Range Std",
                                                           " Double Rpm Range On", " Rpm Range Std"};
        return Latin(ranges[static_cast<size_t>(std::min(v, 3))]);
    }
    case 31: return QStringLiteral(" Noise Filter");
    default: return QString();
    }
}

bool Shows_Rpm_Of_Item(int item)
{
    // Items listed here have their value multiplied by 60 before it is shown, so a new item of
    // that kind needs an entry here as well as a suffix.
    return item == 4 || item == 5 || item == 6 || item == 7 || item == 11 || item == 20 || item == 21;
}

} // namespace

const Aux_Group_Info& Aux_Group(Aux_Map_Group group) { return Group_Table[static_cast<size_t>(group)]; }

Aux_Map_Group Aux_Activation_Group(bool vvti_mode, bool fbw_mode)
{
    if (vvti_mode)
        return Aux_Map_Group::Cam;
    return fbw_mode ? Aux_Map_Group::Fbw : Aux_Map_Group::Gear;
}

std::optional<Aux_Page_Step> Aux_Next_Page(Aux_Map_Group group, int page)
{
    // The FBW group continues past 47 on pages 60, 61 and 63, passing over 62, the configuration
    // page. Page 63 matches no case and fails the test below, so paging stops there.
    if (group == Aux_Map_Group::Fbw) {
        switch (page) {
        case 47: return Aux_Page_Step{60, true};
        case 60: return Aux_Page_Step{61, true};
        case 61: return Aux_Page_Step{63, true};
        default: break;
        }
    }
    // Only the upper end is tested, so a shown page below the group still steps up by one: 10 in
    // the Gpo6 group gives 11.
    if (page < Last_Map(group))
        return Aux_Page_Step{page + 1, false};
    return std::nullopt;
}

std::optional<Aux_Page_Step> Aux_Previous_Page(Aux_Map_Group group, int page)
{
    if (group == Aux_Map_Group::Fbw) {
        switch (page) {
        case 63: return Aux_Page_Step{61, true};
        case 61: return Aux_Page_Step{60, true};
        case 60: return Aux_Page_Step{47, true};
        default: break;
        }
        // Only the group's own single-step pages step down.
        if (page >= 45 && page <= 47)
            return Aux_Page_Step{page - 1, false};
        return std::nullopt;
    }
    // Only the lower end is tested here: in the Cam group a shown page 40 steps down to 39.
    if (page > Aux_Group(group).First_Map)
        return Aux_Page_Step{page - 1, false};
    return std::nullopt;
}

Aux_Axis Aux_Axis_Of_Page(int page)
{
    // Pages 47, 48 and 54 carry RPM texts in the tables above, and 49, 51, 55 and 57 the TEMP and
    // AT texts; moving a text there means moving its page here.
    if ((page >= 0 && page <= 15) || page == 47 || page == 48 || page == 54)
        return Aux_Axis::Engine_Speed;
    if (page == 49 || page == 51 || page == 55 || page == 57)
        return Aux_Axis::Temperature;
    return Aux_Axis::Cell_Number;
}

QString Aux_Axis_Text(Aux_Axis axis)
{
    // The blanks position each number along the strip, so they are part of the scale and must not
    // be collapsed.
    switch (axis) {
    case Aux_Axis::Engine_Speed:
        return QStringLiteral("    0                       1500                              3500                  "
                              "           5500                           7500        ");
    case Aux_Axis::Temperature:
        return QStringLiteral("110      100        90        80         70         60        50        40       "
                              "30        20        10         0       -10");
    case Aux_Axis::Cell_Number:
        return QStringLiteral("      2       4        6        8      10      12     14      16     18      20   "
                              "  22      24     26      28      30     32               ");
    }
    return QString();
}

QString Aux_Map_Caption(int page, bool range_group_captions)
{
    const QString number = QString::number(page);
    if (page >= 0 && page <= 15) {
        const QString bank = page < 8 ? QStringLiteral(" Cam 1    ") : QStringLiteral(" Cam 2    ");
        return number + bank + Latin(Cam_Loads[static_cast<size_t>(page % 8)]) + QStringLiteral("% Load ");
    }
    if (page >= 16 && page <= 27)
        return Shift_Text("Sport", page - 16, range_group_captions) + number;
    if (page >= 28 && page <= 31)
        return QStringLiteral(" ") + number;
    if (page >= 32 && page <= 43)
        return Shift_Text("Gear", page - 32, range_group_captions) + number;
    if (page >= 44 && page <= 47)
        return Latin(Fbw_Texts[static_cast<size_t>(page - 44)]) + number;
    if (page >= 48 && page <= 63)
        return number + Latin(Upper_Texts[static_cast<size_t>(page - 48)]);
    return QString();
}

QString Aux_Config_Item_Text(int item, int v)
{
    // Item 5 with v = 50 shows "3000 Rpm ON GPO5". A negative v is shown as it is; only the suffix
    // lookup gets it raised to 0, since it would index before a table's start.
    const int shown = Shows_Rpm_Of_Item(item) ? v * 60 : v;
    return QString::number(shown) + Config_Item_Suffix(item, std::max(v, 0));
}

std::optional<Aux_Read_Out> Aux_Page_Read_Out(int page, int cursor, int v, int cylinder_count,
                                              bool range_group_captions)
{
    const bool on_map = cursor >= 0 && cursor <= 31;
    Aux_Read_Out out;
    out.Axis_Bottom = QStringLiteral("0");
    // Page 62 is tested first because a cursor outside 0-31 must still get its axis and caption
    // there; on other pages it ends the function with nothing.
    if (page == 62) {
        // A cursor past the page's 32 items names no item.
        if (on_map)
            out.Value = Aux_Config_Item_Text(cursor, v);
        out.Axis_Middle = QStringLiteral("128");
        out.Axis_Top = QStringLiteral("255");
    } else {
        // The value is read from this map's 32 cells only.
        if (!on_map)
            return std::nullopt;
        if (page >= 0 && page <= 15) {
            // A byte of 128 gives 128 x 180 / 255 = 90.35, shown as 90.
            out.Value = QStringLiteral(" Deg - ") + Number_Text(Round_To<int32_t>(v * 180.0 / 255.0));
            out.Axis_Middle = QStringLiteral("90");
            out.Axis_Top = QStringLiteral("180");
        } else if (page >= 16 && page <= 47) {
            // Dividing by 0 would leave no finite speed to round. Leaving here drops the axis
            // texts and the caption as well, since the caller gets nothing at all.
            if (cylinder_count == 0)
                return std::nullopt;
            // With 8 cylinders each count above 10 is worth 32 rpm, so v = 60 gives 1600; below 10
            // the result is negative.
            const double speed = 256.0 / cylinder_count * (v - 10);
            out.Value = QString::number(v) + QStringLiteral("Hex - ") + Number_Text(Round_To<int32_t>(speed)) +
                        QStringLiteral("Rpm");
            // The axis uses a fixed 30 rpm a count whatever the cylinder count: 3840 and 7650.
            out.Axis_Middle = QString::number(128 * 30);
            out.Axis_Top = QString::number(255 * 30);
        } else {
            // Reached by pages 48-61 and 63, and by a page outside 0-63, whose caption then comes
            // out empty. A byte of 128 gives 50.196, rounded to 50.2.
            out.Value = Number_Text(Round_Half_Even(v / 2.55, 2)) + QStringLiteral("%");
            out.Axis_Middle = QStringLiteral("50");
            out.Axis_Top = QStringLiteral("100");
        }
    }
    out.Caption = Aux_Map_Caption(page, range_group_captions);
    return out;
}
