/*
 * Draws the command buttons' pictures in code and passes the user's input on as signals. All
 * pictures are painted together on the first request and shared by every button, so a repaint only
 * copies an image. A button does not change its look by itself: whoever listens to the signals
 * calls Set_Look, which schedules the repaint.
 */
#include "logging/log_command_button.h"

#include <array>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Also the fixed size of the widget. The symbols are drawn at absolute coordinates meant for 32
// pixels, so another value here would not scale them.
constexpr int Picture_Size = 32;

// The face and edges of each look: raised grey, raised light blue, sunken.
struct Look_Colours {
    // Light is drawn along the top and left edges, Dark along the bottom and right. The pressed
    // look gets its sunken effect by having the darker colour in Light.
    QColor Face, Light, Dark;
};
Look_Colours Colours_Of(Command_Look look)
{
    switch (look) {
    case Command_Look::Hover:
        return {QColor(214, 228, 255), QColor(255, 255, 255), QColor(64, 64, 160)};
    case Command_Look::Pressed:
        return {QColor(176, 188, 224), QColor(64, 64, 128), QColor(255, 255, 255)};
    case Command_Look::Normal:
        break;
    }
    return {QColor(224, 224, 224), QColor(255, 255, 255), QColor(96, 96, 96)};
}

// The lens has its centre at 13, 13 and a radius of 7, so the handle starting at 18.5, 18.5 begins
// just outside its rim. The horizontal bar alone is the minus; the upright makes it a plus.
void Draw_Magnifier(QPainter& p, bool plus)
{
    p.setPen(QPen(QColor(32, 32, 96), 2));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QPointF(13, 13), 7, 7);
    p.setPen(QPen(QColor(32, 32, 96), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18.5, 18.5), QPointF(25, 25));
    p.setPen(QPen(QColor(0, 0, 0), 2));
    p.drawLine(QPointF(9.5, 13), QPointF(16.5, 13));
    if (plus)
        p.drawLine(QPointF(13, 9.5), QPointF(13, 16.5));
}

// Leaves its own pen and brush set in the painter, so it has to be the last thing drawn.
void Draw_Symbol(QPainter& p, Log_Command command)
{
    switch (command) {
    case Log_Command::Pointer: {
        // A graph line crossed by the read cursor.
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(6, 22), QPointF(11, 14), QPointF(16, 18), QPointF(21, 9), QPointF(26, 12)}));
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        break;
    }
    case Log_Command::Zoom_In:
        Draw_Magnifier(p, true);
        break;
    case Log_Command::Zoom_Out:
        Draw_Magnifier(p, false);
        break;
    case Log_Command::Load: {
        // An open folder.
        p.setPen(QPen(QColor(128, 96, 0), 1));
        p.setBrush(QColor(240, 200, 80));
        p.drawPolygon(QPolygonF({QPointF(5, 9), QPointF(12, 9), QPointF(14, 11), QPointF(25, 11), QPointF(25, 24),
                                 QPointF(5, 24)}));
        p.setBrush(QColor(255, 224, 128));
        p.drawPolygon(QPolygonF({QPointF(8, 15), QPointF(28, 15), QPointF(25, 24), QPointF(5, 24)}));
        break;
    }
    case Log_Command::Save: {
        // A disk.
        p.setPen(QPen(QColor(0, 0, 64), 1));
        p.setBrush(QColor(48, 64, 160));
        p.drawRect(QRectF(6.5, 6.5, 19, 19));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(9.5, 6.5, 13, 8));
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(QRectF(10.5, 18.5, 11, 7));
        break;
    }
    case Log_Command::Draw: {
        // A green run arrow.
        p.setPen(QPen(QColor(0, 96, 0), 1));
        p.setBrush(QColor(0, 176, 0));
        p.drawPolygon(QPolygonF({QPointF(10, 7), QPointF(25, 16), QPointF(10, 25)}));
        break;
    }
    }
}

QImage Draw_Picture(Log_Command command, Command_Look look)
{
    QImage image(Picture_Size, Picture_Size, QImage::Format_RGB32);
    const Look_Colours colours = Colours_Of(look);
    // A new QImage has undefined pixels, so the face must cover it before anything else is drawn.
    image.fill(colours.Face);
    QPainter p(&image);
    const int last = Picture_Size - 1;
    // The edges come before antialiasing and the shift, which keeps them sharp and at the border
    // in the pressed look too. The light lines stop at pixel 30, leaving the corners at 31 to the
    // dark ones.
    p.setPen(colours.Light);
    p.drawLine(0, 0, last - 1, 0);
    p.drawLine(0, 0, 0, last - 1);
    p.setPen(colours.Dark);
    p.drawLine(last, 0, last, last);
    p.drawLine(0, last, last, last);
    p.setRenderHint(QPainter::Antialiasing);
    // The pressed symbol sits one pixel down and right, as if pushed in.
    if (look == Command_Look::Pressed)
        p.translate(1, 1);
    Draw_Symbol(p, command);
    return image;
}

} // namespace

const QImage& Log_Command_Picture(Log_Command command, Command_Look look)
{
    // Runs once, on the first call, and the images then stay until the program ends, so the
    // returned reference may be kept. The sizes 6 and 3 must match the two enums: a command added
    // there without enlarging the array would index past its end.
    static const auto pictures = [] {
        std::array<std::array<QImage, 3>, 6> all;
        for (int c = 0; c < 6; ++c)
            for (int l = 0; l < 3; ++l)
                all[static_cast<size_t>(c)][static_cast<size_t>(l)] =
                    Draw_Picture(static_cast<Log_Command>(c), static_cast<Command_Look>(l));
        return all;
    }();
    return pictures[static_cast<size_t>(command)][static_cast<size_t>(look)];
}

Log_Command_Button::Log_Command_Button(Log_Command command, const QString& tool_tip, QWidget* parent)
    : QWidget(parent), command_(command)
{
    setFixedSize(Picture_Size, Picture_Size);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(tool_tip);
}

void Log_Command_Button::Set_Look(Command_Look look)
{
    // Lets the window set the look on every event without causing needless repaints.
    if (look_ == look)
        return;
    look_ = look;
    update();
}

void Log_Command_Button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Log_Command_Picture(command_, look_));
}

// Focus_Gained therefore arrives before Mouse_Down when the button did not have the focus. Any
// mouse button counts as a press.
void Log_Command_Button::mousePressEvent(QMouseEvent* event)
{
    // The press takes the focus first, as a click on any control does.
    setFocus(Qt::MouseFocusReason);
    event->accept();
    emit Mouse_Down();
}

// Qt keeps sending the mouse to the pressed widget, so Mouse_Up also comes when the release is
// outside the button.
void Log_Command_Button::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    emit Mouse_Up();
}

// Qt sends this in place of the second press, so a double click gives Mouse_Down, Mouse_Up,
// Double_Clicked, Mouse_Up.
void Log_Command_Button::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit Double_Clicked();
}

void Log_Command_Button::focusInEvent(QFocusEvent*) { emit Focus_Gained(); }

void Log_Command_Button::focusOutEvent(QFocusEvent*) { emit Focus_Lost(); }

void Log_Command_Button::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Tab and Esc belong to the window.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) {
        // The base handler ignores the event, which makes Qt offer it to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Every other key stops here and does not reach the parent. Key_Down repeats while a key is
    // held and carries no modifiers.
    event->accept();
    emit Key_Down(key);
}
