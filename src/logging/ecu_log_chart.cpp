/*
 * Works out where a channel's trace runs on its chart and how the view over the log moves. A view
 * is a start element and a zoom: the log's size divided by the zoom is the stretch of elements
 * shown, and the trace, the percentage and the pointer position all derive from that. The zoom
 * steps and the drag selection change a state that the caller owns, and the results are rounded to
 * whole frames of 16 elements where a start is recalculated.
 */
#include "logging/ecu_log_chart.h"

#include <algorithm>
#include <array>

#include "logging/ecu_log_frame.h"
#include "platform/numeric.h"

namespace {

struct Channel_Look {
    Ecu_Log_Chart Chart;
    uint32_t Colour;
};

// Indexed by channel number, so the rows must stay in the order of Ecu_Log_Channel.
constexpr std::array<Channel_Look, Ecu_Log_Channel_Count> Channel_Looks{{
    {Ecu_Log_Chart::Bottom, 0x00FF00}, // load site
    {Ecu_Log_Chart::Bottom, 0xC04000}, // gear
    {Ecu_Log_Chart::Top, 0x00FFFF},    // period high byte
    {Ecu_Log_Chart::Top, 0xFFFFFF},    // engine speed
    {Ecu_Log_Chart::Middle, 0xC000C0}, // water
    {Ecu_Log_Chart::Middle, 0xC0C0C0}, // air
    {Ecu_Log_Chart::Middle, 0xC0C0FF}, // analog 1
    {Ecu_Log_Chart::Top, 0xC0FFC0},    // digital inputs
    {Ecu_Log_Chart::Top, 0xFF80FF},    // TPS
    {Ecu_Log_Chart::Top, 0xFF0000},    // voltage
    {Ecu_Log_Chart::Top, 0xFFFF00},    // lambda
    {Ecu_Log_Chart::Top, 0x0000FF},    // MAP
    {Ecu_Log_Chart::Middle, 0xFFC0FF}, // analog 2
    {Ecu_Log_Chart::Top, 0x404000},    // RPM hex
    {Ecu_Log_Chart::Bottom, 0xFFFFFF}, // gear down / cam 1
    {Ecu_Log_Chart::Bottom, 0x804040}, // gear up / cam 2
}};

const Channel_Look& Look(int channel)
{
    // Clamped, so a channel out of range takes the look of the nearest valid one instead of
    // reading outside the table.
    return Channel_Looks[static_cast<size_t>(std::clamp(channel, 0, Ecu_Log_Channel_Count - 1))];
}

// A zoom of 0 or less counts as 1, which keeps the divisions by zoom in this code defined.
int Zoom_Of(Ecu_Log_View view) { return std::max(view.Zoom, 1); }

// Y grows downward, hence the subtraction: an engine speed value of 25 lands at 205, any other
// channel's 25 at 230. Engine speed values above 127 give a negative y, above the chart.
double Point_Y(int channel, int value)
{
    // Engine speed stands at twice its scale so 255 is near 10,200 rpm.
    return channel == Period_Lo_Channel ? 255.0 - 2.0 * value : 255.0 - value;
}

} // namespace

Ecu_Log_Chart Chart_Of_Channel(int channel) { return Look(channel).Chart; }

uint32_t Ecu_Log_Channel_Colour(int channel) { return Look(channel).Colour; }

int64_t View_End(Ecu_Log_View view)
{
    // Zoom 4 from start 16000 shows 13312 elements and ends at 29312.
    return Round_To<int64_t>(static_cast<double>(Ecu_Log_Size) / Zoom_Of(view) + static_cast<double>(view.Start));
}

std::vector<Ecu_Log_Segment> Ecu_Log_Trace(const Ecu_Log_Bytes& log, int channel, Ecu_Log_View view, int cylinders)
{
    std::vector<Ecu_Log_Segment> segments;
    if (channel < 0 || channel >= Ecu_Log_Channel_Count)
        return segments;
    const int zoom = Zoom_Of(view);
    const int64_t limit = View_End(view);
    int last = 0;
    // Shared by both ends of a segment, so a gap in the values is drawn as a level line. The start
    // point has to be asked for before the end point, or the held value would come from the wrong
    // frame.
    const auto value_at = [&](int64_t element) {
        if (const std::optional<int> v = Ecu_Log_Chart_Value(log, channel, element, cylinders))
            last = *v;
        return last;
    };
    double x = 0;
    // Starting at the channel's own offset and stepping by a frame keeps to the same channel
    // throughout. The end point is read one frame ahead, so neighbouring segments join.
    for (int64_t e = view.Start + channel; e <= limit; e += Ecu_Log_Frame_Size) {
        const int a = value_at(e);
        const int b = value_at(e + Ecu_Log_Frame_Size);
        segments.push_back({x, Point_Y(channel, a), x + zoom, Point_Y(channel, b)});
        x += zoom;
    }
    return segments;
}

QString Zoom_In_Caption(int zoom) { return QStringLiteral("Zoom + ") + QString::number(zoom); }

QString Zoom_Out_Caption(int zoom) { return QStringLiteral("Zoom - ") + QString::number(zoom); }

QString View_Percent_Text(Ecu_Log_View view)
{
    // Half the visible stretch past the start: zoom 2 from 0 gives 13312, which is 25%.
    const double middle = static_cast<double>(Ecu_Log_Size) / (2.0 * Zoom_Of(view)) + static_cast<double>(view.Start);
    return QString::number(Round_To<int64_t>(middle * 100 / Ecu_Log_Size)) + QStringLiteral("%");
}

void Zoom_In_Step(Ecu_Log_Zoom_State& state)
{
    state.Saved_Zoom = state.Zoom;
    state.Saved_Start = state.Start;
    // The bound keeps the doubled zoom within int16_t. At or above it only the save takes place,
    // so the next zoom out restores the same view.
    if (state.Zoom < 15000) {
        state.Zoom = static_cast<int16_t>(2 * state.Zoom);
        // Dividing by 16 and multiplying by 32 doubles the start and leaves it on a frame
        // boundary: 1600 becomes 3200.
        state.Start = Round_To<int32_t>(Round_Half_Even(state.Start / 16.0) * 32.0);
    }
}

void Zoom_Out_Step(Ecu_Log_Zoom_State& state)
{
    // Restoring must come first, since the new saved pair is halved from the restored one: saved 2
    // and 1600 become current, and 1 and 800 are saved.
    state.Zoom = state.Saved_Zoom;
    state.Start = state.Saved_Start;
    state.Saved_Zoom = Round_To<int16_t>(state.Zoom / 2.0);
    state.Saved_Start = Round_To<int32_t>(Round_Half_Even(state.Start / 32.0) * 16.0);
}

// The product is taken in double and then saturated, so a huge scroll value cannot overflow an
// int.
int32_t Scroll_Start(int value) { return Saturate_To<int32_t>(value * 160.0); }

int32_t Frame_Under_Pointer(int pointer, Ecu_Log_View view)
{
    // 3,324, not the chart's 3,328 units, as the selection has always measured.
    const double element = pointer / 3324.0 * (static_cast<double>(Ecu_Log_Size) / Zoom_Of(view)) +
                           static_cast<double>(view.Start);
    // Snaps to the nearest frame boundary: pointer 1662 over the whole log gives 26624.
    return Round_To<int32_t>(Round_Half_Even(element / 16) * 16);
}

bool Drag_Zoom(int32_t press_frame, int32_t release_frame, Ecu_Log_Zoom_State& state)
{
    // Widened before subtracting, because two distant int32_t positions could overflow.
    const int64_t span = static_cast<int64_t>(release_frame) - press_frame;
    if (span <= 0)
        return false;
    // The extra 16 counts the release frame itself: 1600 to 4912 covers 3328 elements and gives
    // zoom 16. The saved pair is left as it was.
    state.Zoom = Round_To<int16_t>(static_cast<double>(Ecu_Log_Size) / static_cast<double>(span + 16));
    state.Start = press_frame;
    return true;
}
