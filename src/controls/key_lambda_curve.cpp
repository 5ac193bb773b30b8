/*
 * Works out pixel positions, scales and texts for the lambda graph without painting or keeping
 * state. Curve_Geometry takes the margins off the graph's size and passes the rest to
 * Curve_Scales; Curve_Point turns that frame and an index into a pixel, which Cursor_Centre shifts
 * sideways.
 */
#include "controls/key_lambda_curve.h"

#include <algorithm>

#include "platform/numeric.h"

namespace {

// Keeps lookups inside the 256 table entries even when the type's last index is out of range.
int Last_Of(const Lambda_Curve& curve) { return std::clamp<int32_t>(curve.Lambda_Last, 0, 255); }

} // namespace

float Curve_Afr(const Lambda_Curve& curve, int b)
{
    const int at = std::clamp(b, 0, Last_Of(curve));
    return static_cast<float>(Round_Half_Even(curve.Lambda_Afr[static_cast<size_t>(at)], 2));
}

// The cap takes hold above 250: 255 would give 5100.
int32_t Curve_Mv(int b) { return std::min(Round_To<int32_t>(b * 0.02 * 1000), 5000); }

Curve_Frame Curve_Geometry(const Lambda_Curve& curve, int graph_width, int graph_height)
{
    // The reversed layout takes no margins off the width.
    return Curve_Scales(curve, curve.Lambda_Inverted ? graph_width : graph_width - 40, graph_height - 20);
}

Curve_Frame Curve_Scales(const Lambda_Curve& curve, int W, int H)
{
    Curve_Frame frame;
    frame.W = W;
    frame.H = H;
    frame.Left = curve.Lambda_Inverted ? 112 : 20;
    // The reversed layout draws the air/fuel axis at twice the scale.
    frame.Ex = (curve.Lambda_Inverted ? 2.0f * static_cast<float>(W) : static_cast<float>(W)) / 30.0f;
    // The lower limit of 1 avoids a division by zero for an empty type.
    frame.Ey = static_cast<float>(H) / static_cast<float>(std::max(Last_Of(curve), 1));
    return frame;
}

QPoint Curve_Point(const Lambda_Curve& curve, const Curve_Frame& frame, int i)
{
    // Products in single precision, as the scales are kept.
    const int afr_px = Round_To<int>(static_cast<float>(frame.Ex * Curve_Afr(curve, i)));
    const int index_px = Round_To<int>(static_cast<float>(frame.Ey * static_cast<float>(i)));
    // Higher ratios lie further left: with Left 20, W 300 and Ex 10, a ratio of 14.7 gives 320 -
    // 147 = 173.
    const int x = frame.Left + frame.W - afr_px;
    const int y = curve.Lambda_Inverted ? frame.Top + index_px : frame.Top + frame.H - index_px;
    return {x, y};
}

QPoint Cursor_Centre(const Lambda_Curve& curve, const Curve_Frame& frame, int r)
{
    return Curve_Point(curve, frame, r) + QPoint(curve.Lambda_Inverted ? 3 : 1, 0);
}

std::vector<int> Grid_Lines(int extent)
{
    std::vector<int> lines;
    // An extent of 211 gives 0, 30 and so on to 210, then 240.
    for (int i = 0; i <= 8; ++i)
        lines.push_back(Round_To<int>(i * ((extent - 1) / 7.0)));
    return lines;
}

std::optional<uint8_t> Index_At(const Lambda_Curve& curve, double y, int graph_height)
{
    if (!curve.Drawable() || graph_height <= 0)
        return std::nullopt;
    const int last = Last_Of(curve);
    // Far beyond the graph is as good as just beyond it.
    const int step = Round_To<int>(std::clamp(y * last / graph_height, -1000.0, 1000.0));
    // At height 320 with last index 150, y = 64 is step 30: index 30 reversed, 120 otherwise.
    const int index = curve.Lambda_Inverted ? step : last - step;
    if (index < 0 || index > 255) // dragged beyond the graph
        return std::nullopt;
    // Slightly past the end still picks the last index: step -10 gives 160, held at 150.
    return static_cast<uint8_t>(std::min(index, last));
}

QString Readout_Line(const Lambda_Curve& curve, int r)
{
    return QStringLiteral("Air/Fuel Ratio: ") + Number_Text(Curve_Afr(curve, r)) + QStringLiteral(":1   Lambda mv.: ")
           + Number_Text(Curve_Mv(r));
}

QString Readout_Short(const Lambda_Curve& curve, int r)
{
    return Number_Text(Curve_Afr(curve, r)) + QStringLiteral(":1 mv.: ") + Number_Text(Curve_Mv(r));
}
