// The map grid on a real widget: cell colours from values and modes, the
// four marker layers, and arguments outside the grid refused.
#include <algorithm>
#include <gtest/gtest.h>
#include <QImage>

#include "controls/cnt_m2d_matrix.h"
#include "platform/picture_box.h"

namespace {

const QColor Ground(0xE0, 0xE0, 0xE0);
const QColor Orange_0(100, 50, 0);
const QColor Blue_0(50, 50, 100);

// 27 x 32 cells of 10 x 10 pixels: the control is 322 wide for a 320-pixel picture.
class Map_Grid_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(322, 270);
        grid.show();
        ASSERT_EQ(grid.Graph()->Image().size(), QSize(320, 270));
        grid.Set_Row_Col(27, 32);
        grid.Set_Range(0, 255);
        grid.Set_Back_Color(cnt_m2d_Matrix::Mode_Grey);
    }
    // The middle of a cell, row counted from the bottom.
    QColor At(int row, int col) const { return grid.Graph()->Image().pixelColor(col * 10 + 5, (26 - row) * 10 + 5); }
    QImage Picture() const { return grid.Graph()->Image(); }
    cnt_m2d_Matrix grid;
};

} // namespace

TEST_F(Map_Grid_Test, ANewGridShowsTheGroundAndBlackLinesOnly)
{
    const QImage image = Picture();
    EXPECT_EQ(image.pixelColor(5, 5), Ground);
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::black));  // first vertical line
    EXPECT_EQ(image.pixelColor(5, 260), QColor(Qt::black)); // last horizontal line
    EXPECT_EQ(image.pixelColor(0, 5), Ground);              // no line on the edges
    EXPECT_EQ(image.pixelColor(319, 269), Ground);
    // The control's own black edge, one pixel left and right of the picture.
    EXPECT_EQ(grid.Graph()->geometry(), QRect(1, 0, 320, 270));
}

TEST_F(Map_Grid_Test, BackModeGreyFollowsTheLevelOfEachValue)
{
    struct Case {
        int16_t value;
        QColor shown;
    };
    const Case cases[] = {
        {0, QColor(30, 30, 30)},    {-5, QColor(30, 30, 30)},    {100, QColor(130, 130, 130)},
        {225, QColor(255, 255, 255)}, {255, QColor(255, 255, 255)}, {300, QColor(255, 255, 255)},
    };
    for (int i = 0; i < 6; ++i)
        grid.Set_Block_Data(0, static_cast<int16_t>(i), cases[i].value);
    grid.Draw_Matrix();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(At(0, i), cases[i].shown) << "value " << cases[i].value;
    // The whole cell up to its lines, the lines kept.
    const QImage image = Picture();
    EXPECT_EQ(image.pixelColor(0, 269), QColor(30, 30, 30));
    EXPECT_EQ(image.pixelColor(9, 261), QColor(30, 30, 30));
    EXPECT_EQ(image.pixelColor(10, 265), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 260), QColor(Qt::black));
}

TEST_F(Map_Grid_Test, LevelsFollowTheRangeAndItsScale)
{
    grid.Set_Range(100, 200); // 2.55 per unit
    const int16_t values[] = {50, 100, 150, 200, 250};
    const int levels[] = {0, 0, 128, 255, 255}; // 127.5 goes to the even 128
    for (int i = 0; i < 5; ++i)
        grid.Set_Block_Data(3, static_cast<int16_t>(i), values[i]);
    grid.Draw_Matrix();
    for (int i = 0; i < 5; ++i) {
        const int c = std::min(30 + levels[i], 255);
        EXPECT_EQ(At(3, i), QColor(c, c, c)) << "value " << values[i];
    }
}

TEST_F(Map_Grid_Test, SetBlockDataChangesTheBottomLeftCellAndIgnoresCellsOutside)
{
    grid.Draw_Matrix();
    const QImage before = Picture();
    grid.Set_Block_Data(27, 0, 255);
    grid.Set_Block_Data(-1, 0, 255);
    grid.Set_Block_Data(0, 32, 255);
    grid.Set_Block_Data(0, -1, 255);
    grid.Draw_Matrix();
    EXPECT_EQ(Picture(), before);
    grid.Set_Block_Data(0, 0, 255);
    grid.Draw_Matrix();
    EXPECT_EQ(Picture().pixelColor(5, 265), QColor(Qt::white));
    EXPECT_EQ(Picture().pixelColor(5, 5), QColor(30, 30, 30)); // the top-left cell is row 26
}

TEST_F(Map_Grid_Test, AColumnIsBlueFromItsValuesAndReturnsToTheBackWhenAnotherIsMarked)
{
    grid.Set_Block_Data(0, 4, 0);
    grid.Set_Block_Data(1, 4, 155);
    grid.Set_Block_Data(2, 4, 200);
    grid.Draw_Matrix();
    grid.Select_Col(4, cnt_m2d_Matrix::Mode_Blue);
    EXPECT_EQ(At(0, 4), Blue_0);
    EXPECT_EQ(At(1, 4), QColor(50, 50, 255));
    EXPECT_EQ(At(2, 4), QColor(50, 50, 255));
    EXPECT_EQ(At(0, 3), QColor(30, 30, 30));

    // The same column again is repainted from the current values.
    grid.Set_Block_Data(0, 4, 100);
    grid.Select_Col(4, cnt_m2d_Matrix::Mode_Blue);
    EXPECT_EQ(At(0, 4), QColor(50, 50, 200));

    grid.Select_Col(5, cnt_m2d_Matrix::Mode_Blue);
    EXPECT_EQ(At(0, 4), QColor(130, 130, 130));
    EXPECT_EQ(At(0, 5), Blue_0);
}

TEST_F(Map_Grid_Test, AColumnThroughARectangleGivesItsCellsBackToTheRectangle)
{
    grid.Draw_Matrix();
    grid.Select_Rect(0, 10, 20, 26, cnt_m2d_Matrix::Mode_Orange);
    EXPECT_EQ(At(10, 0), Orange_0);
    EXPECT_EQ(At(26, 20), Orange_0);
    EXPECT_EQ(At(9, 5), QColor(30, 30, 30));
    EXPECT_EQ(At(10, 21), QColor(30, 30, 30));

    grid.Select_Col(5, cnt_m2d_Matrix::Mode_Blue);
    for (int row : {0, 9, 10, 26})
        EXPECT_EQ(At(row, 5), Blue_0) << "row " << row;
    grid.Select_Col(6, cnt_m2d_Matrix::Mode_Blue);
    EXPECT_EQ(At(10, 5), Orange_0);
    EXPECT_EQ(At(26, 5), Orange_0);
    EXPECT_EQ(At(9, 5), QColor(30, 30, 30));
    EXPECT_EQ(At(0, 5), QColor(30, 30, 30));
    EXPECT_EQ(At(10, 6), Blue_0);
    // A column beyond the grid marks nothing but still gives column 6 back.
    grid.Select_Col(40, cnt_m2d_Matrix::Mode_Blue);
    EXPECT_EQ(At(10, 6), Orange_0);
    EXPECT_EQ(At(0, 6), QColor(30, 30, 30));
}

TEST_F(Map_Grid_Test, ARectangleIsCutToTheGrid)
{
    grid.Draw_Matrix();
    grid.Select_Rect(-3, -2, 50, 40, cnt_m2d_Matrix::Mode_Orange);
    EXPECT_EQ(At(0, 0), Orange_0);
    EXPECT_EQ(At(26, 31), Orange_0);
}

TEST_F(Map_Grid_Test, TheCursorMarkerIsBrightGreenAndLeavesItsCellToTheBack)
{
    struct Case {
        int16_t value;
        QColor shown;
    };
    const Case cases[] = {{0, QColor(0, 200, 0)}, {40, QColor(0, 240, 0)}, {55, QColor(0, 255, 0)}, {255, QColor(0, 255, 0)}};
    for (const Case& c : cases) {
        grid.Set_Block_Data(7, 7, c.value);
        grid.Select_Cell(7, 7, cnt_m2d_Matrix::Mode_Green);
        EXPECT_EQ(At(7, 7), c.shown) << "value " << c.value;
    }

    grid.Draw_Matrix();
    grid.Select_Cell(7, 7, cnt_m2d_Matrix::Mode_Green);
    grid.Select_Cell(8, 7, cnt_m2d_Matrix::Mode_Green);
    EXPECT_EQ(At(7, 7), QColor(255, 255, 255)); // back to grey at level 255
    EXPECT_EQ(At(8, 7), QColor(0, 200, 0));

    // Inside a marked column the old marker stays: the column is repainted on the next tick.
    grid.Select_Col(7, cnt_m2d_Matrix::Mode_Blue);
    grid.Select_Cell(8, 7, cnt_m2d_Matrix::Mode_Green);
    grid.Select_Cell(9, 7, cnt_m2d_Matrix::Mode_Green);
    EXPECT_EQ(At(8, 7), QColor(0, 200, 0));
}

TEST_F(Map_Grid_Test, TheBlockMarkerIsRedAndGivesItsCellBackToItsLayer)
{
    grid.Set_Block_Data(2, 3, 200);
    grid.Draw_Matrix();
    grid.Select_Col(3, cnt_m2d_Matrix::Mode_Blue);
    grid.Select_Block(2, 3);
    EXPECT_EQ(At(2, 3), QColor(255, 50, 50));
    grid.Select_Block(2, 4);
    EXPECT_EQ(At(2, 3), QColor(50, 50, 255)); // the column's colour
    EXPECT_EQ(At(2, 4), QColor(255, 50, 50));
    grid.Select_Block(1, 4);
    EXPECT_EQ(At(2, 4), QColor(30, 30, 30)); // the back colour
}

TEST_F(Map_Grid_Test, MarkersOutsideTheGridAreRefused)
{
    grid.Draw_Matrix();
    grid.Select_Block(0, 0);
    grid.Select_Cell(1, 1, cnt_m2d_Matrix::Mode_Green);
    const QImage before = Picture();
    grid.Select_Block(27, 0);
    grid.Select_Block(0, 32);
    grid.Select_Cell(63, 0, cnt_m2d_Matrix::Mode_Green);
    grid.Select_Cell(-1, 0, cnt_m2d_Matrix::Mode_Green);
    EXPECT_EQ(Picture(), before);
    // The previous markers are still the ones that move on.
    grid.Select_Block(0, 1);
    EXPECT_EQ(At(0, 0), QColor(30, 30, 30));
}

TEST_F(Map_Grid_Test, ABlackCellCanBePaintedAgain)
{
    grid.Draw_Matrix();
    grid.Select_Rect(2, 2, 2, 2, 9); // no colour mode: black like the lines
    EXPECT_EQ(At(2, 2), QColor(Qt::black));
    grid.Draw_Matrix();
    EXPECT_EQ(At(2, 2), QColor(30, 30, 30));
    EXPECT_EQ(At(2, 3), QColor(30, 30, 30));
}

TEST(Map_Grid_Limits, AZeroRangeAndAnEmptyGridAreHarmless)
{
    cnt_m2d_Matrix grid;
    grid.resize(102, 100);
    grid.show();
    // Before any grid every call is refused.
    grid.Set_Block_Data(0, 0, 5);
    grid.Draw_Matrix();
    grid.Select_Col(0, 1);
    grid.Select_Block(0, 0);
    grid.Select_Cell(0, 0);
    grid.Select_Rect(0, 0, 3, 3, 5);
    EXPECT_EQ(grid.Graph()->Image().pixelColor(5, 5), Ground);

    grid.Set_Row_Col(0, 10);
    grid.Set_Row_Col(10, -1);
    EXPECT_EQ(grid.Rows(), 0);
    grid.Set_Row_Col(10, 10);
    EXPECT_EQ(grid.Rows(), 10);

    grid.Set_Range(50, 50); // every cell level 0
    grid.Set_Back_Color(cnt_m2d_Matrix::Mode_Grey);
    grid.Set_Block_Data(0, 0, 255);
    grid.Draw_Matrix();
    EXPECT_EQ(grid.Graph()->Image().pixelColor(5, 95), QColor(30, 30, 30));
}

TEST(Map_Grid_Limits, ANewSizeClearsTheCellsAndRedrawsTheLines)
{
    cnt_m2d_Matrix grid;
    grid.resize(102, 100);
    grid.show();
    grid.Set_Row_Col(10, 10);
    grid.Set_Back_Color(cnt_m2d_Matrix::Mode_Grey);
    grid.Draw_Matrix();
    grid.Set_Row_Col(4, 5); // cells of 20 x 25
    const QImage image = grid.Graph()->Image();
    EXPECT_EQ(image.pixelColor(5, 5), Ground);
    EXPECT_EQ(image.pixelColor(10, 5), Ground); // the old line is gone
    EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 25), QColor(Qt::black));
    grid.Draw_Matrix();
    EXPECT_EQ(grid.Graph()->Image().pixelColor(95, 95), QColor(30, 30, 30));
}

TEST(Map_Grid_Sizes, AGridDrawnBeforeItsControlTookItsSizeIsDrawnAgainToFit)
{
    // Set up while hidden and small, as a host lays out a control it shows later.
    cnt_m2d_Matrix grid;
    grid.resize(34, 27);
    grid.Set_Row_Col(27, 32);
    grid.Set_Range(0, 255);
    grid.Set_Back_Color(cnt_m2d_Matrix::Mode_Grey);
    grid.Set_Block_Data(26, 31, 255);
    grid.Draw_Matrix();
    grid.resize(322, 270);
    grid.show();
    const QImage image = grid.Graph()->Image();
    ASSERT_EQ(image.size(), QSize(320, 270));
    EXPECT_EQ(image.pixelColor(315, 5), QColor(255, 255, 255)); // the top right cell, whole size
    EXPECT_EQ(image.pixelColor(5, 265), QColor(30, 30, 30));
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::black)); // lines 10 pixels apart
}
