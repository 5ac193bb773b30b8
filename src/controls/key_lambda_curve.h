#pragma once
// The geometry and texts of the lambda curve editor, as plain values: where
// the curve of a sensor type, the grid and the cursor go on a graph of a given
// size, and which preset index a mouse position picks.
#include <array>
#include <cstdint>
#include <optional>
#include <QPoint>
#include <QString>
#include <vector>

// What the editor needs of a lambda sensor type; the host fills it from the
// chosen type (all zero: no type chosen).
struct Lambda_Curve {
    int32_t Lambda_Index = 0;      // 0: no type chosen
    int32_t Lambda_Last = 0;       // last valid index of Lambda_Afr
    bool Lambda_Inverted = false;  // reversed layout: index 0 at the top
    std::array<float, 256> Lambda_Afr{};

    // A curve can be drawn: a type is chosen and its last index is 1 to 255.
    bool Drawable() const { return Lambda_Index != 0 && Lambda_Last >= 1 && Lambda_Last <= 255; }
};

// The table entry of index b (clamped to the last index), rounded to two decimals.
float Curve_Afr(const Lambda_Curve& curve, int b);
// The sensor byte in millivolts: b × 20, at most 5000.
int32_t Curve_Mv(int b);

// Margins and scales of one drawing, in graph pixels.
struct Curve_Frame {
    int Left = 0;
    int Top = 10;
    int W = 0;
    int H = 0;
    float Ex = 0; // pixels per unit of air/fuel ratio
    float Ey = 0; // pixels per index
};
// The drawing on a graph of this inner size.
Curve_Frame Curve_Geometry(const Lambda_Curve& curve, int graph_width, int graph_height);
// Margins and scales for a drawing area W × H kept from the last drawing.
Curve_Frame Curve_Scales(const Lambda_Curve& curve, int W, int H);
QPoint Curve_Point(const Lambda_Curve& curve, const Curve_Frame& frame, int i);
// The cursor's centre for index r.
QPoint Cursor_Centre(const Lambda_Curve& curve, const Curve_Frame& frame, int r);

// The nine grid positions across an extent (one seventh apart: the ninth falls outside).
std::vector<int> Grid_Lines(int extent);

// The index a mouse position picks, y in pixels from the graph's top; nothing
// when the position gives no index (beyond the graph or no curve).
std::optional<uint8_t> Index_At(const Lambda_Curve& curve, double y, int graph_height);

// The read-out line below the graph and the short text for the host.
QString Readout_Line(const Lambda_Curve& curve, int r);
QString Readout_Short(const Lambda_Curve& curve, int r);
