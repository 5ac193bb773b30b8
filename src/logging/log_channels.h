#pragma once
// What the 15 values of a real-time log sample mean, by the chip code in the
// file's header: list names, graph titles, units, full scales and title-bar
// colours, and the texts the viewer builds from them (value axis, read-out).
#include <array>
#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

#include "logging/log_file.h" // Log_Channel_Count

// One entry of the viewer's channel table.
struct Log_Channel {
    uint32_t Channel_Colour = 0; // packed &HBBGGRR, the title bar when this channel is shown alone
    QString Channel_Unit;        // put straight behind numbers; may be empty or begin with a blank
    QString Channel_Title;
    float Channel_Full_Scale = 0; // the top of the graph; the value axis runs from 0 to it

    bool operator==(const Log_Channel&) const = default;
};

// Channels 0 to 14; all entries empty (full scale 0) until a known code fills them.
using Log_Channel_Table = std::array<Log_Channel, Log_Channel_Count>;

// Codes 10, 20, 30, 40, 50 and 60 have tables of their own (50 and 60 share one).
bool Is_Known_Log_Chip_Code(int chip_code);

// The table of a known chip code; nothing for any other code, so the viewer
// keeps the table it had.
std::optional<Log_Channel_Table> Channel_Table_For(int chip_code);

// Fills `table` for the chip code; an unknown code leaves it as it is.
void Build_Channel_Table(int chip_code, Log_Channel_Table& table);

// The 15 names of the channel list, channel 0 first (the list index is the
// channel number). Codes other than 10, 20, 30 and 40 get the names of 50 and 60.
QStringList Channel_List_Names(int chip_code);

// The graph picture's size as the drawing counts it: its scale size less one,
// rounded; the zoom factor rides along.
struct Log_Graph_Size {
    int16_t Graph_Width = 0;
    int16_t Graph_Height = 0;
    int16_t Zoom_Factor = 4;
};
Log_Graph_Size Graph_Size_Of(double scale_width, double scale_height);

// Texts of the graph for the checked channels: `checked` is how many are
// checked and `first` the entry of the lowest of them.
constexpr int Value_Axis_Label_Count = 9;
// Label i (0 at the bottom): round(full scale / 8 x i) followed by the unit;
// "N/A" on every label when two or more channels are checked.
std::array<QString, Value_Axis_Label_Count> Value_Axis_Labels(const Log_Channel& first, int checked);
QString Graph_Title(const Log_Channel& first, int checked);
uint32_t Graph_Title_Colour(const Log_Channel& first, int checked);

// A read-out: the value as a single's shortest text (user's decimal
// separator) directly followed by the channel's unit.
QString Channel_Value_Text(float value, const Log_Channel& channel);
