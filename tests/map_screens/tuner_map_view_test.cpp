// The tuning screen's 2-D map view, turned on as a command would: its copies
// read page by page from the ECU, the grid and the column drawn from them, a
// change at the ECU's cursor followed, and a read that fails.
#include "controls/cnt_m2d_matrix.h"
#include "controls/cnt_m2d_slice.h"
#include "map_screens/tuner_fixture.h"

namespace {

class Tuner_Map_View_Test : public Tuner_Fixture {
protected:
    void TearDown() override
    {
        if (Tuner().Is_Loaded() && Tuner().Matrix_View_On)
            Tuner().Show_Graph_View();
        Tuner_Fixture::TearDown();
    }

    static uint8_t Fuel_Value(int page, int cell) { return static_cast<uint8_t>((page * 9 + cell * 5) % 256); }

    // Fuel chip pages 0-27 with values of their own, connected, the cursor on
    // page 2, cell 5.
    void Connect_With_Maps(Test_Ecu& ecu)
    {
        for (int page = 0; page <= 27; ++page)
            for (int cell = 0; cell < 32; ++cell)
                ecu.Set_Cell(Ecu_Chip::Fuel, page, cell, Fuel_Value(page, cell));
        Connect(ecu);
        Show(ecu, 2, 5);
    }

    // The colour the grid shows in the middle of a cell (row 0 at the bottom).
    static QColor Grid_Colour(int row, int column)
    {
        const cnt_m2d_Matrix& grid = *Tuner().Matrix;
        const QImage& image = grid.Graph()->Image();
        const double cell_w = static_cast<double>(image.width()) / grid.Cols();
        const double cell_h = static_cast<double>(image.height()) / grid.Rows();
        const int x = static_cast<int>(cell_w * (column + 0.5));
        const int y = static_cast<int>(image.height() - cell_h * (row + 0.5));
        return image.pixelColor(x, y);
    }
};

TEST_F(Tuner_Map_View_Test, ShowingTheViewReadsBothMapsPageByPageAndMarksTheCursor)
{
    Test_Ecu ecu;
    Connect_With_Maps(ecu);
    frm_Tuner& tuner = Tuner();
    EXPECT_FALSE(tuner.Slice->isVisible());
    EXPECT_FALSE(tuner.tmr_m2d->Enabled());

    tuner.Show_Matrix_View();
    ASSERT_TRUE(tuner.History_Loaded);
    // Pages 0 to 26 in turn, then back to the page the screen shows.
    std::string pages;
    for (int page = 0; page <= 26; ++page)
        pages += Page_Byte(page);
    EXPECT_EQ(ecu.Received().substr(0, pages.size()), pages);
    EXPECT_EQ(tuner.lbl_Pro_Val->text(), QStringLiteral("100%"));
    EXPECT_FALSE(tuner.pic_Pro->isVisible());

    // Row n is page n: fuel from its first 32 bytes, advance from the next 32.
    for (int row = 0; row <= 26; ++row)
        for (int cell = 0; cell < 32; cell += 7) {
            EXPECT_EQ(tuner.Map_Copies().Value(Map_Half::Fuel, row, cell), Fuel_Value(row, cell));
            EXPECT_EQ(tuner.Map_Copies().Value(Map_Half::Ignition, row, cell), 255 - Fuel_Value(row + 1, cell));
        }

    EXPECT_TRUE(tuner.Matrix_View_On);
    EXPECT_TRUE(tuner.Slice->isVisible());
    EXPECT_TRUE(tuner.Matrix->isVisible());
    EXPECT_TRUE(tuner.tmr_m2d->Enabled());
    EXPECT_TRUE(tuner.tmr_Matrix->Enabled());
    ASSERT_TRUE(Run_Until([] { return Live_Frame.Page_Echo == 2; }, 3000));
    // The cursor cell bright green, the rest of its column blue, another column grey
    // (the grid is repainted by its own timer once the frame has shown the page).
    Run_Until([] { return Grid_Colour(2, 5).green() >= 200; }, 3000);
    const QColor cursor = Grid_Colour(2, 5);
    EXPECT_EQ(cursor.red(), 0);
    EXPECT_EQ(cursor.blue(), 0);
    EXPECT_GE(cursor.green(), 200);
    const QColor column = Grid_Colour(20, 5);
    EXPECT_GT(column.blue(), column.red());
    const QColor other = Grid_Colour(20, 20);
    EXPECT_EQ(other.red(), other.blue());
    // The slice shows the cursor's column, its row selected.
    EXPECT_EQ(tuner.Slice->Bar_Count(), 27);

    tuner.Show_Graph_View();
    EXPECT_FALSE(tuner.Matrix_View_On);
    EXPECT_FALSE(tuner.Slice->isVisible());
    EXPECT_FALSE(tuner.Matrix->isVisible());
    EXPECT_FALSE(tuner.tmr_m2d->Enabled());
}

TEST_F(Tuner_Map_View_Test, AValueTheEcuChangesAtTheCursorReachesTheCopy)
{
    Test_Ecu ecu;
    Connect_With_Maps(ecu);
    Tuner().Show_Matrix_View();
    ASSERT_TRUE(Tuner().History_Loaded);
    ASSERT_TRUE(Run_Until([] { return Live_Frame.Page_Echo == 2; }, 3000));

    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 5, 250);
    EXPECT_TRUE(Run_Until([] { return Tuner().Map_Copies().Value(Map_Half::Fuel, 2, 5) == 250; }, 2000));
    EXPECT_EQ(Tuner().Map_Copies().Value(Map_Half::Fuel, 3, 5), Fuel_Value(3, 5)); // range mode 0: one cell
}

TEST_F(Tuner_Map_View_Test, AReadThatFailsLeavesTheCopiesUnreadAndTheNextShowingReadsAgain)
{
    Test_Ecu ecu;
    Connect_With_Maps(ecu);
    ecu.Ignore_Command(static_cast<uint8_t>(97 + 10));
    Tuner().Show_Matrix_View();
    EXPECT_FALSE(Tuner().History_Loaded);
    EXPECT_FALSE(Tuner().pic_Pro->isVisible());
    EXPECT_TRUE(script.Boxes().empty());
    // The rows read before the failure are kept.
    EXPECT_EQ(Tuner().Map_Copies().Value(Map_Half::Fuel, 9, 3), Fuel_Value(9, 3));
    EXPECT_EQ(Tuner().Map_Copies().Value(Map_Half::Fuel, 11, 3), 0);

    ecu.Ignore_Command(static_cast<uint8_t>(97 + 10), false);
    Tuner().Show_Graph_View();
    ecu.Clear_Received();
    Tuner().Show_Matrix_View();
    EXPECT_TRUE(Tuner().History_Loaded);
    EXPECT_EQ(Tuner().Map_Copies().Value(Map_Half::Fuel, 11, 3), Fuel_Value(11, 3));
    EXPECT_EQ(ecu.Received().substr(0, 1), Page_Byte(0));
}

} // namespace
