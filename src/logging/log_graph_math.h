#pragma once
// The maths the log viewer draws from, free of any widget: the zoom levels
// and their scroll range, which pixel column stands for which samples, each
// trace reduced to its low and high per column, the grid, the axes' and
// read-out texts. A column is the viewer's unit along the time axis: when a
// level spans more samples than the graph has pixels, column j is pixel j of
// the whole log at that level's scale and holds every sample that rounds to
// it; otherwise column j is sample j, drawn at its own x pixel.
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "logging/log_file.h"

struct Zoom_Level {
    int32_t First_Column = 0; // first column shown
    int32_t Last_Column = 0; // last column shown
    int32_t First_Sample = 0; // the span of samples the level was made for
    int32_t Last_Sample = 0;
};

// A drag on the graph as the rubber band shows it: its left pixel and width.
struct Zoom_Band {
    int32_t Left = 0;
    int32_t Width = 0;
};

// The zoom stack of one loaded log and the scale of its current level.
// Level 0 shows the whole log; each accepted band pushes a level; zooming out
// pops one, and a level that was scrolled shows from where it was left.
class Log_Zoom {
public:
    Log_Zoom() = default;
    // A log of `last_index` + 1 samples on a graph `graph_width` pixels wide
    // (the picture's width less one). No sample, or no width, give a view
    // with nothing to draw (Is_Drawable false); one sample is one column.
    Log_Zoom(int32_t last_index, int32_t graph_width);

    bool Is_Drawable() const { return drawable_; }
    int32_t Last_Index() const { return last_index_; }
    int32_t Graph_Width() const { return width_; }
    int Zoom_Depth() const { return static_cast<int>(stack_.size()) - 1; }
    const Zoom_Level& Level() const { return stack_.back(); }
    const std::vector<Zoom_Level>& Zoom_Stack() const { return stack_; }
    // How many column steps the graph width shows, and how many sample steps it
    // stands for.
    int32_t Visible_Columns() const { return visible_; }
    int32_t Sample_Range() const { return range_; }
    // The last column of the whole log at this level's scale.
    int32_t Column_Count() const { return column_count_; }
    int32_t First_Column() const { return Level().First_Column; }

    // Pixels per sample, in single precision (the q of every column rule).
    float Pixels_Per_Sample() const;
    // Columns per pixel and pixels per column, in single precision.
    float Columns_Per_Pixel() const;
    float Pixels_Per_Column() const;
    // True when each sample has a column of its own.
    bool One_Sample_Per_Column() const { return range_ <= width_; }

    // The column a sample falls in, or -1 past the last column (passed over).
    int32_t Column_Of_Sample(int32_t sample) const;
    // The x pixel of a column, counted over the whole log at this level's scale.
    int32_t Column_X(int32_t column) const;
    // The samples a column covers, first and last; nothing for an empty column.
    struct Sample_Span {
        int32_t First = 0;
        int32_t Last = -1;
    };
    Sample_Span Samples_Of_Columns(int32_t first_column, int32_t last_column) const;

    // The column under an x pixel of the graph (any x: kept to the graph).
    int32_t Column_Under_Pixel(double x) const;
    // The x pixel of a shown column's left, relative to the graph.
    int32_t Pixel_Of_Column(int32_t column) const;

    // Scroll bar rules: the step (1 column when each column is at least five
    // pixels wide, else 4), the maximum and the value for the current level.
    int32_t Scroll_Step() const;
    int32_t Scroll_Max() const;
    // Shows the current level from `first` (kept to 0..Scroll_Max); returns where
    // it now starts.
    int32_t Scroll_To(int32_t first);

    // The band a drag from `anchor_x` to `x` shows, ordered and kept inside the
    // graph.
    Zoom_Band Band_For_Drag(double anchor_x, double x) const;
    // Pushes a level for the band. A band no wider than one column, one that
    // would show fewer than two samples, or a full stack, pushes nothing and
    // returns false.
    bool Zoom_In(const Zoom_Band& band);
    // Pops one level; false at level 0.
    bool Zoom_Out();

private:
    void Set_Scale(int32_t range);

    std::vector<Zoom_Level> stack_{Zoom_Level{}};
    int32_t last_index_ = 0;
    int32_t width_ = 0;
    int32_t visible_ = 0;
    int32_t range_ = 0;
    int32_t column_count_ = 0;
    bool drawable_ = false;
};

// One channel's trace in one column: the lowest and highest scaled value of
// its samples (pixels above the base line) and the first sample giving each.
// The high is the point the read cursor and the time axis report.
struct Trace_Column {
    int32_t Point_X = 0;
    int32_t Low_Y = 0;
    int32_t High_Y = 0;
    int32_t Low_Sample = 0;
    int32_t High_Sample = 0;
};

// A channel's value scaled to pixels above the base line of a graph
// `graph_height` high; nothing when the full scale cannot scale (0, not
// finite).
std::optional<int32_t> Scaled_Height(float value, float full_scale, int32_t graph_height);
// The picture row of that height: the base line is row graph_height, the full
// scale row 0.
std::optional<int32_t> Value_Row(float value, float full_scale, int32_t graph_height);

// Columns `first_column` to `last_column` (kept to the log's columns) of one
// channel. Reads only the samples those columns cover, so the cost follows
// the columns shown, not the length of the log. Empty when the view cannot
// be drawn or the channel's full scale cannot scale.
std::vector<Trace_Column> Trace_Columns(std::span<const Log_Sample> samples, int channel, float full_scale,
                                        int32_t graph_height, const Log_Zoom& zoom, int32_t first_column,
                                        int32_t last_column);
// One channel to reduce and the full scale it is drawn to.
struct Trace_Channel {
    int Channel = 0;
    float Full_Scale = 0;
};
// The same for several channels in one pass over the samples (one list per
// channel given, in order; empty for a channel that cannot scale), so a
// redraw of every checked channel reads each sample once.
std::vector<std::vector<Trace_Column>> Trace_Columns(std::span<const Log_Sample> samples,
                                                     std::span<const Trace_Channel> channels, int32_t graph_height,
                                                     const Log_Zoom& zoom, int32_t first_column, int32_t last_column);
std::vector<std::vector<Trace_Column>> Visible_Trace_Columns(std::span<const Log_Sample> samples,
                                                             std::span<const Trace_Channel> channels,
                                                             int32_t graph_height, const Log_Zoom& zoom);
// The columns the graph shows now: First_Column to First_Column +
// Visible_Columns.
std::vector<Trace_Column> Visible_Trace_Columns(std::span<const Log_Sample> samples, int channel, float full_scale,
                                                int32_t graph_height, const Log_Zoom& zoom);

// The x pixels of the vertical grid lines: one per column when columns are at
// least five pixels wide, else lines five pixels apart.
std::vector<int32_t> Vertical_Grid_Lines(const Log_Zoom& zoom);
// The rows of the nine horizontal grid lines, 0 at the top.
std::vector<int32_t> Horizontal_Grid_Lines(int32_t graph_height);

// Elapsed time of a sample as the time axis shows it ("2:7:60") and as the
// read-out does ("1:4_90").
QString Time_Axis_Text(const Log_Sample& sample);
QString Read_Out_Time_Text(const Log_Sample& sample);
// "Total Time: 2 min,7 sec,60 ms." for the last sample.
QString Total_Time_Text(const Log_Sample& last);

constexpr int Time_Axis_Label_Count = 8;
// The columns under the eight time labels, 0 at the left, 7 the last column
// shown.
std::vector<int32_t> Time_Axis_Columns(const Log_Zoom& zoom);
// The eight labels: the time of the sample giving each of those columns' high
// on `channel`; empty labels when nothing can be drawn.
std::vector<QString> Time_Axis_Labels(std::span<const Log_Sample> samples, int channel, float full_scale,
                                      int32_t graph_height, const Log_Zoom& zoom);

// The sample that gives a column's high on a channel (the read cursor's
// sample), or nothing when the column holds no sample or the channel cannot
// scale.
std::optional<int32_t> Column_High_Sample(std::span<const Log_Sample> samples, int channel, float full_scale,
                                          int32_t graph_height, const Log_Zoom& zoom, int32_t column);

// Where the Left or Right key moves the read cursor from its present left
// pixel: one column over, kept inside the graph; and the column it then reads.
struct Cursor_Step {
    int32_t X = 0;
    int32_t Column = 0;
};
Cursor_Step Cursor_Key_Step(const Log_Zoom& zoom, int32_t cursor_left, bool to_right);
