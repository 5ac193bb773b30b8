/*
 * Turns the chip code of a log into what the viewer shows for its 15 channels. Five constant
 * tables hold one row per channel, and Rows_For picks the table from the code; the known-code
 * test, the channel table and the name list all go through it, so they agree on which codes exist.
 * The channel table built from the rows is then what the caller takes entries from for the axis,
 * title, colour and read-out functions further down. Those keep no state: they work from the one
 * entry and the count of checked channels handed to them.
 */
#include "logging/log_channels.h"

#include "platform/numeric.h"
#include "platform/vb_color.h"

namespace {

// One channel as constant data; QString objects are made from it only when a table or name list is
// built. A row's place in its table is the channel number, so inserting or moving a row relabels
// the channels behind it. A row left out still compiles: the last entry then has null texts and a
// full scale of 0.
struct Channel_Row {
    const char* List_Name;
    const char* Title;
    const char* Unit;
    float Full_Scale;
    int Red, Green, Blue;
};

using Chip_Rows = std::array<Channel_Row, Log_Channel_Count>;

// Code 10. Channels 0, 8, 9 and 10 have the same unit, scale and colour in all five tables; the
// other channels change meaning with the chip, so a channel number says nothing without the code.
constexpr Chip_Rows Trig_Rows{{
    {"RPM TRIG", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {"Lambda HTR Hex", "GRAPH OF LOGGED LAMBDA HTR HEX DATA", " Hex", 255, 100, 100, 50},
    {"Mag mV", "GRAPH OF LOGGED MAGNETIC LEVEL DATA", "mv", 3000, 100, 100, 50},
    {"Trig mV", "GRAPH OF LOGGED TRIG LEVEL DATA", "mV", 3000, 50, 100, 50},
    {"Tdc mV", "GRAPH OF LOGGED TDC LEVEL DATA", "mV", 3000, 100, 100, 150},
    {"Sync Teeth", "GRAPH OF LOGGED SYNC TEETH DATA", " Hex", 255, 100, 100, 150},
    {"Gap Hex", "GRAPH OF LOGGED GAP HEX DATA", " Hex", 255, 50, 50, 100},
    {"Chip Select", "GRAPH OF LOGGED CHIP SELECT", "1X", 50, 50, 50, 100},
    {"Manifold Pressure", "GRAPH OF LOGGED MANIFOLD PRESSURE DATA", "kpa", 250, 50, 50, 150},
    {"Engine Load Value", "GRAPH OF LOGGED ENGINE LOAD DATA", "", 32, 0, 150, 150},
    {"Throttle Position", "GRAPH OF LOGGED THROTTLE POSITION DATA", "%", 100, 100, 100, 100},
    {"Auxillary Temperature", "GRAPH OF LOGGED AUXILLARY TEMPERATURE DATA", "°c", 145, 100, 100, 50},
    {"Auxillary Pressure", "GRAPH OF LOGGED AUX PRESSURE DATA", "Kpa", 10, 100, 0, 100},
    {"spare", "GRAPH OF LOGGED SPARE DATA", " SP", 255, 0, 100, 50},
    {"spare", "GRAPH OF LOGGED SPARE DATA", " SP", 255, 50, 50, 100},
}};

// Code 20. Channel 13 is the coil duty cycle here and 14 is spare, whereas the fuel table has 13
// spare and the injector duty cycle in 14. The single-chip table fills both.
constexpr Chip_Rows Ignition_Rows{{
    {"RPM IGNITION", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {"Box Temperature", "GRAPH OF LOGGED BOX TEMPRATURE DATA", "°c", 145, 100, 0, 100},
    {"POT 4", "GRAPH OF LOGGED POT 4 DATA", "%", 100, 100, 100, 50},
    {"Voltage Level", "GRAPH OF LOGGED VOLTAGE LEVEL DATA", "v", 24, 50, 100, 50},
    {"Ignition Pot", "GRAPH OF LOGGED IGNITION POT DATA", "%", 100, 100, 100, 150},
    {"Ignition Angle", "GRAPH OF LOGGED IGNITION ANGLE DATA", "°", 55, 100, 100, 150},
    {"Rotary Trail Angle", "GRAPH OF LOGGED INJECTOR TIMES DATA", "°", 55, 50, 50, 100},
    {"Chip Select", "GRAPH OF LOGGED CHIP SELECT", "2X", 50, 50, 50, 100},
    {"Manifold Pressure", "GRAPH OF LOGGED MANIFOLD PRESSURE DATA", "kpa", 250, 50, 50, 150},
    {"Engine Load Value", "GRAPH OF LOGGED ENGINE LOAD DATA", "", 32, 0, 150, 150},
    {"Throttle Position", "GRAPH OF LOGGED THROTTLE POSITION DATA", "%", 100, 100, 100, 100},
    {"Engine Temperature", "GRAPH OF LOGGED ENGINE TEMPERATURE DATA", "°c", 145, 100, 100, 50},
    {"Air Temperature", "GRAPH OF LOGGED AIR TEMPERATURE DATA", "°c", 145, 100, 0, 100},
    {"Coil Duty Cycle", "GRAPH OF LOGGED COIL DUTY CYCLE DATA", "%", 100, 50, 50, 100},
    {"Spare", "GRAPH OF SPARE DATA", "mS", 30, 100, 100, 150},
}};

// Channel 5 holds the ignition angle that the recorder stores there, so it is
// labelled and scaled as one (as the single-chip table does), not as an
// acceleration time.
constexpr Chip_Rows Fuel_Rows{{
    {"RPM FUEL", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {"Air Fuel Ratio Pot", "GRAPH OF LOGGED FUEL MIXTURE POT DATA", "%", 100, 100, 100, 50},
    {"Air Fuel Ratio", "GRAPH OF LOGGED FUEL MIXTURE DATA", "mv", 5000, 100, 100, 50},
    {"Voltage Level", "GRAPH OF LOGGED VOLTAGE LEVEL DATA", "v", 24, 50, 100, 50},
    {"Pot 4", "GRAPH OF LOGGED POT 4 DATA", "%", 100, 100, 100, 150},
    {"Ignition Angle", "GRAPH OF LOGGED IGNITION ANGLE DATA", "°", 55, 100, 100, 150},
    {"Injector Millisec", "GRAPH OF LOGGED INJECTOR TIMES DATA", "mS", 15, 50, 50, 100},
    {"Chip Select", "GRAPH OF LOGGED CHIP SELECT", "3X", 50, 50, 50, 100},
    {"Manifold Pressure", "GRAPH OF LOGGED MANIFOLD PRESSURE DATA", "kpa", 250, 50, 50, 150},
    {"Engine Load Value", "GRAPH OF LOGGED ENGINE LOAD DATA", "", 32, 0, 150, 150},
    {"Throttle Position", "GRAPH OF LOGGED THROTTLE POSITION DATA", "%", 100, 100, 100, 100},
    {"Engine Temperature", "GRAPH OF LOGGED ENGINE TEMPERATURE DATA", "°c", 145, 100, 100, 50},
    {"Air Temperature", "GRAPH OF LOGGED AIR TEMPERATURE DATA", "°c", 145, 100, 0, 100},
    {"Spare", "GRAPH OF SPARE DATA", "°", 55, 100, 100, 150},
    {"Injector Duty Cycle", "GRAPH OF LOGGED INJECTOR DUTY CYCLE DATA", "%", 100, 50, 50, 100},
}};

// Code 40. Channels 13 and 14 have the same name, title and unit, so in the name list only their
// position tells them apart. The gear channels have an empty unit, so their numbers stand alone on
// the axis.
constexpr Chip_Rows Aux_Rows{{
    {"RPM AUX", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {"FBW1 Pedal", "GRAPH OF LOGGED FBW1 POSITION DATA", "%", 100, 100, 100, 50},
    {"Air Fuel Ratio", "GRAPH OF LOGGED FUEL MIXTURE DATA", "mv", 5000, 100, 100, 50},
    {"Pot 3", "GRAPH OF LOGGED POT 3 DATA", "%", 100, 100, 100, 50},
    {"FBW2 Pedal", "GRAPH OF LOGGED FBW2 POSITION DATA", "%", 100, 100, 100, 150},
    {"Gear Up Hex", "GRAPH OF LOGGED GEAR UP HEX DATA", "", 255, 100, 100, 150},
    {"Gear Down Hex", "GRAPH OF LOGGED GEAR DOWN HEX DATA", "", 255, 100, 100, 150},
    {"Chip Select", "GRAPH OF LOGGED CHIP SELECT", "4X", 50, 50, 50, 100},
    {"Manifold Pressure", "GRAPH OF LOGGED MANIFOLD PRESSURE DATA", "kpa", 250, 50, 50, 150},
    {"Engine Load Value", "GRAPH OF LOGGED ENGINE LOAD DATA", "", 32, 0, 150, 150},
    {"Throttle Position", "GRAPH OF LOGGED THROTTLE POSITION DATA", "%", 100, 100, 100, 100},
    {"Engine Temperature", "GRAPH OF LOGGED ENGINE TEMPERATURE DATA", "°c", 145, 100, 100, 50},
    {"Air Temperature", "GRAPH OF LOGGED AIR TEMPERATURE DATA", "°c", 145, 100, 0, 100},
    {"Spare", "GRAPH OF LOGGED SPARE DATA", "%", 100, 0, 100, 50},
    {"Spare", "GRAPH OF LOGGED SPARE DATA", "%", 100, 50, 50, 100},
}};

// Codes 50 and 60, and the names listed for an unknown code. Channel 7 is an acceleration time
// here, where the other four tables have the chip select.
constexpr Chip_Rows Single_Chip_Rows{{
    {"RPM", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {"Air Fuel Ratio Pot", "GRAPH OF LOGGED FUEL MIXTURE POT DATA", "%", 100, 100, 100, 50},
    {"Air Fuel Ratio", "GRAPH OF LOGGED FUEL MIXTURE DATA", "mv", 5000, 100, 100, 50},
    {"Voltage Level", "GRAPH OF LOGGED VOLTAGE LEVEL DATA", "v", 24, 50, 100, 50},
    {"Ignition Pot", "GRAPH OF LOGGED IGNITION POT DATA", "%", 100, 100, 100, 150},
    {"Ignition Angle", "GRAPH OF LOGGED IGNITION ANGLE DATA", "°", 55, 100, 100, 150},
    {"Injector Millisec", "GRAPH OF LOGGED INJECTOR TIMES DATA", "ms", 15, 50, 50, 100},
    {"Accel Millisec", "GRAPH OF LOGGED ACCEL TIMES DATA", "ms", 15, 50, 50, 100},
    {"Manifold Pressure", "GRAPH OF LOGGED MANIFOLD PRESSURE DATA", "kpa", 250, 50, 50, 150},
    {"Engine Load Value", "GRAPH OF LOGGED ENGINE LOAD DATA", "", 32, 0, 150, 150},
    {"Throttle Position", "GRAPH OF LOGGED THROTTLE POSITION DATA", "%", 100, 100, 100, 100},
    {"Engine Temperature", "GRAPH OF LOGGED ENGINE TEMPERATURE DATA", "°c", 145, 100, 100, 50},
    {"Air Temperature", "GRAPH OF LOGGED AIR TEMPERATURE DATA", "°c", 145, 100, 0, 100},
    {"Coil Duty Cycle", "GRAPH OF LOGGED COIL DUTY CYCLE DATA", "%", 100, 0, 100, 50},
    {"Injector Duty Cycle", "GRAPH OF LOGGED INJECTOR DUTY CYCLE DATA", "%", 100, 50, 50, 100},
}};

// The one place that ties a code to its rows. The pointer is to constant data that lasts as long
// as the program, so callers may keep it; null means the code is unknown and must be tested before
// use.
const Chip_Rows* Rows_For(int chip_code)
{
    switch (chip_code) {
    case 10: return &Trig_Rows;
    case 20: return &Ignition_Rows;
    case 30: return &Fuel_Rows;
    case 40: return &Aux_Rows;
    case 50:
    case 60: return &Single_Chip_Rows;
    default: return nullptr;
    }
}

// Copies of a QString share their text, so returning this title by value at each redraw does not
// copy the characters.
const QString Combined_Title = QStringLiteral("COMBINED GRAPH OF LOGGED DATA");

} // namespace

bool Is_Known_Log_Chip_Code(int chip_code) { return Rows_For(chip_code) != nullptr; }

// Builds a new table on each call, so a caller may change its copy without touching the constant
// rows.
std::optional<Log_Channel_Table> Channel_Table_For(int chip_code)
{
    const Chip_Rows* rows = Rows_For(chip_code);
    if (!rows)
        return std::nullopt;
    Log_Channel_Table table;
    for (int channel = 0; channel < Log_Channel_Count; ++channel) {
        const Channel_Row& row = (*rows)[channel];
        // The texts are decoded as UTF-8 because "°" takes two bytes there; read byte by byte as
        // Latin-1 it would show an extra character. The colour is packed with red lowest: 200,
        // 100, 100 becomes &H6464C8.
        table[channel] = Log_Channel{Vb_Rgb(row.Red, row.Green, row.Blue), QString::fromUtf8(row.Unit),
                                     QString::fromUtf8(row.Title), row.Full_Scale};
    }
    return table;
}

void Build_Channel_Table(int chip_code, Log_Channel_Table& table)
{
    // Assigned only once a complete table exists, so after an unknown code the caller goes on with
    // the units and scales of the table it had, not with a half-filled one.
    if (std::optional<Log_Channel_Table> built = Channel_Table_For(chip_code))
        table = *built;
}

QStringList Channel_List_Names(int chip_code)
{
    // Only codes 10 to 40 have names of their own in the list.
    const Chip_Rows* rows = (chip_code == 50 || chip_code == 60) ? nullptr : Rows_For(chip_code);
    // Reached by 50 and 60 as well as by unknown codes. The list therefore has 15 names for any
    // code, unlike Channel_Table_For, which returns nothing for an unknown one.
    if (!rows)
        rows = &Single_Chip_Rows;
    QStringList names;
    for (const Channel_Row& row : *rows)
        names.append(QString::fromUtf8(row.List_Name));
    return names;
}

// Less one because the result is the last coordinate, counted from 0: a scale size of 641 by 201
// gives 640 by 200. Both must fit in 16 bits. The zoom factor is 4 whatever the size.
Log_Graph_Size Graph_Size_Of(double scale_width, double scale_height)
{
    return Log_Graph_Size{Round_To<int16_t>(scale_width - 1), Round_To<int16_t>(scale_height - 1), 4};
}

std::array<QString, Value_Axis_Label_Count> Value_Axis_Labels(const Log_Channel& first, int checked)
{
    std::array<QString, Value_Axis_Label_Count> labels;
    // Channels with different units and scales have no common axis. With none checked the labels
    // still come from `first`, so the caller has to pass an entry even then.
    if (checked >= 2) {
        labels.fill(QStringLiteral("N/A"));
        return labels;
    }
    // An eighth of the scale and its multiples are kept in single precision,
    // which decides the halves: 255 gives 32, 64, 96, 128, 159, 191, 223.
    const float eighth = first.Channel_Full_Scale / 8.0F;
    // Runs from 0 to the full scale in eight steps, hence nine labels: 13000 has an eighth of 1625
    // and ends at 8 x 1625 = 13000. For 55 the eighth is 6.875, so label 2 is 13.75 and shows 14.
    for (int i = 0; i < Value_Axis_Label_Count; ++i) {
        const float value = eighth * static_cast<float>(i);
        labels[i] = Number_Text(Round_To<long long>(static_cast<double>(value))) + first.Channel_Unit;
    }
    return labels;
}

QString Graph_Title(const Log_Channel& first, int checked)
{
    return checked >= 2 ? Combined_Title : first.Channel_Title;
}

// Uses the same limit of two as the title and the axis; the three must change together, or the
// title bar would have one channel's colour above the combined title.
uint32_t Graph_Title_Colour(const Log_Channel& first, int checked)
{
    return checked >= 2 ? Vb_Rgb(200, 50, 50) : first.Channel_Colour;
}

// Not rounded, unlike the axis labels: 12.5 with "%" reads 12.5%. Units such as " Hex" bring their
// own blank, so none is added here.
QString Channel_Value_Text(float value, const Log_Channel& channel)
{
    return Number_Text(value) + channel.Channel_Unit;
}
