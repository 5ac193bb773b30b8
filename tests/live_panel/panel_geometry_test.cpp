// The panel's layout as a model of real numbers.
#include <cmath>
#include <gtest/gtest.h>

#include "live_panel/panel_geometry.h"

namespace {

// A tuning screen of 1280 x 800 pixels as its load places the boxes.
Panel_Layout_Inputs Typical_Inputs()
{
    // These are the numbers Panel_Screen arrives at for 1280 x 800: 1280 * 15 = 19200 twips, 1280
    // / 6 = 213 for the panel, and 190 + 637 + 5 = 832 for its left edge. The inner height is
    // about 207.25 vertical units, which leaves 202.25 for the analog column.
    Panel_Layout_Inputs in;
    in.Panel_Inner_Width = 213;
    in.Panel_Inner_Height = 780;
    in.Outer_Width_Twips = 19200;
    in.Outer_Height_Twips = 9945;
    in.Screen_Inner_Height = 800 * 15 / 57.902;
    in.Back_Left = 190;
    in.Back_Width = 637;
    in.Analog_Column_Height = in.Screen_Inner_Height - 5;
    in.Panel_Left = 832;
    in.Panel_Top = 2;
    in.Panel_Width = 213;
    return in;
}

// The panel height that gives the wanted pitch with the first run's row height.
double Height_For_Pitch(double pitch) { return 12 * pitch + 4 * First_Row_Height + Command_Frame_Height; }

} // namespace

// The row width is the rounded inner width, capped at 200. Captions take the left half of a row;
// values start at two thirds and stop 5 short of its end.
TEST(Panel_Geometry, RowWidthIsThePanelWidthUpTo200AndTheValueColumnStartsAtTwoThirds)
{
    struct Case {
        double inner_width;
        double row_width;
    };
    // The two halves show rounding to even: 150.5 goes down to 150, while 151.5 goes up to 152.
    for (const Case& c : {Case{250, 200}, Case{200, 200}, Case{150.5, 150}, Case{151.5, 152}}) {
        Panel_Layout_Inputs in = Typical_Inputs();
        in.Panel_Inner_Width = c.inner_width;
        const Panel_Geometry g = Compute_Panel_Geometry(in);
        SCOPED_TRACE(c.inner_width);
        EXPECT_EQ(g.Row_Width, c.row_width);
        EXPECT_EQ(g.Captions[0].left(), 1);
        EXPECT_DOUBLE_EQ(g.Captions[0].width(), c.row_width / 2);
        EXPECT_DOUBLE_EQ(g.Values[0].left(), 2 * c.row_width / 3);
        EXPECT_DOUBLE_EQ(g.Values[0].width(), c.row_width / 3 - 5);
    }
    Panel_Layout_Inputs in = Typical_Inputs();
    in.Panel_Inner_Width = 250;
    const Panel_Geometry g = Compute_Panel_Geometry(in);
    // A lower row has to share the column: 2 * 200 / 3 = 133.33 for the left edge and 200 / 3 - 5
    // = 61.67 for the width.
    EXPECT_NEAR(g.Values[5].left(), 133.33, 0.01);
    EXPECT_NEAR(g.Values[5].width(), 61.67, 0.01);
}

// Row k has its top at 2 + (k + 2) * pitch, rounded, since the header takes the first two pitches.
// Row height is the rounded pitch, but at most 25.
TEST(Panel_Geometry, RowsFollowThePitchRoundedHalfToEvenAndStayAtMost25High)
{
    struct Case {
        double pitch;
        double height;
        std::array<double, 4> first_tops;
    };
    // With a pitch of 20.5, row 1 falls on 63.5 and goes to 64, while row 3 falls on 104.5 and
    // goes to 104. Adding up an already rounded pitch would drift away from these tops.
    for (const Case& c : {Case{30, 25, {62, 92, 122, 152}}, Case{20.5, 20, {43, 64, 84, 104}},
                          Case{25, 25, {52, 77, 102, 127}}}) {
        Panel_Layout_Inputs in = Typical_Inputs();
        in.Panel_Inner_Height = Height_For_Pitch(c.pitch);
        const Panel_Geometry g = Compute_Panel_Geometry(in);
        SCOPED_TRACE(c.pitch);
        EXPECT_FLOAT_EQ(g.Pitch, c.pitch);
        EXPECT_EQ(g.Row_Height, c.height);
        // The header is two row heights high, not two pitches, so at a pitch of 30 it ends at 52
        // and leaves a gap before the first row at 62.
        EXPECT_EQ(g.Header, QRectF(1, 2, 200, 2 * c.height));
        for (size_t k = 0; k < c.first_tops.size(); ++k) {
            EXPECT_EQ(g.Captions[k].top(), c.first_tops[k]) << "row " << k;
            EXPECT_EQ(g.Values[k].top(), c.first_tops[k]) << "row " << k;
            EXPECT_EQ(g.Captions[k].height(), c.height);
        }
    }
}

// The pitch is what remains of the panel height after four rows of the previous height and the
// command frame, divided by 12. Feeding the result of one run into the next therefore changes the
// answer, even at the same panel size.
TEST(Panel_Geometry, ASecondRunWithLowerRowsComputesALargerPitch)
{
    Panel_Layout_Inputs in = Typical_Inputs();
    in.Panel_Inner_Height = Height_For_Pitch(20.5);
    const Panel_Geometry first = Compute_Panel_Geometry(in);
    in.Row_Height_Before = first.Row_Height; // 20: the value labels' height after the first run
    const Panel_Geometry second = Compute_Panel_Geometry(in);
    // Four rows that are each 5 lower free 20, spread over 12 pitches: 20.5 + 1.67 = 22.17.
    EXPECT_FLOAT_EQ(second.Pitch, 20.5 + 4 * 5 / 12.0);
    EXPECT_GT(second.Pitch, first.Pitch);
}

TEST(Panel_Geometry, GaugesFillThreeSlotsBelowTheGraphsAndAreCutAtTheAnalogColumn)
{
    Panel_Layout_Inputs in = Typical_Inputs();
    const Panel_Geometry g = Compute_Panel_Geometry(in);
    const double inner = in.Screen_Inner_Height;
    // At the designed outer size a gauge is a third of the inner height.
    EXPECT_DOUBLE_EQ(g.Gauges[0].top(), 2 * inner / 3 + 3);
    EXPECT_DOUBLE_EQ(g.Gauges[0].left(), 190);
    EXPECT_DOUBLE_EQ(g.Gauges[0].width(), 637.0 / 3 - 5);
    EXPECT_DOUBLE_EQ(g.Gauges[0].height(), std::min(inner / 3, in.Analog_Column_Height - g.Gauges[0].top()));
    EXPECT_DOUBLE_EQ(g.Gauges[1].left(), g.Gauges[0].left() + g.Gauges[0].width() + 5);
    // Gauges from 2 on share the third slot and get the same rectangle, so one can replace another
    // without a new layout.
    for (int k = 2; k < Gauge_Count; ++k)
        EXPECT_EQ(g.Gauges[k], QRectF(g.Gauges[1].left() + g.Gauges[1].width() + 5, g.Gauges[0].top(),
                                      g.Gauges[0].width(), g.Gauges[0].height()));

    // A taller analog column: the gauge keeps its height while its foot fits exactly...
    in.Analog_Column_Height = g.Gauges[0].top() + inner / 3;
    EXPECT_DOUBLE_EQ(Compute_Panel_Geometry(in).Gauges[0].height(), inner / 3);
    // ...and is cut to the column's foot when it would reach past it.
    in.Outer_Width_Twips = 9600; // twice the height
    EXPECT_DOUBLE_EQ(Compute_Panel_Geometry(in).Gauges[0].height(), inner / 3);
    // The top does not depend on the column height, so a column ending 10 below it leaves a gauge
    // exactly 10 high.
    in.Analog_Column_Height = g.Gauges[0].top() + 10;
    EXPECT_DOUBLE_EQ(Compute_Panel_Geometry(in).Gauges[0].height(), 10);
}

// The limit itself still counts as narrow: 18000 keeps the dials at the panel's left edge of 832,
// and 18001 moves them to 832 + 213 + 10 = 1055.
TEST(Panel_Geometry, DialsStandRightOfThePanelOnlyOnAScreenWiderThan18000Twips)
{
    for (double width : {18000.0, 18001.0}) {
        Panel_Layout_Inputs in = Typical_Inputs();
        in.Outer_Width_Twips = width;
        in.Outer_Height_Twips = 10425;
        const Panel_Geometry g = Compute_Panel_Geometry(in);
        SCOPED_TRACE(width);
        const bool wide = width > 18000;
        EXPECT_EQ(g.Wide, wide);
        const double left = wide ? 832 + 213 + 10 : 832;
        // This outer height makes a dial a quarter of the inner height, about 51.81. The dials
        // stack with a gap of 1, and the fourth is only half as high.
        const double height = in.Screen_Inner_Height / 4;
        EXPECT_EQ(g.Dials[0], QRectF(left, 2, 185, height));
        EXPECT_DOUBLE_EQ(g.Dials[1].top(), 2 + height + 1);
        EXPECT_DOUBLE_EQ(g.Dials[2].top(), 2 + 2 * (height + 1));
        EXPECT_DOUBLE_EQ(g.Dials[3].top(), 2 + 3 * (height + 1));
        EXPECT_DOUBLE_EQ(g.Dials[3].height(), height / 2);
        EXPECT_DOUBLE_EQ(g.Dials[3].left(), left);
    }
}

// With zero sizes the plain formulas would go below zero, as in 0 / 3 - 5 = -5 for a value's
// width, and a ratio of the outer sizes would be 0 / 0. Every rectangle must still come out finite
// and not negative.
TEST(Panel_Geometry, AWindowOfNoSizeGivesNoNegativeOrEndlessSizes)
{
    const Panel_Geometry g = Compute_Panel_Geometry(Panel_Layout_Inputs{});
    const auto sane = [](const QRectF& r) {
        // NaN fails isfinite and also any >= comparison, so it cannot slip through as a size.
        return std::isfinite(r.left()) && std::isfinite(r.top()) && r.width() >= 0 && r.height() >= 0
               && std::isfinite(r.width()) && std::isfinite(r.height());
    };
    EXPECT_TRUE(sane(g.Header));
    for (int k = 0; k < Panel_Row_Count; ++k) {
        EXPECT_TRUE(sane(g.Captions[k]));
        EXPECT_TRUE(sane(g.Values[k]));
    }
    for (const QRectF& r : g.Gauges)
        EXPECT_TRUE(sane(r));
    for (const QRectF& r : g.Dials)
        EXPECT_TRUE(sane(r));
    EXPECT_EQ(g.Gauges[0].height(), 0);
    EXPECT_EQ(g.Dials[0].height(), 0);
    EXPECT_EQ(g.Row_Height, 0);
}

// A cap is a tenth of the face in each direction and sits on its centre: for 300 x 200 it is 30 x
// 20 at (150 - 15, 100 - 10). Only the round gauge shifts the needle's start by 2.5; the dials
// start it at the exact centre.
TEST(Panel_Geometry, FacesCentreTheirCapsAndNeedles)
{
    const Gauge_Parts gauge = Compute_Gauge_Parts(300, 200);
    EXPECT_EQ(gauge.Frame, QRectF(0, 0, 300, 200));
    EXPECT_EQ(gauge.Cap, QRectF(135, 90, 30, 20));
    EXPECT_EQ(gauge.Needle_Start, QPointF(147.5, 97.5)); // half the needle's width up and left

    const Dial_Parts dial = Compute_Dial_Parts(300, 200);
    EXPECT_EQ(dial.Cap, QRectF(135, 90, 30, 20));
    EXPECT_EQ(dial.Needle_Start, QPointF(150, 100));

    // The split face is two halves of 200. The right half repeats the left one's parts 200 further
    // right.
    const Split_Dial_Parts split = Compute_Split_Dial_Parts(400, 100);
    EXPECT_EQ(split.Left.Frame, QRectF(0, 0, 200, 100));
    EXPECT_EQ(split.Right.Frame, QRectF(200, 0, 200, 100));
    EXPECT_EQ(split.Left.Cap, QRectF(80, 45, 40, 10));
    EXPECT_EQ(split.Right.Cap, QRectF(280, 45, 40, 10));
    EXPECT_EQ(split.Left.Needle_Start, QPointF(100, 50));
    EXPECT_EQ(split.Right.Needle_Start, QPointF(300, 50));
}

// The needle's end runs on an ellipse that fills the face: x is w/2 - w/2 * cos(angle) and y is
// h/2 - h/2 * sin(angle). Angles below 0 or above 180 point below the centre, so -45 ends at about
// (29.3, 85.4).
TEST(Panel_Geometry, NeedlesTurnClockwiseFromTheLeft)
{
    struct Case {
        double angle;
        QPointF end;
    };
    const double w = 200, h = 100;
    const double s = std::sqrt(0.5);
    for (const Case& c : {Case{0, {0, 50}}, Case{90, {100, 0}}, Case{180, {200, 50}}, Case{-45, {100 - 100 * s, 50 + 50 * s}},
                          Case{225, {100 + 100 * s, 50 + 50 * s}}}) {
        const QPointF end = Needle_End(w, h, c.angle);
        SCOPED_TRACE(c.angle);
        // Pi is 3.1416, so the ends are a hair off the exact points.
        EXPECT_NEAR(end.x(), c.end.x(), 0.01);
        EXPECT_NEAR(end.y(), c.end.y(), 0.01);
    }
    // The right half dial lies the left one's width further right; 180 degrees is its right edge.
    const QPointF right = Needle_End_Right(150, 150, 80, 180);
    EXPECT_NEAR(right.x(), 300, 0.01);
    EXPECT_NEAR(right.y(), 40, 0.01);
}
