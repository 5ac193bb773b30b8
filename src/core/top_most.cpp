#include "core/top_most.h"

#include <QWidget>
#include <QWindow>

#include "core/shell_services.h"

namespace {

void Set_Stays_On_Top(QWidget* window, bool on_top)
{
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
    QWindow* native = window->windowHandle();
    if (!native) {
        window->setWindowFlags(flags); // nothing on the screen yet: only noted
        return;
    }
    // The window system changes the layer of a window on the screen where it
    // stands. Through QWidget the flag would hide the window and show it anew;
    // on a desktop the window manager then maps it again after the program
    // has hidden it for good and hands it the keys, and a hidden window holds
    // them.
    window->overrideWindowFlags(flags);
    native->setFlags(flags);
}

} // namespace

void Set_Top_Most(QWidget* window) { Set_Stays_On_Top(window, true); }
void Set_Not_Top_Most(QWidget* window) { Set_Stays_On_Top(window, false); }

void Centre_Over_Main_Window(QWidget* window)
{
    QWidget* main = Shell().Main_Widget();
    if (!window || !main)
        return;
    const QRect inner = main->contentsRect();
    window->move(main->mapToGlobal(QPoint((inner.width() - window->width()) / 2, (inner.height() - window->height()) / 2)));
}
