// The Auxillary tab: the aux chip's cylinders, gearbox or output mode, shift
// timing, load axis, cam, drive-by-wire, second fan and the outputs GPO5
// and GPO6.
#include "configuration/config_aux_tab.h"

#include <array>

#include "ecu/setup_read.h"
#include "platform/numeric.h"

namespace {

// UTF-8 and not Latin-1, because the degree sign in "°c" below is typed straight into the source;
// read as Latin-1 it would come out as two characters.
QString S(const char* text) { return QString::fromUtf8(text); }

// The editor of aux byte k: numeric ones begin "key_", lists "Key_".
QString Aux(int byte)
{
    // Byte 0 is the one editor whose name carries no byte number, so it is settled before the
    // general pattern.
    if (byte == 0)
        return S("key_Cylinders_A");
    // These are the bytes whose items below have the list kind. The two must stay in step: a byte
    // turned into a list without being added here would keep the lower-case "key_" name. Editors,
    // neighbour links and resets all get their names from this function, so they agree with one
    // another.
    static const int lists[] = {1, 7, 8, 17, 18, 19, 22, 23, 30};
    for (int list : lists)
        if (list == byte)
            return S("Key_Config_A") + QString::number(byte);
    // Byte 4 gives "key_Config_A4", while byte 7, a list, has already returned "Key_Config_A7".
    return S("key_Config_A") + QString::number(byte);
}

// The aux RPM items follow the fuel chip's range setting, not the aux chip's own.
Rpm_Context Aux_Rpm_Of(Config_Host& host)
{
    // The order is that of Rpm_Context: cylinders, double range, half range. The double flag comes
    // from the setup and the half flag from the host; when both are set, the double range wins in
    // Rpm_In_Range_Mode.
    return {Setup.Aux_Cylinder_Count, Setup.Double_Rpm_Range, host.Half_Range()};
}

// With 4 aux cylinders in the normal range, raw 100 gives (60 - 6) * 100 / 4 * 4, shown as 5400.
// An aux count of 0 gives no value at all, which also keeps the division from meeting a zero.
std::optional<double> Rpm_Shown(int raw, Config_Host& host) { return Aux_Rpm_Shown(raw, Aux_Rpm_Of(host)); }

// An interval between two speeds, so the offset of 6 that Rpm_Shown takes off is absent here.
std::optional<double> Rpm_Step_Shown(int raw, Config_Host& host)
{
    // With 4 aux cylinders in the normal range, raw 5 gives 3 * 100 / 4 * 4, shown as 300.
    return Aux_Rpm_Step_Shown(raw, Aux_Rpm_Of(host));
}

// raw / divisor to a number of decimals.
auto Scaled(double divisor, int decimals)
{
    // Both settings are captured by value, since the returned function is stored in an item and
    // called long after Scaled has returned.
    return [divisor, decimals](int raw, Config_Host&) -> std::optional<double> {
        // The divisor is a double, so the division keeps its fraction. With 2.55 and one decimal,
        // raw 255 shows 100 and raw 128 shows 50.2; with 25.5 and two decimals, raw 255 shows 10
        // seconds.
        return Round_Half_Even(raw / divisor, decimals);
    };
}

// The fan temperatures count down from raw 240.
std::optional<double> Fan_Shown(int raw, Config_Host&) { return Round_Half_Even((240 - raw) / 2.33, 1); }

// Passes a new aux cylinder count on to the setup and then to the RPM items that are worked out
// from it. The store comes before the resets, so a figure worked out during a reset uses the new
// count.
void Cylinders_Changed(int raw, Config_Host& host)
{
    // Only a count read from the chip: an editor not yet read holds 0.
    if (raw >= 1 && raw <= 16) {
        // The range check above makes the narrowing cast lossless.
        Setup.Aux_Cylinder_Count = static_cast<uint8_t>(raw);
        // Any accepted count, whatever its size, also clears the rotary flag.
        Setup.Rotary_Engine = false;
    }
    // These are the six items shown through Rpm_Shown or Rpm_Step_Shown; a new RPM item on this
    // tab belongs in this list too. They are reset even when the count was out of range and the
    // setup was left alone.
    for (int byte : {4, 5, 6, 20, 11, 21})
        host.Reset_Editor(Aux(byte));
}

// A value outside 1 to 8, the same limits as the item's own, leaves the last good increment in the
// setup.
void Load_Increment_Changed(int raw, Config_Host&)
{
    // Never 0: the load items divide by it.
    if (raw >= 1 && raw <= 8)
        Setup.Load_Increment = static_cast<uint8_t>(raw);
}

// The tab in reading order: down the left column, then down the right one.
constexpr std::array<int, 32> Ring = {0,  3,  1, 2,  29, 24, 23, 18, 8,  12, 13, 26, 27, 17, 15, 16,
                                      22, 5,  6, 19, 20, 21, 14, 4,  11, 7,  9,  10, 25, 28, 30, 31};

// Places each item in its column and row and links it to its neighbours.
void Place(std::vector<Config_Item>& items)
{
    // Ring holds each byte from 0 to 31 once, so one match settles an item. An item whose byte is
    // not in Ring would keep its default place and have no neighbours set here.
    const size_t count = Ring.size();
    for (Config_Item& item : items)
        for (size_t at = 0; at < count; ++at)
            if (Ring[at] == item.Byte) {
                // The first 16 places fill the left column and the rest the right one, which ties
                // this line and the next to a ring of 32. Byte 22 stands at place 16, so it opens
                // the right column at row 0.
                item.Column = at < 16 ? 0 : 1;
                item.Row = static_cast<int>(at % 16);
                // The count is added before 1 is taken off so that the unsigned index does not
                // drop below zero. For place 0 this is (0 + 32 - 1) % 32 = 31, so the cylinder
                // editor's previous neighbour is byte 31.
                item.Previous = Aux(Ring[(at + count - 1) % count]);
                // The last place wraps round to the first: byte 31 leads on to "key_Cylinders_A".
                item.Next = Aux(Ring[(at + 1) % count]);
            }
}

} // namespace

// The items are written in byte order with their ranges, texts and conversions only. Their
// columns, rows and neighbours come from Ring through Place, so moving an item on the screen means
// editing Ring, not this list.
std::vector<Config_Item> Aux_Tab_Items()
{
    const auto list = Editor_Kind::List;
    const QString rpm = S(" RPM.");
    const QString percent = S(" %");
    const QString seconds = S(" Seconds");
    const QString degrees = S("°c");
    // Raw 0 and 1 share a caption, so the 0 below the GPO6 item's minimum of 1 still has a text.
    const auto gpo_mode = Options({{0, "On - Off Mode"}, {1, "On - Off Mode"}, {2, "PWM Maps Mode"},
                                   {3, "FBW Mode"}, {4, "XXX Mode"}});
    // Designated initializers must follow the order in which Config_Item declares its members, and
    // a member left out keeps its default. In the data log list the raw value divides 10 Hz: raw 5
    // gives 2 Hz, and each choice comes to 1800 records, as 2 * 60 * 15 does. The fan items stop
    // at raw 240, where Fan_Shown reaches 0, and are marked inverted because their temperature
    // falls as the byte rises.
    std::vector<Config_Item> items = {
        {.Editor = Aux(0), .Byte = 0, .Caption = S("Auxillary Cylinders:"), .Min = 1, .Max = 16,
         .Units = S(" Cylinder"), .Changed = Cylinders_Changed},
        {.Editor = Aux(1), .Byte = 1, .Kind = list, .Caption = S("Mode / Gearbox Type:"), .Min = 0, .Max = 11,
         .Options = Options({{0, "GPO Mode"},
                             {1, "Shift Led Mode"},
                             {2, "4LE80 Gearbox"},
                             {3, "4LE80 Gearbox Inv LU"},
                             {4, "4HP Lexus Gearbox"},
                             {5, "4HP Lexus Gearbox Inv LU"},
                             {6, "Lexus 5spd Gearbox"},
                             {7, "Pajero 5spd Gearbox"},
                             {8, "Type1 Gearbox"},
                             {9, "Type2 Gearbox"},
                             {10, "VVTi Mode"},
                             {11, "FBW Mode"}})},
        {.Editor = Aux(2), .Byte = 2, .Caption = S("Max Gears:"), .Min = 1, .Max = 7},
        {.Editor = Aux(3), .Byte = 3, .Caption = S("Rpm Calibrate:"), .Min = 1, .Max = 254},
        {.Editor = Aux(4), .Byte = 4, .Caption = S("Shift Light Start Rpm:"), .Units = rpm, .Shown = Rpm_Shown},
        {.Editor = Aux(5), .Byte = 5, .Caption = S("GPO5 On Rpm:"), .Units = rpm, .Shown = Rpm_Shown},
        {.Editor = Aux(6), .Byte = 6, .Caption = S("GPO5 Off Rpm:"), .Units = rpm, .Shown = Rpm_Shown},
        {.Editor = Aux(7), .Byte = 7, .Kind = list, .Caption = S("Data Log Hz:"), .Min = 1, .Max = 10,
         .Options = Options({{1, "10 Hz, 3 min"}, {2, "5 Hz, 6 min"}, {5, "2 Hz, 15 min"}, {10, "1 Hz, 30 min"}})},
        {.Editor = Aux(8), .Byte = 8, .Kind = list, .Caption = S("Map/Tps Gear Mode:"), .Min = 1, .Max = 6,
         .Options = Options({{1, "Manifold Air Pressure Sensor"},
                             {2, "Throttle Position Sensor"},
                             {3, "Mixture between MAP & TPS"},
                             {4, "Mixed until TPS not appropriate"},
                             {5, "Map for load & Tps for accel pump"},
                             {6, "TPS Main & Map Staged"}})},
        {.Editor = Aux(9), .Byte = 9, .Caption = S("FBW Control %:"), .Min = 1, .Max = 255, .Units = percent,
         .Shown = Scaled(2.55, 1)},
        {.Editor = Aux(10), .Byte = 10, .Caption = S("FBW Fault Timeout:"), .Units = seconds, .Shown = Scaled(125, 2)},
        {.Editor = Aux(11), .Byte = 11, .Caption = S("Shift Light Interval Rpm:"), .Min = 2, .Max = 10,
         .Units = S(" RPM"), .Shown = Rpm_Step_Shown},
        {.Editor = Aux(12), .Byte = 12, .Caption = S("Load Start:"), .Min = 1, .Max = 128},
        {.Editor = Aux(13), .Byte = 13, .Caption = S("Load Increment:"), .Min = 1, .Max = 8,
         .Changed = Load_Increment_Changed},
        {.Editor = Aux(14), .Byte = 14, .Caption = S("GPO6 Frequency:"), .Units = S(" Hz")},
        {.Editor = Aux(15), .Byte = 15, .Caption = S("Cam1 Trig Mode:"), .Units = S(" ")},
        {.Editor = Aux(16), .Byte = 16, .Caption = S("Cam2 Trig Mode:"), .Units = S(" ")},
        {.Editor = Aux(17), .Byte = 17, .Kind = list, .Caption = S("Cam Mode:"), .Min = 1, .Max = 5,
         .Options = Options({{1, "(Standard)"},
                             {2, "BMW M3 E46"},
                             {3, "Toyota VVTiL"},
                             {4, "Honda K20/K24"},
                             {5, "Nissan 350Z"}})},
        {.Editor = Aux(18), .Byte = 18, .Kind = list, .Caption = S("Map Sensor Type:"), .Min = 1, .Max = 5,
         .Options = Options({{1, "2.5 Bar Map Sensor (Standard)"},
                             {2, "3 Bar Map setup (Optional)"},
                             {3, "3.5 Bar Map setup (Optional)"},
                             {4, "4 Bar Map setup (Optional)"},
                             {5, "4.5 Bar Map setup (Optional)"}})},
        {.Editor = Aux(19), .Byte = 19, .Kind = list, .Caption = S("GPO6 Mode:"), .Min = 1, .Max = 4,
         .Options = gpo_mode},
        {.Editor = Aux(20), .Byte = 20, .Caption = S("GPO6 On Rpm:"), .Units = rpm, .Shown = Rpm_Shown},
        {.Editor = Aux(21), .Byte = 21, .Caption = S("GPO6 Off Rpm:"), .Units = rpm, .Shown = Rpm_Shown},
        {.Editor = Aux(22), .Byte = 22, .Kind = list, .Caption = S("GPO5 Mode:"), .Min = 0, .Max = 2,
         .Options = Options({{0, "On - Off Mode"}, {1, "PWM Mode"}, {2, "XXXXXX Mode"}})},
        {.Editor = Aux(23), .Byte = 23, .Kind = list, .Caption = S("Lambda Type:"), .Min = 0, .Max = 2,
         .Options = Options({{0, "Not Installed"}, {1, "0 - 5 Volts"}, {2, "5 - 0 Volts"}})},
        {.Editor = Aux(24), .Byte = 24, .Caption = S("Post Shift Time:"), .Units = seconds, .Shown = Scaled(25.5, 2)},
        {.Editor = Aux(25), .Byte = 25, .Caption = S("FBW1 Calibratel %:"), .Units = percent, .Shown = Scaled(2.55, 1)},
        {.Editor = Aux(26), .Byte = 26, .Caption = S("Fan2 On:"), .Min = 0, .Max = 240, .Units = degrees,
         .Inverted = true, .Shown = Fan_Shown},
        {.Editor = Aux(27), .Byte = 27, .Caption = S("Fan2 Off:"), .Min = 0, .Max = 240, .Units = degrees,
         .Inverted = true, .Shown = Fan_Shown},
        {.Editor = Aux(28), .Byte = 28, .Caption = S("FBW2 Calibrate %:"), .Units = percent, .Shown = Scaled(2.55, 1)},
        {.Editor = Aux(29), .Byte = 29, .Caption = S("Pre Shift Time:"), .Units = seconds, .Shown = Scaled(25.5, 2)},
        {.Editor = Aux(30), .Byte = 30, .Kind = list, .Caption = S("Double RPM Range:"), .Min = 0, .Max = 2,
         .Options = Options({{0, "Half Rpm Range"}, {1, "Standard Rpm Range"}, {2, "Double Rpm Range"}})},
        {.Editor = Aux(31), .Byte = 31, .Caption = S("Noise Filter Strength:"), .Min = 1, .Max = 245,
         .Specials = {{1, S("Disabled")}}},
    };
    // Runs once the list is complete, as it fills in the layout members that no entry above sets.
    Place(items);
    return items;
}
