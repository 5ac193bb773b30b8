/*
 * Draws lines, boxes, text and pictures into an off-screen image the size of the widget's
 * contents, and shows that image with a list of movable overlay shapes on top. Drawing calls first
 * bring the image to the current size, turn scale units into pixels, change the image directly and
 * then ask for a repaint. The overlays are not part of the image: they are kept in scale units and
 * laid over it at paint time. A cache recognises the image by its key and keeps the overlays that
 * did not change, so moving the last one costs little. Mouse positions go the opposite way, from
 * widget pixels back to scale units, before they are signalled.
 */
#include "platform/picture_box.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/band_drawing.h"
#include "platform/numeric.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"

namespace {

// The program was laid out at 96 dots per inch; text is measured and drawn
// at that density whatever the screen, so sizes in pixels stay as designed.
constexpr int Dots_Per_Meter_96 = 3780;
// Mapped coordinates are limited to this before any arithmetic in pixels, so
// that far-away points cannot overflow; everything beyond is clipped anyway.
constexpr double Coordinate_Limit = 1.0e9;

// Farthest pixel position, either way, at which Print still draws. Text beyond it is skipped, but
// the current point moves on as if it had been drawn.
constexpr double Text_Reach = 100000.0;

// An infinite value becomes the limit here, but NaN is not brought into range, so callers still
// test the result with Finite.
double Limit(double value) { return std::clamp(value, -Coordinate_Limit, Coordinate_Limit); }

const QImage& Metrics_Device()
{
    // Built on the first call and kept for the rest of the run, since the metrics are made from a
    // pointer to it. Only its dots per metre matter, not its single pixel.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(Dots_Per_Meter_96);
        image.setDotsPerMeterY(Dots_Per_Meter_96);
        return image;
    }();
    return device;
}

// Only a line feed ends a line; carriage returns are dropped, so "a\r\nb" gives two lines. Empty
// text gives one empty line, not none, so it still has the height of a line and Print can move
// down with it.
QStringList Text_Lines(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    return plain.split(QLatin1Char('\n'));
}

// After To_Pixels this is false only for NaN, because infinities have been limited by then.
bool Finite(QPointF point) { return std::isfinite(point.x()) && std::isfinite(point.y()); }

// Liang-Barsky: trims the segment to the rectangle; false when nothing is left.
bool Clip_Segment(QPointF& from, QPointF& to, const QRectF& box)
{
    // The kept part runs from t0 to t1 along the segment, 0 being its start and 1 its end. From
    // (-10, 5) to (30, 5) in a box 20 wide and 10 high at the origin, the left edge gives -10 /
    // -40 = 0.25 and the right edge 30 / 40 = 0.75, leaving (0, 5) to (20, 5).
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {from.x() - box.left(), box.right() - from.x(), from.y() - box.top(), box.bottom() - from.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either wholly beyond it or not cut by
        // it. A single point has all four at zero and is kept when it lies in the box, which PSet
        // relies on.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment comes in across this edge, so the start moves up; a
        // positive one means it goes out, so the end moves down. Once they cross, nothing is left.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are counted from the old start, so it has to be copied before `from` is
    // overwritten.
    const QPointF start = from;
    from = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    to = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// The top byte is set because RGB32 pixels are written straight into memory here, and because
// Flood_Fill compares whole pixel values.
QRgb Rgb_Of(const QColor& colour) { return colour.rgb() | 0xFF000000u; }

} // namespace

// Measures as the image draws: both have 96 dots per inch, so a width measured here fits the text
// that Print puts into the image.
QFontMetrics Metrics_At_96_Dpi(const QFont& font) { return QFontMetrics(font, &Metrics_Device()); }

Picture_Box::Picture_Box(QWidget* parent)
    : QFrame(parent)
{
    back_color_ = System_Button_Face_Color();
    setFrameStyle(QFrame::NoFrame);
    // Qt does not clear the background before a paint event with this set, so paintEvent must
    // cover all it is asked for with the image and the frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The drawing area is the box inside its border: a desktop window has no
    // safe area, and asking for it walks up to the window on every drawing call.
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    // Without tracking, moves would arrive only while a button is held, and Mouse_Move would be
    // silent for a plain hover.
    setMouseTracking(true);
}

void Picture_Box::Set_Border(bool single)
{
    // The frame takes its width from the contents, so the image size changes with it. The widget
    // is fitted to its picture first, as that may resize it, and the image follows.
    setFrameStyle(single ? (QFrame::WinPanel | QFrame::Sunken) : QFrame::NoFrame);
    Apply_Auto_Size();
    Sync_Image();
    update();
}

// ---- scale ---------------------------------------------------------------

void Picture_Box::Set_Scale_Mode(Scale_Unit unit)
{
    // The four numbers are read before the mode changes, because the getters answer by the mode. A
    // box 200 pixels wide in pixel mode starts its user scale at 0 with a width of 200, so nothing
    // shifts. A zero size becomes 1, since Factor_X and Factor_Y divide by it.
    if (unit == Scale_Unit::User) {
        // The user scale starts from the numbers in force.
        const double left = Scale_Left(), top = Scale_Top(), width = Scale_Width(), height = Scale_Height();
        user_left_ = left;
        user_top_ = top;
        user_width_ = width != 0.0 ? width : 1.0;
        user_height_ = height != 0.0 ? height : 1.0;
    }
    scale_mode_ = unit;
}

// Gives the top left corner the coordinates x1, y1 and the bottom right x2, y2. A scale may run
// backwards: with y from 100 to 0 in a box 200 pixels high the factor is -2, so y = 100 lands on
// pixel 0 and y = 0 on pixel 200.
void Picture_Box::Scale(double x1, double y1, double x2, double y2)
{
    const double width = x2 - x1;
    const double height = y2 - y1;
    // The differences are tested too, as two finite ends can lie so far apart that their
    // difference overflows. A refused call leaves the old scale and mode whole.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(width) || !std::isfinite(height) || width == 0.0
        || height == 0.0)
        return;
    user_left_ = x1;
    user_top_ = y1;
    user_width_ = width;
    user_height_ = height;
    scale_mode_ = Scale_Unit::User;
}

void Picture_Box::Set_Scale_Left(double value)
{
    if (!std::isfinite(value))
        return;
    // The switch has to come first: it fills all four user values from the mode in force, and
    // would overwrite a value stored before it.
    Set_Scale_Mode(Scale_Unit::User);
    user_left_ = value;
}

void Picture_Box::Set_Scale_Top(double value)
{
    if (!std::isfinite(value))
        return;
    Set_Scale_Mode(Scale_Unit::User);
    user_top_ = value;
}

void Picture_Box::Set_Scale_Width(double value)
{
    // Zero is refused because Factor_X divides by this width. A negative width is allowed and
    // makes x run from right to left.
    if (!std::isfinite(value) || value == 0.0)
        return;
    Set_Scale_Mode(Scale_Unit::User);
    user_width_ = value;
}

void Picture_Box::Set_Scale_Height(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return;
    Set_Scale_Mode(Scale_Unit::User);
    user_height_ = value;
}

double Picture_Box::Scale_Left() const { return scale_mode_ == Scale_Unit::User ? user_left_ : 0.0; }
double Picture_Box::Scale_Top() const { return scale_mode_ == Scale_Unit::User ? user_top_ : 0.0; }

double Picture_Box::Scale_Width() const
{
    // The border is not counted. In the user scale the width is a fixed number whatever the size
    // of the box, so a resize changes the pixels per unit instead.
    const double pixels = contentsRect().width();
    switch (scale_mode_) {
    case Scale_Unit::User: return user_width_;
    case Scale_Unit::Twips: return Pixels_To_Twips(pixels);
    case Scale_Unit::Pixels: break;
    }
    return pixels;
}

double Picture_Box::Scale_Height() const
{
    const double pixels = contentsRect().height();
    switch (scale_mode_) {
    case Scale_Unit::User: return user_height_;
    case Scale_Unit::Twips: return Pixels_To_Twips(pixels);
    case Scale_Unit::Pixels: break;
    }
    return pixels;
}

// Pixels per scale unit.
double Picture_Box::Factor_X() const
{
    // In the user scale the factor follows the size of the box: it is negative for a scale that
    // runs backwards and zero for a box without width. Code that divides by it has to check for
    // zero.
    switch (scale_mode_) {
    case Scale_Unit::User: return contentsRect().width() / user_width_;
    case Scale_Unit::Twips: return 1.0 / Twips_Per_Pixel;
    case Scale_Unit::Pixels: break;
    }
    return 1.0;
}

double Picture_Box::Factor_Y() const
{
    switch (scale_mode_) {
    case Scale_Unit::User: return contentsRect().height() / user_height_;
    case Scale_Unit::Twips: return 1.0 / Twips_Per_Pixel;
    case Scale_Unit::Pixels: break;
    }
    return 1.0;
}

QPointF Picture_Box::To_Pixels(double x, double y) const
{
    // The pixels count from the top left of the contents, not of the widget, so they can index the
    // image directly. They are not rounded yet; each drawing call does that in its own way.
    return QPointF(Limit((x - Scale_Left()) * Factor_X()), Limit((y - Scale_Top()) * Factor_Y()));
}

QPointF Picture_Box::From_Pixels(QPointF pixel) const
{
    // A box without width or height has a factor of zero. Every pixel then maps to the scale's
    // origin instead of dividing by it.
    const double fx = Factor_X();
    const double fy = Factor_Y();
    return QPointF(fx != 0.0 ? pixel.x() / fx + Scale_Left() : Scale_Left(),
                   fy != 0.0 ? pixel.y() / fy + Scale_Top() : Scale_Top());
}

// ---- image ---------------------------------------------------------------

void Picture_Box::Sync_Image() const
{
    // The contents can come out negative when the border is larger than the widget; such a size
    // counts as zero.
    const QSize size = contentsRect().size().expandedTo(QSize(0, 0));
    if (image_.size() == size)
        return;
    QImage image;
    // With no area the image stays null, and the drawing calls test for that. What had been drawn
    // is lost then: when the box grows again only the picture comes back.
    if (!size.isEmpty()) {
        image = QImage(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(Dots_Per_Meter_96);
        image.setDotsPerMeterY(Dots_Per_Meter_96);
        image.fill(back_color_);
        // The new image is filled before the old one is copied in, so a larger box shows the
        // background colour at its right and bottom. The picture is painted only when there was no
        // image, as otherwise the old image already holds it.
        if (!image_.isNull()) {
            // A resize keeps what was drawn at the top left.
            QPainter painter(&image);
            painter.drawImage(0, 0, image_);
        } else if (!picture_.isNull()) {
            QPainter painter(&image);
            painter.drawImage(0, 0, picture_);
        }
    }
    image_ = image;
}

const QImage& Picture_Box::Image() const
{
    // Brings the image up to the current size first, so a caller does not get one from before a
    // resize. Overlays are not in it; Composed gives them as well.
    Sync_Image();
    return image_;
}

// Puts the image back to the background colour with the picture over it. The current point and the
// overlays stay as they are.
void Picture_Box::Erase()
{
    Sync_Image();
    if (image_.isNull())
        return;
    image_.fill(back_color_);
    if (!picture_.isNull()) {
        QPainter painter(&image_);
        painter.drawImage(0, 0, picture_);
    }
    update();
}

void Picture_Box::Set_Back_Color(const QColor& colour)
{
    // Setting the colour also erases whatever was drawn, even when the colour is the same as
    // before. An invalid colour becomes black.
    back_color_ = colour.isValid() ? colour : QColor(Qt::black);
    Erase();
}

void Picture_Box::Cls()
{
    Erase();
    // The point goes to 0, 0 in scale units, which is the top left corner only when the scale
    // starts there.
    current_x_ = 0.0;
    current_y_ = 0.0;
}

void Picture_Box::Set_Picture(const QImage& picture)
{
    picture_ = picture;
    // The box takes the picture's size before Erase, so the image that the picture is painted into
    // already has room for all of it.
    Apply_Auto_Size();
    Erase();
}

void Picture_Box::Set_Auto_Size(bool auto_size)
{
    auto_size_ = auto_size;
    Apply_Auto_Size();
}

void Picture_Box::Apply_Auto_Size()
{
    // Switching the automatic size off, or taking the picture away, leaves the box at the size it
    // has.
    if (!auto_size_ || picture_.isNull())
        return;
    // The picture has to fit inside the border, which stands on both sides: with a frame 2 pixels
    // wide a picture of 100 by 50 makes the widget 104 by 54.
    const int frame = 2 * frameWidth();
    resize(picture_.width() + frame, picture_.height() + frame);
    Sync_Image();
}

// ---- text ----------------------------------------------------------------

double Picture_Box::Text_Width(const QString& text) const
{
    const QFontMetrics metrics = Metrics_At_96_Dpi(font());
    int widest = 0;
    for (const QString& line : Text_Lines(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The absolute factor keeps the width positive on a scale that runs backwards. A widest line
    // of 60 pixels at 2 pixels per unit gives 30; a factor of zero gives 0 instead of a division
    // by it.
    const double factor = std::abs(Factor_X());
    return factor > 0.0 ? widest / factor : 0.0;
}

double Picture_Box::Text_Height(const QString& text) const
{
    const QFontMetrics metrics = Metrics_At_96_Dpi(font());
    // Every line counts with the full line spacing, empty ones too, so the result does not depend
    // on which letters the text has.
    const double pixels = static_cast<double>(metrics.lineSpacing()) * Text_Lines(text).size();
    const double factor = std::abs(Factor_Y());
    return factor > 0.0 ? pixels / factor : 0.0;
}

void Picture_Box::Print(const QString& text, bool new_line)
{
    // Each line starts at the current point, which then moves to the scale's left edge and one
    // line down. Only a last line printed without `new_line` leaves the point at its own end:
    // "a\nb" puts "b" below "a" and the point just after "b".
    Sync_Image();
    const QStringList lines = Text_Lines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QPointF at = To_Pixels(current_x_, current_y_);
        // Text far outside is skipped: Qt's glyph positions are fixed-point numbers.
        const bool near = Finite(at) && std::abs(at.x()) < Text_Reach && std::abs(at.y()) < Text_Reach;
        if (!image_.isNull() && near && !line.isEmpty()) {
            QPainter painter(&image_);
            painter.setFont(font());
            painter.setPen(fore_color_);
            const QFontMetrics metrics(font(), &image_);
            // drawText places the baseline, while the current point is the top of the line, so the
            // ascent is added.
            painter.drawText(QPoint(Round_To<int>(at.x()), Round_To<int>(at.y()) + metrics.ascent()), line);
        }
        const bool last = i + 1 == lines.size();
        if (last && !new_line) {
            current_x_ += Text_Width(line);
        } else {
            current_x_ = Scale_Left();
            current_y_ += Text_Height(line);
        }
    }
    update();
}

// ---- lines, boxes, points ------------------------------------------------

void Picture_Box::Draw_Line_Pixels(QPointF from, QPointF to, const QColor& colour)
{
    // Callers bring the image up to date before this and ask for the repaint after it. The end
    // points are copies, so clipping them here does not change the caller's.
    if (image_.isNull() || !Finite(from) || !Finite(to))
        return;
    // The clipping box is wider than the image by the pen's width on each side, so a thick line
    // whose middle runs just outside still shows its edge. Clipping also keeps the numbers small
    // enough for the integer steps below.
    const double margin = draw_width_;
    const QRectF box(-margin, -margin, image_.width() + 2 * margin, image_.height() + 2 * margin);
    if (!Clip_Segment(from, to, box))
        return;
    int x1 = Round_To<int>(from.x()), y1 = Round_To<int>(from.y());
    const int x2 = Round_To<int>(to.x()), y2 = Round_To<int>(to.y());
    if (draw_width_ > 1) {
        QPainter painter(&image_);
        painter.setPen(QPen(colour, draw_width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Half a pixel is added to put the ends in the middle of their pixels.
        painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
        return;
    }
    // One pixel wide: both end points are drawn.
    const QRgb rgb = Rgb_Of(colour);
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Bresenham's method: the error tells which way the path has strayed from the true line. From
    // (0, 0) to (4, 2) it starts at 4 - 2 = 2, and the pixels set are (0, 0), (1, 1), (2, 1), (3,
    // 2) and (4, 2).
    int error = dx + dy;
    const QRect bounds = image_.rect();
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (;;) {
        // The path may run through the margin around the image, where writing would go outside its
        // memory.
        if (bounds.contains(x1, y1))
            reinterpret_cast<QRgb*>(bits + y1 * stride)[x1] = rgb;
        // Tested after the pixel is set, so a line of no length still sets one pixel.
        if (x1 == x2 && y1 == y2)
            break;
        // Taken once for both tests below: a diagonal step changes the error in the first, and the
        // second must still judge by the old value.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

void Picture_Box::Fill_Rect_Pixels(int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (image_.isNull())
        return;
    // The corners may come in any order and both belong to the area: from x = 2 to x = 4 three
    // columns are filled. The cut to the image keeps the writes below inside its memory.
    const QRect area = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                           .intersected(image_.rect());
    if (area.isEmpty())
        return;
    const QRgb rgb = Rgb_Of(colour);
    // The rows are reached from one pointer: a bar column is narrow and
    // tall, and asking the image for each row costs more than filling it.
    // The first row is filled and copied to the others whole.
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const auto row_at = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride) + area.left(); };
    QRgb* const first = row_at(area.top());
    std::fill(first, first + area.width(), rgb);
    const size_t bytes = static_cast<size_t>(area.width()) * sizeof(QRgb);
    for (int y = area.top() + 1; y <= area.bottom(); ++y)
        std::memcpy(row_at(y), first, bytes);
}

void Picture_Box::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, fore_color_); }

void Picture_Box::Line(double x1, double y1, double x2, double y2, const QColor& colour)
{
    Sync_Image();
    const QPointF from = To_Pixels(x1, y1);
    const QPointF to = To_Pixels(x2, y2);
    Draw_Line_Pixels(from, to, colour);
    // The point moves to the end as given, unclipped and unrounded, even when nothing could be
    // drawn, so a following line starts exactly there.
    current_x_ = x2;
    current_y_ = y2;
    if (Finite(from) && Finite(to))
        Update_Pixels(QRectF(from, to).normalized());
    else
        update();
}

void Picture_Box::Box(double x1, double y1, double x2, double y2, const QColor& colour, bool filled)
{
    Sync_Image();
    current_x_ = x2;
    current_y_ = y2;
    const QPointF a = To_Pixels(x1, y1);
    const QPointF b = To_Pixels(x2, y2);
    if (image_.isNull() || !Finite(a) || !Finite(b))
        return;
    // Corners limited to just outside the image keep the integers small.
    const auto clamp_x = [this](double x) { return std::clamp(Round_To<int>(x), -draw_width_ - 1, image_.width() + draw_width_); };
    const auto clamp_y = [this](double y) { return std::clamp(Round_To<int>(y), -draw_width_ - 1, image_.height() + draw_width_); };
    // With an image 100 wide and a pen of 1, x = -5000 becomes -2 and x = 5000 becomes 101. Both
    // are outside the image, so a side that lies far away does not appear at its edge.
    const int left = std::min(clamp_x(a.x()), clamp_x(b.x()));
    const int right = std::max(clamp_x(a.x()), clamp_x(b.x()));
    const int top = std::min(clamp_y(a.y()), clamp_y(b.y()));
    const int bottom = std::max(clamp_y(a.y()), clamp_y(b.y()));
    if (filled) {
        Fill_Rect_Pixels(left, top, right, bottom, colour);
    } else {
        // The inside is filled first, corners included, so that the outline drawn afterwards stays
        // visible on top.
        if (fill_style_ == Box_Fill::Solid)
            Fill_Rect_Pixels(left, top, right, bottom, fill_color_);
        Draw_Line_Pixels(QPointF(left, top), QPointF(right, top), colour);
        Draw_Line_Pixels(QPointF(right, top), QPointF(right, bottom), colour);
        Draw_Line_Pixels(QPointF(right, bottom), QPointF(left, bottom), colour);
        Draw_Line_Pixels(QPointF(left, bottom), QPointF(left, top), colour);
    }
    Update_Pixels(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void Picture_Box::Circle(double x, double y, double radius, const QColor& colour)
{
    Sync_Image();
    current_x_ = x;
    current_y_ = y;
    const QPointF centre = To_Pixels(x, y);
    // The radius counts in horizontal units; the circle is round on the screen.
    const double rx = std::abs(radius * Factor_X());
    const double ry = rx;
    // An image of 200 by 100 gives a reach of 1216 pixels. A circle with a larger radius, or a
    // centre farther off than the reach and its radius together, is not drawn at all, though the
    // current point has moved to its centre.
    const double reach = 4.0 * (image_.width() + image_.height()) + 16.0;
    if (image_.isNull() || !Finite(centre) || !std::isfinite(rx) || !std::isfinite(ry) || rx > reach || ry > reach
        || std::abs(centre.x()) > reach + rx || std::abs(centre.y()) > reach + ry)
        return;
    QPainter painter(&image_);
    painter.setPen(QPen(colour, draw_width_));
    if (fill_style_ == Box_Fill::Solid)
        painter.setBrush(fill_color_);
    painter.drawEllipse(QPointF(Round_To<int>(centre.x()) + 0.5, Round_To<int>(centre.y()) + 0.5), rx, ry);
    update();
}

void Picture_Box::PSet(double x, double y, const QColor& colour)
{
    Sync_Image();
    current_x_ = x;
    current_y_ = y;
    const QPointF at = To_Pixels(x, y);
    // A line from a point to itself, so the draw width and the clipping work as they do for lines.
    Draw_Line_Pixels(at, at, colour);
    update();
}

QColor Picture_Box::Point(double x, double y) const
{
    Sync_Image();
    const QPointF at = To_Pixels(x, y);
    // Points outside the image, and those that cannot be placed, read as the background colour.
    if (image_.isNull() || !Finite(at))
        return back_color_;
    const int px = Round_To<int>(at.x());
    const int py = Round_To<int>(at.y());
    if (!image_.rect().contains(px, py))
        return back_color_;
    return QColor(image_.pixel(px, py));
}

// ---- pictures ------------------------------------------------------------

void Picture_Box::Paint_Pixels(const QImage& source, QRectF target, QRectF source_rect)
{
    // Both rectangles are in pixels here; the callers have applied the scale and brought the image
    // up to date.
    if (image_.isNull() || source.isNull())
        return;
    const double values[8] = {target.x(), target.y(), target.width(), target.height(),
                              source_rect.x(), source_rect.y(), source_rect.width(), source_rect.height()};
    for (double value : values) {
        if (!std::isfinite(value))
            return;
    }
    // Sizes of zero are turned away before the source is divided by the target to get the stretch.
    // Negative ones go on, as they ask for mirroring.
    if (target.width() == 0.0 || target.height() == 0.0 || source_rect.width() == 0.0 || source_rect.height() == 0.0)
        return;
    // A negative width or height on either side mirrors the picture.
    const bool mirror_x = (target.width() < 0.0) != (source_rect.width() < 0.0);
    const bool mirror_y = (target.height() < 0.0) != (source_rect.height() < 0.0);
    target = target.normalized();
    source_rect = source_rect.normalized();
    QImage picture = source;
    // The whole source is mirrored, so the part wanted has to move to the other side: columns 10
    // to 30 of a source 100 wide are found at 70 to 90 afterwards. When both rectangles are
    // negative in one direction the two cancel out.
    if (mirror_x || mirror_y) {
        picture = source.mirrored(mirror_x, mirror_y);
        if (mirror_x)
            source_rect.moveLeft(source.width() - source_rect.right());
        if (mirror_y)
            source_rect.moveTop(source.height() - source_rect.bottom());
    }
    // Whole pixels on the target, as the program's stretching has it.
    const double left = Round_Half_Even(Limit(target.left()));
    const double top = Round_Half_Even(Limit(target.top()));
    const double right = Round_Half_Even(Limit(target.right()));
    const double bottom = Round_Half_Even(Limit(target.bottom()));
    if (right <= left || bottom <= top)
        return;
    // Only the visible part is painted, with the matching part of the source.
    const QRectF whole(left, top, right - left, bottom - top);
    const QRectF visible = whole.intersected(QRectF(image_.rect()));
    if (visible.isEmpty())
        return;
    // Source pixels per target pixel. A source 50 wide stretched to 100 gives 0.5; if it starts at
    // -20, the 20 hidden pixels move the start in the source to 20 * 0.5 = 10.
    const double sx = source_rect.width() / whole.width();
    const double sy = source_rect.height() / whole.height();
    const QRectF from(source_rect.x() + (visible.x() - whole.x()) * sx, source_rect.y() + (visible.y() - whole.y()) * sy,
                      visible.width() * sx, visible.height() * sy);
    const QRect target_pixels = visible.toRect();
    const QRect source_pixels = from.toRect();
    // The rows may be copied only if rounding changed neither rectangle, both are the same size,
    // the source part lies within the picture and both images hold 32-bit pixels. Anything else
    // needs the painter.
    const bool one_to_one = QRectF(target_pixels) == visible && QRectF(source_pixels) == from
                            && source_pixels.size() == target_pixels.size() && picture.rect().contains(source_pixels)
                            && picture.format() == QImage::Format_RGB32 && image_.format() == QImage::Format_RGB32;
    if (one_to_one) {
        // The rows are copied as they are: no painter, no worker threads.
        // The image is made its own first, as the picture may share its data.
        uchar* const out_bits = image_.bits();
        const uchar* const in_bits = picture.constBits();
        const qsizetype out_stride = image_.bytesPerLine();
        const qsizetype in_stride = picture.bytesPerLine();
        const int width = target_pixels.width();
        for (int row = 0; row < target_pixels.height(); ++row) {
            const auto* in = reinterpret_cast<const QRgb*>(in_bits + (source_pixels.top() + row) * in_stride)
                             + source_pixels.left();
            auto* out = reinterpret_cast<QRgb*>(out_bits + (target_pixels.top() + row) * out_stride)
                        + target_pixels.left();
            std::memcpy(out, in, static_cast<size_t>(width) * sizeof(QRgb));
        }
    } else {
        QPainter painter(&image_);
        painter.drawImage(visible, picture, from);
    }
    Update_Pixels(visible);
}

void Picture_Box::Paint_Rows(const QImage& source, const std::vector<uint16_t>& rows, double x, double y)
{
    // Row i of the target shows row rows[i] of the source, at its own size: the list 5, 5, 6
    // paints row 5 twice and row 6 below it. Rows can so be repeated, left out or put in another
    // order without building a new picture.
    Sync_Image();
    const QPointF at = To_Pixels(x, y);
    if (image_.isNull() || source.isNull() || rows.empty() || !Finite(at))
        return;
    if (source.format() != QImage::Format_RGB32 || image_.format() != QImage::Format_RGB32) {
        // Row by row through the general path.
        for (size_t i = 0; i < rows.size(); ++i)
            Paint_Pixels(source, QRectF(at.x(), at.y() + static_cast<double>(i), source.width(), 1),
                         QRectF(0, rows[i], source.width(), 1));
        return;
    }
    // Whole pixels on the target, as Paint_Picture places them.
    const double left = Round_Half_Even(Limit(at.x()));
    const double top = Round_Half_Even(Limit(at.y()));
    const QRectF whole(left, top, source.width(), static_cast<double>(rows.size()));
    const QRect visible = whole.intersected(QRectF(image_.rect())).toRect();
    if (visible.isEmpty())
        return;
    // How much is cut off at the left and the top: a target starting at -3 begins with column 3 of
    // the source. The top counts in entries of the list, not in source rows.
    const int skip_x = visible.left() - static_cast<int>(left);
    const int skip_y = visible.top() - static_cast<int>(top);
    uchar* const out_bits = image_.bits();
    const uchar* const in_bits = source.constBits();
    const qsizetype out_stride = image_.bytesPerLine();
    const qsizetype in_stride = source.bytesPerLine();
    const size_t bytes = static_cast<size_t>(visible.width()) * sizeof(QRgb);
    for (int row = 0; row < visible.height(); ++row) {
        const int from = rows[static_cast<size_t>(skip_y + row)];
        // A row number past the end of the source leaves that row of the image as it was.
        if (from < 0 || from >= source.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(in_bits + from * in_stride) + skip_x;
        auto* out = reinterpret_cast<QRgb*>(out_bits + (visible.top() + row) * out_stride) + visible.left();
        std::memcpy(out, in, bytes);
    }
    Update_Pixels(QRectF(visible));
}

void Picture_Box::Paint_Picture(const QImage& source, double x, double y)
{
    Sync_Image();
    const QPointF at = To_Pixels(x, y);
    // The picture keeps its size in pixels whatever the scale; only its position is in scale
    // units.
    Paint_Pixels(source, QRectF(at, QSizeF(source.size())), QRectF(source.rect()));
}

void Picture_Box::Paint_Picture(const QImage& source, double x, double y, double width, double height)
{
    Sync_Image();
    const QPointF at = To_Pixels(x, y);
    // The size goes through the signed factors, so a negative size mirrors the picture, and so
    // does a scale that runs backwards.
    Paint_Pixels(source, QRectF(at.x(), at.y(), width * Factor_X(), height * Factor_Y()), QRectF(source.rect()));
}

void Picture_Box::Paint_Picture(const QImage& source, double x, double y, double width, double height,
                                double source_x, double source_y, double source_width, double source_height)
{
    Sync_Image();
    const QPointF at = To_Pixels(x, y);
    const double fx = Factor_X();
    const double fy = Factor_Y();
    // The source part is measured in this box's scale units as well, but from the source's own
    // corner, so the scale's origin is not taken off.
    Paint_Pixels(source, QRectF(at.x(), at.y(), width * fx, height * fy),
                 QRectF(source_x * fx, source_y * fy, source_width * fx, source_height * fy));
}

void Picture_Box::Paint_Picture(const Picture_Box& source, double x, double y)
{
    // Copied first: the source may be this box.
    const QImage picture = source.Image();
    Paint_Picture(picture, x, y);
}

void Picture_Box::Paint_Picture(const Picture_Box& source, double x, double y, double width, double height)
{
    // The copy shares its pixels until one side is written to. Drawing then gives this box its
    // own, and the source still reads as it was.
    const QImage picture = source.Image();
    Paint_Picture(picture, x, y, width, height);
}

void Picture_Box::Paint_Picture(const Picture_Box& source, double x, double y, double width, double height,
                                double source_x, double source_y, double source_width, double source_height)
{
    const QImage picture = source.Image();
    Paint_Picture(picture, x, y, width, height, source_x, source_y, source_width, source_height);
}

void Picture_Box::Flood_Fill(double x, double y, const QColor& border)
{
    // Fills outwards from the start in the fill colour until it meets the border colour, whatever
    // other colours lie between. It spreads sideways, up and down but not diagonally, so a border
    // joined only at its corners still holds.
    Sync_Image();
    const QPointF at = To_Pixels(x, y);
    if (image_.isNull() || !Finite(at))
        return;
    const int start_x = Round_To<int>(at.x());
    const int start_y = Round_To<int>(at.y());
    const int width = image_.width();
    const int height = image_.height();
    if (start_x < 0 || start_y < 0 || start_x >= width || start_y >= height)
        return;
    const QRgb stop = Rgb_Of(border);
    const QRgb fill = Rgb_Of(fill_color_);
    const auto pixel = [this](int px, int py) -> QRgb& { return reinterpret_cast<QRgb*>(image_.scanLine(py))[px]; };
    // Visited marks let the fill colour equal what is already there.
    std::vector<bool> done(static_cast<size_t>(width) * static_cast<size_t>(height), false);
    const auto open = [&](int px, int py) {
        return (pixel(px, py) | 0xFF000000u) != stop && !done[static_cast<size_t>(py) * width + px];
    };
    // Nothing is filled when the start is itself on a border pixel.
    if (!open(start_x, start_y))
        return;
    std::vector<std::pair<int, int>> seeds{{start_x, start_y}};
    while (!seeds.empty()) {
        const auto [seed_x, seed_y] = seeds.back();
        seeds.pop_back();
        // The same run can be seeded from the row above and the row below, so it may have been
        // filled while this seed waited.
        if (!open(seed_x, seed_y))
            continue;
        int left = seed_x;
        while (left > 0 && open(left - 1, seed_y))
            --left;
        int right = seed_x;
        while (right + 1 < width && open(right + 1, seed_y))
            ++right;
        for (int px = left; px <= right; ++px) {
            pixel(px, seed_y) = fill;
            // The marks also make the loop end: the fill colour need not be the border colour, so
            // a filled pixel would otherwise count as open again and be seeded without end.
            done[static_cast<size_t>(seed_y) * width + px] = true;
        }
        for (int row : {seed_y - 1, seed_y + 1}) {
            if (row < 0 || row >= height)
                continue;
            // One seed is enough for each unbroken run: with open pixels at 3 to 5 and 8 to 9,
            // only 3 and 8 are added. A run that reaches past this span is followed to its ends
            // when its seed is taken.
            bool in_run = false;
            for (int px = left; px <= right; ++px) {
                const bool free = open(px, row);
                if (free && !in_run)
                    seeds.emplace_back(px, row);
                in_run = free;
            }
        }
    }
    update();
}

// ---- overlays ------------------------------------------------------------

int Picture_Box::Add_Overlay(const Overlay_Item& item)
{
    overlays_.push_back(item);
    update();
    // The index names the overlay in later calls until Clear_Overlays. It is also its place in the
    // drawing order, later ones lying on top.
    return Overlay_Count() - 1;
}

void Picture_Box::Set_Overlay(int index, const Overlay_Item& item)
{
    if (index < 0 || index >= Overlay_Count())
        return;
    Overlay_Item& shown = overlays_[static_cast<size_t>(index)];
    // Taken before the item is overwritten; otherwise the old place would not be repainted and the
    // shape would stay there.
    const QRect before = Overlay_Area(shown);
    shown = item;
    // Only where it was and where it is: a needle moving on a dial leaves
    // the rest of the dial and the captions over it as they are.
    Update_Area(With_Overlays_Above(static_cast<size_t>(index), before | Overlay_Area(shown)));
}

QRect Picture_Box::With_Overlays_Above(size_t index, QRect area) const
{
    // Those are drawn again over it, and are drawn whole (a needle's cap).
    for (size_t above = index + 1; above < overlays_.size(); ++above) {
        // The area grows as the loop climbs, so an overlay that touches only one just added is
        // taken in as well.
        const QRect covered = Overlay_Area(overlays_[above]);
        if (covered.intersects(area))
            area |= covered;
    }
    return area;
}

const Picture_Box::Overlay_Item& Picture_Box::Overlay(int index) const
{
    // An unknown index gets this shared default item, so the reference is good either way. One
    // into the list does not outlast an Add_Overlay that makes the list move in memory.
    static const Overlay_Item none{};
    if (index < 0 || index >= Overlay_Count())
        return none;
    return overlays_[static_cast<size_t>(index)];
}

void Picture_Box::Set_Overlay_Visible(int index, bool visible)
{
    if (index < 0 || index >= Overlay_Count())
        return;
    Overlay_Item& item = overlays_[static_cast<size_t>(index)];
    // A hidden overlay has an empty area, so when one is shown or hidden the union is simply the
    // place it has while visible.
    const QRect before = Overlay_Area(item);
    item.Visible = visible;
    Update_Area(With_Overlays_Above(static_cast<size_t>(index), before | Overlay_Area(item)));
}

QRect Picture_Box::Overlay_Area(const Overlay_Item& item) const
{
    if (!item.Visible)
        return QRect();
    const QPointF a = To_Pixels(item.X1, item.Y1);
    const QPointF b = To_Pixels(item.X2, item.Y2);
    if (!Finite(a) || !Finite(b))
        return QRect();
    // The result counts from the top left of the contents, as the image does; Update_Area adds the
    // border.
    const QRect inside(QPoint(0, 0), contentsRect().size());
    // Whole pixels around the ends, and the pen's width past them.
    const int reach = std::clamp(item.Border_Width, 1, 1000) + 2;
    const auto clamp = [](double value) { return std::clamp(value, -1e6, 1e6); };
    const QRectF ends = QRectF(QPointF(clamp(a.x()), clamp(a.y())), QPointF(clamp(b.x()), clamp(b.y()))).normalized();
    // Rounded outwards and widened before the cut to the contents. A border of 3 adds 5 pixels on
    // each side, enough for the outline and its square ends.
    return ends.toAlignedRect().adjusted(-reach, -reach, reach, reach).intersected(inside);
}

void Picture_Box::Update_Area(const QRect& pixels)
{
    if (!pixels.isEmpty())
        update(pixels.translated(contentsRect().topLeft()).intersected(rect()));
}

void Picture_Box::Clear_Overlays()
{
    overlays_.clear();
    update();
}

namespace {

bool Same_Item(const Picture_Box::Overlay_Item& a, const Picture_Box::Overlay_Item& b)
{
    // Composed and Kept_Ground trust this to notice a change. A field added to the item has to be
    // compared here too, or the overlay would go on being shown as it was.
    return a.Shape == b.Shape && a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2 && a.Border == b.Border
           && a.Border_Width == b.Border_Width && a.Filled == b.Filled && a.Fill == b.Fill && a.Invert == b.Invert
           && a.Visible == b.Visible;
}

} // namespace

QImage Picture_Box::With_Overlays(QImage composed, size_t from, size_t to) const
{
    // The range runs from `from` up to but not including `to`. Without a visible item in it the
    // image is handed back untouched, which saves copying its pixels.
    if (std::none_of(overlays_.begin() + static_cast<std::ptrdiff_t>(from),
                     overlays_.begin() + static_cast<std::ptrdiff_t>(to),
                     [](const Overlay_Item& item) { return item.Visible; }))
        return composed;
    QPainter painter(&composed);
    Draw_Overlays(painter, composed.size(), from, to);
    return composed;
}

void Picture_Box::Draw_Overlays(QPainter& painter, QSize size, size_t from, size_t to) const
{
    const double reach = 2.0 * (size.width() + size.height()) + 16.0;
    const QRectF clip_box(-reach, -reach, size.width() + 2 * reach, size.height() + 2 * reach);
    for (size_t index = from; index < to; ++index) {
        const Overlay_Item& item = overlays_[index];
        if (!item.Visible)
            continue;
        QPointF a = To_Pixels(item.X1, item.Y1);
        QPointF b = To_Pixels(item.X2, item.Y2);
        if (!Finite(a) || !Finite(b))
            continue;
        // Set for each item, as an inverting overlay would otherwise pass its mode on to the next
        // one.
        painter.setCompositionMode(item.Invert ? QPainter::RasterOp_SourceXorDestination
                                               : QPainter::CompositionMode_SourceOver);
        const int pen_width = std::clamp(item.Border_Width, 1, 1000);
        painter.setPen(QPen(item.Border, pen_width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(item.Filled && item.Shape != Overlay_Item::Kind::Line ? QBrush(item.Fill) : QBrush(Qt::NoBrush));
        if (item.Shape == Overlay_Item::Kind::Line) {
            // A line is cut rather than having its ends limited one by one, as that would change
            // its slope.
            if (!Clip_Segment(a, b, clip_box))
                continue;
            painter.drawLine(QPointF(Round_To<int>(a.x()) + 0.5, Round_To<int>(a.y()) + 0.5),
                             QPointF(Round_To<int>(b.x()) + 0.5, Round_To<int>(b.y()) + 0.5));
            continue;
        }
        const auto clamp = [reach](double value) { return std::clamp(value, -reach, reach); };
        // The shape's outline lies inside its rectangle, as a shape control draws it.
        const QRectF area = QRectF(QPointF(clamp(Round_Half_Even(a.x())), clamp(Round_Half_Even(a.y()))),
                                   QPointF(clamp(Round_Half_Even(b.x())), clamp(Round_Half_Even(b.y()))))
                                .normalized();
        // The pen lies half on each side of the path. With a border of 4 and a rectangle from 10
        // to 30, the path runs from 12 to 28 and the outline covers just 10 to 30. A shape too
        // small for its border is not drawn.
        const double inset = pen_width / 2.0;
        const QRectF inner = area.adjusted(inset, inset, -inset, -inset);
        if (inner.width() < 0.0 || inner.height() < 0.0)
            continue;
        if (item.Shape == Overlay_Item::Kind::Ellipse)
            painter.drawEllipse(inner);
        else
            painter.drawRect(inner);
    }
}

QImage Picture_Box::Composed() const
{
    Sync_Image();
    const bool any = std::any_of(overlays_.begin(), overlays_.end(), [](const Overlay_Item& item) { return item.Visible; });
    if (image_.isNull() || !any)
        return image_;
    // A box is shown again far more often than its drawing or its overlays
    // change, and mostly only its last overlays move (a needle over a dial's
    // face): the image with the overlays that stay is kept, and the image
    // with all of them until one changes.
    Composed_Cache& kept = composed_;
    // Overlays are kept in scale units, so a new scale moves them even when neither they nor the
    // image changed.
    const Scale_Key scale{scale_mode_, user_left_, user_top_, user_width_, user_height_};
    const bool same_ground = kept.Image_Key == image_.cacheKey() && kept.Scale == scale;
    // Counts how many overlays at the start of the list are as they were. Only these can stay in
    // the kept base, as those after a changed one have to be drawn again over it.
    size_t same = 0;
    if (same_ground) {
        while (same < overlays_.size() && same < kept.Items.size() && Same_Item(overlays_[same], kept.Items[same]))
            ++same;
        if (same == overlays_.size() && same == kept.Items.size() && !kept.Whole.isNull())
            return kept.Whole;
    }
    if (!same_ground || same == 0) {
        kept.Base = QImage();
        kept.Base_Items = 0;
        kept.Whole = With_Overlays(image_, 0, overlays_.size());
    } else {
        // A base with fewer items than stayed is still right, and the rest are drawn over it. With
        // three overlays and only the last moving, a base of two is made once and used again; if
        // the second one then changes, the base holds too many and is remade with one.
        if (kept.Base.isNull() || kept.Base_Items > same) {
            kept.Base = With_Overlays(image_, 0, same);
            kept.Base_Items = same;
        }
        kept.Whole = With_Overlays(kept.Base, kept.Base_Items, overlays_.size());
    }
    // Noted only after the comparisons above, and all together: the next call judges by them
    // whether the kept images still hold.
    kept.Image_Key = image_.cacheKey();
    kept.Scale = scale;
    kept.Items = overlays_;
    return kept.Whole;
}

// Sets `ground` to the image to start from and returns how many overlays it already contains; the
// caller draws the others. It expects the image to be up to date, and the pointer holds only until
// the image or the cache changes.
size_t Picture_Box::Kept_Ground(const QImage*& ground) const
{
    // The overlays that moved since the last showing, and those after them,
    // are drawn over the image with the overlays before them that stayed (a
    // dial's face under its needle), kept until one of those changes.
    Composed_Cache& kept = composed_;
    const Scale_Key scale{scale_mode_, user_left_, user_top_, user_width_, user_height_};
    size_t same = 0;
    if (kept.Image_Key == image_.cacheKey() && kept.Scale == scale) {
        while (same < overlays_.size() && same < kept.Items.size() && Same_Item(overlays_[same], kept.Items[same]))
            ++same;
    }
    if (same == 0) {
        kept.Base = QImage();
        kept.Base_Items = 0;
    } else if (kept.Base.isNull() || kept.Base_Items > same) {
        kept.Base = With_Overlays(image_, 0, same);
        kept.Base_Items = same;
    }
    if (same < overlays_.size() || same < kept.Items.size()) {
        // The new items are noted here without composing them, so the old whole image must go.
        // Composed would otherwise find its items unchanged and return the outdated picture.
        kept.Whole = QImage();
        kept.Image_Key = image_.cacheKey();
        kept.Scale = scale;
        kept.Items = overlays_;
    }
    ground = kept.Base.isNull() ? &image_ : &kept.Base;
    return kept.Base_Items;
}

// ---- events --------------------------------------------------------------

void Picture_Box::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect inside = contentsRect();
    // Only the part asked for: most drawing calls change a small area.
    const QRect area = event->rect().intersected(inside);
    Sync_Image();
    if (!image_.isNull() && !area.isEmpty()) {
        // A moving overlay is drawn straight onto the screen over the kept
        // ground instead of over a fresh copy of the whole image. An
        // inverting one needs the composed image under it, and on a scaled
        // screen the composed image is what is scaled.
        const QImage* ground = &image_;
        // Index of the first overlay still to be drawn by hand; at the size of the list there are
        // none.
        size_t live = overlays_.size();
        if (std::any_of(overlays_.begin(), overlays_.end(), [](const Overlay_Item& item) { return item.Visible; })) {
            live = Kept_Ground(ground);
            // Straight onto the screen only where the paint takes in the
            // whole of each: Qt rasterises a shape cut by a clip apart from
            // one drawn whole, a pixel off here and there.
            bool straight = devicePixelRatioF() == 1.0;
            QRegion drawn;
            for (size_t index = live; straight && index < overlays_.size(); ++index) {
                straight = !(overlays_[index].Visible && overlays_[index].Invert);
                const QRect covered = Overlay_Area(overlays_[index]).translated(inside.topLeft());
                if (event->region().intersects(covered))
                    drawn += covered;
            }
            // One shape that would be cut by the painted region, an inverting overlay or a scaled
            // screen is enough to give up drawing directly and show the composed image.
            if (!straight || !(drawn - event->region()).isEmpty()) {
                // Called for what it leaves in the cache: it fills the whole image that `ground`
                // points to next. That image contains all overlays, so none is left to draw.
                Composed();
                ground = &composed_.Whole;
                live = overlays_.size();
            }
        }
        Draw_In_Bands(painter, area, *ground, area.topLeft() - inside.topLeft());
        if (live < overlays_.size()) {
            painter.save();
            // Keeps the overlays off the border and inside the part being painted. The shift lets
            // them use image pixels, and both are undone before the frame is drawn in widget
            // coordinates.
            painter.setClipRect(area);
            painter.translate(inside.topLeft());
            Draw_Overlays(painter, image_.size(), live, overlays_.size());
            painter.restore();
        }
    }
    if (frameStyle() != QFrame::NoFrame)
        drawFrame(&painter);
}

void Picture_Box::Update_Pixels(const QRectF& pixels)
{
    // One pixel more all round: lines and edges are drawn on whole pixels.
    const QRect dirty = pixels.toAlignedRect().adjusted(-1 - draw_width_, -1 - draw_width_, 1 + draw_width_,
                                                         1 + draw_width_);
    const QRect area = dirty.translated(contentsRect().topLeft()).intersected(rect());
    if (area.isEmpty())
        return;
    // Shown at its window's pace (Screen_Pace), however often drawn into.
    update(area);
}

void Picture_Box::Refresh() { Repaint_Now(this); }

void Picture_Box::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Sync_Image();
}

QPointF Picture_Box::Scale_Of(QPointF widget_position) const
{
    // The border is taken off first, so a position on the left or top border gives pixels below
    // zero, not the scale's origin.
    return From_Pixels(widget_position - QPointF(contentsRect().topLeft()));
}

void Picture_Box::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = Scale_Of(event->position());
    // Signalled before the base class handles the press, so a receiver acts first. The base class
    // leaves the event unaccepted, and Qt then offers it to the parent widget.
    emit Mouse_Down(event->button(), event->modifiers(), at.x(), at.y());
    QFrame::mousePressEvent(event);
}

void Picture_Box::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = Scale_Of(event->position());
    emit Mouse_Move(event->buttons(), event->modifiers(), at.x(), at.y());
    QFrame::mouseMoveEvent(event);
}

void Picture_Box::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = Scale_Of(event->position());
    emit Mouse_Up(event->button(), event->modifiers(), at.x(), at.y());
    // A click counts only when the button is let go over the widget, its border included, so
    // dragging off cancels it. It follows Mouse_Up and comes for any button.
    if (rect().contains(event->position().toPoint()))
        emit Clicked();
    QFrame::mouseReleaseEvent(event);
}

void Picture_Box::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class answers a double click by calling mousePressEvent, so Mouse_Down follows this
    // signal for the second press.
    emit Double_Clicked();
    QFrame::mouseDoubleClickEvent(event);
}
