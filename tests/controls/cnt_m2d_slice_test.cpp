// The bar column view on a real widget: its layout, the bar heights as they
// show in the graph, the selected strip, the axis labels and refused numbers.
#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>

#include "controls/cnt_m2d_slice.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

const QColor Normal_Middle(75, 75, 180);
const QColor Selected_Middle(0, 255, 0);

// A graph of 300 x 200 pixels: base line at 188, 27 bars of 11 pixels.
class Bar_Column_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        slice.resize(325, 200);
        slice.show();
        ASSERT_EQ(slice.Graph()->geometry(), QRect(24, 0, 300, 200));
        slice.Set_Bars(27);
    }
    QImage Shown() const { return slice.Graph()->Composed(); }
    // The middle column of a bar.
    QColor At(int bar, int y) const { return Shown().pixelColor(bar * 11 + 5, y); }
    // The first row from the top that shows the bar's strip.
    int Strip_Top(int bar) const
    {
        const QImage image = Shown();
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(bar * 11 + 5, y) != System_Window_Color())
                return y;
        }
        return -1;
    }
    cnt_m2d_Slice slice;
};

} // namespace

TEST_F(Bar_Column_Test, LayoutPlacesTheScaleTheLabelsTheGraphAndTheBars)
{
    EXPECT_EQ(slice.Units()->geometry(), QRect(0, 0, 23, 200));
    EXPECT_EQ(slice.Top_Label()->text(), "15");
    EXPECT_EQ(slice.Bottom_Label()->text(), "0");
    EXPECT_EQ(slice.Top_Label()->y(), 5);
    EXPECT_EQ(slice.Bottom_Label()->geometry().bottom(), 199);
    EXPECT_EQ(slice.Base_Line_Y(), 188);
    EXPECT_EQ(slice.Bar_Width(), 11); // 300 / 27 = 11.1
    // The scale strip is stretched over the image once the bars are laid out.
    const QImage units = slice.Units()->Image();
    EXPECT_NE(units.pixelColor(10, 20), units.pixelColor(10, 180));
}

TEST_F(Bar_Column_Test, BarHeightsSpanRawValuesUpToTwoPixelsBelowTheTop)
{
    EXPECT_EQ(At(0, 195), System_Window_Color()); // laid out fully covered
    // Before a maximum every bar shows only the strip under the base line.
    slice.Set_Bar_Value(0, 255);
    slice.Draw_Bars();
    EXPECT_EQ(Strip_Top(0), 188);

    slice.Set_Max_Value(15);
    struct Case {
        int16_t raw;
        int top;
    };
    const Case cases[] = {{255, 2}, {0, 188}, {128, 95}, {1, 187}};
    for (int i = 0; i < 4; ++i)
        slice.Set_Bar_Value(static_cast<int16_t>(i), cases[i].raw);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Strip_Top(i), 188) << "nothing moves before drawing";
    slice.Draw_Bars();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Strip_Top(i), cases[i].top) << "raw " << cases[i].raw;
    EXPECT_EQ(At(2, 150), Normal_Middle);

    // One bar alone.
    slice.Set_Bar_Value(2, 255);
    slice.Set_Bar_Value(3, 255);
    slice.Draw_Bar(2);
    EXPECT_EQ(Strip_Top(2), 2);
    EXPECT_EQ(Strip_Top(3), 187);
}

TEST_F(Bar_Column_Test, TheBaseLineIsDrawnInverted)
{
    slice.Draw_Bars();
    EXPECT_EQ(At(0, 188), QColor(255 - 75, 255 - 75, 255 - 180));
    EXPECT_EQ(At(0, 187), System_Window_Color());
}

TEST_F(Bar_Column_Test, SelectingABarGivesItTheGreenStripAndTheLastOneBackItsBlue)
{
    slice.Set_Max_Value(15);
    slice.Draw_Bars();
    slice.Select_Bar(3);
    EXPECT_EQ(At(3, 195), Selected_Middle);
    EXPECT_EQ(At(4, 195), Normal_Middle);
    slice.Select_Bar(5);
    EXPECT_EQ(At(3, 195), Normal_Middle);
    EXPECT_EQ(At(5, 195), Selected_Middle);

    // The same bar again only redraws its height: a mark in its column stays.
    slice.Graph()->PSet(5 * 11 + 5, 198, Qt::red);
    slice.Set_Bar_Value(5, 255);
    EXPECT_EQ(Strip_Top(5), 188);
    slice.Select_Bar(5);
    EXPECT_EQ(Strip_Top(5), 2);
    EXPECT_EQ(At(5, 198), QColor(Qt::red));
}

TEST_F(Bar_Column_Test, LabelsShowTheAxisEndsRounded)
{
    struct Case {
        double max;
        const char* text;
    };
    for (const Case& c : {Case{13.5, "14"}, Case{12.5, "12"}, Case{-0.4, "0"}, Case{255, "255"}}) {
        slice.Set_Max_Value(c.max);
        EXPECT_EQ(slice.Top_Label()->text(), c.text) << c.max;
    }
    slice.Set_Min_Value(-3.5);
    EXPECT_EQ(slice.Bottom_Label()->text(), "-4");
    EXPECT_TRUE(slice.Bottom_Label()->font().bold());

    // Too wide for the label: "..." with the number in the tooltip.
    slice.Set_Min_Value(-123456.7);
    EXPECT_EQ(slice.Bottom_Label()->text(), "...");
    EXPECT_EQ(slice.Bottom_Label()->toolTip(), "    -123457    ");
    EXPECT_FALSE(slice.Bottom_Label()->font().bold());
    slice.Set_Min_Value(7.9);
    EXPECT_EQ(slice.Bottom_Label()->text(), "7");
    EXPECT_TRUE(slice.Bottom_Label()->font().bold());
    EXPECT_EQ(slice.Bottom_Label()->toolTip(), "    -123457    "); // kept
}

TEST_F(Bar_Column_Test, BarNumbersOutsideTheBarsAreRefused)
{
    slice.Set_Max_Value(15);
    slice.Draw_Bars();
    slice.Select_Bar(1);
    const QImage before = Shown();
    slice.Set_Bar_Value(-1, 255);
    slice.Set_Bar_Value(400, 255);
    slice.Draw_Bar(27);
    slice.Draw_Bar(-1);
    slice.Select_Bar(27);
    slice.Select_Bar(-5);
    slice.Draw_Bars();
    EXPECT_EQ(Shown(), before);
    slice.Set_Bars(0);
    slice.Set_Bars(-3);
    EXPECT_EQ(slice.Bar_Count(), 27);
    EXPECT_EQ(At(1, 195), Selected_Middle);
}

TEST(Bar_Column_Limits, ANewBarCountLaysTheBarsOutAgainAndDropsTheSelection)
{
    cnt_m2d_Slice slice;
    slice.resize(325, 200);
    slice.show();
    // Before any bars nothing is drawn and nothing breaks.
    slice.Draw_Bars();
    slice.Select_Bar(0);
    slice.Set_Max_Value(10);
    EXPECT_EQ(slice.Graph()->Composed().pixelColor(5, 195), QColor(Qt::white));

    slice.Set_Bars(10); // bars of 30 pixels
    slice.Draw_Bars();
    slice.Select_Bar(2);
    EXPECT_EQ(slice.Graph()->Composed().pixelColor(2 * 30 + 15, 195), Selected_Middle);
    slice.Set_Bars(10);
    slice.Draw_Bars();
    EXPECT_EQ(slice.Graph()->Composed().pixelColor(2 * 30 + 15, 195), Normal_Middle);
    slice.Select_Bar(2); // shown again, not taken for a bar already selected
    EXPECT_EQ(slice.Graph()->Composed().pixelColor(2 * 30 + 15, 195), Selected_Middle);
}

TEST(Bar_Column_Sizes, BarsLaidOutBeforeTheControlTookItsSizeAreLaidOutAgainToFit)
{
    // Set up while hidden and small, as a host lays out a control it shows later.
    cnt_m2d_Slice slice;
    slice.resize(50, 40);
    slice.Set_Bars(27);
    slice.Set_Max_Value(15);
    slice.Set_Bar_Value(26, 255);
    slice.Select_Bar(26);
    slice.resize(325, 200);
    slice.show();
    EXPECT_EQ(slice.Bar_Width(), 11);
    // The last bar full height again, the first one empty above the base line.
    const QImage shown = slice.Graph()->Composed();
    EXPECT_NE(shown.pixelColor(26 * 11 + 5, 10), System_Window_Color());
    EXPECT_EQ(shown.pixelColor(5, 100), System_Window_Color());
}

TEST(Bar_Column_Sizes, BarHeightsFollowTheGraphWhenTheControlIsResized)
{
    // The scale is set while the column is small; the bars keep spanning
    // raw 0-255 of the graph at the size it has when they are drawn.
    cnt_m2d_Slice slice;
    slice.resize(325, 100);
    slice.show();
    slice.Set_Bars(27);
    slice.Set_Max_Value(15);
    slice.Set_Bar_Value(0, 255);
    slice.Draw_Bars();
    slice.resize(325, 200);
    slice.Draw_Bars();
    ASSERT_EQ(slice.Base_Line_Y(), 188);
    const QImage shown = slice.Graph()->Composed();
    EXPECT_NE(shown.pixelColor(5, 2), System_Window_Color()); // full height: two pixels below the top
    EXPECT_EQ(shown.pixelColor(5, 1), System_Window_Color());
}
