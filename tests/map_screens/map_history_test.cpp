// The 2-D map view's copies of the maps: where the cursor falls, how a change
// at the cursor spreads in the ECU's range modes, and which grid rows follow.
#include <gtest/gtest.h>

#include "map_screens/map_history.h"

namespace {

TEST(Map_History, TheCursorFallsOnAHalfAndColumnOnlyInsideTheCopies)
{
    const auto fuel = History_Point_Of(5, 26);
    ASSERT_TRUE(fuel);
    EXPECT_EQ(fuel->Half, Map_Half::Fuel);
    EXPECT_EQ(fuel->Row, 26);
    EXPECT_EQ(fuel->Column, 5);
    const auto ign = History_Point_Of(40, 3);
    ASSERT_TRUE(ign);
    EXPECT_EQ(ign->Half, Map_Half::Ignition);
    EXPECT_EQ(ign->Column, 8);
    // Pages above 26, the configuration cell 64, anything negative: no point.
    for (const auto& [cell, page] : {std::pair{5, 27}, {64, 0}, {-1, 0}, {0, -1}, {0, 63}})
        EXPECT_FALSE(History_Point_Of(cell, page)) << cell << " " << page;
}

TEST(Map_History, APageIsStoredAsFuelAndAdvance)
{
    Map_History history;
    uint8_t cells[64];
    for (int c = 0; c < 64; ++c)
        cells[c] = static_cast<uint8_t>(c * 3);
    ASSERT_TRUE(history.Store_Page(26, cells, 64));
    EXPECT_EQ(history.Value(Map_Half::Fuel, 26, 31), 93);
    EXPECT_EQ(history.Value(Map_Half::Ignition, 26, 0), 255 - 96);
    EXPECT_FALSE(history.Store_Page(27, cells, 64));
    EXPECT_FALSE(history.Store_Page(0, cells, 63));
    EXPECT_EQ(history.Value(Map_Half::Fuel, 27, 0), 0); // outside reads 0, never past the copy
}

TEST(Map_History, AChangeAtTheCursorSpreadsAsTheRangeModeDoes)
{
    struct Case {
        int Row;
        int Mode;
        int First_Changed;
        int Last_Changed;
    };
    const Case cases[] = {
        {10, 0, 10, 10},
        {0, 2, 0, 26},  // from the row to the top of the map
        {25, 3, 25, 26}, // the row and three above, as far as the map goes
        {5, 3, 5, 8},
        {5, 7, 0, -1},   // no such mode: nothing stored
    };
    for (const Case& c : cases) {
        Map_History history;
        EXPECT_EQ(history.Follow({Map_Half::Fuel, c.Row, 4}, 77, c.Mode), c.Last_Changed >= 0) << c.Mode;
        for (int row = 0; row < History_Rows; ++row) {
            const bool changed = row >= c.First_Changed && row <= c.Last_Changed;
            EXPECT_EQ(history.Value(Map_Half::Fuel, row, 4), changed ? 77 : 0) << c.Mode << " row " << row;
            EXPECT_EQ(history.Value(Map_Half::Fuel, row, 5), 0);
        }
    }
    // The same value again changes nothing; the ignition copy holds 255 less the byte.
    Map_History history;
    EXPECT_TRUE(history.Follow({Map_Half::Ignition, 3, 0}, 55, 0));
    EXPECT_EQ(history.Value(Map_Half::Ignition, 3, 0), 200);
    EXPECT_FALSE(history.Follow({Map_Half::Ignition, 3, 0}, 55, 2));
    EXPECT_EQ(history.Value(Map_Half::Ignition, 4, 0), 0);
}

TEST(Map_History, TheGridTakesTheRowsTheRangeModeMayHaveMoved)
{
    using Span = Map_History::Row_Span;
    const auto rows = [](Map_Half half, int row, int mode) {
        const Span s = Map_History::Grid_Rows({half, row, 0}, mode);
        return std::pair{s.First, s.Last};
    };
    EXPECT_EQ(rows(Map_Half::Fuel, 7, 0), std::pair(7, 7));
    EXPECT_EQ(rows(Map_Half::Fuel, 7, 2), std::pair(7, 26));
    EXPECT_EQ(rows(Map_Half::Fuel, 7, 3), std::pair(7, 11));
    EXPECT_EQ(rows(Map_Half::Fuel, 24, 3), std::pair(24, 26));
    EXPECT_EQ(rows(Map_Half::Ignition, 7, 2), std::pair(0, 26));
    EXPECT_EQ(rows(Map_Half::Ignition, 7, 3), std::pair(0, 26));
    EXPECT_EQ(rows(Map_Half::Ignition, 7, 0), std::pair(7, 7));
}

} // namespace
