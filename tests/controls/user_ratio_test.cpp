#include <gtest/gtest.h>

#include "controls/user_ratio.h"
#include "platform/picture_box.h"

namespace {

const QColor Red(255, 0, 0);
const QColor Light_Blue(0xC0, 0xC0, 0xFF);

class Bar_Gauge_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        gauge.resize(205, 30);
        gauge.show();
    }
    // The fill in the middle of bar i, as shown.
    QColor Fill_Of(int i) const
    {
        const auto& bar = gauge.Surface()->Overlay(i);
        return gauge.Surface()->Composed().pixelColor(static_cast<int>((bar.X1 + bar.X2) / 2), 15);
    }
    User_Ratio gauge;
};

} // namespace

TEST_F(Bar_Gauge_Test, BarsAreLaidOutAcrossTheRowAndTheFirstValueOfThemRed)
{
    gauge.Set_Max(4);
    ASSERT_EQ(gauge.Bar_Count(), 4);
    gauge.Set_Value(2);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const auto& bar = gauge.Surface()->Overlay(i);
        EXPECT_EQ(bar.X1, 5 + 50 * (i - 1));
        EXPECT_EQ(bar.X2 - bar.X1, 49);
        EXPECT_EQ(bar.Y1, 3);
        EXPECT_EQ(bar.Y2 - bar.Y1, 24);
        EXPECT_TRUE(bar.Visible);
    }
    EXPECT_FALSE(gauge.Surface()->Overlay(0).Visible); // the template
    EXPECT_EQ(Fill_Of(1), Red);
    EXPECT_EQ(Fill_Of(2), Red);
    EXPECT_EQ(Fill_Of(3), Light_Blue);
    const QImage shown = gauge.Surface()->Composed();
    EXPECT_EQ(shown.pixelColor(54, 15), QColor(Qt::white)); // the gap between bars 1 and 2
    EXPECT_EQ(shown.pixelColor(160, 1), QColor(Qt::white));  // above the row

    // A lower value repaints nothing back: bar 2 stays red.
    gauge.Set_Value(1);
    EXPECT_EQ(Fill_Of(2), Red);
    EXPECT_EQ(Fill_Of(3), Light_Blue);
}

TEST_F(Bar_Gauge_Test, BarsOfAnEarlierLargerMaximumStayOnView)
{
    gauge.Set_Max(4);
    gauge.Set_Value(1);
    gauge.Set_Max(2);
    gauge.Set_Value(2); // bars 1 and 2 now span the row; 3 and 4 keep their places
    EXPECT_EQ(gauge.Bar_Count(), 4);
    EXPECT_EQ(gauge.Surface()->Overlay(2).X1, 5 + 102); // 205 / 2 - 1 = 101.5 goes to 102
    EXPECT_EQ(gauge.Surface()->Overlay(4).X1, 155);
    EXPECT_TRUE(gauge.Surface()->Overlay(4).Visible);
}

TEST_F(Bar_Gauge_Test, ZeroMaximumsAndValuesBeforeAnyMaximumAreRefused)
{
    double value = 3;
    gauge.Set_Value(value); // no bars yet: nothing to lay out
    EXPECT_EQ(value, 1);
    EXPECT_EQ(gauge.Bar_Count(), 0);

    double max = -3;
    gauge.Set_Max(max);
    EXPECT_EQ(max, 1);
    EXPECT_EQ(gauge.Bar_Count(), 1);

    // More bars than pixels: they are made, but too narrow to show.
    gauge.Set_Max(1000);
    gauge.Set_Value(1000);
    EXPECT_EQ(gauge.Bar_Count(), 1000);
    EXPECT_EQ(gauge.Surface()->Composed().pixelColor(100, 15), QColor(Qt::white));
}
