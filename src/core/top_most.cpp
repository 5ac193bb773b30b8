#include "core/top_most.h"

#include <QWidget>

#include "core/shell_services.h"
#include "platform/key_focus.h"

namespace {

void Set_Stays_On_Top(QWidget* window, bool on_top)
{
    if (!window || window->testAttribute(Qt::WA_WState_Created) == false) {
        if (window)
            window->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
        return;
    }
    // Changing a flag hides a shown window; show it again where it was, with
    // the keys where they were.
    const Key_Focus::Keys_Kept keys;
    const bool was_visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    if (was_visible) {
        window->setGeometry(geometry);
        window->show();
    }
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
