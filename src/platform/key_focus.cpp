#include "platform/key_focus.h"

#include <algorithm>
#include <vector>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> main_window;
// The program's own top-level windows, the one activated last at the back.
// Message and file boxes are left out: they never stay.
std::vector<QPointer<QWidget>> activation_order;

bool Is_Box(const QWidget* window) { return qobject_cast<const QDialog*>(window) != nullptr; }

void Note_Activated(QWidget* window)
{
    if (!window || !window->isWindow() || Is_Box(window) || window->windowType() == Qt::Popup
        || window->windowType() == Qt::ToolTip)
        return;
    activation_order.erase(std::remove_if(activation_order.begin(), activation_order.end(),
                                          [window](const QPointer<QWidget>& w) { return !w || w == window; }),
                           activation_order.end());
    activation_order.emplace_back(window);
}

class Activation_Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType())
            Note_Activated(static_cast<QWidget*>(watched));
        return false;
    }
};

bool Takes_Keys(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

bool Inside(const QWidget* widget, const QWidget* window)
{
    return widget && window && (widget == window || window->isAncestorOf(widget));
}

QMdiSubWindow* Sub_Window_Of(QWidget* widget)
{
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

// The work area's active child, or the top one shown when none is active.
QMdiSubWindow* Child_On_Top(QMdiArea* area, const QWidget* leaving)
{
    QMdiSubWindow* active = area->activeSubWindow();
    if (active && active->isVisible() && !Inside(active, leaving) && !Inside(leaving, active))
        return active;
    const QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if ((*it)->isVisible() && !Inside(*it, leaving) && !Inside(leaving, *it))
            return *it;
    return nullptr;
}

// Puts the keyboard into `widget`: the child that had it there last when it
// still can take it, else the widget itself, else the first child in its
// tab order that takes it.
void Focus_Into(QWidget* widget)
{
    QWidget* last = widget->focusWidget();
    if (Inside(last, widget) && Takes_Keys(last)) {
        last->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (Takes_Keys(widget) || (widget->focusProxy() && Takes_Keys(widget->focusProxy()))) {
        widget->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    for (QWidget* next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
        if (Inside(next, widget) && Takes_Keys(next) && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // Nothing here takes the keys (the main window with no screen open): they
    // go to the window itself, not to a widget of a window that has closed,
    // which would still get them and refuse them.
    if (QWidget* focus = QApplication::focusWidget(); focus && !focus->isVisible() && Inside(focus, widget))
        focus->clearFocus();
}

void Give_Keys(QWidget* target, const QWidget* leaving)
{
    if (!target)
        return;
    QWidget* window = target->window();
    if (!window->isVisible() || window->isMinimized())
        return;
    window->raise();
    window->activateWindow();
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    QWidget* into = target;
    if (QMdiSubWindow* sub = Sub_Window_Of(target)) {
        if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub)
            area->setActiveSubWindow(sub);
        if (target == sub && sub->widget())
            into = sub->widget();
    } else if (target == window) {
        if (auto* area = window->findChild<QMdiArea*>()) {
            if (QMdiSubWindow* child = Child_On_Top(area, leaving)) {
                area->setActiveSubWindow(child);
                into = child->widget() ? child->widget() : child;
            }
        }
    }
    Focus_Into(into);
}

} // namespace

namespace Key_Focus {

void Install()
{
    static Activation_Watcher* watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new Activation_Watcher(qApp);
    qApp->installEventFilter(watcher);
}

void Set_Main_Window(QWidget* window) { main_window = window; }

QWidget* Window_On_Top(const QWidget* leaving)
{
    for (auto it = activation_order.crbegin(); it != activation_order.crend(); ++it) {
        QWidget* window = *it;
        if (window && window->isVisible() && !Inside(window, leaving))
            return window;
    }
    return main_window && main_window->isVisible() ? main_window.data() : nullptr;
}

void Give_Keys_To(QWidget* window) { Give_Keys(window, nullptr); }

void Give_Keys_To_Top(const QWidget* leaving) { Give_Keys(Window_On_Top(leaving), leaving); }

bool Keys_In_Or_Nowhere(const QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    return !focus || Inside(focus, window);
}

bool Keys_In_Window_Of(const QWidget* widget)
{
    if (!widget || !widget->isActiveWindow())
        return false;
    const QWidget* sub = Sub_Window_Of(const_cast<QWidget*>(widget));
    return !sub || Inside(QApplication::focusWidget(), sub);
}

struct Keys_Kept::Saved {
    QPointer<QWidget> Focus;
    QPointer<QWidget> Window;
};

Keys_Kept::Keys_Kept() : saved_(new Saved{QApplication::focusWidget(), QApplication::activeWindow()}) {}

Keys_Kept::~Keys_Kept()
{
    // Nothing of the program had the keys: the user was elsewhere.
    if (saved_->Window) {
        if (Takes_Keys(saved_->Focus) && saved_->Focus->window()->isVisible())
            Give_Keys_To(saved_->Focus);
        else if (saved_->Window->isVisible())
            Give_Keys_To(saved_->Window);
        else
            Give_Keys_To_Top();
    }
    delete saved_;
}

} // namespace Key_Focus
