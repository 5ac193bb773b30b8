/*
 * Turns a recorded log into numbers a graph can be drawn from: which samples fall into which pixel
 * column, how high each trace stands there, and where grid lines, time labels and the read cursor
 * go. Log_Zoom holds the state: a stack of levels, plus the scale of the top one, which Set_Scale
 * derives again whenever a level is pushed or popped. The free functions take a const Log_Zoom and
 * the samples and keep nothing between calls. Trace_Columns does the reduction that the visible
 * traces, the time labels and the cursor's sample are built on.
 */
#include "logging/log_graph_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/numeric.h"

namespace {

// Columns at least this many pixels wide get a grid line and a scroll step of
// their own.
constexpr int32_t Zoom_Factor = 4;
constexpr int Max_Zoom_Depth = std::numeric_limits<int16_t>::max();

// Narrows an intermediate result to float before it is rounded. Close to a half, the last digit
// decides which pixel a value lands on, so moving or dropping one of these calls can shift a
// column by one.
float Single(double x) { return static_cast<float>(x); }

} // namespace

// Negative arguments are stored as 0, but drawable_ tests the original last_index, because after
// clamping an empty log (-1) would look like a log of one sample (0).
Log_Zoom::Log_Zoom(int32_t last_index, int32_t graph_width)
    : last_index_(std::max(last_index, 0)), width_(std::max(graph_width, 0))
{
    // A log of no sample has nothing to draw; one sample is one column at the
    // graph's left edge.
    drawable_ = last_index >= 0 && width_ >= 1;
    // The scale members keep their zeros here, so the pixel and column ratios come out as 0
    // instead of dividing by zero.
    if (!drawable_) {
        stack_.front() = Zoom_Level{0, 0, 0, last_index_};
        return;
    }
    Set_Scale(last_index_);
    stack_.front() = Zoom_Level{0, visible_, 0, last_index_};
}

// Derives the three scale members from the number of sample steps the graph width stands for. It
// leaves the stack alone, so the caller must push or pop the matching level itself.
void Log_Zoom::Set_Scale(int32_t range)
{
    range_ = range;
    // There are at most as many column steps as pixels. With a width of 500 and a last index of
    // 1000, a range of 600 shows 500 columns and the whole log has 500 / 600 * 1000 = 833; a range
    // of 100 shows 100 columns and the log has 1000, one per sample.
    visible_ = range_ <= width_ ? range_ : width_;
    column_count_ = range_ > 0 ? Round_To<int32_t>(static_cast<double>(visible_) / range_ * last_index_) : 0;
}

float Log_Zoom::Pixels_Per_Sample() const { return range_ > 0 ? Single(static_cast<double>(width_) / range_) : 0.0F; }

float Log_Zoom::Columns_Per_Pixel() const { return width_ > 0 ? Single(static_cast<double>(visible_) / width_) : 0.0F; }

float Log_Zoom::Pixels_Per_Column() const
{
    return visible_ > 0 ? Single(static_cast<double>(width_) / visible_) : 0.0F;
}

int32_t Log_Zoom::Column_Of_Sample(int32_t sample) const
{
    if (!drawable_ || sample < 0 || sample > last_index_)
        return -1;
    // The product must be the same float widened to double that Samples_Of_Columns uses, or the
    // two would disagree about samples on a column's border.
    const int32_t column =
        One_Sample_Per_Column() ? sample : Round_To<int32_t>(static_cast<double>(Pixels_Per_Sample()) * sample);
    return column <= column_count_ ? column : -1;
}

int32_t Log_Zoom::Column_X(int32_t column) const
{
    // With more samples than pixels a column already is a pixel. Otherwise columns are spread out:
    // a range of 100 on 500 pixels puts column 3 at x = 15.
    if (!One_Sample_Per_Column())
        return column;
    return Round_To<int32_t>(static_cast<double>(Pixels_Per_Sample()) * column);
}

Log_Zoom::Sample_Span Log_Zoom::Samples_Of_Columns(int32_t first_column, int32_t last_column) const
{
    first_column = std::max(first_column, 0);
    last_column = std::min(last_column, column_count_);
    if (!drawable_ || first_column > last_column)
        return {};
    // From here on range_ exceeds width_, which is at least 1, so q below is above 0 and can be
    // divided by.
    if (One_Sample_Per_Column())
        return {first_column, std::min(last_column, last_index_)};
    // Columns grow with the sample, so start near the quotient and walk the last
    // step.
    const double q = Pixels_Per_Sample();
    const auto x_of = [q](int32_t h) { return Round_To<int32_t>(q * h); };
    // The quotient is only an estimate; the loops settle it with the real rounding rule. For q =
    // 0.4 and column 10, 9.5 / 0.4 gives 23, whose pixel 9.2 rounds to 9, so first moves on to 24
    // (9.6 rounds to 10).
    int32_t first = std::clamp(Floor_To<int32_t>((first_column - 0.5) / q), 0, last_index_);
    while (first > 0 && x_of(first - 1) >= first_column)
        --first;
    while (first <= last_index_ && x_of(first) < first_column)
        ++first;
    // The same from the other end: 10.5 / 0.4 gives 26, plus 1 is 27, whose 10.8 rounds to 11, so
    // last steps back to 26. Column 10 therefore holds samples 24 to 26.
    int32_t last = std::clamp(Floor_To<int32_t>((last_column + 0.5) / q) + 1, 0, last_index_);
    while (last >= 0 && x_of(last) > last_column)
        --last;
    while (last < last_index_ && x_of(last + 1) <= last_column)
        ++last;
    // The default span has Last below First, which is how callers recognise an empty column.
    if (first > last)
        return {};
    return {first, last};
}

int32_t Log_Zoom::Column_Under_Pixel(double x) const
{
    x = std::clamp(x, 0.0, static_cast<double>(width_));
    const int32_t a = Round_To<int32_t>(Single(Columns_Per_Pixel() * x));
    // Counted from the left edge of the view, then shifted to a column of the whole log. With 100
    // columns on 500 pixels, x = 52 is 10.4, so the tenth column after First_Column.
    return First_Column() + std::clamp(a, 0, visible_);
}

int32_t Log_Zoom::Pixel_Of_Column(int32_t column) const
{
    // The result is not clamped: a column left of the view gives a negative pixel.
    return Round_To<int32_t>(Single(Pixels_Per_Column() * static_cast<float>(column - First_Column())));
}

int32_t Log_Zoom::Scroll_Step() const
{
    // Pixels_Per_Column is 0 in this case and would otherwise select the coarse step.
    if (visible_ <= 0)
        return 1;
    return Pixels_Per_Column() >= static_cast<float>(Zoom_Factor + 1) ? 1 : Zoom_Factor;
}

int32_t Log_Zoom::Scroll_Max() const { return std::max(column_count_ - visible_, 0); }

int32_t Log_Zoom::Scroll_To(int32_t first)
{
    // The position is written into the top level itself, which is how a level remembers its
    // scrolling when a deeper one is popped. Set_Scale must have run for this level first, since
    // both the limit and Last_Column depend on it.
    Zoom_Level& level = stack_.back();
    level.First_Column = std::clamp(first, 0, Scroll_Max());
    level.Last_Column = level.First_Column + visible_;
    return level.First_Column;
}

// Both ends are snapped to the nearest column edge and may come in either order. With 100 columns
// on 500 pixels, a drag from 52 to 21 gives columns 4 and 10, so a band at 20 that is 30 wide.
Zoom_Band Log_Zoom::Band_For_Drag(double anchor_x, double x) const
{
    const double w = width_;
    const double lo = std::clamp(std::min(anchor_x, x), 0.0, w);
    const double hi = std::clamp(std::max(anchor_x, x), 0.0, w);
    const float c = Columns_Per_Pixel();
    const float b = Pixels_Per_Column();
    const int32_t e = std::clamp(Round_To<int32_t>(Single(c * lo)), 0, visible_);
    const int32_t f = std::clamp(Round_To<int32_t>(Single(c * hi)), 0, visible_);
    const int32_t left = Round_To<int32_t>(Single(b * static_cast<float>(e)));
    return Zoom_Band{left, Round_To<int32_t>(Single(b * static_cast<float>(f))) - left};
}

bool Log_Zoom::Zoom_In(const Zoom_Band& band)
{
    // A band over the whole graph can push a level with the same span again, so narrowing alone
    // does not bound the stack; this limit does.
    if (!drawable_ || Zoom_Depth() >= Max_Zoom_Depth)
        return false;
    const int32_t left = std::clamp(band.Left, 0, width_);
    const int32_t right = std::clamp(band.Left + std::max(band.Width, 0), 0, width_);
    const float c = Columns_Per_Pixel();
    const int32_t first_shown = First_Column();
    const int32_t last_shown = std::min(first_shown + visible_, column_count_);
    const int32_t c1 =
        std::clamp(Round_To<int32_t>(Single(c * static_cast<float>(left))) + first_shown, first_shown, last_shown);
    // The band's last pixel is right - 1. For the band at 20, 30 wide, pixel 49 is 9.8 columns and
    // still rounds to column 10.
    const int32_t c2 =
        std::clamp(Round_To<int32_t>(Single(c * static_cast<float>(right - 1))) + first_shown, first_shown, last_shown);
    // A click, or a band no wider than one column.
    if (c2 <= c1)
        return false;
    // Every sample of a column rounds to that column's pixel, so the new
    // span starts and ends on the column's first sample at this scale.
    const double p = Single(static_cast<double>(range_) / width_);
    // Goes from column to x pixel to sample. With a range of 100 on 500 pixels p is 0.2, so
    // columns 4 and 10 lie at x = 20 and 50 and give samples 4 and 10.
    const int32_t first_sample = std::clamp(Round_To<int32_t>(p * Column_X(c1)), 0, last_index_);
    const int32_t last_sample = std::clamp(Round_To<int32_t>(p * Column_X(c2)), 0, last_index_);
    // Different columns can still round to one sample. The new range must be at least 1, as the
    // scroll position below divides by it.
    if (last_sample - first_sample < 1)
        return false;
    // Pushed before Scroll_To, which writes to the top of the stack and would otherwise overwrite
    // the scroll position of the level being left. Scroll_To fills in the two zero columns.
    stack_.push_back(Zoom_Level{0, 0, first_sample, last_sample});
    Set_Scale(last_sample - first_sample);
    Scroll_To(Round_To<int32_t>(static_cast<double>(visible_) / range_ * first_sample));
    return true;
}

bool Log_Zoom::Zoom_Out()
{
    if (Zoom_Depth() == 0)
        return false;
    // The scale is not stored with a level but rebuilt from its sample span. It has to be in place
    // before Scroll_To, or the remembered column would be clamped to the limits of the level just
    // popped.
    stack_.pop_back();
    const Zoom_Level& level = stack_.back();
    Set_Scale(level.Last_Sample - level.First_Sample);
    Scroll_To(level.First_Column);
    return true;
}

std::optional<int32_t> Scaled_Height(float value, float full_scale, int32_t graph_height)
{
    if (!std::isfinite(full_scale) || full_scale == 0.0F)
        return std::nullopt;
    // A graph 400 high with a full scale of 8 gives 50 pixels per unit, so a value of 2 stands 100
    // pixels above the base line.
    const float s = Single(static_cast<double>(graph_height) / full_scale);
    return Round_To<int32_t>(Single(s * value));
}

std::optional<int32_t> Value_Row(float value, float full_scale, int32_t graph_height)
{
    const auto height = Scaled_Height(value, full_scale, graph_height);
    if (!height)
        return std::nullopt;
    // Subtracted in 64 bits, because a strongly negative height would overflow 32 bits; the result
    // is then clamped back into range.
    const int64_t row = static_cast<int64_t>(graph_height) - *height;
    return static_cast<int32_t>(
        std::clamp<int64_t>(row, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::vector<std::vector<Trace_Column>> Trace_Columns(std::span<const Log_Sample> samples,
                                                     std::span<const Trace_Channel> channels, int32_t graph_height,
                                                     const Log_Zoom& zoom, int32_t first_column, int32_t last_column)
{
    // One list per requested channel from the start, so each early return still gives the caller a
    // result it can index by channel.
    std::vector<std::vector<Trace_Column>> traces(channels.size());
    first_column = std::max(first_column, 0);
    last_column = std::min(last_column, zoom.Column_Count());
    if (!zoom.Is_Drawable() || first_column > last_column)
        return traces;
    // Channels that can be drawn, with their scale in single precision.
    struct Active {
        // Index into channels and traces. It differs from the position in active once a channel
        // has been skipped.
        size_t Trace;
        size_t Channel;
        float Scale;
        float Raw_High = 0; // the column's extremes before rounding
        float Raw_Low = 0;
    };
    std::vector<Active> active;
    for (size_t i = 0; i < channels.size(); ++i) {
        const Trace_Channel& c = channels[i];
        if (c.Channel < 0 || c.Channel >= Log_Channel_Count || !std::isfinite(c.Full_Scale) || c.Full_Scale == 0.0F)
            continue;
        active.push_back(
            Active{i, static_cast<size_t>(c.Channel), Single(graph_height / static_cast<double>(c.Full_Scale))});
        traces[i].reserve(static_cast<size_t>(last_column - first_column + 1));
    }
    if (active.empty())
        return traces;
    // The samples may be fewer than the header promised; read none past the end.
    const int64_t last_present = static_cast<int64_t>(samples.size()) - 1;
    int32_t next_sample = zoom.Samples_Of_Columns(first_column, last_column).First;
    for (int32_t column = first_column; column <= last_column; ++column) {
        // Each column starts where the one before it ended.
        const int32_t last =
            static_cast<int32_t>(std::min<int64_t>(zoom.Samples_Of_Columns(column, column).Last, last_present));
        // Either the samples have run out or the column is empty. The lists then end early, so
        // they can hold fewer entries than columns asked for.
        if (next_sample > last)
            break;
        const int32_t x = zoom.Column_X(column);
        for (Active& a : active) {
            // The column's first sample seeds both extremes, so the loop below starts with the
            // second.
            const float raw = Single(a.Scale * samples[static_cast<size_t>(next_sample)].Channel_Value[a.Channel]);
            const int32_t y = Round_To<int32_t>(raw);
            traces[a.Trace].push_back(Trace_Column{x, y, y, next_sample, next_sample});
            a.Raw_High = raw;
            a.Raw_Low = raw;
        }
        for (int32_t h = next_sample + 1; h <= last; ++h) {
            const Log_Sample& sample = samples[static_cast<size_t>(h)];
            for (Active& a : active) {
                const float raw = Single(a.Scale * sample.Channel_Value[a.Channel]);
                // Rounding never reverses an order: a value within the column's
                // raw range rounds within its range too and changes nothing
                // (of equal values the first sample stays). Only a new extreme
                // is rounded.
                if (raw <= a.Raw_High && raw >= a.Raw_Low)
                    continue;
                const int32_t y = Round_To<int32_t>(raw);
                Trace_Column& point = traces[a.Trace].back();
                // A new raw extreme need not move the pixel: after 10.2, a value of 10.4 still
                // rounds to 10, so High_Sample stays and only Raw_High grows.
                if (y > point.High_Y) {
                    point.High_Y = y;
                    point.High_Sample = h;
                } else if (y < point.Low_Y) {
                    point.Low_Y = y;
                    point.Low_Sample = h;
                }
                if (raw > a.Raw_High)
                    a.Raw_High = raw;
                if (raw < a.Raw_Low)
                    a.Raw_Low = raw;
            }
        }
        next_sample = last + 1;
    }
    return traces;
}

std::vector<std::vector<Trace_Column>> Visible_Trace_Columns(std::span<const Log_Sample> samples,
                                                             std::span<const Trace_Channel> channels,
                                                             int32_t graph_height, const Log_Zoom& zoom)
{
    const int32_t first = zoom.First_Column();
    // Both ends are inclusive, so up to Visible_Columns + 1 columns come back.
    return Trace_Columns(samples, channels, graph_height, zoom, first, first + zoom.Visible_Columns());
}

std::vector<Trace_Column> Trace_Columns(std::span<const Log_Sample> samples, int channel, float full_scale,
                                        int32_t graph_height, const Log_Zoom& zoom, int32_t first_column,
                                        int32_t last_column)
{
    const Trace_Channel one{channel, full_scale};
    // Calling front() is valid even when nothing can be drawn, since the call returns exactly one
    // list for one channel.
    return std::move(
        Trace_Columns(samples, std::span<const Trace_Channel>(&one, 1), graph_height, zoom, first_column, last_column)
            .front());
}

std::vector<Trace_Column> Visible_Trace_Columns(std::span<const Log_Sample> samples, int channel, float full_scale,
                                                int32_t graph_height, const Log_Zoom& zoom)
{
    const int32_t first = zoom.First_Column();
    return Trace_Columns(samples, channel, full_scale, graph_height, zoom, first, first + zoom.Visible_Columns());
}

std::vector<int32_t> Vertical_Grid_Lines(const Log_Zoom& zoom)
{
    std::vector<int32_t> lines;
    const int32_t w = zoom.Graph_Width();
    const int32_t v = zoom.Visible_Columns();
    if (w <= 0)
        return lines;
    const float per_column = zoom.Pixels_Per_Column();
    if (v > 0 && per_column >= static_cast<float>(Zoom_Factor + 1)) {
        for (int32_t i = 0; i <= v; ++i)
            lines.push_back(Round_To<int32_t>(Single(per_column * static_cast<float>(i))));
        return lines;
    }
    // At least one interval, so a very narrow graph does not divide by zero. A width of 502 gives
    // 100 intervals of 5.02 pixels, which puts the last line exactly on the right edge.
    const int32_t m = std::max(Round_To<int32_t>(static_cast<double>(w) / (Zoom_Factor + 1)), 1);
    const float d = Single(static_cast<double>(w) / m);
    for (int32_t i = 0; i <= m; ++i)
        lines.push_back(Round_To<int32_t>(Single(d * static_cast<float>(i))));
    return lines;
}

std::vector<int32_t> Horizontal_Grid_Lines(int32_t graph_height)
{
    std::vector<int32_t> rows;
    const float eighth = Single(graph_height / 8.0);
    for (int i = 0; i <= 8; ++i)
        rows.push_back(Round_To<int32_t>(Single(eighth * static_cast<float>(i))));
    return rows;
}

QString Time_Axis_Text(const Log_Sample& sample)
{
    return QStringLiteral("%1:%2:%3").arg(sample.Elapsed_Min).arg(sample.Elapsed_Sec).arg(sample.Elapsed_Ms);
}

QString Read_Out_Time_Text(const Log_Sample& sample)
{
    return QStringLiteral("%1:%2_%3").arg(sample.Elapsed_Min).arg(sample.Elapsed_Sec).arg(sample.Elapsed_Ms);
}

QString Total_Time_Text(const Log_Sample& last)
{
    return QStringLiteral("Total Time: %1 min,%2 sec,%3 ms.")
        .arg(last.Elapsed_Min)
        .arg(last.Elapsed_Sec)
        .arg(last.Elapsed_Ms);
}

std::vector<int32_t> Time_Axis_Columns(const Log_Zoom& zoom)
{
    std::vector<int32_t> columns;
    // Eight labels have seven gaps. With 500 visible columns the step is 71.43, so label 3 lies
    // 214 columns into the view and label 7 at 500.
    const float step = Single(zoom.Visible_Columns() / 7.0);
    for (int i = 0; i < Time_Axis_Label_Count; ++i)
        columns.push_back(Round_To<int32_t>(Single(static_cast<float>(i) * step)) + zoom.First_Column());
    return columns;
}

std::optional<int32_t> Column_High_Sample(std::span<const Log_Sample> samples, int channel, float full_scale,
                                          int32_t graph_height, const Log_Zoom& zoom, int32_t column)
{
    // A column outside the log gives an empty list instead of a neighbour's sample, because
    // Trace_Columns clamps only one end and the range turns out reversed.
    const auto points = Trace_Columns(samples, channel, full_scale, graph_height, zoom, column, column);
    if (points.empty())
        return std::nullopt;
    return points.front().High_Sample;
}

std::vector<QString> Time_Axis_Labels(std::span<const Log_Sample> samples, int channel, float full_scale,
                                      int32_t graph_height, const Log_Zoom& zoom)
{
    std::vector<QString> labels(Time_Axis_Label_Count);
    if (!zoom.Is_Drawable())
        return labels;
    const auto columns = Time_Axis_Columns(zoom);
    for (size_t i = 0; i < columns.size(); ++i) {
        // A channel that cannot scale has no high: its column's first sample tells
        // the time.
        auto sample = Column_High_Sample(samples, channel, full_scale, graph_height, zoom, columns[i]);
        if (!sample) {
            const auto span = zoom.Samples_Of_Columns(columns[i], columns[i]);
            if (span.First <= span.Last)
                sample = span.First;
        }
        // The fallback index comes from the zoom and not from the samples, so it may lie past the
        // end when fewer samples are present.
        if (sample && *sample >= 0 && static_cast<size_t>(*sample) < samples.size())
            labels[i] = Time_Axis_Text(samples[static_cast<size_t>(*sample)]);
    }
    return labels;
}

Cursor_Step Cursor_Key_Step(const Log_Zoom& zoom, int32_t cursor_left, bool to_right)
{
    const int32_t w = zoom.Graph_Width();
    const int32_t v = zoom.Visible_Columns();
    if (v <= 0 || w <= 0)
        return Cursor_Step{0, zoom.First_Column()};
    const double columns_per_pixel = static_cast<double>(v) / w;
    // Steps by whole columns relative to the view. With 100 columns on 500 pixels, a cursor at 50
    // is on column 10; Right makes it 11, at x = 55.
    const int32_t t = Round_To<int32_t>(columns_per_pixel * cursor_left) + (to_right ? 1 : -1);
    const int32_t x = std::clamp(Round_To<int32_t>(static_cast<double>(w) / v * t), 0, w);
    // Worked out again from the clamped x, so that a step past an edge reports the column the
    // cursor really stands on. The view itself is not scrolled.
    const int32_t column = std::clamp(Round_To<int32_t>(columns_per_pixel * x), 0, v) + zoom.First_Column();
    return Cursor_Step{x, column};
}
