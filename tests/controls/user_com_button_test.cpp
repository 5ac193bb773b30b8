/*
 * Drives a User_com_Button through direct calls and synthetic mouse and key events, and reads its
 * look back from one corner pixel of its painted image. The fixture gives it a white normal look
 * and a green pressed look, next to a line edit whose job is to take the focus away. Look,
 * Button_Status and the ButtonClick signal are checked separately, because they can change
 * independently: a status can be set without a click, and a push button clicks without changing
 * its status.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "controls/user_com_button.h"
#include "platform/vb_color.h"

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Green = 0xC0FFC0;
// Red is in the low byte of these colour numbers, so 0xFF0000 is blue, not red. White and the pale
// green read the same in either byte order.
constexpr uint32_t Blue = 0xFF0000;

class Command_Button_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 100);
        // The host is the Qt parent of both children and deletes them, so the raw pointers need no
        // clean-up of their own.
        button = new User_com_Button(&host);
        button->setGeometry(10, 10, 200, 24);
        other = new QLineEdit(&host);
        other->setGeometry(10, 50, 100, 20);
        // A child of a hidden window cannot take the keyboard focus, which several tests move
        // between the two children.
        host.show();
        button->Set_BackColor(White);
        button->Set_ForeColor(0);
        button->Set_Press_BackColor(Green);
        button->Set_Press_ForeColor(0);
        button->Set_Text(QStringLiteral("(1) Auto Follow RPM"));
    }
    // The look shows in the corner, where no text is.
    QColor Corner() const { return button->Image().pixelColor(1, 1); }

    QWidget host;
    User_com_Button* button = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(Command_Button_Test, AStickyButtonTogglesOnEachReleaseAndRaisesClickBothTimes)
{
    button->Set_Button_Sticky();
    QSignalSpy clicks(button, &User_com_Button::ButtonClick);
    // Click() counts as a whole click without any mouse event, so it gives the first of the two
    // signals counted below.
    button->Click();
    EXPECT_TRUE(button->Button_Status);
    EXPECT_EQ(Corner(), Vb_Color(Green));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->Button_Status);
    EXPECT_EQ(Corner(), Vb_Color(White));
    EXPECT_EQ(clicks.count(), 2);

    // A double click is two releases: the toggle goes round twice.
    const QPointF at(20, 10);
    // Qt sends MouseButtonDblClick in place of the second press, so a button that handled plain
    // presses alone would miss half of the sequence. The status goes false, true, false and the
    // click count from 2 to 4.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // The last but one argument is the set of buttons still held after the event: none for a
        // release, although the left button caused it.
        QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
    EXPECT_EQ(clicks.count(), 4);
    EXPECT_FALSE(button->Button_Status);
}

TEST_F(Command_Button_Test, ThePressColourIsUsedFromTheNextPressedLookOnly)
{
    button->Set_Press_BackColor(Blue);
    EXPECT_EQ(Corner(), Vb_Color(White)); // no repaint
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(Corner(), Vb_Color(Blue)); // the mouse press shows the pressed look at once
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(Corner(), Vb_Color(White)); // a push button returns to normal
}

TEST_F(Command_Button_Test, SettingTheStatusPaintsWithoutAnEvent)
{
    QSignalSpy clicks(button, &User_com_Button::ButtonClick);
    button->Set_Button_Status(true);
    EXPECT_EQ(Corner(), Vb_Color(Green));
    EXPECT_EQ(clicks.count(), 0);
    // The status is still true here, yet a push button's click ends on the normal look: the look
    // follows the click, not the status.
    button->Click();
    EXPECT_EQ(Corner(), Vb_Color(White));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(button->Button_Status); // a push button leaves the status alone

    button->Enable_Highlight();
    // With the highlight on, the same click ends on the system highlight colour instead of white.
    button->Click();
    EXPECT_EQ(Corner(), System_Highlight_Color());
}

TEST_F(Command_Button_Test, LosingTheFocusRepaintsOnlyWithTheHighlightOn)
{
    button->Set_Button_Sticky();
    // Set_Focus() paints the highlight colour even though Enable_Highlight() has not been called.
    button->Set_Focus();
    EXPECT_EQ(Corner(), System_Highlight_Color());
    button->Click(); // pressed
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Corner(), Vb_Color(Green)); // keeps the pressed look

    // Set_Focus() paints the highlight over the pressed look. With the highlight off, losing the
    // focus triggers no repaint, so that colour stays.
    button->Set_Focus();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Corner(), System_Highlight_Color()); // kept until the next paint

    button->Enable_Highlight();
    button->Set_Focus();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Corner(), Vb_Color(White));
}

TEST_F(Command_Button_Test, LeftAlignedTextStartsFivePixelsInWhateverTheWidth)
{
    for (int width : {200, 320}) {
        // The second width exceeds the 300 pixel host, which does not matter because the painted
        // image is read, not the screen.
        button->resize(width, 24);
        button->Set_Text(QStringLiteral("(A) Mapping Ranges "));
        const QImage image = button->Image();
        // Stays -1 if no text was painted, which then fails the lower bound. The break leaves just
        // the inner loop; the outer condition ends the scan at the first column with ink.
        int first = -1;
        for (int x = 0; x < image.width() && first < 0; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != Vb_Color(White)) {
                    first = x;
                    break;
                }
        EXPECT_GE(first, 5) << width;
        EXPECT_LE(first, 7) << width; // the first glyph's side bearing
    }
    // Centred: the text moves inwards.
    button->Set_Alignment(1);
    // The control is still 320 pixels wide from the loop, so one centred glyph lies near column
    // 160 and the first 60 columns are blank. Left-aligned it would leave ink at about column 5.
    button->Set_Text(QStringLiteral("x"));
    const QImage image = button->Image();
    bool left_blank = true;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < image.height(); ++y)
            left_blank = left_blank && image.pixelColor(x, y) == Vb_Color(White);
    EXPECT_TRUE(left_blank);
}

TEST_F(Command_Button_Test, EnterPressesUntilReleasedAndArrowsRaiseTheirExits)
{
    button->setFocus();
    QSignalSpy clicks(button, &User_com_Button::ButtonClick);
    QTest::keyPress(button, Qt::Key_Return);
    EXPECT_EQ(Corner(), Vb_Color(Green));
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(Corner(), Vb_Color(White));

    QSignalSpy left(button, &User_com_Button::ExitLeft);
    QSignalSpy right(button, &User_com_Button::ExitRight);
    QSignalSpy up(button, &User_com_Button::ExitUp);
    QSignalSpy down(button, &User_com_Button::ExitDown);
    // The pressed look is forced first so that the arrow key has something to undo: green must
    // turn white.
    button->Set_Button_Status(true);
    QTest::keyClick(button, Qt::Key_Left);
    EXPECT_EQ(Corner(), Vb_Color(White)); // normal look before the event
    QTest::keyClick(button, Qt::Key_Right);
    QTest::keyClick(button, Qt::Key_Up);
    QTest::keyClick(button, Qt::Key_Down);
    QTest::keyClick(button, Qt::Key_A); // nothing
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(Command_Button_Test, StoresTheAspectAndStartsAsAPushButton)
{
    User_com_Button fresh;
    EXPECT_FALSE(fresh.Sticky());
    EXPECT_FALSE(fresh.Button_Status);
    fresh.Set_Aspect(1);
    EXPECT_EQ(fresh.Aspect(), 1);
    fresh.Set_Button_Sticky();
    // Sticky is switched on before this call, so the false below comes from the switch back and
    // not from the initial state.
    fresh.Set_Button_Normal();
    EXPECT_FALSE(fresh.Sticky());
}

TEST_F(Command_Button_Test, OnlyTheReleaseOfAnEnterPressedHereClicks)
{
    // The Enter that closed a message box comes up over the button that has
    // the focus now: it was pressed elsewhere and clicks nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // On a sticky button a stray click would show in the status and the look as well as in the
    // signal count.
    button->Set_Button_Sticky();
    button->setFocus();
    QSignalSpy clicks(button, &User_com_Button::ButtonClick);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyRelease(button, key);
        EXPECT_EQ(clicks.count(), 0) << key;
        EXPECT_FALSE(button->Button_Status) << key;
        EXPECT_EQ(Corner(), Vb_Color(White)) << key;
    }

    // Pressed on another control, let go over this one.
    other->setFocus();
    QTest::keyPress(other, Qt::Key_Return);
    button->setFocus();
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);

    // Pressed here, the focus leaves while it is held: the press is given up.
    QTest::keyPress(button, Qt::Key_Return);
    EXPECT_EQ(Corner(), Vb_Color(Green));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Corner(), Vb_Color(White));
    // Getting the focus back does not revive the press that was given up, so the release that
    // follows is an orphan.
    button->setFocus();
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);

    // Held on from elsewhere: its repeats reach this button, its release clicks nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    other->setFocus();
    QTest::keyPress(other, Qt::Key_Return);
    button->setFocus();
    // Sent by hand because the event must carry the auto-repeat flag, its last argument. A repeat
    // must not count as a press made on this button.
    QApplication::sendEvent(button, &repeat);
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);

    // A whole press and release here still clicks, once.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(button->Button_Status);
    // The click above used up its press, so a second release finds none and the count stays at 1.
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
}
