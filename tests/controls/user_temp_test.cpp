#include <gtest/gtest.h>

#include "controls/user_temp.h"
#include "platform/picture_box.h"

namespace {

class Strip_Gauge_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        gauge.resize(320, 30); // 4800 x 450 twips
        gauge.show();
    }
    // The first column the strip leaves white, scanning row `row`.
    int Strip_Width(int row = 10) const
    {
        const QImage& image = gauge.Graph()->Image();
        int x = 0;
        while (x < image.width() && image.pixelColor(x, row) != QColor(Qt::white))
            ++x;
        return x;
    }
    User_Temp gauge;
};

} // namespace

TEST_F(Strip_Gauge_Test, NumbersOutOfRangeBecomeOneAndAreWrittenBack)
{
    int max = 0;
    gauge.Set_Max(max);
    EXPECT_EQ(max, 1);
    EXPECT_EQ(gauge.Max(), 1);

    gauge.Set_Max(5);
    struct Case {
        double given;
        double written_back;
        int16_t stored;
    };
    const Case cases[] = {
        {7, 1, 1},     // above the maximum
        {-2, 1, 1},    // at most 0
        {0, 1, 1},
        {5, 5, 5},     // kept as given
        {2.5, 2.5, 2}, // stored rounded half to even
        {std::nan(""), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        double value = c.given;
        gauge.Set_Value(value);
        EXPECT_EQ(value, c.written_back);
        EXPECT_EQ(gauge.Value(), c.stored);
    }
    gauge.Set_Value(int16_t{9}); // a literal is accepted too, nothing to write back
    EXPECT_EQ(gauge.Value(), 1);
}

TEST_F(Strip_Gauge_Test, TheStripCopiesTheScaleUnscaledValueTimesUnitWide)
{
    gauge.Set_Max(10);
    gauge.Set_Value(3); // unit 480 twips: 1440 twips, 96 pixels
    EXPECT_EQ(Strip_Width(), 96);
    const QImage& image = gauge.Graph()->Image();
    const QImage& scale = User_Temp::Scale_Image();
    for (int x : {0, 50, 95})
        EXPECT_EQ(image.pixel(x, 5), scale.pixel(x, 5)) << x;
    EXPECT_EQ(image.pixelColor(0, 0), QColor(18, 88, 160));
    // The stored scale is 25 pixels high; below it the area stays white.
    EXPECT_EQ(image.pixelColor(10, 26), QColor(Qt::white));

    gauge.Set_Value(1); // the strip shrinks: the area is cleared first
    EXPECT_EQ(Strip_Width(), 32);
}

TEST_F(Strip_Gauge_Test, TheScaleRunsFromBlueToRedAndAFullStripStopsAtItsEnd)
{
    const QImage& scale = User_Temp::Scale_Image();
    ASSERT_EQ(scale.size(), QSize(200, 25));
    EXPECT_EQ(scale.pixelColor(0, 12), QColor(18, 88, 160));
    EXPECT_EQ(scale.pixelColor(199, 12), QColor(198, 56, 56));

    gauge.Set_Max(1);
    gauge.Set_Value(1); // 4800 twips asked, 200 pixels of scale to give
    EXPECT_EQ(Strip_Width(), 200);
}

TEST_F(Strip_Gauge_Test, AValueBeforeAnyMaximumShowsAnEmptyGauge)
{
    double value = 4;
    gauge.Set_Value(value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Strip_Width(), 0);
}
