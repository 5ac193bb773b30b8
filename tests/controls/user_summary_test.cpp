/*
 * Checks a text viewer whose text box is as tall as its lines and is moved upwards behind a 100
 * pixel high control. The box's y is the negative of the scroll position, so keys and scroll bar
 * are both judged by Text_Top(). Expected sizes are computed from Line_Height(), because the font
 * decides it.
 */
#include <gtest/gtest.h>
#include <QScrollBar>
#include <QTest>

#include "controls/user_summary.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

class Summary_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        summary.resize(300, 100);
        summary.show();
    }
    // The lines are joined without a trailing break, so the text has exactly count lines.
    static QString Lines(int count)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("Line %1 of the summary").arg(i);
        return lines.join(QStringLiteral("\r\n"));
    }
    void Press(Qt::Key key) { QTest::keyClick(&summary, key); }
    int Text_Top() const { return summary.Text_Box()->y(); }
    // Whether anything but the background was printed in the row.
    bool Printed(int row) const
    {
        const QImage& image = summary.Text_Box()->Image();
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, row) != System_Window_Color())
                return true;
        return false;
    }
    User_Summary summary;
};

} // namespace

TEST_F(Summary_Test, ALongTextIsPrintedAndScrolledALineAtATimeWithinItsMaximum)
{
    summary.Show_Summary(Lines(20));
    const int line = summary.Line_Height();
    ASSERT_GT(line, 0);
    const QRect text = summary.Text_Box()->geometry();
    const int bar = summary.Scroll_Bar()->width();
    // The text starts 10 pixels in and ends where the scroll bar begins.
    EXPECT_EQ(text, QRect(10, 0, 300 - bar - 10, 20 * line));
    EXPECT_EQ(summary.Scroll_Bar()->geometry(), QRect(300 - bar, 0, bar, 100));
    EXPECT_EQ(summary.Scroll_Max(), 20 * line - 100);
    EXPECT_EQ(summary.Scroll_Bar()->singleStep(), line);
    EXPECT_TRUE(Printed(line / 2));
    // Half a line into the twentieth line: the last line must be painted too, not just given room.
    EXPECT_TRUE(Printed(19 * line + line / 2));

    Press(Qt::Key_Down);
    EXPECT_EQ(Text_Top(), -line);
    Press(Qt::Key_Up);
    Press(Qt::Key_Up); // not above the first line
    EXPECT_EQ(Text_Top(), 0);
    // 25 steps are more than the 20 lines, so the last ones must stop at the maximum, which need
    // not be a multiple of the line height.
    for (int i = 0; i < 25; ++i)
        Press(Qt::Key_Down); // not past the maximum
    EXPECT_EQ(Text_Top(), -summary.Scroll_Max());

    // The bar moves the text too, and a new text starts again at its first line.
    summary.Scroll_Bar()->setValue(7);
    EXPECT_EQ(Text_Top(), -7);
    summary.Show_Summary(Lines(3));
    EXPECT_EQ(Text_Top(), 0);
    EXPECT_EQ(summary.Text_Box()->height(), 3 * line);
}

TEST_F(Summary_Test, AShortTextHasANegativeMaximumSoDownMovesItDown)
{
    summary.Show_Summary(Lines(2));
    const int line = summary.Line_Height();
    const int difference = 100 - 2 * line;
    ASSERT_GT(difference, 0);
    // With a line height of 16, two lines take 32 pixels and the maximum is 32 - 100 = -68. Down
    // then puts the text at +68.
    EXPECT_EQ(summary.Scroll_Max(), -difference);
    Press(Qt::Key_Down);
    EXPECT_EQ(Text_Top(), difference);
    Press(Qt::Key_Up); // Up goes back no further than the minimum 0
    EXPECT_EQ(Text_Top(), 0);
}

TEST_F(Summary_Test, KeysReachTheControlBeforeTheScrollBarAndOtherKeysDoNothing)
{
    summary.Show_Summary(Lines(20));
    // QScrollBar would also step on Down by itself, so the text would move twice if both handled
    // the key.
    QTest::keyClick(summary.Scroll_Bar(), Qt::Key_Down);
    EXPECT_EQ(Text_Top(), -summary.Line_Height()); // one step, not two
    Press(Qt::Key_PageDown);
    Press(Qt::Key_A);
    EXPECT_EQ(Text_Top(), -summary.Line_Height());
}

TEST_F(Summary_Test, AVeryLongTextIsDrawnOnlyUpToTheHeightLimit)
{
    summary.Show_Summary(Lines(5000));
    EXPECT_EQ(summary.Text_Box()->height(), User_Summary::Text_Height_Limit);
    EXPECT_EQ(summary.Scroll_Max(), User_Summary::Text_Height_Limit - 100);
}
