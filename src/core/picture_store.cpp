/*
 * Draws the small pictures in code and hands them out by id. The first call of Stored_Picture runs
 * Draw_Picture for each id, which picks a drawing function and its colours; that function takes an
 * image of the right size from New_Image and paints on it. Later calls only return a reference
 * into the finished array. The id is also the index into the size table and the store, so the
 * enum, the table and the switch must change together.
 */
#include "core/picture_store.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/vb_color.h"

namespace {

// Sizes as the main window's picture strip holds them, in twips.
struct Picture_Size {
    int Width_Twips;
    int Height_Twips;
};

// The rows stand in the order of Picture_Id, since New_Image indexes the table by id. A row left
// out would shift the sizes after it and leave the last picture at 0 by 0, with no compile error.
constexpr std::array<Picture_Size, Picture_Count> Sizes = {{
    {390, 165},  // pic_Norm
    {390, 165},  // pic_Sel
    {390, 165},  // pic_Engine
    {180, 180},  // pic_engine_bar
    {315, 165},  // Pic_Gear
    {435, 165},  // Pic_Bar_Load
    {135, 405},  // Pic_Bar_Fuel
    {135, 405},  // pic_bar_afr
    {3030, 45},  // pic_Danger
    {3030, 45},  // pic_Temperature_Inv
    {3030, 45},  // pic_Voltage
    {3030, 45},  // pic_AFR
    {330, 330},  // pic_Success
    {330, 330},  // pic_Fail
    {330, 330},  // pic_Scan_1
    {330, 330},  // pic_Scan_2
    {330, 330},  // pic_Scan_3
    {330, 330},  // pic_Scan_4
    {330, 330},  // pic_OffLine
    {210, 210},  // pic_mnuSPlug
    {210, 210},  // pic_mnuING
}};

// Adds half a pixel before the integer division, so the result is the nearest whole pixel. If a
// pixel were 15 twips, 390 would give (390 + 7) / 15 = 26.
int Pixels_Of(int twips) { return (twips + Twips_Per_Pixel / 2) / Twips_Per_Pixel; }

// Bars and scales are opaque (screens stretch them over their own drawing);
// icons keep a transparent surround.
QImage New_Image(Picture_Id id, bool transparent)
{
    const Picture_Size size = Sizes[static_cast<size_t>(id)];
    QImage image(Pixels_Of(size.Width_Twips), Pixels_Of(size.Height_Twips),
                 transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill must come before any drawing; the icons
    // would otherwise show leftover memory around their shapes.
    image.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
    return image;
}

// A flat bar with a light top-left edge and a dark bottom-right edge.
QImage Bevel_Bar(Picture_Id id, const QColor& fill)
{
    QImage image = New_Image(id, false);
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, fill);
    painter.setPen(fill.lighter(150));
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    // The dark edges come second and so win the top-right and bottom-left corners, which both
    // pairs of lines cover.
    painter.setPen(fill.darker(160));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    return image;
}

// A vertical strip graded from top to bottom inside a bevel.
QImage Graded_Strip(Picture_Id id, const QGradientStops& stops)
{
    QImage image = New_Image(id, false);
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setStops(stops);
    painter.fillRect(0, 0, w, h, gradient);
    // Both edge colours are partly see-through, so the grade still shows through the bevel.
    painter.setPen(QColor(255, 255, 255, 160));
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.setPen(QColor(0, 0, 0, 160));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    return image;
}

// A gauge colour scale, graded from left to right over the full width.
QImage Colour_Scale(Picture_Id id, const QGradientStops& stops)
{
    QImage image = New_Image(id, false);
    QPainter painter(&image);
    // Ending one short of the width puts the last column wholly past the end of the gradient,
    // where the last stop's colour is kept unmixed.
    QLinearGradient gradient(0, 0, image.width() - 1, 0);
    gradient.setStops(stops);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QGradientStops Stops(std::initializer_list<std::pair<double, QColor>> list)
{
    QGradientStops stops;
    for (const auto& stop : list)
        stops.append(QGradientStop(stop.first, stop.second));
    return stops;
}

// Smooths the slanted and round shapes of the icons. The bars do without it, so their edge lines
// stay sharp on whole pixels.
void Prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
}

// A filled disc with a darker rim over the whole picture.
void Disc(QPainter& painter, const QImage& image, const QColor& fill)
{
    // The pen is 1 wide and centred on the outline, so half a pixel of inset keeps the rim inside
    // the picture: at 22 pixels the outline runs from 0.5 to 21.5 and the rim reaches from 0 to
    // 22.
    const QRectF area(0.5, 0.5, image.width() - 1.0, image.height() - 1.0);
    painter.setPen(QPen(fill.darker(150), 1.0));
    painter.setBrush(fill);
    painter.drawEllipse(area);
}

QImage Success_Picture()
{
    QImage image = New_Image(Picture_Id::pic_Success, true);
    QPainter painter(&image);
    Prepare(painter);
    Disc(painter, image, QColor(0, 160, 0));
    const double s = image.width();
    painter.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Disc leaves its brush set, and drawPath would fill the open tick with it as if the path were
    // closed.
    painter.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(s * 0.26, s * 0.52);
    tick.lineTo(s * 0.43, s * 0.70);
    tick.lineTo(s * 0.74, s * 0.32);
    painter.drawPath(tick);
    return image;
}

QImage Fail_Picture()
{
    QImage image = New_Image(Picture_Id::pic_Fail, true);
    QPainter painter(&image);
    Prepare(painter);
    Disc(painter, image, QColor(200, 0, 0));
    const double s = image.width();
    painter.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
    painter.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    return image;
}

// A grey ring with a blue quarter arc; each phase turns the arc a quarter further.
QImage Scan_Phase(Picture_Id id, int phase)
{
    QImage image = New_Image(id, true);
    QPainter painter(&image);
    Prepare(painter);
    const double s = image.width();
    const double pen = s * 0.16;
    // The inset is half the pen plus one pixel, so the stroke stays clear of the border. At 22
    // pixels the pen is 3.52, the ring runs from 2.76 to 19.24 and its outer edge from 1 to 21.
    const QRectF ring(pen / 2 + 1, pen / 2 + 1, s - pen - 2, s - pen - 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(200, 200, 200), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(0, 90, 200), pen, Qt::SolidLine, Qt::FlatCap));
    // Qt counts angles anticlockwise in sixteenths of a degree; the arc turns clockwise.
    const int start = (90 - 90 * phase) * 16;
    // Phase 0 starts at 90 degrees, the top, and ends at the right; phase 1 starts at 0, where
    // phase 0 ended. The flat cap keeps the arc from reaching into the next quarter.
    painter.drawArc(ring, start, -90 * 16);
    return image;
}

// A grey plug: a body with two pins and a lead.
void Draw_Plug(QPainter& painter, double s, const QColor& body)
{
    painter.setPen(QPen(body.darker(160), 1.0));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(s * 0.22, s * 0.30, s * 0.42, s * 0.40), s * 0.06, s * 0.06);
    painter.setBrush(body.darker(130));
    painter.drawRect(QRectF(s * 0.64, s * 0.36, s * 0.20, s * 0.08));
    painter.drawRect(QRectF(s * 0.64, s * 0.56, s * 0.20, s * 0.08));
    // The lead is never thinner than one pixel; this floor takes effect for pictures under 12.5
    // pixels wide.
    painter.setPen(QPen(body.darker(160), std::max(1.0, s * 0.08), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s * 0.22, s * 0.50), QPointF(s * 0.06, s * 0.50));
}

QImage Offline_Picture()
{
    QImage image = New_Image(Picture_Id::pic_OffLine, true);
    QPainter painter(&image);
    Prepare(painter);
    Draw_Plug(painter, image.width(), QColor(150, 150, 150));
    return image;
}

QImage Menu_Plug_Picture()
{
    QImage image = New_Image(Picture_Id::pic_mnuSPlug, true);
    QPainter painter(&image);
    Prepare(painter);
    Draw_Plug(painter, image.width(), QColor(70, 70, 90));
    return image;
}

// A spark: an orange lightning bolt.
QImage Menu_Ignition_Picture()
{
    QImage image = New_Image(Picture_Id::pic_mnuING, true);
    QPainter painter(&image);
    Prepare(painter);
    const double s = image.width();
    QPainterPath bolt;
    bolt.moveTo(s * 0.60, s * 0.02);
    bolt.lineTo(s * 0.18, s * 0.56);
    bolt.lineTo(s * 0.46, s * 0.56);
    bolt.lineTo(s * 0.34, s * 0.98);
    bolt.lineTo(s * 0.84, s * 0.40);
    bolt.lineTo(s * 0.54, s * 0.40);
    bolt.closeSubpath();
    painter.setPen(QPen(QColor(150, 70, 0), 1.0));
    painter.setBrush(QColor(255, 150, 0));
    painter.drawPath(bolt);
    return image;
}

// A red ball with a light spot: stands out over any bar colour.
QImage Marker_Picture()
{
    QImage image = New_Image(Picture_Id::pic_engine_bar, true);
    QPainter painter(&image);
    Prepare(painter);
    const double s = image.width();
    // The light spot sits up and to the left of the middle. The far rim is about 0.67 of the width
    // away from it, beyond the radius of 0.6, so the lower right shows the full dark red.
    QRadialGradient shade(QPointF(s * 0.38, s * 0.38), s * 0.6);
    shade.setColorAt(0.0, QColor(255, 160, 160));
    shade.setColorAt(1.0, QColor(180, 0, 0));
    painter.setPen(QPen(QColor(90, 0, 0), 1.0));
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(0.5, 0.5, s - 1.0, s - 1.0));
    return image;
}

QImage Draw_Picture(Picture_Id id)
{
    // There is no default case, so a compiler that checks enum switches can point out an id
    // without a picture. Such an id would get the null image below.
    switch (id) {
    case Picture_Id::pic_Norm: return Bevel_Bar(id, QColor(0, 96, 192));
    case Picture_Id::pic_Sel: return Bevel_Bar(id, QColor(255, 255, 0));
    case Picture_Id::pic_Engine: return Bevel_Bar(id, QColor(220, 0, 0));
    case Picture_Id::pic_engine_bar: return Marker_Picture();
    case Picture_Id::Pic_Gear: return Bevel_Bar(id, QColor(176, 176, 176));
    case Picture_Id::Pic_Bar_Load: return Bevel_Bar(id, QColor(0, 150, 150));
    case Picture_Id::Pic_Bar_Fuel:
        return Graded_Strip(id, Stops({{0.0, QColor(120, 180, 255)}, {1.0, QColor(0, 40, 150)}}));
    case Picture_Id::pic_bar_afr:
        return Graded_Strip(id, Stops({{0.0, QColor(220, 0, 0)}, {0.5, QColor(0, 190, 0)}, {1.0, QColor(0, 60, 230)}}));
    case Picture_Id::pic_Danger:
        return Colour_Scale(id, Stops({{0.0, QColor(0, 190, 0)}, {0.5, QColor(255, 255, 0)}, {1.0, QColor(230, 0, 0)}}));
    case Picture_Id::pic_Temperature_Inv:
        return Colour_Scale(id, Stops({{0.0, QColor(0, 60, 230)}, {0.5, QColor(0, 190, 0)}, {1.0, QColor(230, 0, 0)}}));
    case Picture_Id::pic_Voltage:
        return Colour_Scale(id, Stops({{0.0, QColor(230, 0, 0)}, {0.5, QColor(0, 190, 0)}, {1.0, QColor(230, 0, 0)}}));
    case Picture_Id::pic_AFR:
        return Colour_Scale(id, Stops({{0.0, QColor(230, 0, 0)}, {0.5, QColor(0, 190, 0)}, {1.0, QColor(0, 60, 230)}}));
    case Picture_Id::pic_Success: return Success_Picture();
    case Picture_Id::pic_Fail: return Fail_Picture();
    case Picture_Id::pic_Scan_1: return Scan_Phase(id, 0);
    case Picture_Id::pic_Scan_2: return Scan_Phase(id, 1);
    case Picture_Id::pic_Scan_3: return Scan_Phase(id, 2);
    case Picture_Id::pic_Scan_4: return Scan_Phase(id, 3);
    case Picture_Id::pic_OffLine: return Offline_Picture();
    case Picture_Id::pic_mnuSPlug: return Menu_Plug_Picture();
    case Picture_Id::pic_mnuING: return Menu_Ignition_Picture();
    }
    return QImage();
}

} // namespace

const QImage& Stored_Picture(Picture_Id id)
{
    // Runs once, on the first call, even when that call's id is out of range. The array then lives
    // until the program ends, so callers may hold on to the reference.
    static const std::array<QImage, Picture_Count> store = [] {
        std::array<QImage, Picture_Count> pictures;
        for (int i = 0; i < Picture_Count; ++i)
            pictures[static_cast<size_t>(i)] = Draw_Picture(static_cast<Picture_Id>(i));
        return pictures;
    }();
    static const QImage none;
    const int index = static_cast<int>(id);
    if (index < 0 || index >= Picture_Count)
        return none;
    return store[static_cast<size_t>(index)];
}

Picture_Id Scan_Picture(int index)
{
    // 1 to 4 name the phases; any other number wraps into them (no overflow at the ends).
    const int phase = (index % 4 + 3) % 4;
    // Index 1 gives phase (1 + 3) % 4 = 0, and so does 5; 0 gives 3, and -1 gives (-1 + 3) % 4 =
    // 2. The sum relies on the four scan ids standing side by side in Picture_Id.
    return static_cast<Picture_Id>(static_cast<int>(Picture_Id::pic_Scan_1) + phase);
}
