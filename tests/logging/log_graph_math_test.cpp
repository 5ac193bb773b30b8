// The log viewer's graph maths: zoom levels, columns, scroll range, traces
// reduced per column, grid and texts, against the viewer's own examples.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "logging/log_graph_math.h"

namespace {

// With 9000 as the last sample this gives 450 / 9000 = 0.05 pixels a sample, so one column holds
// 20 samples; with 50 it gives 9 pixels a sample and with 100 it gives 4.5. Most numbers expected
// below rest on these ratios, so a change here changes them too.
constexpr int32_t Width = 450;
// Not a multiple of 8: the eight grid spaces are 39.75 pixels each, which makes the grid test
// exercise rounding.
constexpr int32_t Height = 318;

// Samples 0 to last_index; channel 0 rises with the sample, the time stamp
// counts 30 ms a sample.
std::vector<Log_Sample> Ramp_Log(int32_t last_index)
{
    // One more element than the last index, so sample h sits at index h; Ramp_Log(0) gives a
    // single sample.
    std::vector<Log_Sample> samples(static_cast<size_t>(last_index + 1));
    for (int32_t h = 0; h <= last_index; ++h) {
        Log_Sample& s = samples[static_cast<size_t>(h)];
        // Sample 9000 is at 270000 ms, which splits below into 4 min, 30 sec, 0 ms. The minutes
        // are not wrapped at 60.
        const int32_t ms = h * 30;
        s.Elapsed_Ms = static_cast<int16_t>(ms % 1000);
        s.Elapsed_Sec = static_cast<int16_t>(ms / 1000 % 60);
        s.Elapsed_Min = static_cast<int16_t>(ms / 60000);
        s.Channel_Value[0] = static_cast<float>(h);
        // Cycles through 0 to 6, so seven or more samples in a row hold both its lowest and its
        // highest value.
        s.Channel_Value[1] = static_cast<float>(h % 7);
    }
    return samples;
}

// Checks the unzoomed level for a log with more samples than pixels and for two with fewer. Here
// the visible columns are the whole log, so the scroll maximum is 0 and the last column equals the
// visible count.
TEST(Log_Zoom, LevelZeroFollowsTheLogLength)
{
    struct Case {
        int32_t last_index;
        int32_t visible, column_count, step;
        size_t grid_lines;
        int32_t grid_second;
    };
    // A long log: a column a pixel. A short one: a column a sample, 9 pixels
    // apart with a line each; at 4.5 pixels the grid falls back to 5 apart.
    const Case cases[] = {{9000, 450, 450, 4, 91, 5}, {50, 50, 50, 1, 51, 9}, {100, 100, 100, 4, 91, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last_index);
        const Log_Zoom zoom(c.last_index, Width);
        ASSERT_TRUE(zoom.Is_Drawable());
        EXPECT_EQ(zoom.Visible_Columns(), c.visible);
        EXPECT_EQ(zoom.Sample_Range(), c.last_index);
        EXPECT_EQ(zoom.Column_Count(), c.column_count);
        EXPECT_EQ(zoom.Scroll_Step(), c.step);
        EXPECT_EQ(zoom.Scroll_Max(), 0);
        EXPECT_EQ(zoom.Zoom_Depth(), 0);
        const Zoom_Level level = zoom.Level();
        EXPECT_EQ(level.First_Column, 0);
        EXPECT_EQ(level.Last_Column, c.visible);
        EXPECT_EQ(level.Last_Sample, c.last_index);
        const auto grid = Vertical_Grid_Lines(zoom);
        ASSERT_EQ(grid.size(), c.grid_lines);
        EXPECT_EQ(grid[1], c.grid_second);
        EXPECT_EQ(grid.back(), Width);
    }
    // 4.5 pixels a sample: x = round(4.5 h), halves to even.
    const Log_Zoom hundred(100, Width);
    EXPECT_EQ(hundred.Column_X(1), 4);
    EXPECT_EQ(hundred.Column_X(3), 14);
    EXPECT_EQ(Log_Zoom(50, Width).Column_X(7), 63);
}

// Follows one drag through every derived number. At 20 samples a column, pixel 100 is sample 2000
// and the band's last pixel, 149, is sample 2980, so the range is 980.
TEST(Log_Zoom, ABandOverNineThousandSamplesGivesTheWorkedLevel)
{
    Log_Zoom zoom(9000, Width);
    const Zoom_Band band = zoom.Band_For_Drag(100, 150);
    EXPECT_EQ(band.Left, 100);
    EXPECT_EQ(band.Width, 50);
    ASSERT_TRUE(zoom.Zoom_In(band));
    EXPECT_EQ(zoom.Zoom_Depth(), 1);
    const Zoom_Level level = zoom.Level();
    EXPECT_EQ(level.First_Sample, 2000);
    EXPECT_EQ(level.Last_Sample, 2980);
    EXPECT_EQ(zoom.Sample_Range(), 980);
    EXPECT_EQ(zoom.Visible_Columns(), 450);
    // The columns are now numbered over the whole log at the new scale: 2000 x 450 / 980 = 918.4,
    // and 918 + 450 = 1368 at the right edge.
    EXPECT_EQ(level.First_Column, 918);
    EXPECT_EQ(level.Last_Column, 1368);
    // 9000 x 450 / 980 = 4132.7, rounded to 4133 columns. Less the 450 on show, that leaves a
    // scroll maximum of 3683.
    EXPECT_EQ(zoom.Column_Count(), 4133);
    EXPECT_EQ(zoom.Scroll_Max(), 3683);
    EXPECT_EQ(zoom.Scroll_Step(), 4);
    // Drawn right to left it is the same band.
    EXPECT_EQ(Log_Zoom(9000, Width).Band_For_Drag(150, 100).Left, 100);
}

// A column needs at least 5 pixels to hold a single sample, and 450 / 5 = 90 is where the name's
// limit comes from. Here 80 samples get about 5.6 pixels each.
TEST(Log_Zoom, ZoomingToNinetySamplesOrFewerGivesAColumnASample)
{
    Log_Zoom zoom(9000, Width);
    // Columns 100 to 104 are samples 2000 to 2080.
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{100, 5}));
    EXPECT_EQ(zoom.Sample_Range(), 80);
    EXPECT_EQ(zoom.Visible_Columns(), 80);
    EXPECT_TRUE(zoom.One_Sample_Per_Column());
    EXPECT_EQ(zoom.Scroll_Step(), 1);
    // In this mode a column number is a sample number, so the view starts at column 2000 and the
    // whole log counts 9000 columns.
    EXPECT_EQ(zoom.First_Column(), 2000);
    EXPECT_EQ(zoom.Column_Count(), 9000);
    EXPECT_EQ(Vertical_Grid_Lines(zoom).size(), 81U);
}

// A refused band must leave the zoom as it was: Zoom_In returns false, the depth stays 0 and the
// range is still the whole log.
TEST(Log_Zoom, RefusedBandsPushNothing)
{
    struct Case {
        const char* what;
        Zoom_Band band;
    };
    // A band one pixel wide starts and ends on the same column, so it would span no samples. The
    // last two bands lie wholly outside the 450 pixels, where nothing is left once they are cut to
    // the graph.
    const Case cases[] = {
        {"a click", {120, 0}},
        {"one column", {120, 1}},
        {"a negative width", {120, -40}},
        {"right of the graph", {600, 100}},
        {"left of the graph", {-300, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh zoom for each case, so a band wrongly accepted in one cannot alter the next.
        Log_Zoom zoom(9000, Width);
        EXPECT_FALSE(zoom.Zoom_In(c.band));
        EXPECT_EQ(zoom.Zoom_Depth(), 0);
        EXPECT_EQ(zoom.Sample_Range(), 9000);
    }
    // A click's drag gives a band of no width.
    Log_Zoom zoom(9000, Width);
    EXPECT_FALSE(zoom.Zoom_In(zoom.Band_For_Drag(200, 200)));
    EXPECT_EQ(zoom.Zoom_Depth(), 0);
}

// Band_For_Drag cuts the drag to the graph, and Zoom_In does so again for a band made by hand, so
// neither relies on its caller for the limits.
TEST(Log_Zoom, ABandPastTheGraphIsClampedToIt)
{
    Log_Zoom zoom(9000, Width);
    const Zoom_Band band = zoom.Band_For_Drag(-80, 2000);
    EXPECT_EQ(band.Left, 0);
    EXPECT_EQ(band.Width, Width);
    // The band runs on to pixel 899 but is cut at 449, the last column, giving samples 400 x 20 =
    // 8000 to 449 x 20 = 8980.
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{400, 500}));
    EXPECT_EQ(zoom.Level().First_Sample, 8000);
    EXPECT_EQ(zoom.Level().Last_Sample, 8980);
    // Near the end of the log the first column, 8000 x 450 / 980 = 3673, must still be within the
    // scroll maximum of 3683, or the view would start beyond what scrolling allows.
    EXPECT_LE(zoom.First_Column(), zoom.Scroll_Max());
}

// Zooms in over and over to show that the range never falls to 0, which would leave no distance to
// spread over the width.
TEST(Log_Zoom, NoLevelHoldsFewerThanTwoSamples)
{
    Log_Zoom zoom(9000, Width);
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{100, 5}));
    // A column a sample: two adjacent columns are the smallest level.
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{57, 12}));
    // Each band asks for about two thirds of the current level, so twenty of them would go far
    // below one sample. The results are not checked, since a refusal is allowed; only the level
    // left at the end counts.
    for (int i = 0; i < 20; ++i)
        zoom.Zoom_In(Zoom_Band{0, 2 * Width / 3});
    EXPECT_GE(zoom.Sample_Range(), 1);
    EXPECT_GE(zoom.Level().Last_Sample - zoom.Level().First_Sample, 1);
}

// Each level keeps its own scroll position. Going back from the second zoom must give column 2000,
// where the first was scrolled to, and not 918, where its band had put it.
TEST(Log_Zoom, ZoomOutPopsOneLevelAndKeepsWhereItWasScrolled)
{
    Log_Zoom zoom(9000, Width);
    // Level 0 cannot be popped, so Zoom_Out returns false both here and after the last level has
    // been undone.
    EXPECT_FALSE(zoom.Zoom_Out());
    EXPECT_EQ(zoom.First_Column(), 0);

    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{100, 50}));
    EXPECT_EQ(zoom.Scroll_To(2000), 2000);
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{200, 50}));
    EXPECT_EQ(zoom.Zoom_Depth(), 2);
    ASSERT_TRUE(zoom.Zoom_Out());
    EXPECT_EQ(zoom.First_Column(), 2000);
    EXPECT_EQ(zoom.Level().Last_Column, 2450);
    EXPECT_EQ(zoom.Sample_Range(), 980);
    EXPECT_EQ(zoom.Column_Count(), 4133);
    ASSERT_TRUE(zoom.Zoom_Out());
    EXPECT_EQ(zoom.First_Column(), 0);
    EXPECT_EQ(zoom.Visible_Columns(), 450);
    EXPECT_EQ(zoom.Column_Count(), 450);
    EXPECT_FALSE(zoom.Zoom_Out());
}

// Scroll_To returns the column it really moved to, held between 0 and Scroll_Max. Callers can pass
// a raw scroll position and use the result.
TEST(Log_Zoom, ScrollingStaysInsideTheLog)
{
    Log_Zoom zoom(9000, Width);
    EXPECT_EQ(zoom.Scroll_To(50), 0); // level 0 of an unzoomed log
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{100, 50}));
    EXPECT_EQ(zoom.Scroll_To(-4), 0);
    EXPECT_EQ(zoom.Scroll_To(99999), 3683);
    EXPECT_EQ(zoom.Level().Last_Column, 3683 + 450);
    // The lowest int32_t has no positive counterpart and overflows if anything is subtracted from
    // it, so the limits must be applied before any such arithmetic.
    EXPECT_EQ(zoom.Scroll_To(std::numeric_limits<int32_t>::min()), 0);
}

// Pixels are counted from the left edge of the graph and columns from the start of the log, so the
// two conversions add or take off the first visible column: 1000 - 918 = 82. Pixels outside the
// graph read the nearest edge.
TEST(Log_Zoom, TheCursorReadsTheColumnUnderIt)
{
    Log_Zoom zoom(9000, Width);
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{100, 50}));
    EXPECT_EQ(zoom.Column_Under_Pixel(0), 918);
    EXPECT_EQ(zoom.Column_Under_Pixel(Width),
              918 + 450); // the right edge reads F + V
    EXPECT_EQ(zoom.Column_Under_Pixel(5000), 918 + 450);
    EXPECT_EQ(zoom.Column_Under_Pixel(-20), 918);
    EXPECT_EQ(zoom.Pixel_Of_Column(1000), 82);

    const Log_Zoom short_log(50, Width);
    EXPECT_EQ(short_log.Column_Under_Pixel(100), 11); // 50 / 450 x 100 = 11.1
    EXPECT_EQ(short_log.Pixel_Of_Column(11), 99);
    // A key press moves by one whole column, which is 9 pixels here: from 99 to 108 or 90. At
    // either edge the cursor stays where it is instead of leaving the graph.
    const Cursor_Step right = Cursor_Key_Step(short_log, 99, true);
    EXPECT_EQ(right.X, 108);
    EXPECT_EQ(right.Column, 12);
    const Cursor_Step left = Cursor_Key_Step(short_log, 99, false);
    EXPECT_EQ(left.X, 90);
    EXPECT_EQ(left.Column, 10);
    EXPECT_EQ(Cursor_Key_Step(short_log, 0, false).X, 0);
    EXPECT_EQ(Cursor_Key_Step(short_log, Width, true).X, Width);
    EXPECT_EQ(Cursor_Key_Step(short_log, Width, true).Column, 50);
}

// An empty log or a graph without width must be harmless to every call: the zoom refuses to
// change, positions read 0 and no trace or label text comes out.
TEST(Log_Zoom, TooSmallALogOrGraphDrawsNothing)
{
    struct Case {
        int32_t last_index, width;
    };
    const Case cases[] = {{-1, Width}, {9000, 0}, {9000, -5}};
    // Real samples are passed in, so the empty results come from the zoom and not from a missing
    // log.
    const auto samples = Ramp_Log(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last_index << " " << c.width);
        Log_Zoom zoom(c.last_index, c.width);
        EXPECT_FALSE(zoom.Is_Drawable());
        EXPECT_FALSE(zoom.Zoom_In(Zoom_Band{0, 400}));
        EXPECT_FALSE(zoom.Zoom_Out());
        EXPECT_EQ(zoom.Scroll_To(10), 0);
        EXPECT_EQ(zoom.Column_Under_Pixel(100), 0);
        EXPECT_TRUE(Visible_Trace_Columns(samples, 0, 100, Height, zoom).empty());
        for (const QString& label : Time_Axis_Labels(samples, 0, 100, Height, zoom))
            EXPECT_TRUE(label.isEmpty());
        EXPECT_EQ(Cursor_Key_Step(zoom, 10, true).Column, 0);
    }
}

// With 0 as the last index the range is 0, so nothing may be divided by it. Column and sample
// requests beyond the first all fall back to sample 0, which is why every axis label shows its
// time.
TEST(Log_Zoom, OneSampleIsOneColumnAtTheLeftEdgeThatNeitherZoomsNorScrolls)
{
    const auto samples = Ramp_Log(0);
    Log_Zoom zoom(0, Width);
    ASSERT_TRUE(zoom.Is_Drawable());
    const auto columns = Visible_Trace_Columns(samples, 0, 1, Height, zoom);
    ASSERT_EQ(columns.size(), 1U);
    EXPECT_EQ(columns[0].Point_X, 0);
    EXPECT_FALSE(zoom.Zoom_In(Zoom_Band{0, Width}));
    EXPECT_EQ(zoom.Scroll_To(10), 0);
    EXPECT_EQ(zoom.Column_Under_Pixel(300), 0);
    EXPECT_EQ(zoom.Samples_Of_Columns(0, 5).First, 0);
    EXPECT_EQ(zoom.Samples_Of_Columns(0, 5).Last, 0);
    for (const QString& label : Time_Axis_Labels(samples, 0, 1, Height, zoom))
        EXPECT_EQ(label, QStringLiteral("0:0:0"));
}

// The smallest log with a distance in it: sample 0 is at the left edge and sample 1 at x = 450.
// Sample 1 has the value 1 of a full scale of 1 and so reaches the full height.
TEST(Log_Zoom, TwoSamplesSpanTheWholeGraph)
{
    const auto samples = Ramp_Log(1);
    Log_Zoom zoom(1, Width);
    ASSERT_TRUE(zoom.Is_Drawable());
    const auto columns = Visible_Trace_Columns(samples, 0, 1, Height, zoom);
    ASSERT_EQ(columns.size(), 2U);
    EXPECT_EQ(columns[0].Point_X, 0);
    EXPECT_EQ(columns[1].Point_X, Width);
    // High_Y counts pixels up from the base line, while Value_Row, tested further down, counts
    // rows down from the top.
    EXPECT_EQ(columns[1].High_Y, Height);
    // The whole graph again is still two samples.
    EXPECT_TRUE(zoom.Zoom_In(Zoom_Band{0, Width}));
    EXPECT_EQ(zoom.Sample_Range(), 1);
}

// A column keeps only its lowest and highest point, each with the sample it came from. The sample
// matters because times are read from it, so the choice on equal values has to be fixed.
TEST(Trace_Columns, EachColumnHoldsItsLowAndHighWithTheFirstSampleOnTies)
{
    std::vector<Log_Sample> samples = Ramp_Log(9000);
    // Column 100 covers samples 1990 to 2009 (a 0.05 pixel step in single
    // precision).
    const Log_Zoom zoom(9000, Width);
    const auto span = zoom.Samples_Of_Columns(100, 100);
    EXPECT_EQ(span.First, 1990);
    EXPECT_EQ(span.Last, 2009);
    // A level of 50 with two equal peaks and two equal dips: the earlier of each pair, 1995 and
    // 2001, must be the one reported. Full scale and height are both 100, so a value is its own
    // height in pixels.
    for (int32_t h = 1990; h <= 2009; ++h)
        samples[static_cast<size_t>(h)].Channel_Value[2] = 50;
    samples[1995].Channel_Value[2] = 80;
    samples[1999].Channel_Value[2] = 80;
    samples[2001].Channel_Value[2] = -10;
    samples[2003].Channel_Value[2] = -10;
    const auto columns = Trace_Columns(samples, 2, 100, 100, zoom, 100, 100);
    ASSERT_EQ(columns.size(), 1U);
    EXPECT_EQ(columns[0].Point_X, 100);
    EXPECT_EQ(columns[0].High_Y, 80);
    EXPECT_EQ(columns[0].High_Sample, 1995);
    EXPECT_EQ(columns[0].Low_Y, -10);
    EXPECT_EQ(columns[0].Low_Sample, 2001);
    EXPECT_EQ(Column_High_Sample(samples, 2, 100, 100, zoom, 100), 1995);
    // Values too close to differ by a pixel tie, and the first stays.
    samples[1990].Channel_Value[3] = 10.1F;
    samples[1991].Channel_Value[3] = 10.2F;
    EXPECT_EQ(Trace_Columns(samples, 3, 100, 100, zoom, 100, 100)[0].High_Sample, 1990);
}

// Walks all columns of a zoomed log and checks that each starts on the sample after the one where
// the previous column ended, so no sample is skipped or counted twice.
TEST(Trace_Columns, EverySampleLandsInExactlyOneColumn)
{
    const auto samples = Ramp_Log(9000);
    Log_Zoom zoom(9000, Width);
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{100, 50}));
    const auto all = Trace_Columns(samples, 0, 9000, Height, zoom, 0, zoom.Column_Count());
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().Low_Sample, 0);
    // The first sample the next column should hold; after the loop it must be 9001, the number of
    // samples.
    int32_t next = 0;
    for (size_t j = 0; j < all.size(); ++j) {
        EXPECT_EQ(all[j].Point_X, static_cast<int32_t>(j));
        EXPECT_EQ(all[j].Low_Sample, next); // a rising ramp: low first, high last
        const auto span = zoom.Samples_Of_Columns(static_cast<int32_t>(j), static_cast<int32_t>(j));
        EXPECT_EQ(span.First, next);
        next = span.Last + 1;
    }
    EXPECT_EQ(next, 9001);
    // A scroll re-reduces only what it shows, and gets the same columns.
    zoom.Scroll_To(2500);
    const auto shown = Visible_Trace_Columns(samples, 0, 9000, Height, zoom);
    // Columns 2500 to 2950 with both ends included, hence 451 and not 450. Entry i must equal
    // entry 2500 + i of the full reduction.
    ASSERT_EQ(shown.size(), 451U);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].High_Sample, all[2500 + i].High_Sample);
        EXPECT_EQ(shown[i].High_Y, all[2500 + i].High_Y);
    }
}

// Reducing several channels together must give the same columns as reducing each alone. The result
// has one entry per requested channel in the same order, and an unusable channel leaves an empty
// entry so the indices still match.
TEST(Trace_Columns, SeveralChannelsInOnePassMatchEachAlone)
{
    const auto samples = Ramp_Log(9000);
    Log_Zoom zoom(9000, Width);
    // Pixels 30 to 229 are samples 600 to 4580, so about 8.8 samples fall in each column.
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{30, 200}));
    const Trace_Channel channels[] = {{1, 7}, {4, 0}, {0, 9000}, {99, 10}};
    const auto traces = Visible_Trace_Columns(samples, channels, Height, zoom);
    ASSERT_EQ(traces.size(), 4U);
    EXPECT_TRUE(traces[1].empty()); // no full scale
    EXPECT_TRUE(traces[3].empty()); // no such channel
    for (size_t i : {size_t{0}, size_t{2}}) {
        const auto alone = Visible_Trace_Columns(samples, channels[i].Channel, channels[i].Full_Scale, Height, zoom);
        ASSERT_EQ(traces[i].size(), alone.size());
        ASSERT_EQ(alone.size(), static_cast<size_t>(zoom.Visible_Columns() + 1));
        for (size_t j = 0; j < alone.size(); ++j) {
            EXPECT_EQ(traces[i][j].Low_Sample, alone[j].Low_Sample);
            EXPECT_EQ(traces[i][j].High_Sample, alone[j].High_Sample);
        }
    }
    // Channel 1 repeats 0 to 6 of 7: a column of nine samples holds both ends.
    EXPECT_EQ(traces[0][5].Low_Y, 0);
    EXPECT_EQ(traces[0][5].High_Y, 273); // 318 / 7 x 6
}

// Bad scales, channels and column ranges all give an empty result instead of an error. Column
// ranges that only partly leave the graph are cut.
TEST(Trace_Columns, UnusableInputGivesNoColumnsAndReadsNothingPastTheSamples)
{
    const auto samples = Ramp_Log(9000);
    const Log_Zoom zoom(9000, Width);
    for (float scale : {0.0F, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(Visible_Trace_Columns(samples, 0, scale, Height, zoom).empty());
    EXPECT_TRUE(Visible_Trace_Columns(samples, 15, 100, Height, zoom).empty());
    EXPECT_TRUE(Visible_Trace_Columns(samples, -1, 100, Height, zoom).empty());
    // The first column is after the last, so the range is empty.
    EXPECT_TRUE(Trace_Columns(samples, 0, 100, Height, zoom, 400, 399).empty());
    // Columns 440 to 450 are left after the cut, 11 with both ends.
    EXPECT_EQ(Trace_Columns(samples, 0, 100, Height, zoom, 440, 900).size(), 11U);
    // Fewer samples than the header named: the columns stop at the last one
    // there.
    const std::span<const Log_Sample> half(samples.data(), 4501);
    const auto columns = Visible_Trace_Columns(half, 0, 9000, 9000, zoom);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.back().Point_X, 225);
    EXPECT_EQ(columns.back().High_Sample, 4500);
}

// Rows count down from the top of the graph, so a value of 0 is at row 318 and full scale is at
// row 0. Half scale is 318 - 159 = 159.
TEST(Value_Scaling, ValuesMapToRowsFromTheBaseLineUp)
{
    struct Case {
        float value, full_scale;
        int32_t row;
    };
    // Values outside the scale are not cut to the graph: twice full scale gives 318 - 636 = -318.
    // A value that is not a number goes to the base line, and a quotient too large for an int32_t
    // is held at its maximum before the subtraction.
    const Case cases[] = {
        {0, 13000, Height},
        {13000, 13000, 0},
        {6500, 13000, 159},
        {26000, 13000, -318},
        {-13000, 13000, 2 * Height},
        {std::numeric_limits<float>::quiet_NaN(), 100, Height},
        {3e38F, 1e-30F, Height - std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.full_scale);
        EXPECT_EQ(Value_Row(c.value, c.full_scale, Height), c.row);
    }
    // A full scale of 0 gives no row at all, which callers can tell apart from a real row.
    EXPECT_FALSE(Value_Row(5, 0, Height).has_value());
    EXPECT_EQ(Scaled_Height(12.5F, 100, 318), 40); // 39.75
    // Steps of 39.75 with halves to even: 79.5 becomes 80, but 238.5 becomes 238.
    EXPECT_EQ(Horizontal_Grid_Lines(Height), (std::vector<int32_t>{0, 40, 80, 119, 159, 199, 238, 278, 318}));
}

// The parts are written without leading zeros, so 7 seconds and 60 ms read as 7 and 60, not 07 and
// 060. The read-out alone separates the milliseconds with an underscore.
TEST(Graph_Texts, TimesReadAsTheViewerShowsThem)
{
    Log_Sample s;
    s.Elapsed_Min = 2;
    s.Elapsed_Sec = 7;
    s.Elapsed_Ms = 60;
    EXPECT_EQ(Time_Axis_Text(s), QStringLiteral("2:7:60"));
    EXPECT_EQ(Total_Time_Text(s), QStringLiteral("Total Time: 2 min,7 sec,60 ms."));
    s.Elapsed_Min = 1;
    s.Elapsed_Sec = 4;
    s.Elapsed_Ms = 90;
    EXPECT_EQ(Read_Out_Time_Text(s), QStringLiteral("1:4_90"));
}

// Eight labels make seven gaps of 450 / 7 = 64.3 columns; the third is at 128.6, rounded to 129.
// The numbers are columns of the log, so after zooming they run from 918 to 1368.
TEST(Graph_Texts, TheTimeAxisNamesEightColumnsAcrossTheGraph)
{
    const auto samples = Ramp_Log(9000);
    Log_Zoom zoom(9000, Width);
    EXPECT_EQ(Time_Axis_Columns(zoom), (std::vector<int32_t>{0, 64, 129, 193, 257, 321, 386, 450}));
    // Channel 0 rises, so each label is the column's last sample (30 ms each).
    const auto labels = Time_Axis_Labels(samples, 0, 9000, 9000, zoom);
    ASSERT_EQ(labels.size(), 8U);
    EXPECT_EQ(labels[0], QStringLiteral("0:0:270")); // column 0: samples 0 to 9
    EXPECT_EQ(labels[7], QStringLiteral("4:30:0")); // sample 9000
    // A channel that cannot scale still gives the time of its columns.
    const auto unscaled = Time_Axis_Labels(samples, 0, 0, Height, zoom);
    EXPECT_EQ(unscaled[0], QStringLiteral("0:0:0"));
    ASSERT_TRUE(zoom.Zoom_In(Zoom_Band{100, 50}));
    EXPECT_EQ(Time_Axis_Columns(zoom).front(), 918);
    EXPECT_EQ(Time_Axis_Columns(zoom).back(), 1368);
}

} // namespace
