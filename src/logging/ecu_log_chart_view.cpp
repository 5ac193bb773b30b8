/*
 * Draws traces into a kept image and paints that image with the selection, grid and cursor on top,
 * so moving the cursor never redraws a trace. Callers work in chart units; Pixel_Of and Units_Of
 * convert to and from the widget's current size. Draw and Clear_Picture replace the image, while
 * the setters change overlay state and request a repaint. Mouse events leave as signals in chart
 * units, and acting on them is up to the receiver.
 */
#include "logging/ecu_log_chart_view.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor Rgb(uint32_t colour) { return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }

const QColor Grid_Colour(96, 96, 96);
const QColor Selection_Border(0, 0, 255);
const QColor Selection_Fill(224, 255, 255);

} // namespace

Ecu_Log_Chart_View::Ecu_Log_Chart_View(double width_units, double height_units, QWidget* parent)
    : QWidget(parent), width_units_(width_units), height_units_(height_units)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // Qt then skips erasing the background, so paintEvent must cover the whole exposed area; the
    // opaque picture does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Clear_Picture();
}

void Ecu_Log_Chart_View::Clear_Picture()
{
    // At least 1 by 1, since a QImage of zero size is null and cannot be painted on.
    picture_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    picture_.fill(Qt::black);
    update();
}

QPointF Ecu_Log_Chart_View::Pixel_Of(double x, double y) const
{
    return {x * width() / width_units_, y * height() / height_units_};
}

// Guards against a widget of zero size but does not clamp: a drag that leaves the widget yields
// units below 0 or beyond the chart.
QPointF Ecu_Log_Chart_View::Units_Of(QPointF pixel) const
{
    return {pixel.x() * width_units_ / std::max(width(), 1), pixel.y() * height_units_ / std::max(height(), 1)};
}

void Ecu_Log_Chart_View::Draw(const std::vector<Trace>& traces)
{
    // Must come before the painter is made, because it replaces the image the painter would hold.
    // It also fits the image to the present widget size.
    Clear_Picture();
    QPainter painter(&picture_);
    // Unblended lines keep the trace's exact colour, which Colour_At can then read back. Where
    // traces cross, the later one covers the earlier.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Trace& trace : traces) {
        QPen pen(Rgb(trace.Colour));
        pen.setWidth(1);
        painter.setPen(pen);
        for (const Ecu_Log_Segment& s : trace.Segments) {
            // Segments run left to right: the rest lie beyond the right edge.
            if (s.X1 > width_units_)
                break;
            painter.drawLine(QLineF(Pixel_Of(s.X1, s.Y1), Pixel_Of(s.X2, s.Y2)));
        }
    }
}

QColor Ecu_Log_Chart_View::Colour_At(double x, double y) const
{
    const QPointF p = Pixel_Of(x, y);
    // Floor rather than a plain cast: -0.5 must become -1, outside the picture, and not 0.
    const int px = static_cast<int>(std::floor(p.x()));
    const int py = static_cast<int>(std::floor(p.y()));
    if (!picture_.valid(px, py))
        return Qt::black;
    return picture_.pixelColor(px, py);
}

void Ecu_Log_Chart_View::Update_Cursor_Area(double x)
{
    // The clamp keeps a far-off position within int range. The five-pixel strip leaves a margin
    // around the line for rounding.
    const int px = static_cast<int>(std::lround(Pixel_Of(std::clamp(x, -1e6, 1e6), 0).x()));
    update(QRect(px - 2, 0, 5, height()));
}

void Ecu_Log_Chart_View::Set_Cursor_X(double x)
{
    if (x == cursor_x_)
        return;
    // The old strip is marked before the position is overwritten, otherwise the previous line
    // would stay on screen.
    Update_Cursor_Area(cursor_x_);
    cursor_x_ = x;
    Update_Cursor_Area(cursor_x_);
}

void Ecu_Log_Chart_View::Set_Selection_Visible(bool visible)
{
    if (visible != selection_visible_) {
        selection_visible_ = visible;
        update();
    }
}

void Ecu_Log_Chart_View::Set_Selection(double left, double width)
{
    selection_left_ = left;
    selection_width_ = width;
    // A hidden selection is still stored and appears once it is made visible.
    if (selection_visible_)
        update();
}

void Ecu_Log_Chart_View::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Painting order matters: the selection's opaque fill hides the traces beneath it, while the
    // grid and cursor stay visible because they come later.
    painter.drawImage(0, 0, picture_);
    if (selection_visible_) {
        const QPointF left = Pixel_Of(selection_left_, 0);
        const QPointF right = Pixel_Of(selection_left_ + selection_width_, 0);
        // One pixel short of the height, so the lower border stays inside the widget.
        const QRectF band(QPointF(left.x(), 0), QPointF(right.x(), height() - 1));
        painter.setPen(Selection_Border);
        painter.setBrush(Selection_Fill);
        painter.drawRect(band);
        painter.setBrush(Qt::NoBrush);
    }
    // The fixed grid: quarters of the height, thirds of the width.
    QPen grid(Grid_Colour);
    grid.setStyle(Qt::DotLine);
    painter.setPen(grid);
    for (int k = 1; k <= 3; ++k) {
        // A height of 400 puts lines at 100, 200 and 300.
        const int y = height() * k / 4;
        painter.drawLine(0, y, width(), y);
    }
    for (int k = 1; k <= 2; ++k) {
        const int x = width() * k / 3;
        painter.drawLine(x, 0, x, height());
    }
    painter.setPen(Qt::white);
    const double x = Pixel_Of(std::clamp(cursor_x_, -1e6, 1e6), 0).x();
    painter.drawLine(QLineF(x, 0, x, height()));
}

void Ecu_Log_Chart_View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size leaves a black picture, as the traces themselves are not kept; the owner has to
    // call Draw again to show them.
    if (picture_.size() != size())
        Clear_Picture();
}

void Ecu_Log_Chart_View::mousePressEvent(QMouseEvent* event)
{
    const QPointF u = Units_Of(event->position());
    emit Mouse_Down(u.x(), u.y());
}

void Ecu_Log_Chart_View::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF u = Units_Of(event->position());
    emit Mouse_Move(u.x(), u.y());
}

// Qt sends the release to the widget where the button was pressed, so a drag ending outside still
// gets its Mouse_Up.
void Ecu_Log_Chart_View::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF u = Units_Of(event->position());
    emit Mouse_Up(u.x(), u.y());
}
