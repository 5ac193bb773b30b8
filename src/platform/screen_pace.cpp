#include "platform/screen_pace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

namespace {

// Above zero while a widget is painted at once: its window's update request
// comes through the window's event handler like a paced one.
int direct_repaints = 0;

} // namespace

Screen_Pace::Screen_Pace(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

bool Screen_Pace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return false;
    if (releasing_ || direct_repaints > 0 || !since_shown_.isValid()
        || since_shown_.elapsed() >= Screen_Show_Interval_Ms) {
        since_shown_.start();
        held_.stop();
        return false; // the window paints all that is dirty now
    }
    // Held: the window keeps its dirty areas (and asks for no other request
    // meanwhile); they are painted together at the interval's end.
    if (!held_.isActive())
        held_.start(static_cast<int>(Screen_Show_Interval_Ms - since_shown_.elapsed()), Qt::PreciseTimer, this);
    return true;
}

void Screen_Pace::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != held_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    held_.stop();
    // The window paints all that became dirty while held.
    releasing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
    releasing_ = false;
}

void Repaint_Now(QWidget* widget)
{
    ++direct_repaints;
    widget->repaint();
    --direct_repaints;
}
