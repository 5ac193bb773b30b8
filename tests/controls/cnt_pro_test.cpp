/*
 * Checks how a progress bar turns a value and a maximum into the width of its filled part, on a
 * real widget. Tests go through Set, which passes a value to the control and returns it as
 * clamped, then compare the bar's geometry or grabbed pixels. Geometry is recomputed only when a
 * value is set, so a test that changes the maximum or the size must set a value before it expects
 * a new width.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "controls/cnt_pro.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// A single border takes 2 pixels on each side: 303 wide holds a box of 299.
constexpr int Border = 2;

// GoogleTest builds a new fixture for each test, so every test starts with no maximum set.
class Progress_Bar_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        pro.resize(299 + 2 * Border, 20 + 2 * Border);
        pro.show();
        // A fatal failure here skips the test body, whose expected widths all assume an inner
        // width of 299.
        ASSERT_EQ(pro.Box()->contentsRect().width(), 299);
    }
    int Bar_Width() const { return pro.Bar()->width(); }
    // The parameter is a local copy that Set_Value can overwrite, which lets tests pass literals.
    int32_t Set(int32_t value)
    {
        pro.Set_Value(value);
        return value; // what the caller's variable holds afterwards
    }
    cnt_Pro pro;
};

} // namespace

TEST_F(Progress_Bar_Test, AValueBeforeAnyMaximumIsClampedToZeroAndTheMaximumBecomesOne)
{
    EXPECT_EQ(Set(7), 0);
    EXPECT_EQ(pro.Value, 0);
    EXPECT_EQ(pro.Max, 1);
    EXPECT_EQ(Bar_Width(), 0);
    EXPECT_EQ(Set(1), 1); // the stored 1 is now the full scale
    EXPECT_EQ(Bar_Width(), 299);
}

TEST_F(Progress_Bar_Test, AZeroMaximumClampsToZeroThenOneFillsTheBox)
{
    // The 5 is clamped against the old maximum of 0 before that maximum becomes 1; in the other
    // order the result would be 1.
    pro.Set_Max(0);
    EXPECT_EQ(Set(5), 0);
    EXPECT_EQ(Bar_Width(), 0);
    EXPECT_EQ(pro.Max, 1);
    EXPECT_EQ(Set(1), 1);
    EXPECT_EQ(Bar_Width(), 299);
}

TEST_F(Progress_Bar_Test, OutOfRangeValuesAreWrittenBackClamped)
{
    pro.Set_Max(10);
    EXPECT_EQ(Set(-3), 0);
    EXPECT_EQ(Bar_Width(), 0);
    EXPECT_EQ(Set(11), 10);
    EXPECT_EQ(pro.Value, 10);
    EXPECT_EQ(Bar_Width(), 299);
    EXPECT_EQ(Set(INT32_MIN), 0);
    EXPECT_EQ(Set(INT32_MAX), 10);
}

TEST_F(Progress_Bar_Test, WidthRoundsHalfToEven)
{
    struct Case {
        int inner;
        int32_t max;
        int32_t value;
        int width;
    };
    const Case cases[] = {
        {299, 2048, 1024, 150}, // 149.5 goes to the even 150
        {299, 2048, 1, 0},      // 0.146 rounds to nothing
        {299, 2048, 2048, 299},
        {100, 8, 1, 12},        // 12.5 goes to 12
        {100, 8, 3, 38},        // 37.5 goes to 38
        {299, 5, 3, 179},
        {299, 3, 1, 100},       // 99.666... in single precision
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inner << " / " << c.max << " * " << c.value);
        // Size and maximum come first because the width is worked out from both when the value is
        // set.
        pro.resize(c.inner + 2 * Border, pro.height());
        pro.Set_Max(c.max);
        EXPECT_EQ(Set(c.value), c.value);
        EXPECT_EQ(Bar_Width(), c.width);
        EXPECT_EQ(pro.Bar()->geometry().topLeft(), QPoint(Border, Border));
        EXPECT_EQ(pro.Bar()->height(), 20);
    }
}

TEST_F(Progress_Bar_Test, SetMaxAndResizeLeaveTheBarUntilTheNextValue)
{
    pro.Set_Max(2048);
    Set(1024);
    ASSERT_EQ(Bar_Width(), 150);

    pro.Set_Max(1024);
    EXPECT_EQ(Bar_Width(), 150);
    EXPECT_EQ(pro.Value, 1024);

    pro.resize(399 + 2 * Border, 30 + 2 * Border);
    EXPECT_EQ(pro.Box()->geometry(), QRect(0, 0, 403, 34)); // the box follows the control
    EXPECT_EQ(Bar_Width(), 150);
    EXPECT_EQ(pro.Bar()->height(), 20);

    // This call picks up both the new maximum and the new box size.
    Set(512);
    EXPECT_EQ(Bar_Width(), 200); // 399 / 1024 * 512 = 199.5
    EXPECT_EQ(pro.Bar()->height(), 30);
}

TEST_F(Progress_Bar_Test, TheBarShowsItsColourOverTheWindowColour)
{
    const QImage before = pro.grab().toImage();
    const QPoint inside(Border + 10, Border + 10);
    EXPECT_EQ(before.pixelColor(inside), System_Window_Color());

    pro.Set_Max(4);
    // 299 / 4 * 2 = 149.5 goes to 150, so the bar covers inner columns 0 to 149.
    Set(2);
    QImage shot = pro.grab().toImage();
    EXPECT_EQ(shot.pixelColor(inside), QColor(Qt::black)); // black until a colour is set

    pro.Set_Color(Vb_Rgb(150, 150, 170));
    Set(2);
    shot = pro.grab().toImage();
    EXPECT_EQ(shot.pixelColor(inside), QColor(150, 150, 170));
    EXPECT_EQ(shot.pixelColor(Border + 149, Border + 19), QColor(150, 150, 170)); // bottom right of 150 x 20
    EXPECT_EQ(shot.pixelColor(Border + 150, Border + 10), System_Window_Color());

    // No value is set after this: a new colour shows at once, unlike a new maximum.
    pro.Set_Color(QColor(Qt::red));
    shot = pro.grab().toImage();
    EXPECT_EQ(shot.pixelColor(inside), QColor(Qt::red));
}
