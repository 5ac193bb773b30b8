// The real panel on a stand-in screen: its layout, its refresh cycle on the
// screen's timer and the clicks that switch what it shows.
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "ecu/connection.h"
#include "ecu/setup_read.h"
#include "live_panel/panel_commands.h"
#include "live_panel/panel_label.h"
#include "live_panel/panel_rows.h"
#include "live_panel/round_gauge.h"
#include "panel_fixture.h"
#include "platform/numeric.h"
#include "platform/vb_timer.h"
#include "support/wait_bound.h"

namespace {

// Gauge tops are in the model's vertical units and need this factor to become pixels; row
// positions are already pixels.
constexpr double Y_Unit_Px = 57.902 / 15;

// The gauges are collected in rising order, so the result can be compared with a fixed list.
std::vector<int> Shown_Gauges(const Live_Panel& panel)
{
    std::vector<int> shown;
    for (int k = 0; k < Gauge_Count; ++k) {
        if (panel.Gauge_Shown(k))
            shown.push_back(k);
    }
    return shown;
}

} // namespace

// Compares the real widgets with the computed geometry after the one layout run that SetUp makes.
// The model keeps fractions and the widgets get rounded pixels: a value column at 133.33 with
// width 61.67 becomes 133 and 62.
TEST_F(Panel_Test, LayoutPlacesRowsGaugesAndDialsFromTheModel)
{
    const Panel_Geometry& g = panel->Geometry();
    // 1280 x 800: the panel is 213 wide and 781 high.
    EXPECT_EQ(g.Row_Width, 200);
    EXPECT_EQ(g.Row_Height, 25);
    EXPECT_EQ(panel->Disp_Inj->geometry(), QRect(133, Round_To<int>(g.Values[0].top()), 62, 25));
    EXPECT_EQ(panel->lbl_Disp[11]->geometry(), QRect(1, Round_To<int>(g.Captions[11].top()), 100, 25));
    EXPECT_EQ(panel->lbl_Panel_Header->geometry(), QRect(1, 2, 200, 50));

    // Gauges sit under the graph area, the first at its left edge.
    const QRect first = panel->pic_Gauge[0]->geometry();
    EXPECT_EQ(first.left(), screen->pic_Back->x());
    // Only the vertical position is scaled; the left edge below is used as it is.
    EXPECT_EQ(first.top(), Round_To<int>(g.Gauges[0].top() * Y_Unit_Px));
    EXPECT_EQ(panel->pic_Gauge[1]->x(), Round_To<int>(g.Gauges[1].left()));
    // Gauges 0 and 1 have fixed slots, and gauge 3 holds the shared third slot at the start.
    EXPECT_EQ(Shown_Gauges(*panel), (std::vector<int>{0, 1, 3}));

    // 19200 twips is wide: the dials stand right of the panel, all shown, no view button.
    EXPECT_TRUE(g.Wide);
    EXPECT_EQ(panel->pic_Ign_Angle[0]->x(), screen->pic_Panel->x() + screen->pic_Panel->width() + 10);
    for (int k = 0; k < Dial_Count; ++k)
        EXPECT_TRUE(panel->Dial_Shown(k)) << k;
    EXPECT_TRUE(panel->Label28->isHidden());
    EXPECT_FALSE(screen->pic_Panel->isHidden());

    // Alarm texts from the limits; Alarm(7) keeps its form text.
    EXPECT_EQ(panel->Alarm[1]->text(), "7200");
    EXPECT_EQ(panel->Alarm[0]->text(), "14.9");
    EXPECT_EQ(panel->Alarm[7]->text(), "000");
    EXPECT_EQ(panel->Alarm[1]->parentWidget(), panel->pic_Gauge[0]);
    // Alarm texts sit on the gauge they belong to, and their indexes do not match: Alarm(6) is on
    // gauge 3 and Alarm(1) on gauge 0.
    EXPECT_EQ(panel->Alarm[6]->parentWidget(), panel->pic_Gauge[3]);
}

// A layout run is repeated while the panel is in use, so this fixes what it may reset and what it
// must leave alone.
TEST_F(Panel_Test, ALayoutRunReturnsTheThirdSlotToTheWaterGaugeAndKeepsABigHeader)
{
    // Three clicks move the third slot from gauge 3 over 4 and 5 to 6.
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(panel->lbl_Disp[12], Qt::LeftButton);
    EXPECT_EQ(Shown_Gauges(*panel), (std::vector<int>{0, 1, 6}));

    Live_Frame.Chip_Code = Chip_Fuel;
    panel->Tick();
    QTest::mouseClick(panel->Disp_Inj, Qt::LeftButton);
    // The click has put the injection text into the header. A layout that rewrote the header would
    // show the chip's name instead.
    const QString big = panel->lbl_Panel_Header->text();
    ::Setup.Alarm_Limits[2] = 100;
    panel->Layout_Panel();
    EXPECT_EQ(Shown_Gauges(*panel), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(panel->lbl_Disp[12]->text(), "TPS Gauge"); // the button's caption stays
    EXPECT_EQ(panel->lbl_Panel_Header->text(), big);
    EXPECT_EQ(panel->lbl_Panel_Header->Font_Size(), 36);
    // The changed limit is read again by the layout: 100 * 50 = 5000 instead of the default 7200.
    EXPECT_EQ(panel->Alarm[1]->text(), "5000");
}

// A plain TEST, because Panel_Test builds its screen 1280 wide. It therefore has to reset and fill
// the globals itself, before the screen is made and again at the end.
TEST(Panel_Narrow_Screen, TheViewButtonSwitchesBetweenPanelAndDialsAndALayoutKeepsTheChoice)
{
    Reset_Panel_Globals();
    Set_Typical_Setup();
    Panel_Screen screen(1200, 700); // 18000 twips: narrow
    Live_Panel& panel = *screen.Panel;
    panel.Layout_Panel();
    EXPECT_FALSE(panel.Geometry().Wide);
    EXPECT_FALSE(panel.Label28->isHidden());
    EXPECT_FALSE(screen.pic_Panel->isHidden());
    // On a narrow screen the dials and the panel share one place, so only one of them may be
    // visible at a time.
    EXPECT_EQ(panel.pic_Ign_Angle[0]->pos(), screen.pic_Panel->pos()); // over the panel
    for (int k = 0; k < Dial_Count; ++k)
        EXPECT_FALSE(panel.Dial_Shown(k));
    // The view button stands beside the panel's top right from the first
    // layout on, whatever chip answers, clear of the analog column.
    const QPoint beside(screen.pic_Panel->x() + screen.pic_Panel->width() + 20, screen.pic_Panel->y());
    EXPECT_EQ(panel.Label28->pos(), beside);
    Live_Frame.Chip_Code = Chip_Trig;
    panel.Tick();
    EXPECT_EQ(panel.Label28->pos(), beside);
    EXPECT_FALSE(panel.Label28->geometry().intersects(screen.Label42->geometry()));

    QTest::mouseClick(panel.Label28, Qt::LeftButton);
    EXPECT_TRUE(screen.pic_Panel->isHidden());
    for (int k = 0; k < Dial_Count; ++k)
        EXPECT_TRUE(panel.Dial_Shown(k));
    // The layout has to keep the dials in view here; going back to its first state would bring the
    // panel up under the user's hand.
    panel.Layout_Panel();
    EXPECT_TRUE(screen.pic_Panel->isHidden());
    EXPECT_TRUE(panel.Dial_Shown(3));

    QTest::mouseClick(panel.Label28, Qt::LeftButton);
    EXPECT_FALSE(screen.pic_Panel->isHidden());
    EXPECT_FALSE(panel.Dial_Shown(0));

    // A fuel-chip tick keeps the view button at the panel's top right.
    Live_Frame.Chip_Code = Chip_Fuel;
    panel.Tick();
    EXPECT_EQ(panel.Label28->pos(), QPoint(screen.pic_Panel->x() + screen.pic_Panel->width() + 20, screen.pic_Panel->y()));
    Reset_Panel_Globals();
}

// The count is a number of layouts still owed: each tick with a count above 0 runs one and takes
// one off. Two owed layouts over three ticks leave the third tick with none, while the caption
// callback runs on all three.
TEST_F(Panel_Test, EachTickRunsTheScreensCaptionsFirstAndLaysOutWhileTheCountLasts)
{
    // SetUp has already laid out once, so only the difference counts.
    const int layouts = panel->Layout_Runs;
    screen->Context.Panel_Relayout_Count = 2; // as the page and chip keys set it
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(panel->Tick(), 50);
    EXPECT_EQ(panel->Layout_Runs, layouts + 2);
    EXPECT_EQ(screen->Context.Panel_Relayout_Count, 0);
    EXPECT_EQ(screen->Page_Caption_Calls, 3);
}

// A tick's result of 50 becomes the timer's next interval, so a longer first wait lasts for one
// tick only.
TEST_F(Panel_Test, TheTimerTicksFirstAfter250MsThenEvery50AndAfterARestartAfter200)
{
    Vb_Timer timer;
    timer.Set_Interval(250); // as laid out, stopped
    panel->Attach_Timer(&timer);
    QElapsedTimer clock;
    clock.start();
    timer.Set_Enabled(true);
    // SetUp runs a layout but no tick, so a count of 1 is the timer's first tick.
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel->Tick_Runs == 1; }, Wait_Bound(2000)));
    // The lower bound allows 10 ms of slack for timer precision. The upper bound only limits how
    // long a failing test waits.
    EXPECT_GE(clock.elapsed(), 240);
    EXPECT_EQ(timer.Interval(), 50);
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel->Tick_Runs >= 3; }, Wait_Bound(2000)));

    // What the screen does before a value step and on a graph click.
    const int ticks = panel->Tick_Runs;
    timer.Set_Interval(200);
    // Switching off and on starts the period afresh, so the full 200 ms count from here and not
    // from the last tick.
    timer.Set_Enabled(false);
    timer.Set_Enabled(true);
    clock.restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Tick_Runs > ticks; }, Wait_Bound(2000)));
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(timer.Interval(), 50);
    // The timer is local while the panel lives until TearDown, so it is stopped before it goes out
    // of scope.
    timer.Set_Enabled(false);
}

// The header's big modes differ in what a later tick does: acceleration is written again from the
// new frame, while the duty stays as it was when clicked.
TEST_F(Panel_Test, ABigHeaderFollowsInjectionIgnitionAndAccelerationButKeepsTheDutyOfTheClick)
{
    Frame_Builder f;
    // At 0.029 ms per count, 50 counts make about 1.45, shown as 1.5, and 100 counts make 2.9. The
    // builder keeps its settings, so later ticks change only the accel count.
    f.Set_Chip_Code(Chip_Fuel).Set_Rpm_Period_Hi(1).Set_Accel_Count(50).Set_Injection_Count(100);
    Tick(f);
    QTest::mouseClick(panel->Disp_Acc, Qt::LeftButton);
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "1.5mS");
    EXPECT_EQ(panel->lbl_Panel_Header->Font_Size(), 36);
    EXPECT_EQ(panel->lbl_Panel_Header->Fore_Color(), 0x40C0u);
    EXPECT_TRUE(screen->Context.Big_Acc_Mode);
    Tick(f.Set_Accel_Count(100));
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "2.9mS");

    QTest::mouseClick(panel->Disp_Coil_Dc, Qt::LeftButton);
    // One click both leaves the old mode and enters the new one, since the header can follow only
    // one row.
    EXPECT_FALSE(screen->Context.Big_Acc_Mode);
    EXPECT_TRUE(screen->Context.Big_Coil_Dc_Mode);
    // Taken before the charge time goes to 0, which makes the row fall to "0 %" on the next tick
    // while the header keeps this text.
    const QString duty = panel->Disp_Coil_Dc->text();
    ::Setup.Coil_Charge_Ms = 0;
    Tick(f);
    EXPECT_EQ(panel->Disp_Coil_Dc->text(), "0 %");
    EXPECT_EQ(panel->lbl_Panel_Header->text(), duty);

    // The header back to normal; with code 20 the big text stays, in the normal look.
    QTest::mouseClick(panel->lbl_Panel_Header, Qt::LeftButton);
    EXPECT_FALSE(screen->Context.Big_Header());
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "FUEL CHIP MAP 2");
    EXPECT_EQ(panel->lbl_Panel_Header->Font_Size(), 16);
    EXPECT_EQ(panel->lbl_Panel_Header->Fore_Color(), 0u);
    QTest::mouseClick(panel->Disp_Inj, Qt::LeftButton);
    // Code 20 has no header text, so the click resets size and mode but has nothing to write over
    // the big text. No tick is needed, because the click reads Live_Frame itself.
    Live_Frame.Chip_Code = 20;
    QTest::mouseClick(panel->lbl_Panel_Header, Qt::LeftButton);
    EXPECT_EQ(panel->lbl_Panel_Header->text(), panel->Disp_Inj->text());
    EXPECT_EQ(panel->lbl_Panel_Header->Font_Size(), 16);
}

// The slot runs through gauges 4, 5, 6, 7 and 2 and is back at 3 after six clicks. The button's
// caption names the gauge now shown, not the next one.
TEST_F(Panel_Test, TheGaugeButtonAndEveryRowCaptionCycleTheThirdSlot)
{
    QStringList captions;
    for (int click = 0; click < 6; ++click) {
        QTest::mouseClick(panel->lbl_Disp[12], Qt::LeftButton);
        captions << panel->lbl_Disp[12]->text();
    }
    EXPECT_EQ(captions, QStringList({"Air Temp Gauge", "Volts Gauge", "TPS Gauge", "TC Rpm/Sec", "AFR Gauge",
                                     "Water Temp Gauge"}));
    EXPECT_EQ(Shown_Gauges(*panel), (std::vector<int>{0, 1, 3}));

    // A click on another row's caption advances the same slot, so it continues from gauge 3 to 4.
    QTest::mouseClick(panel->lbl_Disp[8], Qt::LeftButton); // "Cylinders:"
    EXPECT_EQ(panel->lbl_Disp[12]->text(), "Air Temp Gauge");
    EXPECT_EQ(Shown_Gauges(*panel), (std::vector<int>{0, 1, 4}));
}

// The slot is a plain value that goes in and comes back changed, so states the panel does not
// start in can be tried without widgets.
TEST(Gauge_Slot, WithGauge0HiddenTheFirstThreeComeBackAndAnEmptySlotTakesTheAfrGauge)
{
    Gauge_Slot slot;
    slot.Button_Caption = QStringLiteral("Show Analog Gauge");
    slot = Advance_Gauge_Slot(slot); // gauge 0 hidden: 0, 1 and 2 shown, then 2 moves on to 3
    EXPECT_EQ(slot.Shown, (std::array<bool, 8>{true, true, false, true, false, false, false, false}));
    EXPECT_EQ(slot.Button_Caption, "Water Temp Gauge");

    // Gauges 0 and 1 are shown but none from 2 to 7, so there is nothing to advance from and gauge
    // 2 fills the slot.
    Gauge_Slot empty;
    empty.Shown[0] = empty.Shown[1] = true;
    empty = Advance_Gauge_Slot(empty);
    EXPECT_EQ(empty.Shown, (std::array<bool, 8>{true, true, true, false, false, false, false, false}));
    EXPECT_EQ(empty.Button_Caption, "Change Gauge");
}

// The click opens the box, picks the channel and copies its caption and value; later ticks then
// move the shown value towards the column's.
TEST_F(Panel_Test, AnAnalogClickOpensTheBigBoxWhichThenFollowsItsChannel)
{
    Connection.Chip_Family = Chip_Trig;
    Frame_Builder f;
    f.Set_Chip_Code(Chip_Trig).Set_Rpm_Period_Hi(4);
    Tick(f);
    QTest::mouseClick(screen->Analog[8], Qt::LeftButton);
    EXPECT_EQ(screen->Context.Big_Analog_Channel, 8);
    EXPECT_FALSE(panel->Pic_Big_Analog->isHidden());
    EXPECT_EQ(panel->Pic_Big_Analog->pos(), QPoint(1, 4));
    EXPECT_EQ(panel->lbl_Big_Analog->text(), "Trig Speed");
    EXPECT_EQ(panel->Big_Analog->text(), screen->Analog[8]->text());

    // Channel 6 creeps from where the box stands.
    QTest::mouseClick(screen->Analog[6], Qt::LeftButton);
    // Opening starts from the column's present text, so the creep begins at 0 and the next tick
    // gives 0.1 on the way to 1.
    EXPECT_EQ(panel->Big_Analog->text(), "0");
    Tick(f.Set_Tps_Raw(3)); // 1 %
    EXPECT_EQ(panel->Big_Analog->text(), "0.1");

    QTest::mouseClick(panel->Label5, Qt::LeftButton);
    EXPECT_TRUE(panel->Pic_Big_Analog->isHidden());
    // Closing only hides the box; the chosen channel is kept.
    EXPECT_EQ(screen->Context.Big_Analog_Channel, 6);
}

// The column goes on changing while the box is closed, so reopening has to take the fresh value
// and fit the font to it, not keep the text and size from last time.
TEST_F(Panel_Test, TheBigBoxOpensAgainOnItsChannelsValueDrawnWhole)
{
    Connection.Chip_Family = Chip_Trig;
    const auto fits = [](const Panel_Label* label) {
        return QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width();
    };
    // A box narrower than a four-digit speed at its designed size.
    panel->Big_Analog->resize(120, panel->Big_Analog->height());
    Frame_Builder f;
    // A long period means a low speed and so a short text. The short period further down gives a
    // longer text that needs a smaller font in the narrowed box.
    f.Set_Chip_Code(Chip_Trig).Set_Rpm_Period_Hi(200);
    Tick(f);
    QTest::mouseClick(screen->Analog[8], Qt::LeftButton);
    const QString slow = panel->Big_Analog->text();
    const double slow_size = panel->Big_Analog->font().pointSizeF();
    QTest::mouseClick(panel->Label5, Qt::LeftButton);

    // This tick runs while the box is hidden.
    Tick(f.Set_Rpm_Period_Hi(1).Set_Rpm_Period_Lo(1));
    const QString fast = screen->Analog[8]->text();
    // Without a different text the checks below would prove nothing, so the test stops here.
    ASSERT_NE(fast, slow);

    QTest::mouseClick(screen->Analog[8], Qt::LeftButton);
    EXPECT_EQ(panel->Big_Analog->text(), fast);
    EXPECT_TRUE(fits(panel->Big_Analog)) << slow.toStdString() << " then " << fast.toStdString();
    EXPECT_LT(panel->Big_Analog->font().pointSizeF(), slow_size);
}

// A label keeps its designed size apart from the size it draws with. Shrinking always has to start
// from the designed size, otherwise a label made small once would never grow back.
TEST_F(Panel_Test, ATextTooWideForItsLabelIsDrawnSmallerAndAtItsOwnSizeAgainOnceItFits)
{
    ::Setup.Inj_Ms_Per_Count = 0.087f;
    const auto drawn_size = [](const Panel_Label* label) { return label->font().pointSizeF(); };
    const auto fits = [](const Panel_Label* label) {
        return QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width();
    };
    Frame_Builder f;
    f.Set_Chip_Code(Chip_Fuel).Set_Rpm_Period_Hi(1).Set_Injection_Count(144);
    QTest::mouseClick(panel->Disp_Inj, Qt::LeftButton); // the header shows it too, designed at 36

    // Both a new width and a new text can change the fit, so the cases vary them one at a time. A
    // panel of 250 gives a value 200 / 3 - 5 = 61.67 wide, and one of 150 gives 45. At 0.087 ms
    // per count, 144 counts make 12.528, shown as 12.5.
    const struct {
        int Panel_Width;
        uint8_t Count;
        const char* Text;
        bool Own_Size;
    } cases[] = {
        {250, 144, "12.5mS", true},  // rows 200 wide: room enough
        {150, 144, "12.5mS", false}, // the layout narrows the rows under the same text
        {150, 0, "0mS", true},       // a shorter text in the narrow row
        {150, 144, "12.5mS", false},
        {250, 144, "12.5mS", true},  // and wider rows again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Panel_Width << " " << c.Text);
        screen->pic_Panel->resize(c.Panel_Width, screen->pic_Panel->height());
        // Rows take their width from the panel box only in a layout run, so the resize alone would
        // not narrow them.
        panel->Layout_Panel();
        Tick(f.Set_Injection_Count(c.Count));
        ASSERT_EQ(panel->Disp_Inj->text(), c.Text);
        EXPECT_TRUE(fits(panel->Disp_Inj)) << drawn_size(panel->Disp_Inj);
        // Must hold both ways: 12 exactly when the text fits, and some other size when it does
        // not.
        EXPECT_EQ(drawn_size(panel->Disp_Inj) == 12, c.Own_Size) << drawn_size(panel->Disp_Inj);
        EXPECT_EQ(panel->Disp_Inj->Font_Size(), 12);
        ASSERT_EQ(panel->lbl_Panel_Header->text(), c.Text);
        EXPECT_TRUE(fits(panel->lbl_Panel_Header)) << drawn_size(panel->lbl_Panel_Header);
        // The header is wider than the value and may or may not need shrinking, so only its upper
        // limit is checked.
        EXPECT_LE(drawn_size(panel->lbl_Panel_Header), 36);
        EXPECT_EQ(panel->lbl_Panel_Header->Font_Size(), 36);
    }
}

namespace {

// The label alone on a white parent, framed in a see-through colour (drawn
// twice, such a frame comes out darker), as the window draws it.
QImage Framed_Label_Drawn(QLabel* label, const QString& text)
{
    QWidget parent;
    parent.resize(80, 40);
    QPalette ground;
    ground.setColor(QPalette::Window, Qt::white);
    parent.setPalette(ground);
    // The new image starts with undefined pixels. Filling the parent's ground covers them all,
    // which makes two drawings comparable.
    parent.setAutoFillBackground(true);
    label->setParent(&parent);
    label->setGeometry(5, 5, 60, 24);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255, 128));
    label->setPalette(palette);
    label->setText(text);
    // Giving a widget a new parent hides it, so it has to be shown again or the render would leave
    // it out.
    label->show();
    QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
    parent.render(&image);
    // Taken off the parent before that is destroyed; a parent deletes its children, and this label
    // belongs to the caller.
    label->setParent(nullptr);
    return image;
}

} // namespace

// A plain QLabel drawn the same way is the reference, compared pixel by pixel. The plain text "12"
// is included as well, so the panel label's own drawing must match at a size where nothing is
// shrunk.
TEST(Panel_Label_Paint, ALabelWithoutPlainTextLooksAsAPlainLabelFrameAndAll)
{
    // Empty, or rich text: the label paints itself, and draws its frame once.
    for (const QString& text : {QString(), QStringLiteral("<b>12</b>"), QStringLiteral("12")}) {
        QLabel plain;
        Panel_Label panel_label(nullptr);
        EXPECT_EQ(Framed_Label_Drawn(&panel_label, text), Framed_Label_Drawn(&plain, text)) << text.toStdString();
    }
}
