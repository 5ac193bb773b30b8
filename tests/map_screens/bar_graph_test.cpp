// The bar graph's bookkeeping with a recording host: bar heights on each
// screen's scale, the drawn-value cache, and which bars get the cursor's and
// the live column's pictures.
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "map_screens/bar_graph.h"

namespace {

using Picture = Bar_Graph::Picture;

struct Pictures {
    std::map<int, Picture> bars;
    // Starts at -1, which no step expects, so a marker that was never placed can't pass for column
    // 0, a value the 16-bar case does expect.
    int marker = -1;
};

// The callbacks hold p by reference, so the Pictures must outlive the graph; each test declares it
// first. A bar painted twice in one call keeps only its last picture, so the order of paintings
// isn't recorded.
Bar_Graph Make(Bar_Graph::Rules rules, Pictures& p)
{
    Bar_Graph::Host host;
    host.Set_Picture = [&p](int bar, Picture picture) { p.bars[bar] = picture; };
    host.Place_Live_Marker = [&p](int bar) { p.marker = bar; };
    return Bar_Graph(rules, host);
}

} // namespace

TEST(Bar_Graph_Test, BarTopsOnEachScale)
{
    struct Case {
        const char* name;
        Bar_Graph::Rules rules;
        int value;
        // Rows count down from the top of the graph: the top is Baseline minus value * Baseline /
        // Full_Scale. Tooth 7 of 15 on baseline 150 is 70 rows high, so its top is 80.
        int top;
    } const cases[] = {
        {"0 stands on the baseline", {.Baseline = 312}, 0, 312},
        {"255 reaches the top row", {.Baseline = 312}, 255, 0},
        {"128 on 312", {.Baseline = 312}, 128, 155},          // 312 - 156.6 = 155.4
        {"accel baseline", {.Baseline = 310}, 100, 188},      // 310 - 121.57
        {"a half rounds to even", {.Baseline = 255}, 3, 252}, // 255 - 3
        {"tuner rounds the height", {.Baseline = 301, .Round_Height = true}, 1, 300},
        {"tuner trig tooth scale", {.Baseline = 150, .Full_Scale = 15, .Round_Height = true}, 15, 0},
        {"tuner trig tooth 7", {.Baseline = 150, .Full_Scale = 15, .Round_Height = true}, 7, 80},
        {"no scale: the baseline", {.Baseline = 150, .Full_Scale = 0}, 99, 150},
    };
    for (const Case& c : cases) {
        Pictures p;
        EXPECT_EQ(Make(c.rules, p).Top(c.value), c.top) << c.name;
    }
    // Where the two roundings differ: an odd baseline and a half.
    // 311 - 2.5 = 308.5 -> 308, while 311 - round(2.5) = 309.
    Pictures p;
    // Dividing the baseline by 2.5 makes one value step exactly 2.5 rows high, which gives the tie
    // both roundings need. Ties go to the even number, so 308.5 becomes 308 and a height of 2.5
    // becomes 2.
    Bar_Graph top_rounded = Make({.Baseline = 311, .Full_Scale = 311.0f / 2.5f * 1.0f}, p);
    Bar_Graph height_rounded = Make({.Baseline = 311, .Full_Scale = 311.0f / 2.5f, .Round_Height = true}, p);
    EXPECT_EQ(top_rounded.Top(1), 308);
    EXPECT_EQ(height_rounded.Top(1), 309);
}

TEST(Bar_Graph_Test, TheCacheDrawsABarOnlyWhenItsValueChanged)
{
    Pictures p;
    Bar_Graph graph = Make({}, p);
    graph.Forget();
    // A forgotten bar must count as changed even for value 0, so what Forget() leaves behind can't
    // be 0. Changed also records the value it is given, which is why the same call then returns
    // false.
    EXPECT_TRUE(graph.Changed(1, 0));
    EXPECT_FALSE(graph.Changed(1, 0));
    EXPECT_TRUE(graph.Changed(1, 7));
    // Bar 1 has already been drawn at 0, but each bar has its own remembered value, so bar 32 is
    // still due.
    EXPECT_TRUE(graph.Changed(32, 0));
    EXPECT_FALSE(graph.Changed(0, 5)) << "no bar 0";
    EXPECT_FALSE(graph.Changed(65, 5)) << "no bar 65";
    graph.Forget(1000);
    EXPECT_EQ(graph.Drawn(1), 1000);
    // 7 was the last value drawn for bar 1, so this is true only because Forget replaced it with
    // 1000.
    EXPECT_TRUE(graph.Changed(1, 7));
}

TEST(Bar_Graph_Test, TheCursorsBarIsLitTheBarItLeavesIsNormalAndOnlyBarsArePainted)
{
    struct Step {
        // Counts from 1, so cell 40 arrives as 41.
        int cursor_bar;
        int live;
        // The live column painted is the one passed in the call before: column 4 arrives in the
        // second 16-bar step and gets its Live picture in the third. The marker moves at once.
        std::map<int, Picture> painted; // this step's paintings
        int marker;
    };
    struct Case {
        const char* name;
        Bar_Graph::Rules rules;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"32 bars",
         {},
         {{5, 3, {{1, Picture::Normal}, {5, Picture::Cursor}, {2, Picture::Normal}}, 3},
          {6, 3, {{3, Picture::Normal}, {6, Picture::Cursor}, {5, Picture::Normal}}, 3},
          // the cursor on the second page (cell 40): no bar is lit, none past 32 painted
          {41, 3, {{3, Picture::Normal}, {6, Picture::Normal}}, 3},
          {7, 9, {{3, Picture::Normal}, {7, Picture::Cursor}}, 9}}},
        {"16 bars with a live picture, live column past the bars",
         {.Bar_Count = 16, .Live_Picture = true, .Hold_Live_Column = false},
         {{1, 0, {{1, Picture::Cursor}, {2, Picture::Normal}}, 0},
          {2, 4, {{2, Picture::Cursor}, {1, Picture::Normal}}, 4},
          {2, 4, {{4, Picture::Live}}, 4}}},
    };
    for (const Case& c : cases) {
        Pictures p;
        // One graph serves all steps of a case, because each call repaints bars remembered from
        // the previous one.
        Bar_Graph graph = Make(c.rules, p);
        for (size_t s = 0; s < c.steps.size(); ++s) {
            // Cleared so that a step sees its own paintings only; the marker carries over.
            p.bars.clear();
            const Step& step = c.steps[s];
            graph.Show_Cursor_And_Live(step.cursor_bar, step.live, false);
            EXPECT_EQ(p.bars, step.painted) << c.name << " step " << s;
            EXPECT_EQ(p.marker, step.marker) << c.name << " step " << s;
        }
    }
}

TEST(Bar_Graph_Test, LiveColumnsAreHeldFoldedOrDroppedByTheRules)
{
    Pictures p;
    const Bar_Graph held = Make({}, p);
    const Bar_Graph folded = Make({.Fold_Live_Column = true}, p);
    const Bar_Graph dropped = Make({.Bar_Count = 16, .Hold_Live_Column = false}, p);
    struct Case {
        // Sites count from 0 and columns from 1, with 0 for no column. Site 39 is past the 32
        // bars: held it stays at 32, folded it becomes 39 - 32 + 1 = 8, dropped it gives 0.
        int site, held, folded, dropped;
    } const cases[] = {{0, 1, 1, 1}, {15, 16, 16, 16}, {16, 17, 17, 0}, {31, 32, 32, 0}, {39, 32, 8, 0},
                       {255, 32, 32, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(held.Live_Column_Of(c.site), c.held) << c.site;
        EXPECT_EQ(folded.Live_Column_Of(c.site), c.folded) << c.site;
        EXPECT_EQ(dropped.Live_Column_Of(c.site), c.dropped) << c.site;
    }
}
