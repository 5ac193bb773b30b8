#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/key_state.h"

namespace {

class Key_State_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Key_State::Install();
        Key_State::Release_All();
        window_.resize(200, 100);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    void TearDown() override { Key_State::Release_All(); }

    QWidget window_;
};

TEST_F(Key_State_Test, Presses_And_Releases_Are_Recorded)
{
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_S));
    QTest::keyPress(&window_, Qt::Key_S);
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_S));
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_F));
    QTest::keyPress(&window_, Qt::Key_F);
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_F));
    QTest::keyRelease(&window_, Qt::Key_S);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_S));
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_F));
    QTest::keyRelease(&window_, Qt::Key_F);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_F));
}

TEST_F(Key_State_Test, Modifier_Keys_Are_Tracked_From_Their_Own_Events)
{
    QTest::keyPress(&window_, Qt::Key_Control);
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_Control));
    QTest::keyClick(&window_, Qt::Key_S, Qt::ShiftModifier); // QTest presses and releases Shift too
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_Shift));
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_S));
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_Control));
    QTest::keyRelease(&window_, Qt::Key_Control);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_Control));
}

TEST_F(Key_State_Test, Keys_Typed_Into_A_Text_Field_Count)
{
    QLineEdit field(&window_);
    field.show();
    field.setFocus();
    QTest::keyPress(&field, Qt::Key_P);
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_P));
    EXPECT_EQ(field.text(), "p");
    QTest::keyRelease(&field, Qt::Key_P);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_P));
}

TEST_F(Key_State_Test, Auto_Repeat_Does_Not_Release_A_Held_Key)
{
    QTest::keyPress(&window_, Qt::Key_L);
    // The system repeats a held key as release and press pairs marked auto-repeat.
    QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_L, Qt::NoModifier, "l", true);
    QApplication::sendEvent(&window_, &repeat_release);
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_L));
    QKeyEvent repeat_press(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, "l", true);
    QApplication::sendEvent(&window_, &repeat_press);
    QTest::keyRelease(&window_, Qt::Key_L);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_L));

    // An auto-repeat press alone does not make a key down.
    QApplication::sendEvent(&window_, &repeat_press);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_L));
}

TEST_F(Key_State_Test, A_Tap_Between_Two_Polls_Is_Seen_Once)
{
    Key_State::Start_New_Poll();
    QTest::keyClick(&window_, Qt::Key_M); // pressed and released before the poll
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_M));
    EXPECT_TRUE(Key_State::Was_Down(Qt::Key_M));
    EXPECT_FALSE(Key_State::Was_Down(Qt::Key_F));
    Key_State::Start_New_Poll();
    EXPECT_FALSE(Key_State::Was_Down(Qt::Key_M));

    // A held key is seen at every poll until it is released.
    QTest::keyPress(&window_, Qt::Key_F);
    Key_State::Start_New_Poll();
    EXPECT_TRUE(Key_State::Was_Down(Qt::Key_F));
    QTest::keyRelease(&window_, Qt::Key_F);
    Key_State::Start_New_Poll();
    EXPECT_FALSE(Key_State::Was_Down(Qt::Key_F));

    // Auto-repeat is no new press, and deactivation forgets taps too.
    QKeyEvent repeat_press(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, "l", true);
    QApplication::sendEvent(&window_, &repeat_press);
    EXPECT_FALSE(Key_State::Was_Down(Qt::Key_L));
    QTest::keyClick(&window_, Qt::Key_S);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(Key_State::Was_Down(Qt::Key_S));
}

TEST_F(Key_State_Test, Deactivating_The_Program_Releases_Every_Key)
{
    QTest::keyPress(&window_, Qt::Key_X);
    QTest::keyPress(&window_, Qt::Key_Control);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_X));
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_Control));
    // The release that arrives later changes nothing.
    QTest::keyRelease(&window_, Qt::Key_X);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_X));
}

// While the focus moves, X may send a release to a window that has gone or
// that a modal box blocks, and Qt drops it. A key held across the move must
// not read as held for good: the next press of another key lets it go, and
// the key's own next press is a new one.
TEST_F(Key_State_Test, A_Key_Held_While_The_Focus_Moved_Goes_At_The_Next_Press)
{
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));

    QTest::keyPress(&window_, Qt::Key_F);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_F)) << "its release may still come";
    QTest::keyPress(&other, Qt::Key_Up);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_F));
    QTest::keyRelease(&other, Qt::Key_Up);
    QTest::keyPress(&other, Qt::Key_F);
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_F));
    EXPECT_GT(Key_State::Press_Order(Qt::Key_F), Key_State::Press_Order(Qt::Key_Up));
    QTest::keyRelease(&other, Qt::Key_F);

    // Pressed again after the move, the key itself is a new press.
    QTest::keyPress(&other, Qt::Key_S);
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    const uint64_t first = Key_State::Press_Order(Qt::Key_S);
    QTest::keyPress(&window_, Qt::Key_S);
    EXPECT_GT(Key_State::Press_Order(Qt::Key_S), first);
    QTest::keyRelease(&window_, Qt::Key_S);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_S));

    // A modal box takes the focus: a modifier still held shows in the next
    // press, one whose release was lost does not.
    QTest::keyPress(&window_, Qt::Key_Control);
    QDialog modal(&window_);
    modal.setModal(true);
    modal.show();
    modal.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == modal.windowHandle(); }));
    QKeyEvent with_control(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier); // QTest would press Ctrl itself
    QApplication::sendEvent(&modal, &with_control);
    EXPECT_TRUE(Key_State::Is_Down(Qt::Key_Control));
    window_.windowHandle()->requestActivate();
    modal.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window_.windowHandle(); }));
    QTest::keyClick(&window_, Qt::Key_B);
    EXPECT_FALSE(Key_State::Is_Down(Qt::Key_Control));
}

TEST_F(Key_State_Test, The_Active_Window_Is_Qt_Own)
{
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    EXPECT_EQ(Key_State::Active_Window(), &window_);
}

} // namespace
