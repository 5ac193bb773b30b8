#pragma once
// Where the instruments of the tuning screen's panel go, as real numbers in the
// units each container measures in. The widgets are placed from this model;
// keeping it apart lets the arithmetic be checked without a screen.
//
// Units: the tuning screen counts 15 twips across (one pixel) and 57.902
// twips down; the side panel counts pixels; each gauge and dial box counts
// 0.894375 twips across and 0.969375 twips down.
#include <array>
#include <QPointF>
#include <QRectF>

namespace Panel_Units {
constexpr double Pixel_Twips = 15.0;
constexpr double Screen_X_Twips = 15.0;
constexpr double Screen_Y_Twips = 57.902;
constexpr double Box_X_Twips = 0.894375;
constexpr double Box_Y_Twips = 0.969375;

// Screen units and box units to pixels, and back.
constexpr double Screen_X_To_Px(double units) { return units * Screen_X_Twips / Pixel_Twips; }
constexpr double Screen_Y_To_Px(double units) { return units * Screen_Y_Twips / Pixel_Twips; }
constexpr double Px_To_Screen_X(double px) { return px * Pixel_Twips / Screen_X_Twips; }
constexpr double Px_To_Screen_Y(double px) { return px * Pixel_Twips / Screen_Y_Twips; }
constexpr double Px_To_Box_X(double px) { return px * Pixel_Twips / Box_X_Twips; }
constexpr double Px_To_Box_Y(double px) { return px * Pixel_Twips / Box_Y_Twips; }
} // namespace Panel_Units

constexpr int Panel_Row_Count = 12;
constexpr int Gauge_Count = 8;
constexpr int Dial_Count = 4;
// Wider than this (twips) the dials stand in a column right of the panel;
// otherwise they lie over it and the view button switches between the two.
constexpr double Wide_Screen_Twips = 18000;
constexpr double Dial_Width = 185;       // screen units across
constexpr double Needle_Line_Width = 5;  // pixels; the gauge needle starts half of it up and left
constexpr double First_Row_Height = 25;  // the value labels' height before the first layout
constexpr double Max_Row_Height = 25;
constexpr double Max_Row_Width = 200;
// The command-button frame fra_Com as designed (pixels): the tuning screen's
// four command buttons above, the panel's gauge button across its foot. The
// screen sets its width from the rows; the row pitch reads its height.
constexpr double Command_Frame_Width = 165;
constexpr double Command_Frame_Height = 169;
constexpr double Gauge_Button_Height = 25;

// What the layout reads from the screen at the moment it runs.
struct Panel_Layout_Inputs {
    // The side panel's inner size (pixels) and the row height it had before this run.
    double Panel_Inner_Width = 0;
    double Panel_Inner_Height = 0;
    double Row_Height_Before = First_Row_Height;
    double Command_Frame_Height = ::Command_Frame_Height;
    // The screen's outer size (twips) and inner height (screen units down).
    double Outer_Width_Twips = 0;
    double Outer_Height_Twips = 0;
    double Screen_Inner_Height = 0;
    // Boxes placed by the screen's load (screen units).
    double Back_Left = 0;
    double Back_Width = 0;
    double Analog_Column_Height = 0; // Label42
    double Panel_Left = 0;
    double Panel_Top = 0;
    double Panel_Width = 0;
};

struct Panel_Geometry {
    // Rows (side panel pixels). Pitch is the unrounded row pitch; the row
    // width and height are whole numbers.
    double Pitch = 0;
    double Row_Width = 0;
    double Row_Height = 0;
    QRectF Header;
    std::array<QRectF, Panel_Row_Count> Captions{};
    std::array<QRectF, Panel_Row_Count> Values{};

    // Gauges and dials (screen units). Gauges 2 to 7 share the third slot.
    std::array<QRectF, Gauge_Count> Gauges{};
    bool Wide = false;
    std::array<QRectF, Dial_Count> Dials{};
};

// The top of the round gauges (screen units) on a screen of this inner
// height: below the two graphs, which take the upper two thirds.
double Gauge_Top(double screen_inner_height);

// The layout for these inputs. Sizes that would come out negative in a
// window too small for the panel are held at 0.
Panel_Geometry Compute_Panel_Geometry(const Panel_Layout_Inputs& in);

// Inside a gauge box (box units): the round frame, the centre cap a tenth of
// the size, and the needle's start at the centre moved up and left by half
// the needle's width.
struct Gauge_Parts {
    QRectF Frame;
    QRectF Cap;
    QPointF Needle_Start;
};
Gauge_Parts Compute_Gauge_Parts(double inner_width, double inner_height);

// Inside dials 0 to 2: the needle starts exactly at the centre.
struct Dial_Parts {
    QRectF Frame;
    QRectF Cap;
    QPointF Needle_Start;
};
Dial_Parts Compute_Dial_Parts(double inner_width, double inner_height);

// Dial 3: two half dials side by side, each half the width and the full height.
struct Split_Dial_Parts {
    Dial_Parts Left;
    Dial_Parts Right;
};
Split_Dial_Parts Compute_Split_Dial_Parts(double inner_width, double inner_height);

// The end of a needle of angle `degrees` on a frame of width w and height h:
// 0 points left, 90 up, 180 right (y grows downwards). Pi is taken as 3.1416.
QPointF Needle_End(double w, double h, double degrees);
// The same on the right half dial, which lies `left_width` further right.
QPointF Needle_End_Right(double left_width, double w, double h, double degrees);
