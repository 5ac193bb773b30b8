/*
 * Draws the log graph as a widget. Show renders grid and traces into a stored picture, and
 * paintEvent copies that picture and lays the zoom band and the read cursor over it, so moving
 * either does not draw the traces again. The picture is one pixel wider and higher than the graph,
 * which makes graph_width_ and graph_height_ valid coordinates. Mouse, arrow key and focus events
 * are only passed on as signals; the handlers change neither band nor cursor.
 */
#include "logging/log_graph_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor Grid_Colour(220, 220, 220);
const QColor Cursor_Colour(0, 0, 128);
const QColor Band_Colour(192, 192, 255);

// A one-pixel line drawer over an image's pixels, from (0, 0) to (Width, Height).
struct Pixel_Canvas {
    // Borrowed from the image, which must outlive the canvas and keep its pixel buffer meanwhile.
    uint32_t* Bits;
    int Stride; // pixels per row
    int Width;  // the last column and row
    int Height;
    QRgb Colour;

    // Has no bounds check of its own; Line clips first so that each point lies inside the picture.
    void Plot(int x, int y) const { Bits[static_cast<ptrdiff_t>(y) * Stride + x] = Colour; }

    // Clipped to the picture first, so a point far outside costs no more
    // than one inside.
    void Line(double x1, double y1, double x2, double y2) const
    {
        if (!Clip(x1, y1, x2, y2))
            return;
        int ax = static_cast<int>(std::lround(x1));
        int ay = static_cast<int>(std::lround(y1));
        const int bx = static_cast<int>(std::lround(x2));
        const int by = static_cast<int>(std::lround(y2));
        const int dx = std::abs(bx - ax);
        const int dy = -std::abs(by - ay);
        const int sx = ax < bx ? 1 : -1;
        const int sy = ay < by ? 1 : -1;
        // Bresenham's algorithm: error tracks the distance from the ideal line in whole numbers.
        // From (0, 0) to (2, 1) it starts at 2 - 1 = 1 and plots (0, 0), (1, 1) and (2, 1).
        int error = dx + dy;
        for (;;) {
            Plot(ax, ay);
            if (ax == bx && ay == by)
                return;
            // Both tests use this one value, taken before either changes error, so a single round
            // can step in x and y together for a diagonal move.
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                ax += sx;
            }
            if (twice <= dx) {
                error += dx;
                ay += sy;
            }
        }
    }

    // Keeps the part of the segment inside the picture; false when none is.
    bool Clip(double& x1, double& y1, double& x2, double& y2) const
    {
        // Liang-Barsky clipping: t0 and t1 bound the part of the segment still kept, as fractions
        // of its length, and each edge can only narrow them.
        double t0 = 0;
        double t1 = 1;
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        const auto edge = [&](double p, double q) {
            // Parallel to this edge: the segment is wholly on one side, and q tells which.
            // Otherwise a negative p means it enters here and a positive p that it leaves.
            if (p == 0)
                return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        // Half a pixel beyond each edge still rounds onto the picture's edge.
        const double low = -0.49;
        if (!edge(-dx, x1 - low) || !edge(dx, Width + 0.49 - x1) || !edge(-dy, y1 - low) ||
            !edge(dy, Height + 0.49 - y1))
            return false;
        // Copies of the start point, since x1 and y1 are overwritten before the end point is
        // computed from them.
        const double sx = x1;
        const double sy = y1;
        // A vertical stroke from y = -100 to 100 has t0 = 99.51 / 200, so it now starts at -0.49,
        // which rounds to row 0.
        x1 = sx + t0 * dx;
        y1 = sy + t0 * dy;
        x2 = sx + t1 * dx;
        y2 = sy + t1 * dy;
        return true;
    }
};

} // namespace

Log_Graph_View::Log_Graph_View(QWidget* parent, int graph_width, int graph_height)
    : QWidget(parent), graph_width_(graph_width), graph_height_(graph_height),
      picture_(graph_width + 1, graph_height + 1, QImage::Format_RGB32)
{
    // The widget has exactly the picture's size, so paintEvent covers every pixel, as
    // WA_OpaquePaintEvent promises Qt. The canvas relies on the picture's 32-bit format.
    setFixedSize(picture_.size());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_.fill(Qt::white);
}

void Log_Graph_View::Clear()
{
    // Band and cursor keep their state and are still painted over the empty picture until they are
    // hidden.
    picture_.fill(Qt::white);
    update();
}

void Log_Graph_View::Show(const std::vector<int32_t>& vertical_lines, const std::vector<int32_t>& horizontal_lines,
                          const std::vector<Trace>& traces, int32_t x_offset)
{
    picture_.fill(Qt::white);
    // Straight into the image's pixels: thousands of short strokes cost far
    // less so than through a painter.
    Pixel_Canvas canvas{reinterpret_cast<uint32_t*>(picture_.bits()),
                        static_cast<int>(picture_.bytesPerLine() / 4), graph_width_, graph_height_,
                        Grid_Colour.rgb()};
    // The grid goes first so that traces overwrite it; where traces cross, the later one stays on
    // top.
    for (const int32_t y : horizontal_lines)
        canvas.Line(0, y, graph_width_, y);
    for (const int32_t x : vertical_lines)
        canvas.Line(x, 0, x, graph_height_);

    const int32_t h = graph_height_;
    for (const Trace& trace : traces) {
        canvas.Colour = trace.Colour.rgb();
        const std::vector<Trace_Column>& columns = trace.Columns;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Trace_Column& c = columns[i];
            // Point_X counts over the whole log, and the offset moves it into the view: 1010 with
            // an offset of 1000 is drawn at 10.
            const double x = static_cast<double>(c.Point_X) - x_offset;
            // The column's spread: every sample it holds lies on this stroke.
            if (c.Low_Y != c.High_Y)
                canvas.Line(x, static_cast<double>(h) - c.Low_Y, x, static_cast<double>(h) - c.High_Y);
            // Neighbouring columns are joined from high to high, the same points the read cursor
            // reports.
            if (i + 1 < columns.size()) {
                const Trace_Column& next = columns[i + 1];
                canvas.Line(x, static_cast<double>(h) - c.High_Y, static_cast<double>(next.Point_X) - x_offset,
                            static_cast<double>(h) - next.High_Y);
            }
        }
    }
    update();
}

void Log_Graph_View::Show_Cursor(int x)
{
    cursor_visible_ = true;
    cursor_x_ = x;
    update();
}

void Log_Graph_View::Hide_Cursor()
{
    if (!cursor_visible_)
        return;
    cursor_visible_ = false;
    update();
}

void Log_Graph_View::Show_Band(int left, int width)
{
    band_visible_ = true;
    band_left_ = left;
    band_width_ = width;
    update();
}

void Log_Graph_View::Hide_Band()
{
    if (!band_visible_)
        return;
    band_visible_ = false;
    update();
}

void Log_Graph_View::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    if (band_visible_ && band_width_ > 0) {
        const QRect band(band_left_, 0, band_width_, graph_height_ + 1);
        // Combined by AND, so the graph shows through the band.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // On a grid pixel, (220, 220, 220) AND (192, 192, 255) gives (192, 192, 220), while black
        // stays black.
        p.fillRect(band, Band_Colour);
        // Must be reset, or the cursor drawn below would be ANDed with the picture as well.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom sides just outside the rectangle, so it is
        // shrunk by one to keep the outline within the band.
        p.drawRect(band.adjusted(0, 0, -1, -1));
    }
    if (cursor_visible_)
        p.fillRect(QRect(cursor_x_, 0, 1, graph_height_ + 1), Cursor_Colour);
}

void Log_Graph_View::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    emit Mouse_Down(event->position().x());
}

// While a button is held Qt keeps sending moves from outside the widget, so the position can be
// negative or beyond the width.
void Log_Graph_View::mouseMoveEvent(QMouseEvent* event) { emit Mouse_Move(event->position().x()); }

void Log_Graph_View::mouseReleaseEvent(QMouseEvent* event) { emit Mouse_Up(event->position().x()); }

void Log_Graph_View::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        emit Key_Down(event->key());
        return;
    }
    // Other keys go to the base class, which ignores those it does not handle, so they can reach
    // the parent widget.
    QWidget::keyPressEvent(event);
}

void Log_Graph_View::focusInEvent(QFocusEvent*) { emit Focus_Changed(true); }

void Log_Graph_View::focusOutEvent(QFocusEvent*) { emit Focus_Changed(false); }
