/*
 * Draws on a Picture_Box and reads pixels, scale values and text sizes back to pin down its
 * drawing rules. The fixture hands each test a fresh 40 x 30 white box, and the statements of a
 * test build on one another, so an expectation may depend on pixels or a position left by an
 * earlier call. Drawing goes to the kept image read through Image(), while overlays appear in the
 * image that Composed() returns. Most of this works without showing the box; the tests of the
 * border, the mouse and repainting show a widget, render it or watch its paint events.
 */
#include <functional>
#include <limits>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// Converting either of these to an integer is undefined in C++, so as coordinates they probe what
// happens before a position becomes a pixel number.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Each channel is 0 or 255, so inverting one of these can give another exactly: White becomes
// Black and Blue becomes Yellow. The overlay test relies on this.
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);

// Takes image pixels, whatever scale the box has, so a test can draw in user units and check the
// pixel that was hit. The position must lie inside the image, since QImage::pixel has no defined
// result elsewhere. QColor built from a pixel value ignores its alpha.
QColor At(const Picture_Box& box, int x, int y) { return QColor(box.Image().pixel(x, y)); }

// A picture of four coloured quadrants, each half x half pixels.
QImage Quadrants(int half)
{
    // A new QImage holds undefined pixels; the four fills below cover all of it. With half = 2 the
    // picture is 4 x 4 and Yellow takes columns and rows 2 to 3.
    QImage image(2 * half, 2 * half, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, half, half, Red);
    painter.fillRect(half, 0, half, half, Green);
    painter.fillRect(0, half, half, half, Blue);
    painter.fillRect(half, half, half, half, Yellow);
    return image;
}

class Picture_Box_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Never shown, like the main window's picture store.
        box_.resize(40, 30);
        // White stands for "not drawn on" in the tests below, so a stray pixel shows up as another
        // colour.
        box_.Set_Back_Color(White);
    }
    Picture_Box box_;
};

TEST_F(Picture_Box_Test, A_Hidden_Box_Draws_At_Its_Size)
{
    EXPECT_EQ(box_.Image().size(), QSize(40, 30));
    // The scale starts out in pixels, so its width and height equal those of the image.
    EXPECT_EQ(box_.Scale_Width(), 40.0);
    EXPECT_EQ(box_.Scale_Height(), 30.0);
    EXPECT_EQ(At(box_, 39, 29), White);
}

TEST_F(Picture_Box_Test, Lines_Include_Both_Ends)
{
    box_.Line(2, 3, 10, 3, Red);
    for (int x = 2; x <= 10; ++x)
        EXPECT_EQ(At(box_, x, 3), Red) << x;
    EXPECT_EQ(At(box_, 1, 3), White);
    EXPECT_EQ(At(box_, 11, 3), White);
    // Drawing a line also moves the current position to the end point given.
    EXPECT_EQ(box_.Current_X(), 10.0);
    EXPECT_EQ(box_.Current_Y(), 3.0);

    // A line without a colour of its own takes the fore colour.
    box_.Set_Fore_Color(Blue);
    box_.Line(0, 0, 5, 5);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(At(box_, i, i), Blue) << i;
    // The bar outline of the graphs: right edge from the top corner down past the bottom.
    box_.Line(20, 10, 20, 200, Black);
    // The line ends at y = 200, far below the last row, 29: it is cut off there, and its start
    // stays at row 10.
    EXPECT_EQ(At(box_, 20, 10), Black);
    EXPECT_EQ(At(box_, 20, 29), Black);
    EXPECT_EQ(At(box_, 20, 9), White);
}

TEST_F(Picture_Box_Test, Wide_Lines_Are_Thicker)
{
    box_.Set_Draw_Width(3);
    box_.Line(5, 10, 30, 10, Red);
    // A width of 3 spreads evenly about the line's own row: 10 gives rows 9 to 11.
    EXPECT_EQ(At(box_, 15, 9), Red);
    EXPECT_EQ(At(box_, 15, 10), Red);
    EXPECT_EQ(At(box_, 15, 11), Red);
    EXPECT_EQ(At(box_, 15, 13), White);
}

TEST_F(Picture_Box_Test, Boxes_Outlined_Or_Filled_With_Both_Corners)
{
    box_.Box(10, 8, 5, 5, Black, false); // corners in any order
    EXPECT_EQ(At(box_, 5, 5), Black);
    EXPECT_EQ(At(box_, 10, 8), Black);
    EXPECT_EQ(At(box_, 10, 5), Black);
    EXPECT_EQ(At(box_, 7, 6), White); // transparent fill style: inside untouched

    // With the last argument false, the fill style decides the inside: Solid fills it with the
    // fill colour and keeps the outline in the line's colour. With true, the whole box takes the
    // line's colour.
    box_.Set_Fill_Style(Picture_Box::Box_Fill::Solid);
    box_.Set_Fill_Color(Yellow);
    box_.Box(20, 5, 25, 8, Black, false);
    EXPECT_EQ(At(box_, 22, 6), Yellow);
    EXPECT_EQ(At(box_, 20, 6), Black);

    // The erase of a shrinking bar: a white filled rectangle, 19 pixels wide.
    box_.Box(0, 20, 39, 29, Red, true);
    // Both corners belong to the box: columns 0 to 18 are 19 pixels and rows 20 to 24 are five, so
    // column 19 and row 25 stay red.
    box_.Box(0, 20, 18, 24, White, true);
    EXPECT_EQ(At(box_, 0, 20), White);
    EXPECT_EQ(At(box_, 18, 24), White);
    EXPECT_EQ(At(box_, 19, 24), Red);
    EXPECT_EQ(At(box_, 18, 25), Red);
}

TEST_F(Picture_Box_Test, Points_Set_And_Read)
{
    box_.PSet(3, 4, Green);
    EXPECT_EQ(box_.Point(3, 4), Green);
    EXPECT_EQ(box_.Point(4, 4), White);
    EXPECT_EQ(box_.Current_X(), 3.0);
    // Outside the image: the back colour (also where it changed since).
    box_.Set_Back_Color(Vb_Color(0x400000));
    EXPECT_EQ(box_.Point(-1, -1), Vb_Color(0x400000));
    // Column 40 is the first one past a width of 40.
    EXPECT_EQ(box_.Point(40, 0), Vb_Color(0x400000));
    // NaN fails every ordered comparison, so a test for "below zero or past the width" alone would
    // let it through.
    EXPECT_EQ(box_.Point(nan, 0), Vb_Color(0x400000));
    box_.PSet(-1, -1, Red); // the program's refresh trick: nothing is drawn
    // A point clamped to the nearest pixel instead of dropped would have turned this corner red.
    EXPECT_EQ(box_.Point(0, 0), Vb_Color(0x400000));
}

TEST_F(Picture_Box_Test, Paint_Picture_Stretches_Whole_Or_Part)
{
    box_.Paint_Picture(Quadrants(1), 4, 4, 4, 4);
    // Each pixel of the 2 x 2 picture becomes a 2 x 2 block within columns and rows 4 to 7. Pixel
    // (6, 5) therefore comes from source pixel (1, 0), which is green, and (8, 8) is the first one
    // outside.
    EXPECT_EQ(At(box_, 4, 4), Red);
    EXPECT_EQ(At(box_, 5, 5), Red);
    EXPECT_EQ(At(box_, 6, 5), Green);
    EXPECT_EQ(At(box_, 7, 7), Yellow);
    EXPECT_EQ(At(box_, 5, 6), Blue);
    EXPECT_EQ(At(box_, 8, 8), White);

    // Source rectangle: the lower right quadrant of a 4 x 4 picture.
    box_.Paint_Picture(Quadrants(2), 20, 0, 6, 3, 2, 2, 2, 2);
    // The target is 6 wide and 3 high from (20, 0), so it ends at column 25 and row 2. Yellow in
    // both corners shows that nothing of the other quadrants was read.
    EXPECT_EQ(At(box_, 20, 0), Yellow);
    EXPECT_EQ(At(box_, 25, 2), Yellow);
    EXPECT_EQ(At(box_, 26, 2), White);
    EXPECT_EQ(At(box_, 25, 3), White);

    // Natural size, and a negative width mirrors.
    box_.Paint_Picture(Quadrants(2), 0, 20);
    EXPECT_EQ(At(box_, 0, 20), Red);
    EXPECT_EQ(At(box_, 3, 23), Yellow);
    // The width of -4 runs left from x = 14 and covers columns 10 to 13. The picture's left edge
    // lands at column 13, so Red is there and Green at column 10.
    box_.Paint_Picture(Quadrants(2), 14, 20, -4, 4);
    EXPECT_EQ(At(box_, 10, 20), Green);
    EXPECT_EQ(At(box_, 13, 20), Red);

    // One to one, but a source rectangle reaching past the picture: only the
    // picture's own pixels are read.
    box_.Paint_Picture(Quadrants(2), 30, 20, 6, 6, 0, 0, 6, 6);
    EXPECT_EQ(At(box_, 30, 20), Red);
    EXPECT_EQ(At(box_, 33, 23), Yellow);
}

TEST_F(Picture_Box_Test, Paint_Rows_Shows_The_Picture_Its_Rows_Spell_Clipped_Like_Paint_Picture)
{
    // Three distinct rows spelling a column of nine, placed inside and across
    // every edge: the same pixels as the whole picture painted one to one.
    QImage distinct(5, 3, QImage::Format_RGB32);
    // The black pixel in row 0 and the blue steps in row 2 make columns differ, so a sideways
    // shift or a wrong clip offset changes the result.
    for (int x = 0; x < 5; ++x) {
        distinct.setPixelColor(x, 0, x == 2 ? Black : Red);
        distinct.setPixelColor(x, 1, Green);
        distinct.setPixelColor(x, 2, QColor(0, 0, 10 * x));
    }
    // Each entry names the row of the small picture shown at that height, so the painted picture
    // is nine rows high. Runs, single rows and a return to an earlier row all occur.
    const std::vector<uint16_t> rows = {0, 1, 1, 1, 2, 1, 1, 0, 2};
    QImage whole(5, static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < 5; ++x)
            whole.setPixel(x, y, distinct.pixel(x, rows[static_cast<size_t>(y)]));
    // In turn: wholly inside; over the top left, leaving 3 columns and 6 rows; over the bottom
    // right, leaving 3 columns and 5 rows; over the bottom left, leaving 1 column and 2 rows; and
    // wholly outside.
    for (const QPoint at : {QPoint(3, 4), QPoint(-2, -3), QPoint(37, 25), QPoint(-4, 28), QPoint(50, 5)}) {
        Picture_Box rows_box;
        rows_box.resize(40, 30);
        rows_box.Set_Back_Color(White);
        rows_box.Paint_Rows(distinct, rows, at.x(), at.y());
        box_.Cls();
        box_.Paint_Picture(whole, at.x(), at.y());
        // Comparing whole images also catches pixels painted outside the picture's place.
        EXPECT_EQ(rows_box.Image(), box_.Image()) << at.x() << ", " << at.y();
    }
}

TEST_F(Picture_Box_Test, Paint_Picture_From_Another_Box_Clips_At_The_Edges)
{
    Picture_Box bar;
    bar.resize(26, 11); // 390 x 165 twips, a bar picture of the picture store
    bar.Set_Back_Color(Yellow);
    bar.Line(0, 0, 25, 0, Black);
    // Bars run on below the bottom edge; the part outside is cut off.
    box_.Paint_Picture(bar, 19, 10, 19, 150);
    // The bar is stretched to columns 19 to 37 and rows 10 to 159, of which rows up to 29 exist.
    // Its black top row grows to 150 / 11, about 13.6 rows, so row 29 already shows the yellow
    // below it.
    EXPECT_EQ(At(box_, 19, 10), Black);
    EXPECT_EQ(At(box_, 37, 29), Yellow);
    EXPECT_EQ(At(box_, 38, 29), White);
    EXPECT_EQ(At(box_, 19, 9), White);

    box_.Paint_Picture(bar, -1.0e12, -1.0e12, 2.0e12, 2.0e12); // enormous: no overflow
    // The box lies at the middle of the huge target, which is near source pixel (13, 5) of the 26
    // x 11 bar, well inside its yellow part.
    EXPECT_EQ(At(box_, 0, 29), Yellow);
    // The last three calls have no expectations: the test is that they return. In the third,
    // source and target are the same image.
    box_.Paint_Picture(bar, nan, 0, 5, 5);
    box_.Paint_Picture(bar, 0, 0, inf, 5);
    box_.Paint_Picture(box_, 1, 1, 10, 10); // from itself
}

TEST_F(Picture_Box_Test, Flood_Fill_Stops_At_Black)
{
    // The outline below is drawn with the transparent fill style, so this colour comes into play
    // with Flood_Fill.
    box_.Set_Fill_Color(Green);
    box_.Box(5, 5, 15, 12, Black, false);
    // The wall touches the top and bottom of the outline, leaving closed cells at columns 6 to 9
    // and 11 to 14. A gap of one pixel would let the fill through.
    box_.Line(10, 5, 10, 12, Black); // two cells
    box_.Flood_Fill(7, 7);
    EXPECT_EQ(At(box_, 6, 6), Green);
    EXPECT_EQ(At(box_, 9, 11), Green);
    EXPECT_EQ(At(box_, 11, 6), White); // the next cell
    EXPECT_EQ(At(box_, 4, 4), White);  // outside
    EXPECT_EQ(At(box_, 5, 5), Black);  // the border stays

    // Filling with the colour already there, or from a border pixel, ends.
    box_.Flood_Fill(7, 7);
    // A fill started on the black border must leave the border as it is.
    box_.Flood_Fill(5, 5);
    EXPECT_EQ(At(box_, 5, 5), Black);
    box_.Set_Fill_Color(Red);
    box_.Flood_Fill(0, 0);
    EXPECT_EQ(At(box_, 0, 0), Red);
    // The red has to run around the outlined box to reach the opposite corner, while the closed
    // border keeps the green cell as it was.
    EXPECT_EQ(At(box_, 39, 29), Red);
    EXPECT_EQ(At(box_, 6, 6), Green);
    box_.Flood_Fill(-3, 2); // outside: nothing
}

TEST_F(Picture_Box_Test, User_Scale_Maps_To_Pixels_Rounding_Half_To_Even)
{
    box_.resize(10, 10);
    // Twenty units over ten pixels make two units to the pixel, so odd coordinates fall exactly on
    // a half.
    box_.Scale(0, 0, 20, 20);
    EXPECT_EQ(box_.Scale_Mode(), Picture_Box::Scale_Unit::User);
    box_.PSet(5, 0, Red); // 2.5 -> 2
    box_.PSet(7, 2, Blue); // 3.5 -> 4, 1
    EXPECT_EQ(At(box_, 2, 0), Red);
    EXPECT_EQ(At(box_, 4, 1), Blue);
    // Reading a point uses the same mapping as setting it: 5 units lead to pixel 2 both times.
    EXPECT_EQ(box_.Point(5, 0), Red);

    // Bottom-up scale: y grows upwards.
    box_.Scale(0, 100, 100, 0);
    EXPECT_EQ(box_.Scale_Top(), 100.0);
    // Scale takes two corners, and the height is bottom minus top: 0 - 100 = -100. The sign is
    // what turns the y axis around.
    EXPECT_EQ(box_.Scale_Height(), -100.0);
    // (95 - 100) / -100 x 10 pixels = 0.5, which rounds to the even row 0.
    box_.PSet(0, 95, Green);
    EXPECT_EQ(At(box_, 0, 0), Green);

    // A user scale keeps its numbers on a resize: the units stretch.
    box_.Scale(0, 0, 3328, 255);
    box_.resize(20, 10);
    EXPECT_EQ(box_.Scale_Width(), 3328.0);
    // The right edge of the scale maps to 20, one past the last column, since the units span the
    // full width of the image.
    EXPECT_DOUBLE_EQ(box_.To_Pixels(3328, 255).x(), 20.0);
    // Ten of 20 pixels is half of 3328 units.
    EXPECT_DOUBLE_EQ(box_.From_Pixels(QPointF(10, 5)).x(), 1664.0);

    // Invalid scales are refused.
    box_.Set_Scale_Width(0);
    box_.Set_Scale_Height(nan);
    box_.Scale(0, 0, 0, 5);
    // The last refused call had a valid height of 5, yet the height is still 255: a scale with one
    // invalid side is refused as a whole.
    EXPECT_EQ(box_.Scale_Width(), 3328.0);
    EXPECT_EQ(box_.Scale_Height(), 255.0);

    // Choosing a unit drops the user scale: the origin goes back to 0 and the width follows the
    // box again.
    box_.Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    EXPECT_EQ(box_.Scale_Left(), 0.0);
    EXPECT_EQ(box_.Scale_Width(), 20.0);
}

TEST_F(Picture_Box_Test, Setting_One_Scale_Property_Starts_From_The_Current_Scale)
{
    // Only the left edge changes. The width stays at 40 units, so x = 10 now falls on column 0.
    box_.Set_Scale_Left(10);
    EXPECT_EQ(box_.Scale_Mode(), Picture_Box::Scale_Unit::User);
    EXPECT_EQ(box_.Scale_Width(), 40.0);
    box_.PSet(10, 0, Red);
    EXPECT_EQ(At(box_, 0, 0), Red);
}

TEST_F(Picture_Box_Test, Twips_Are_Fifteen_To_The_Pixel)
{
    box_.Set_Scale_Mode(Picture_Box::Scale_Unit::Twips);
    // 40 x 15 = 600 and 30 x 15 = 450.
    EXPECT_EQ(box_.Scale_Width(), 600.0);
    EXPECT_EQ(box_.Scale_Height(), 450.0);
    box_.PSet(150, 30, Red);
    EXPECT_EQ(At(box_, 10, 2), Red);
    box_.Box(0, 0, 45, 45, Black, true);
    // 45 twips are 3 pixels, and the far corner is included, so column 3 is black and column 4 is
    // not.
    EXPECT_EQ(At(box_, 3, 3), Black);
    EXPECT_EQ(At(box_, 4, 3), White);
}

TEST_F(Picture_Box_Test, Far_Away_And_Undefined_Coordinates_Are_Harmless)
{
    box_.Line(0, 0, 1.0e300, 1.0e300, Red);
    EXPECT_EQ(At(box_, 0, 0), Red);
    // The cut line must keep its slope: clamping x and y separately to the image would bend it
    // away from the diagonal.
    EXPECT_EQ(At(box_, 29, 29), Red);
    box_.Line(-inf, 5, inf, 5, Blue);
    EXPECT_EQ(At(box_, 0, 5), Blue);
    EXPECT_EQ(At(box_, 39, 5), Blue);
    // From here to the yellow box the calls are checked for returning at all. The yellow box then
    // covers whatever they drew.
    box_.Line(nan, 0, 10, 10, Green);
    box_.Line(-1.0e9, -1.0e9, -2.0e9, 3.0e9, Green);
    box_.PSet(inf, 0, Green);
    box_.Circle(5, 5, 1.0e300, Green);
    box_.Circle(nan, 5, 3, Green);
    box_.Flood_Fill(nan, 0);
    box_.Set_Current_X(nan);
    box_.Print("x");
    box_.Box(-inf, -inf, inf, inf, Yellow, true);
    EXPECT_EQ(At(box_, 0, 0), Yellow);
    EXPECT_EQ(At(box_, 39, 29), Yellow);

    // Log chart lines far past the edge, in a user scale.
    box_.Scale(0, 0, 3300, 255);
    box_.Line(16384, -106, 32768, 255, Red);
    box_.Line(0, 250, 16384, 250, Red); // along the bottom row, ending far right
    // In this scale y = 250 is 250 / 255 x 30 = 29.4, so row 29, and x = 16384 is about pixel 199,
    // far past column 39. The steep line before it runs wholly outside the image.
    EXPECT_EQ(At(box_, 39, 29), Red);
}

TEST_F(Picture_Box_Test, A_Resize_Keeps_The_Drawing_At_The_Top_Left)
{
    box_.Box(0, 0, 39, 29, Red, true);
    box_.resize(50, 35);
    EXPECT_EQ(box_.Image().size(), QSize(50, 35));
    EXPECT_EQ(At(box_, 39, 29), Red);
    // The added strip takes the back colour.
    EXPECT_EQ(At(box_, 40, 29), White);
    EXPECT_EQ(At(box_, 39, 30), White);
    box_.resize(20, 10);
    EXPECT_EQ(box_.Image().size(), QSize(20, 10));
    box_.resize(40, 30);
    EXPECT_EQ(At(box_, 19, 9), Red);
    // What was cut off by shrinking is gone: growing again brings back colour, not the old red.
    EXPECT_EQ(At(box_, 20, 9), White);
}

TEST_F(Picture_Box_Test, Cls_And_Back_Colour_Erase)
{
    box_.Line(0, 0, 39, 29, Red);
    // The line left the position at (39, 29). With y now at 12, neither coordinate is 0 before
    // Cls, so both resets are really tested.
    box_.Set_Current_Y(12);
    box_.Cls();
    EXPECT_EQ(At(box_, 10, 10), White);
    EXPECT_EQ(box_.Current_X(), 0.0);
    EXPECT_EQ(box_.Current_Y(), 0.0);
    box_.Line(0, 0, 39, 29, Red);
    box_.Set_Back_Color(Black); // the charts: a new background erases their image
    EXPECT_EQ(At(box_, 10, 10), Black);
}

TEST_F(Picture_Box_Test, A_Fixed_Picture_Lies_Under_The_Drawing)
{
    Picture_Box icon;
    icon.Set_Auto_Size(true);
    icon.Set_Picture(Quadrants(11)); // 330 x 330 twips
    // With auto size on, the box takes the size of the picture: 2 x 11 = 22 pixels each way.
    EXPECT_EQ(icon.size(), QSize(22, 22));
    EXPECT_EQ(QColor(icon.Image().pixel(21, 21)), Yellow);
    icon.Line(0, 0, 21, 0, Black);
    icon.Cls();
    EXPECT_EQ(QColor(icon.Image().pixel(5, 0)), Red); // the picture comes back
    EXPECT_EQ(icon.Picture().size(), QSize(22, 22));
}

TEST_F(Picture_Box_Test, Print_Advances_A_Line_And_Measures_In_Scale_Units)
{
    box_.resize(200, 60);
    box_.setFont(Vb_Font("MS Sans Serif", 8.25, true));
    box_.Set_Fore_Color(Black);
    // Text sizes depend on the fonts of the machine, so the checks use loose lower bounds and
    // relations between measurements instead of exact numbers.
    const double height = box_.Text_Height("X");
    const double width = box_.Text_Width("WWW");
    EXPECT_GT(height, 5.0);
    EXPECT_GT(width, 10.0);
    EXPECT_DOUBLE_EQ(box_.Text_Height("a\nb"), 2 * height);

    box_.Set_Current_X(10);
    box_.Set_Current_Y(5);
    box_.Print("WWW");
    // A printed line returns x to 0, not to the 10 it started from, and moves y down by one text
    // height.
    EXPECT_EQ(box_.Current_X(), 0.0);
    EXPECT_DOUBLE_EQ(box_.Current_Y(), 5.0 + height);
    // Ink only within the text cell.
    bool inked = false;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (At(box_, x, y) == White)
                continue;
            inked = true;
            // Glyphs may reach slightly beyond their measured cell, so one pixel on the left and a
            // little on the right are allowed.
            EXPECT_GE(x, 9);
            EXPECT_LE(x, 10 + width + 2);
            EXPECT_GE(y, 5);
            EXPECT_LT(y, 5 + height);
        }
    }
    // Without this, a Print that drew nothing would pass the bounds above.
    EXPECT_TRUE(inked);

    box_.Print("A", false);
    // With false the position stays on the line, just behind the text. The earlier Print left x at
    // 0, so x equals the width of "A".
    EXPECT_DOUBLE_EQ(box_.Current_X(), box_.Text_Width("A"));

    box_.Set_Scale_Mode(Picture_Box::Scale_Unit::Twips);
    EXPECT_DOUBLE_EQ(box_.Text_Width("WWW"), 15.0 * width);
    EXPECT_DOUBLE_EQ(box_.Text_Height("X"), 15.0 * height);
}

TEST_F(Picture_Box_Test, Fixedsys_Is_Monospaced)
{
    box_.setFont(Vb_Font("Fixedsys", 9));
    // A narrow and a wide letter, four of each: equal widths need a fixed advance.
    EXPECT_DOUBLE_EQ(box_.Text_Width("iiii"), box_.Text_Width("WWWW"));
}

TEST_F(Picture_Box_Test, Overlays_Are_Drawn_Over_The_Image_Only_When_Shown)
{
    Picture_Box::Overlay_Item mark;
    mark.X1 = 2;
    mark.Y1 = 2;
    // Unlike the corners of Box, the far corner of an overlay is left out: 2 to 19 covers columns
    // 2 to 18, which is 17 pixels, and rows 2 to 6.
    mark.X2 = 19; // a ramp mark of 17 x 5 pixels
    mark.Y2 = 7;
    mark.Border = Black;
    mark.Filled = true;
    mark.Fill = Red;
    const int index = box_.Add_Overlay(mark);
    QImage shown = box_.Composed();
    EXPECT_EQ(QColor(shown.pixel(2, 2)), Black);
    EXPECT_EQ(QColor(shown.pixel(18, 6)), Black);
    EXPECT_EQ(QColor(shown.pixel(19, 7)), White);
    EXPECT_EQ(QColor(shown.pixel(10, 4)), Red);
    EXPECT_EQ(At(box_, 10, 4), White); // the kept drawing is untouched

    box_.Set_Overlay_Visible(index, false);
    EXPECT_EQ(QColor(box_.Composed().pixel(10, 4)), White);

    // An inverting line shows on any background and vanishes when drawn twice.
    Picture_Box::Overlay_Item cursor;
    cursor.Shape = Picture_Box::Overlay_Item::Kind::Line;
    cursor.X1 = 30;
    cursor.Y1 = 0;
    cursor.X2 = 30;
    cursor.Y2 = 29;
    cursor.Border = White;
    cursor.Invert = true;
    // Puts blue under the upper half of the cursor line, so the one line crosses two backgrounds.
    box_.Box(25, 0, 39, 14, Blue, true);
    box_.Add_Overlay(cursor);
    shown = box_.Composed();
    // Inverting with White flips all channels: White turns Black, and further up Blue turns
    // Yellow.
    EXPECT_EQ(QColor(shown.pixel(30, 20)), Black);
    EXPECT_EQ(QColor(shown.pixel(30, 5)), Yellow);
    // A second, equal overlay flips the same pixels once more, which restores them.
    box_.Add_Overlay(cursor);
    shown = box_.Composed();
    EXPECT_EQ(QColor(shown.pixel(30, 20)), White);
    EXPECT_EQ(QColor(shown.pixel(30, 5)), Blue);

    box_.Clear_Overlays();
    EXPECT_EQ(box_.Overlay_Count(), 0);
    EXPECT_TRUE(box_.Overlay(5).Visible); // any index is safe to read
}

TEST_F(Picture_Box_Test, The_Widget_Shows_The_Drawing_Inside_Its_Border)
{
    Picture_Box shown;
    shown.Set_Border(true);
    shown.resize(40, 30);
    shown.Set_Back_Color(White);
    // The drawing covers the area inside the border, so the image is smaller than the widget's 40
    // x 30.
    const QSize inner = shown.Image().size();
    EXPECT_EQ(inner, shown.contentsRect().size());
    EXPECT_LT(inner.width(), 40);
    // Equal corners give a box of exactly one pixel, which marks where the drawing's origin lands
    // on the widget.
    shown.Box(0, 0, 0, 0, Red, true);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const QImage screen = shown.grab().toImage();
    // The grabbed image is in device pixels. At a ratio of 2, a corner at (1, 1) is found at (2,
    // 2).
    const QPoint corner = shown.contentsRect().topLeft() * screen.devicePixelRatio();
    EXPECT_EQ(QColor(screen.pixel(corner)), Red);
    EXPECT_EQ(QColor(screen.pixel(corner + QPoint(1, 1) * screen.devicePixelRatio())), White);
}

TEST_F(Picture_Box_Test, Mouse_Positions_Come_In_Scale_Units)
{
    box_.Set_Scale_Mode(Picture_Box::Scale_Unit::Twips);
    box_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box_));
    // The spies must be connected before the click, as they record signals from then on.
    QSignalSpy down(&box_, &Picture_Box::Mouse_Down);
    QSignalSpy clicked(&box_, &Picture_Box::Clicked);
    QTest::mouseClick(&box_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 4));
    ASSERT_EQ(down.count(), 1);
    // Arguments 2 and 3 of the signal carry the position: pixel (10, 4) is 150 and 60 twips.
    EXPECT_DOUBLE_EQ(down.at(0).at(2).toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(down.at(0).at(3).toDouble(), 60.0);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(Picture_Box_Test, An_Empty_Box_Ignores_Drawing)
{
    Picture_Box empty;
    empty.resize(0, 0);
    empty.Line(0, 0, 10, 10, Red);
    empty.Box(0, 0, 10, 10, Red, true);
    empty.Print("text");
    empty.Flood_Fill(0, 0);
    empty.Paint_Picture(Quadrants(2), 0, 0, 4, 4);
    // A scale over a box of no size is where a conversion between units and pixels could divide by
    // zero.
    empty.Scale(0, 0, 100, 100);
    empty.PSet(5, 5, Red);
    EXPECT_TRUE(empty.Image().isNull());
    // With no image at all, each point counts as outside and reads as the back colour.
    EXPECT_EQ(empty.Point(0, 0), empty.Back_Color());
    EXPECT_EQ(empty.Text_Width("abc"), 0.0);
}

} // namespace

// The box's image and overlays composed afresh on a box of its own.
QImage Composed_Afresh(const Picture_Box& box)
{
    // A new box has nothing kept from earlier compositions, so its result serves as the reference
    // for a box that was changed step by step.
    Picture_Box fresh;
    fresh.resize(box.size());
    // Painted before the scale is set, while one unit is still one pixel, so the image is copied
    // one to one.
    fresh.Paint_Picture(box.Image(), 0, 0);
    // Scale wants corners, so the width and height are added to the origin.
    fresh.Scale(box.Scale_Left(), box.Scale_Top(), box.Scale_Left() + box.Scale_Width(),
                box.Scale_Top() + box.Scale_Height());
    // Adding in index order keeps the stacking, which matters where overlays overlap or invert.
    for (int i = 0; i < box.Overlay_Count(); ++i)
        fresh.Add_Overlay(box.Overlay(i));
    return fresh.Composed();
}

TEST_F(Picture_Box_Test, A_Box_Shown_Again_Shows_Each_Change_Of_Its_Drawing_Overlays_And_Scale)
{
    // A dial: its face, a needle and the needle's cap, in a user scale.
    box_.Scale(0, 0, 20, 15);
    Picture_Box::Overlay_Item face;
    face.Shape = Picture_Box::Overlay_Item::Kind::Ellipse;
    face.X1 = 1;
    face.Y1 = 1;
    face.X2 = 19;
    face.Y2 = 14;
    face.Border = Blue;
    face.Border_Width = 3;
    face.Filled = true;
    face.Fill = Yellow;
    Picture_Box::Overlay_Item needle;
    needle.Shape = Picture_Box::Overlay_Item::Kind::Line;
    needle.X1 = 10;
    needle.Y1 = 8;
    needle.X2 = 3;
    needle.Y2 = 8;
    needle.Border = Red;
    // An inverting needle depends on the pixels beneath it, so a stale face or drawing under it
    // would show in its colour.
    needle.Invert = true;
    Picture_Box::Overlay_Item cap = face;
    cap.X1 = 9;
    cap.Y1 = 7;
    cap.X2 = 11;
    cap.Y2 = 9;
    cap.Fill = Black;
    // The order of adding is the order of drawing: the needle lies over the face and the cap over
    // both. One of the steps below addresses the face as index 0, so it must stay first.
    box_.Add_Overlay(face);
    const int needle_index = box_.Add_Overlay(needle);
    const int cap_index = box_.Add_Overlay(cap);

    // The steps run in this order and their changes add up. The lambdas edit the local needle and
    // face, captured by reference, and hand the whole item over again, so earlier edits stay in
    // force.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first showing", [] {}},
        {"shown again unchanged", [] {}},
        {"the needle moves", [&] { needle.X2 = 17, box_.Set_Overlay(needle_index, needle); }},
        {"and again", [&] { needle.Y2 = 2, box_.Set_Overlay(needle_index, needle); }},
        {"the cap hides", [&] { box_.Set_Overlay_Visible(cap_index, false); }},
        {"a line drawn under the dial", [&] { box_.Line(0, 14, 20, 0, Green); }},
        {"the needle moves after the drawing", [&] { needle.X2 = 4, box_.Set_Overlay(needle_index, needle); }},
        {"the face changes colour", [&] { face.Fill = White, box_.Set_Overlay(0, face); }},
        {"the needle moves over the new face", [&] { needle.Y2 = 12, box_.Set_Overlay(needle_index, needle); }},
        {"the scale changes", [&] { box_.Scale(0, 0, 40, 30); }},
        {"the box is cleared", [&] { box_.Cls(); }},
        {"the box grows", [&] { box_.resize(50, 40); }},
        {"an overlay is added", [&] { box_.Add_Overlay(cap); }},
        {"the overlays go", [&] { box_.Clear_Overlays(); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        const QImage kept = box_.Composed();
        EXPECT_TRUE(kept == Composed_Afresh(box_)) << what;
        // Composing a second time without a change must give the same image, inverted needle
        // included.
        EXPECT_TRUE(box_.Composed() == kept) << what << ", shown twice";
    }
}

TEST_F(Picture_Box_Test, A_Moving_Overlay_Repaints_Where_It_Was_And_Where_It_Is)
{
    // Collects the areas of the paint events sent to the box. Returning false lets each event go
    // on to the widget, so it still paints.
    struct Painted : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                Region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
        QRegion Region;
    } painted;
    Picture_Box shown;
    shown.resize(100, 100);
    Picture_Box::Overlay_Item needle;
    needle.Shape = Picture_Box::Overlay_Item::Kind::Line;
    needle.X1 = 50;
    needle.Y1 = 50;
    needle.X2 = 10;
    needle.Y2 = 50;
    const int index = shown.Add_Overlay(needle);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // Serves paints still waiting from the first showing, so that they are not counted as part of
    // the needle's move.
    QCoreApplication::processEvents();
    shown.installEventFilter(&painted);

    needle.X2 = 50;
    needle.Y2 = 10; // from pointing left to pointing up
    shown.Set_Overlay(index, needle);
    // Repaints arrive through the event loop, not within Set_Overlay, so the test has to wait for
    // them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.Region.isEmpty(); }, 10000));
    // (10, 50) is the old tip, which must be erased, and (50, 10) the new one. (90, 90) is away
    // from both: the whole box must not be repainted.
    EXPECT_TRUE(painted.Region.contains(QPoint(10, 50)));
    EXPECT_TRUE(painted.Region.contains(QPoint(50, 10)));
    EXPECT_FALSE(painted.Region.contains(QPoint(90, 90)));

    // Starts the record anew, so hiding is judged alone: it concerns the needle's last place and
    // no longer the old one.
    painted.Region = QRegion();
    shown.Set_Overlay_Visible(index, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.Region.isEmpty(); }, 10000));
    EXPECT_TRUE(painted.Region.contains(QPoint(50, 10)));
    EXPECT_FALSE(painted.Region.contains(QPoint(10, 50)));
    shown.removeEventFilter(&painted);
}

TEST_F(Picture_Box_Test, A_Moving_Needle_Is_Painted_Over_Its_Kept_Face_As_The_Composed_Image_Shows_It)
{
    // A dial in a bordered box: a drawing, a face, a needle and its cap.
    Picture_Box dial;
    dial.Set_Border(true);
    dial.resize(64, 52);
    dial.Set_Back_Color(White);
    dial.Line(0, 45, 58, 0, Green);
    Picture_Box::Overlay_Item face;
    face.Shape = Picture_Box::Overlay_Item::Kind::Ellipse;
    face.X1 = 4;
    face.Y1 = 3;
    face.X2 = 56;
    face.Y2 = 46;
    face.Border = Blue;
    face.Border_Width = 5;
    face.Filled = true;
    face.Fill = Yellow;
    Picture_Box::Overlay_Item needle;
    needle.Shape = Picture_Box::Overlay_Item::Kind::Line;
    needle.X1 = 30;
    needle.Y1 = 25;
    needle.Border = Red;
    needle.Border_Width = 2;
    Picture_Box::Overlay_Item cap = face;
    cap.X1 = 27;
    cap.Y1 = 22;
    cap.X2 = 34;
    cap.Y2 = 29;
    cap.Border_Width = 3;
    cap.Border = Black;
    cap.Fill = Black;
    dial.Add_Overlay(face);
    const int needle_index = dial.Add_Overlay(needle);
    const int cap_index = dial.Add_Overlay(cap);

    // The composed image has no border and starts at this rectangle's corner, so widget positions
    // are shifted by that corner before comparing.
    const QRect inside = dial.contentsRect();
    // The whole box, and parts of it as a moving needle dirties them: the
    // hub, a strip across the needle's sweep, a corner outside the face.
    const QRect parts[] = {dial.rect(), QRect(24, 18, 14, 14), QRect(0, 10, 64, 7), QRect(40, 0, 24, 12)};
    // One state of the dial: where the needle ends, whether it inverts and whether the cap is
    // shown. Steps that leave out the last two get a plain needle with its cap.
    struct Step {
        const char* What;
        double X2, Y2;
        bool Invert = false;
        bool Cap = true;
    };
    const Step steps[] = {
        {"first showing", 8, 25},        {"shown again unchanged", 8, 25}, {"the needle moves up", 30, 4},
        {"and to the right", 55, 14},    {"out past the edge", 90, -20},   {"the cap hides", 12, 40, false, false},
        {"an inverting needle", 50, 40, true}, {"a plain needle again", 10, 10},
    };
    for (const Step& step : steps) {
        needle.X2 = step.X2;
        needle.Y2 = step.Y2;
        needle.Invert = step.Invert;
        dial.Set_Overlay(needle_index, needle);
        dial.Set_Overlay_Visible(cap_index, step.Cap);
        // And the part a needle's move repaints: around where it is.
        const QRect around = QRect(QPoint(30, 25), QPoint(static_cast<int>(step.X2), static_cast<int>(step.Y2)))
                                 .normalized()
                                 .adjusted(-5, -5, 6, 6)
                                 .intersected(dial.rect());
        // For the needle at (30, 4) the added part is columns 25 to 36 and rows 0 to 31: the box
        // around hub and tip, widened for the line's thickness and cut at the widget's edge.
        std::vector<QRect> painted(std::begin(parts), std::end(parts));
        painted.push_back(around);
        for (const QRect& part : painted) {
            QImage shown(dial.size(), QImage::Format_ARGB32_Premultiplied);
            // Magenta occurs nowhere in the dial, so a pixel the widget fails to paint counts as
            // wrong.
            shown.fill(Qt::magenta);
            // render() puts the top left of the region at the given offset. Passing the part's own
            // corner keeps widget and image coordinates equal.
            dial.render(&shown, part.topLeft(), QRegion(part)); // the part where it stands
            const QImage composed = dial.Composed();
            int wrong = 0;
            const QRect compared = part.intersected(inside);
            for (int y = compared.top(); y <= compared.bottom(); ++y)
                for (int x = compared.left(); x <= compared.right(); ++x)
                    wrong += QColor(shown.pixel(x, y)) != QColor(composed.pixel(QPoint(x, y) - inside.topLeft()));
            // Counting the wrong pixels gives one message for each part instead of one for each
            // pixel.
            EXPECT_EQ(wrong, 0) << step.What << ", part at " << part.x() << "," << part.y();
        }
    }
}
