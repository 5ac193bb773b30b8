// The scroll bar on real widgets: its value rules, its arrows and thumb under
// the mouse, the Change events it raises and what it shows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include "controls/cnt_scroll.h"
#include "platform/picture_box.h"
#include "platform/vb_timer.h"

namespace {

// The sunken track takes 2 pixels each side: a bar 448 wide has an inner track of 400.
constexpr int Bar_Width_For_400 = 448;
const QColor Host_Color(10, 200, 30);

class Scroll_Bar_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, Host_Color);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        host.resize(500, 60);
        scroll = new cnt_Scroll(&host);
        scroll->setGeometry(10, 10, Bar_Width_For_400, 20);
        host.show();
        ASSERT_EQ(Track_Width(), 400);
    }

    int Track_Width() const { return scroll->Track()->contentsRect().width(); }
    QRect Thumb() const { return scroll->Thumb()->geometry(); }
    // Step, then maximum, as the log viewer sets the bar up.
    void Set_Up(float step, int32_t max, float value = 0)
    {
        scroll->Set_Step(step);
        scroll->Set_Max(max);
        scroll->Set_Value(value);
    }
    // Mouse events straight to the thumb, at x pixels inside it.
    void Thumb_Event(QEvent::Type type, int x)
    {
        const QPointF at(x, 3);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, scroll->Thumb()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(scroll->Thumb(), &event);
    }
    // Drags the thumb by dx pixels from a grab at x 5 and lets it go.
    void Drag_Thumb(int dx)
    {
        Thumb_Event(QEvent::MouseButtonPress, 5);
        Thumb_Event(QEvent::MouseMove, 5 + dx);
        Thumb_Event(QEvent::MouseButtonRelease, 5 + dx);
    }
    QColor Shown_At(QWidget* part, QPoint at)
    {
        return host.grab().toImage().pixelColor(part->mapTo(&host, at));
    }

    QWidget host;
    cnt_Scroll* scroll = nullptr;
};

} // namespace

TEST_F(Scroll_Bar_Test, SetValueClampsRaisesNoChangeAndGetValueRoundsHalfToEven)
{
    QSignalSpy changes(scroll, &cnt_Scroll::Change);
    Set_Up(1, 900);
    scroll->Set_Value(-5);
    EXPECT_EQ(scroll->Value(), 0.0F);
    scroll->Set_Value(901);
    EXPECT_EQ(scroll->Value(), 900.0F);
    struct Case {
        float value;
        int32_t got;
    };
    for (const Case& c : {Case{2.5F, 2}, Case{3.5F, 4}, Case{0.5F, 0}, Case{899.5F, 900}, Case{12.4F, 12}}) {
        scroll->Set_Value(c.value);
        EXPECT_EQ(scroll->Get_Value(), c.got) << c.value;
    }
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(Scroll_Bar_Test, SetMaxFitsTheStepSoTheMaximumIsAWholeNumberOfSteps)
{
    struct Case {
        float step;
        int32_t max;
        float fitted;
    };
    const Case cases[] = {
        {7, 900, static_cast<float>(900.0 / 129)}, // 128.57... steps round to 129
        {1, 900, 1},
        {4, 900, 4},
        {1000, 900, 900}, // cut to the maximum
        {4, 10, 10.0F / 2}, // 2.5 steps round to the even 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " into " << c.max);
        Set_Up(c.step, c.max);
        EXPECT_EQ(scroll->Step(), c.fitted);
    }
    Set_Up(7, 900);
    EXPECT_EQ(scroll->Get_Step(), 7); // 6.977 rounds to 7
    Set_Up(2.5F, 0);
    EXPECT_EQ(scroll->Get_Step(), 2);
}

TEST_F(Scroll_Bar_Test, PartsShowOnlyWhileStepAndMaximumAreBothSet)
{
    // A new bar stands as laid out until the host sets it up.
    EXPECT_TRUE(scroll->Track()->isVisible());
    EXPECT_TRUE(scroll->Left_Arrow()->isVisible());

    Set_Up(1, 0);
    for (QWidget* part : {static_cast<QWidget*>(scroll->Track()), static_cast<QWidget*>(scroll->Left_Arrow()),
                          static_cast<QWidget*>(scroll->Right_Arrow())})
        EXPECT_FALSE(part->isVisible());
    // Transparent: the host shows through where the bar lies.
    EXPECT_EQ(Shown_At(scroll, QPoint(200, 10)), Host_Color);
    EXPECT_EQ(Shown_At(scroll, QPoint(0, 0)), Host_Color);

    scroll->Set_Max(900);
    EXPECT_TRUE(scroll->Track()->isVisible());
    EXPECT_TRUE(scroll->Right_Arrow()->isVisible());
    EXPECT_NE(Shown_At(scroll, QPoint(0, 0)), Host_Color); // the bar's own background at its edge

    scroll->Set_Step(0);
    EXPECT_FALSE(scroll->Track()->isVisible());
    scroll->Set_Step(3);
    EXPECT_TRUE(scroll->Track()->isVisible());
}

TEST_F(Scroll_Bar_Test, TheThumbIsSizedByTheStepsAndPlacedByTheValue)
{
    struct Case {
        float step;
        int32_t max;
        float value;
        int left;
        int width;
    };
    const Case cases[] = {
        {1, 900, 0, 1, 20},     // 398 / 901 = 0.44, raised to 20
        {1, 900, 450, 190, 20}, // 378 / 900 * 450 + 1
        {1, 900, 900, 379, 20}, // the right end: 400 - 1 - 20
        {1, 4, 2, 160, 80},     // 398 / 5 = 79.6; 318 / 4 * 2 + 1
        {1, 4, 4, 319, 80},
        {10, 30, 10, 100, 100}, // 398 / 4 = 99.5 to the even 100; 298 / 3 + 1 = 100.3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " / " << c.max << " at " << c.value);
        Set_Up(c.step, c.max, c.value);
        EXPECT_EQ(scroll->Thumb_Left(), c.left);
        EXPECT_EQ(Thumb().width(), c.width);
        const QRect inner = scroll->Track()->contentsRect();
        EXPECT_EQ(Thumb().topLeft(), inner.topLeft() + QPoint(c.left, 1));
        EXPECT_EQ(Thumb().height(), inner.height() - 2);
    }

    // Set_Step alone leaves the thumb where it is.
    Set_Up(1, 4, 2);
    scroll->Set_Step(2);
    EXPECT_EQ(Thumb().width(), 80);
    EXPECT_EQ(scroll->Thumb_Left(), 160);
}

TEST_F(Scroll_Bar_Test, AShortClickOnAnArrowStepsOnceOnTheRelease)
{
    Set_Up(4, 900, 100);
    QSignalSpy changes(scroll, &cnt_Scroll::Change);

    QTest::mousePress(scroll->Right_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(scroll->Value(), 100.0F); // nothing moves on the press
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(scroll->Repeat_Timer()->Running());
    EXPECT_EQ(scroll->Repeat_Timer()->Interval(), 500);
    QTest::mouseRelease(scroll->Right_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(scroll->Value(), 104.0F);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(scroll->Repeat_Timer()->Running());

    QTest::mouseClick(scroll->Left_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseClick(scroll->Left_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(scroll->Value(), 96.0F);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(scroll->Get_Value(), 96);
}

TEST_F(Scroll_Bar_Test, ArrowStepsStopAtBothEndsAndStillReportTheRelease)
{
    Set_Up(10, 30, 0);
    QSignalSpy changes(scroll, &cnt_Scroll::Change);
    QTest::mouseClick(scroll->Left_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(scroll->Value(), 0.0F);
    EXPECT_EQ(changes.count(), 1);
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(scroll->Right_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(scroll->Value(), 30.0F);
    EXPECT_EQ(scroll->Thumb_Left(), 299); // 400 - 1 - 100
}

TEST_F(Scroll_Bar_Test, ADoubleClickCountsAsASecondPress)
{
    Set_Up(1, 900, 10);
    QSignalSpy changes(scroll, &cnt_Scroll::Change);
    QWidget* arrow = scroll->Right_Arrow();
    const QPointF at(10, 5);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, arrow->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(arrow, &event);
    }
    EXPECT_EQ(scroll->Value(), 12.0F);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(Scroll_Bar_Test, AHeldArrowRepeatsAfterHalfASecondThenEveryFiftyMilliseconds)
{
    Set_Up(1, 900, 500);
    QSignalSpy changes(scroll, &cnt_Scroll::Change);
    QTest::mousePress(scroll->Left_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 1; }, 5000));
    EXPECT_EQ(scroll->Repeat_Timer()->Interval(), 50); // faster after the first repeat
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 3; }, 5000));

    QTest::mouseRelease(scroll->Left_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    const int raised = static_cast<int>(changes.count());
    // One step per repeat and one more on the release, each reported.
    EXPECT_EQ(scroll->Value(), static_cast<float>(500 - raised));
    EXPECT_FALSE(scroll->Repeat_Timer()->Running());
    EXPECT_EQ(scroll->Repeat_Timer()->Interval(), 500);
}

TEST_F(Scroll_Bar_Test, ReleasingADraggedThumbSnapsTheValueToAStep)
{
    Set_Up(10, 30, 0); // thumb 100 wide, travel 298
    QSignalSpy changes(scroll, &cnt_Scroll::Change);

    Thumb_Event(QEvent::MouseButtonPress, 5);
    Thumb_Event(QEvent::MouseMove, 105); // 100 to the right
    EXPECT_EQ(scroll->Thumb_Left(), 101);
    EXPECT_EQ(scroll->Value(), 0.0F); // nothing changes while dragging
    EXPECT_EQ(changes.count(), 0);
    Thumb_Event(QEvent::MouseButtonRelease, 105);
    // 100 * 30 / 298 = 10.07 -> 10 columns, one step.
    EXPECT_EQ(scroll->Value(), 10.0F);
    EXPECT_EQ(scroll->Thumb_Left(), 100); // 1 + 10 * 298 / 30 = 100.3
    EXPECT_EQ(changes.count(), 1);

    // Past the right end the thumb stops at 400 - 1 - 100 and the value is the maximum.
    Drag_Thumb(1000);
    EXPECT_EQ(scroll->Value(), 30.0F);
    EXPECT_EQ(scroll->Thumb_Left(), 299);
    // Past the left end it stops at 1 and the value is 0.
    Drag_Thumb(-1000);
    EXPECT_EQ(scroll->Value(), 0.0F);
    EXPECT_EQ(scroll->Thumb_Left(), 1);
    EXPECT_EQ(changes.count(), 3);

    // Between steps it snaps to the nearer one: 60 pixels is 6.04 columns, 0.6 of a step.
    Drag_Thumb(60);
    EXPECT_EQ(scroll->Value(), 10.0F);
}

TEST_F(Scroll_Bar_Test, ThumbReleaseAtTheRightEndGivesTheWholeSteps)
{
    // 900 in steps of 900 / 129: the rightmost thumb gives step x 129, the maximum.
    Set_Up(7, 900, 0);
    Drag_Thumb(1000);
    EXPECT_EQ(scroll->Thumb_Left(), 379);
    EXPECT_EQ(scroll->Get_Value(), 900);
    EXPECT_LE(scroll->Value(), 900.0F);
}

TEST_F(Scroll_Bar_Test, AStepThatDoesNotDivideTheMaximumNeverSnapsPastIt)
{
    scroll->Set_Max(11);
    scroll->Set_Step(3); // set after the maximum, so it was not fitted
    scroll->Set_Value(0);
    Drag_Thumb(1000);
    EXPECT_EQ(scroll->Value(), 11.0F); // not 3 x round(11 / 3) = 12
}

TEST_F(Scroll_Bar_Test, TheBarPaintsItsPartsAndAWhiteThumbWhileDragged)
{
    Set_Up(10, 30, 10);
    const QColor grey(0x80, 0x80, 0x80);
    const QPoint in_thumb(50, 2);
    EXPECT_EQ(Shown_At(scroll->Thumb(), in_thumb), grey);
    EXPECT_EQ(Shown_At(scroll->Track(), QPoint(350, 8)), QColor(0xC0, 0xC0, 0xC0));
    // The arrows: mid grey around a black triangle; white ground while pressed.
    EXPECT_EQ(Shown_At(scroll->Left_Arrow(), QPoint(1, 1)), QColor(129, 129, 129));
    const QPoint tip(10, scroll->Left_Arrow()->height() / 2);
    EXPECT_EQ(Shown_At(scroll->Left_Arrow(), tip), QColor(Qt::black));
    QTest::mousePress(scroll->Left_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(Shown_At(scroll->Left_Arrow(), QPoint(1, 1)), QColor(Qt::white));
    QTest::mouseRelease(scroll->Left_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(Shown_At(scroll->Left_Arrow(), QPoint(1, 1)), QColor(129, 129, 129));

    Thumb_Event(QEvent::MouseButtonPress, 5);
    EXPECT_EQ(Shown_At(scroll->Thumb(), in_thumb), QColor(Qt::white));
    Thumb_Event(QEvent::MouseButtonRelease, 5);
    EXPECT_EQ(Shown_At(scroll->Thumb(), in_thumb), grey);

    // A colour of the host's own holds until the next drag ends.
    scroll->Set_Cursor_Color(0x0000FF);
    EXPECT_EQ(Shown_At(scroll->Thumb(), in_thumb), QColor(Qt::red));
    Drag_Thumb(0);
    EXPECT_EQ(Shown_At(scroll->Thumb(), in_thumb), grey);
    scroll->Set_Track_Color(0xFF0000);
    EXPECT_EQ(Shown_At(scroll->Track(), QPoint(350, 8)), QColor(Qt::blue));
}

TEST_F(Scroll_Bar_Test, ADisabledBarTakesNoMouseAndGivesUpAHeldArrow)
{
    Set_Up(1, 900, 100);
    QSignalSpy changes(scroll, &cnt_Scroll::Change);
    scroll->Disable();
    QTest::mouseClick(scroll->Right_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    Drag_Thumb(100);
    EXPECT_EQ(scroll->Value(), 100.0F);
    EXPECT_EQ(changes.count(), 0);

    scroll->Enable();
    QTest::mouseClick(scroll->Right_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(scroll->Value(), 101.0F);
    EXPECT_EQ(changes.count(), 1);

    // Disabled while held: the repeat stops and no step follows.
    QTest::mousePress(scroll->Right_Arrow(), Qt::LeftButton, {}, QPoint(10, 5));
    scroll->Disable();
    EXPECT_FALSE(scroll->Repeat_Timer()->Running());
    QTest::qWait(600);
    EXPECT_EQ(scroll->Value(), 101.0F);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(Shown_At(scroll->Right_Arrow(), QPoint(1, 1)), QColor(129, 129, 129));
}

TEST_F(Scroll_Bar_Test, AThumbWithNoTravelKeepsTheValue)
{
    scroll->setGeometry(10, 10, 44 + 4 + 21, 20); // inner track 21: the 20-pixel thumb fills it
    Set_Up(1, 10, 4);
    QSignalSpy changes(scroll, &cnt_Scroll::Change);
    Drag_Thumb(5);
    EXPECT_EQ(scroll->Value(), 4.0F);
    EXPECT_EQ(changes.count(), 1);
}
