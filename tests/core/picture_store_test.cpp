/*
 * Checks the built-in pictures by their size, a few telling pixels and the order of the scan
 * animation. Stored_Picture hands out a reference to one kept image per id, and Scan_Picture turns
 * a running phase number into one of four ids, so a caller can count on without resetting. Colours
 * are tested by their strongest channel, which leaves room to change the exact shades.
 */
#include <gtest/gtest.h>
#include <climits>
#include <QColor>

#include "core/picture_store.h"

TEST(Picture_Store, EveryPictureHasItsSizeInPixels)
{
    struct Entry {
        Picture_Id id;
        int width;
        int height;
    };
    const Entry entries[] = {
        {Picture_Id::pic_Norm, 26, 11},         {Picture_Id::pic_Sel, 26, 11},
        {Picture_Id::pic_Engine, 26, 11},       {Picture_Id::pic_engine_bar, 12, 12},
        {Picture_Id::Pic_Gear, 21, 11},         {Picture_Id::Pic_Bar_Load, 29, 11},
        {Picture_Id::Pic_Bar_Fuel, 9, 27},      {Picture_Id::pic_bar_afr, 9, 27},
        {Picture_Id::pic_Danger, 202, 3},       {Picture_Id::pic_Temperature_Inv, 202, 3},
        {Picture_Id::pic_Voltage, 202, 3},      {Picture_Id::pic_AFR, 202, 3},
        {Picture_Id::pic_Success, 22, 22},      {Picture_Id::pic_Fail, 22, 22},
        {Picture_Id::pic_Scan_1, 22, 22},       {Picture_Id::pic_Scan_2, 22, 22},
        {Picture_Id::pic_Scan_3, 22, 22},       {Picture_Id::pic_Scan_4, 22, 22},
        {Picture_Id::pic_OffLine, 22, 22},      {Picture_Id::pic_mnuSPlug, 14, 14},
        {Picture_Id::pic_mnuING, 14, 14},
    };
    // A picture added to the store without a row here fails at this point, before any size is
    // compared.
    ASSERT_EQ(std::size(entries), static_cast<size_t>(Picture_Count));
    for (const Entry& entry : entries) {
        SCOPED_TRACE(static_cast<int>(entry.id));
        const QImage& picture = Stored_Picture(entry.id);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(entry.width, entry.height));
        EXPECT_EQ(&Stored_Picture(entry.id), &picture); // drawn once, kept
    }
    // The four scan phases differ, so showing them in turn moves.
    for (int phase = 2; phase <= 4; ++phase)
        EXPECT_NE(Stored_Picture(Scan_Picture(phase)), Stored_Picture(Scan_Picture(phase - 1)));
    // Picture_Count is one past the last id; an id out of range yields a null image.
    EXPECT_TRUE(Stored_Picture(static_cast<Picture_Id>(Picture_Count)).isNull());
}

TEST(Picture_Store, SelectedBarIsYellowAndScalesRunTheirWay)
{
    const QImage& selected = Stored_Picture(Picture_Id::pic_Sel);
    EXPECT_EQ(selected.pixelColor(selected.width() / 2, selected.height() / 2), QColor(Qt::yellow));

    // The scales are 202 by 3 pixels, so this samples the middle row at columns 0 and 201.
    const auto ends = [](Picture_Id id) {
        const QImage& scale = Stored_Picture(id);
        const QColor left = scale.pixelColor(0, 1);
        const QColor right = scale.pixelColor(scale.width() - 1, 1);
        return std::make_pair(left, right);
    };
    // Red must beat both others strictly. On a tie of red and green, as in pure yellow, the answer
    // is g; equal green and blue give b.
    const auto dominant = [](const QColor& c) {
        if (c.red() > c.green() && c.red() > c.blue())
            return 'r';
        return c.green() > c.blue() ? 'g' : 'b';
    };
    const auto danger = ends(Picture_Id::pic_Danger);
    EXPECT_EQ(dominant(danger.first), 'g');
    EXPECT_EQ(dominant(danger.second), 'r');
    const auto temperature = ends(Picture_Id::pic_Temperature_Inv);
    EXPECT_EQ(dominant(temperature.first), 'b');
    EXPECT_EQ(dominant(temperature.second), 'r');
    const auto afr = ends(Picture_Id::pic_AFR);
    EXPECT_EQ(dominant(afr.first), 'r');
    EXPECT_EQ(dominant(afr.second), 'b');
}

TEST(Picture_Store, ScanPicturesWrapRound)
{
    EXPECT_EQ(Scan_Picture(1), Picture_Id::pic_Scan_1);
    EXPECT_EQ(Scan_Picture(4), Picture_Id::pic_Scan_4);
    EXPECT_EQ(Scan_Picture(5), Picture_Id::pic_Scan_1);
    EXPECT_EQ(Scan_Picture(0), Picture_Id::pic_Scan_4);
    EXPECT_EQ(Scan_Picture(-1), Picture_Id::pic_Scan_3);
    // INT_MIN is a multiple of 4, so it lands on the same picture as phase 0. Subtracting 1 from
    // it first would overflow an int.
    EXPECT_EQ(Scan_Picture(INT_MIN), Picture_Id::pic_Scan_4);
}
