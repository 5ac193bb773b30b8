/*
 * Turns sizes measured on the screen into rectangles for the rows, gauges and dials, and into
 * centres and needle points inside each box. The layout is built in order, as the second and third
 * gauge slots and the lower dials start from the edge of the one before. Nothing is stored between
 * calls; an earlier layout counts only through the row height passed in.
 */
#include "live_panel/panel_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric.h"

namespace {

// Turns NaN and infinity into 0 as well as negative sizes.
double Not_Negative(double x) { return std::isfinite(x) && x > 0 ? x : 0.0; }

// A ratio of a designed size to the present one; a window of no size gives 0.
double Ratio(double designed, double present) { return present > 0 ? designed / present : 0.0; }

QRectF Centred(double centre_x, double centre_y, double width, double height)
{
    return QRectF(centre_x - width / 2, centre_y - height / 2, width, height);
}

} // namespace

double Gauge_Top(double screen_inner_height) { return 2 * Not_Negative(screen_inner_height) / 3 + 3; }

Panel_Geometry Compute_Panel_Geometry(const Panel_Layout_Inputs& in)
{
    Panel_Geometry g;

    // Header and rows. The pitch is kept in single precision, as the rows'
    // tops are rounded from it.
    const float pitch = static_cast<float>(
        (in.Panel_Inner_Height - 4 * in.Row_Height_Before - in.Command_Frame_Height) / 12);
    // With 600 pixels inside, rows of 25 and a frame of 169, the pitch is (600 - 100 - 169) / 12 =
    // 27.58. The previous row height feeds in, so in a low panel a second run can give another
    // pitch.
    g.Pitch = Not_Negative(pitch);
    const float p = static_cast<float>(g.Pitch);
    g.Row_Width = std::min(Round_Half_Even(Not_Negative(in.Panel_Inner_Width)), Max_Row_Width);
    g.Row_Height = std::min(Round_Half_Even(p), Max_Row_Height);
    const double w = g.Row_Width;
    const double h = g.Row_Height;
    g.Header = QRectF(1, 2, w, 2 * h);
    for (int k = 0; k < Panel_Row_Count; ++k) {
        const int r = k + 2;
        // Rows start two pitches down, clear of the double-height header. At pitch 27.58 the first
        // top is 55 + 2 = 57, while the header ends at 52.
        const double top = Round_Half_Even(static_cast<float>(r * p)) + 2;
        g.Captions[k] = QRectF(1, top, w / 2, h);
        g.Values[k] = QRectF(2 * w / 3, top, Not_Negative(w / 3 - 5), h);
    }

    // Gauges below the graphs, three slots.
    const double inner = Not_Negative(in.Screen_Inner_Height);
    const double gauge_top = Gauge_Top(inner);
    const double gauge_width = Not_Negative(in.Back_Width / 3 - 5);
    double gauge_height = Ratio(19200, in.Outer_Width_Twips) * Ratio(9945, in.Outer_Height_Twips) * (inner / 3);
    // Keeps the gauges' foot within the analog column. With an inner height of 150 and a size
    // factor of 1 the top is 103 and the height 50; a column of 148 cuts that to 45.
    if (gauge_top + gauge_height > in.Analog_Column_Height)
        gauge_height = Not_Negative(in.Analog_Column_Height - gauge_top);
    g.Gauges[0] = QRectF(in.Back_Left, gauge_top, gauge_width, gauge_height);
    g.Gauges[1] = QRectF(g.Gauges[0].left() + gauge_width + 5, gauge_top, gauge_width, gauge_height);
    // All six get the same rectangle, so changing the gauge needs only a change of visibility.
    for (int k = 2; k < Gauge_Count; ++k)
        g.Gauges[k] = QRectF(g.Gauges[1].left() + gauge_width + 5, gauge_top, gauge_width, gauge_height);

    // Dials: a column right of the panel on a wide screen, over it otherwise.
    g.Wide = in.Outer_Width_Twips > Wide_Screen_Twips;
    const double dial_left = g.Wide ? in.Panel_Left + in.Panel_Width + 10 : in.Panel_Left;
    const double dial_height = Ratio(10425, in.Outer_Height_Twips) * (inner / 4);
    g.Dials[0] = QRectF(dial_left, in.Panel_Top, Dial_Width, dial_height);
    for (int k = 1; k < Dial_Count; ++k) {
        // Each dial starts one unit below the one above. With a dial height of 40 the tops lie 0,
        // 41, 82 and 123 below the panel's top, and the last dial is 20 high.
        const QRectF& above = g.Dials[k - 1];
        g.Dials[k] = QRectF(dial_left, above.top() + above.height() + 1, Dial_Width,
                            k == 3 ? dial_height / 2 : dial_height);
    }
    return g;
}

Gauge_Parts Compute_Gauge_Parts(double inner_width, double inner_height)
{
    const double w = Not_Negative(inner_width);
    const double h = Not_Negative(inner_height);
    Gauge_Parts face;
    face.Frame = QRectF(0, 0, w, h);
    face.Cap = Centred(w / 2, h / 2, w / 10, h / 10);
    face.Needle_Start = QPointF(w / 2 - Needle_Line_Width / 2, h / 2 - Needle_Line_Width / 2);
    return face;
}

Dial_Parts Compute_Dial_Parts(double inner_width, double inner_height)
{
    const double w = Not_Negative(inner_width);
    const double h = Not_Negative(inner_height);
    Dial_Parts face;
    face.Frame = QRectF(0, 0, w, h);
    face.Cap = Centred(w / 2, h / 2, w / 10, h / 10);
    face.Needle_Start = QPointF(w / 2, h / 2);
    return face;
}

Split_Dial_Parts Compute_Split_Dial_Parts(double inner_width, double inner_height)
{
    const double w = Not_Negative(inner_width);
    const double h = Not_Negative(inner_height);
    Split_Dial_Parts face;
    face.Left.Frame = QRectF(0, 0, w / 2, h);
    // The cap is a tenth of the whole box, not of the half, and sits at a quarter of the width.
    face.Left.Cap = Centred(w / 4, h / 2, w / 10, h / 10);
    face.Left.Needle_Start = QPointF(face.Left.Frame.width() / 2, h / 2);
    face.Right.Frame = QRectF(w / 2, 0, w / 2, h);
    face.Right.Cap = Centred(3 * w / 4, h / 2, w / 10, h / 10);
    face.Right.Needle_Start = QPointF(face.Right.Frame.width() / 2 + face.Left.Frame.width(), h / 2);
    return face;
}

QPointF Needle_End(double w, double h, double degrees)
{
    const double radians = degrees * 3.1416 / 180;
    // The end runs on an ellipse filling the frame. For 100 by 100, 0 degrees gives (0, 50), 90
    // about (50, 0), and a gauge's rest at -45 about (14.6, 85.4), low on the left.
    return QPointF(w / 2 - (w / 2) * std::cos(radians), h / 2 - (h / 2) * std::sin(radians));
}

QPointF Needle_End_Right(double left_width, double w, double h, double degrees)
{
    // Here w is the half dial's own width: with left_width 50 and w 50, a needle at 90 degrees
    // ends near x = 75.
    const QPointF end = Needle_End(w, h, degrees);
    return QPointF(left_width + end.x(), end.y());
}
