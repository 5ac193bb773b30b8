#include "logging/log_graph_view.h"

#include <cstdlib>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor Grid_Colour(220, 220, 220);
const QColor Cursor_Colour(0, 0, 128);
const QColor Band_Colour(192, 192, 255);

// Points past this lie far outside the picture: such a segment is left out
// rather than handed to the painter.
constexpr int32_t Far_Limit = 32767;

bool Near(int32_t x, int32_t y) { return std::abs(x) <= Far_Limit && std::abs(y) <= Far_Limit; }

} // namespace

Log_Graph_View::Log_Graph_View(QWidget* parent, int graph_width, int graph_height)
    : QWidget(parent), graph_width_(graph_width), graph_height_(graph_height),
      picture_(graph_width + 1, graph_height + 1, QImage::Format_RGB32)
{
    setFixedSize(picture_.size());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_.fill(Qt::white);
}

void Log_Graph_View::Clear()
{
    picture_.fill(Qt::white);
    update();
}

void Log_Graph_View::Show(const std::vector<int32_t>& vertical_lines, const std::vector<int32_t>& horizontal_lines,
                          const std::vector<Trace>& traces, int32_t x_offset)
{
    picture_.fill(Qt::white);
    QPainter p(&picture_);
    p.setPen(Grid_Colour);
    for (const int32_t y : horizontal_lines)
        p.drawLine(0, y, graph_width_, y);
    for (const int32_t x : vertical_lines)
        p.drawLine(x, 0, x, graph_height_);

    const int32_t h = graph_height_;
    for (const Trace& trace : traces) {
        p.setPen(trace.Colour);
        const std::vector<Trace_Column>& columns = trace.Columns;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Trace_Column& c = columns[i];
            const int64_t x = static_cast<int64_t>(c.Point_X) - x_offset;
            if (x < -Far_Limit || x > Far_Limit)
                continue;
            const auto xi = static_cast<int32_t>(x);
            // The column's spread: every sample it holds lies on this stroke.
            if (c.Low_Y != c.High_Y && Near(xi, h - c.Low_Y) && Near(xi, h - c.High_Y))
                p.drawLine(xi, h - c.Low_Y, xi, h - c.High_Y);
            if (i + 1 < columns.size()) {
                const Trace_Column& next = columns[i + 1];
                const int64_t nx = static_cast<int64_t>(next.Point_X) - x_offset;
                if (nx < -Far_Limit || nx > Far_Limit)
                    continue;
                const int64_t y1 = static_cast<int64_t>(h) - c.High_Y;
                const int64_t y2 = static_cast<int64_t>(h) - next.High_Y;
                if (std::llabs(y1) <= Far_Limit && std::llabs(y2) <= Far_Limit)
                    p.drawLine(xi, static_cast<int>(y1), static_cast<int>(nx), static_cast<int>(y2));
            }
        }
    }
    p.end();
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
        p.fillRect(band, Band_Colour);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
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

void Log_Graph_View::mouseMoveEvent(QMouseEvent* event) { emit Mouse_Move(event->position().x()); }

void Log_Graph_View::mouseReleaseEvent(QMouseEvent* event) { emit Mouse_Up(event->position().x()); }

void Log_Graph_View::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        emit Key_Down(event->key());
        return;
    }
    QWidget::keyPressEvent(event);
}

void Log_Graph_View::focusInEvent(QFocusEvent*) { emit Focus_Changed(true); }

void Log_Graph_View::focusOutEvent(QFocusEvent*) { emit Focus_Changed(false); }
