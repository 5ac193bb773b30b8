/*
 * Drives a gauge whose colour scale is hidden by a cover that slides right as the value grows. The
 * fixture gives a track 200 pixels wide and a maximum of 100, so one unit uncovers two pixels. The
 * tests then read the cover's x, the caption and the caption's colour. Set_Value skips a value
 * equal to the last one it handled, so the order of Set_Value, Set_Max and Set_Pic decides what is
 * drawn.
 */
#include <gtest/gtest.h>
#include <QLabel>

#include "controls/disp_panel.h"
#include "core/picture_store.h"
#include "platform/picture_box.h"

namespace {

class Track_Gauge_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(200, 100);
        panel.show();
        panel.Set_Name(QStringLiteral("MAP"));
        panel.Set_Ext(QStringLiteral(" kPa"));
        panel.Set_Max(100);
        panel.Set_Pic(0);
    }
    // The cover's left edge equals the width of scale showing: 0 hides it, 200 clears the track.
    int Cover_X() const { return panel.Cover()->x(); }
    QString Text() const { return panel.Value_Label()->text(); }
    QColor Text_Color() const { return panel.Value_Label()->palette().color(QPalette::WindowText); }
    // Samples the middle row. x must stay within 0 to 199 here, as QImage has no valid colour
    // outside its bounds.
    QColor Track_Pixel(int x) const { return panel.Track()->Image().pixelColor(x, panel.Track()->height() / 2); }
    Disp_Panel panel;
};

} // namespace

TEST_F(Track_Gauge_Test, TheLayoutPutsTheTrackUnderTheLabelsFullyUncovered)
{
    EXPECT_EQ(panel.Name_Label()->geometry(), QRect(3, 2, 100, 85));
    EXPECT_EQ(panel.Value_Label()->geometry(), QRect(100, 0, 100, 85));
    EXPECT_EQ(panel.Track()->geometry(), QRect(0, 85, 200, 15));
    EXPECT_EQ(panel.Name_Label()->text(), "MAP");
    // Set_Pic covered the scale; a new layout uncovers it until the next value.
    EXPECT_EQ(Cover_X(), 0);
    // The height has to differ, because Qt sends no resize event for an unchanged size.
    panel.resize(200, 101);
    EXPECT_EQ(Cover_X(), 200);
    EXPECT_EQ(panel.Cover()->size(), panel.Track()->size());
}

TEST_F(Track_Gauge_Test, AValueUncoversTheScaleAndTakesItsColour)
{
    panel.Set_Value(50);
    EXPECT_EQ(Cover_X(), 100);
    EXPECT_EQ(Text(), "50 kPa");
    // With the cover at 100, column 99 is the last one showing and lends the text its colour.
    EXPECT_EQ(Text_Color(), Track_Pixel(99));
    EXPECT_NE(Text_Color(), QColor(Qt::white));

    struct Case {
        double value;
        int cover;
        QString text;
    };
    const Case cases[] = {
        {0, 0, "0 kPa"},
        {-20, 0, "-20 kPa"},
        {0.2, 0, "0.2 kPa"},   // 0.4 pixel rounds to nothing
        {12.5, 25, "12.5 kPa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        panel.Set_Value(c.value);
        EXPECT_EQ(Cover_X(), c.cover);
        EXPECT_EQ(Text(), c.text);
        // 12.5 gives cover 25 and the colour of column 24. At cover 0 no column shows, so the text
        // is white.
        EXPECT_EQ(Text_Color(), c.cover > 0 ? Track_Pixel(c.cover - 1) : QColor(Qt::white));
    }

    // Past the maximum the whole scale shows and the text takes its end colour.
    panel.Set_Value(150);
    // 150 / 100 * 200 = 300: the cover may run past the track, but the column sampled for the
    // colour stops at 199.
    EXPECT_EQ(Cover_X(), 300);
    EXPECT_EQ(Text_Color(), Track_Pixel(199));
}

TEST_F(Track_Gauge_Test, TheSameValueIsDrawnOnceUntilTheScaleIsSetAgain)
{
    panel.Set_Value(50);
    panel.Set_Max(200);
    panel.Set_Value(50); // unchanged: still drawn for the old maximum
    EXPECT_EQ(Cover_X(), 100);

    panel.Set_Pic(1);
    EXPECT_EQ(Cover_X(), 0);
    EXPECT_EQ(Text(), "...");
    panel.Set_Value(-1000); // the value Set_Pic left: nothing drawn
    EXPECT_EQ(Text(), "...");
    panel.Set_Value(50);
    // The maximum of 200 takes effect with this draw: 50 / 200 * 200 = 50.
    EXPECT_EQ(Cover_X(), 50);
    EXPECT_EQ(Text(), "50 kPa");
}

TEST_F(Track_Gauge_Test, ATextCoversTheScaleInWhiteAndTheNextValueIsDrawnWhateverItIs)
{
    panel.Set_Value(50);
    panel.Set_Value(50, QStringLiteral("Off"));
    EXPECT_EQ(Cover_X(), 0);
    EXPECT_EQ(Text(), "Off");
    EXPECT_EQ(Text_Color(), QColor(Qt::white));
    // The same number as before the text, yet it is drawn: a text in between ends the match with
    // the earlier value.
    panel.Set_Value(50);
    EXPECT_EQ(Cover_X(), 100);
}

TEST_F(Track_Gauge_Test, AZeroMaximumShowsNoScaleAndWhiteText)
{
    panel.Set_Max(0);
    panel.Set_Value(40);
    EXPECT_EQ(Cover_X(), 0);
    EXPECT_EQ(Text(), "40 kPa");
    EXPECT_EQ(Text_Color(), QColor(Qt::white));
}

TEST_F(Track_Gauge_Test, EachScaleNumberPaintsItsStoredScaleAndOthersLeaveTheTrack)
{
    // pic_Danger is green at the left and red at the right.
    EXPECT_GT(Track_Pixel(0).green(), Track_Pixel(0).red());
    EXPECT_GT(Track_Pixel(199).red(), Track_Pixel(199).green());

    // The position in this array is the number handed to Set_Pic.
    const Picture_Id ids[] = {Picture_Id::pic_Danger, Picture_Id::pic_Temperature_Inv, Picture_Id::pic_Voltage,
                              Picture_Id::pic_AFR};
    for (int16_t number = 0; number < 4; ++number) {
        SCOPED_TRACE(number);
        panel.Set_Pic(number);
        const QImage& stored = Stored_Picture(ids[number]);
        const QImage expected = stored.scaled(panel.Track()->size());
        const QColor shown = Track_Pixel(100);
        const QColor want = expected.pixelColor(100, panel.Track()->height() / 2);
        // Stretching may sample a neighbouring column of the smooth scale.
        EXPECT_NEAR(shown.red(), want.red(), 4);
        EXPECT_NEAR(shown.green(), want.green(), 4);
        EXPECT_NEAR(shown.blue(), want.blue(), 4);
    }
    const QImage before = panel.Track()->Image();
    for (int16_t number : {int16_t{4}, int16_t{-1}}) {
        // Moves the cover to 100 and replaces the dots first, so the checks below prove that an
        // unknown number still resets both.
        panel.Set_Value(50);
        panel.Set_Pic(number);
        EXPECT_EQ(panel.Track()->Image(), before);
        EXPECT_EQ(Text(), "...");
        EXPECT_EQ(Cover_X(), 0);
    }
}
