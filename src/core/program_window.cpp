#include "core/program_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/shell_services.h"
#include "core/window_registry.h"
#include "platform/key_focus.h"

Program_Window::Program_Window(const QString& caption, Window_Kind kind) : caption_(caption), kind_(kind)
{
    setWindowTitle(caption);
    // Opaque: a label without a background of its own that changes on every
    // frame repaints the window under it, not the work area's frame around it.
    setAutoFillBackground(true);
}

void Program_Window::Set_Caption(const QString& caption)
{
    caption_ = caption;
    setWindowTitle(caption);
    if (sub_window_)
        sub_window_->setWindowTitle(caption);
}

QWidget* Program_Window::Frame_Widget() { return sub_window_ ? static_cast<QWidget*>(sub_window_) : this; }

void Program_Window::Load()
{
    if (loaded_)
        return;
    // Without a main window (never in the program) the window stands alone.
    QMdiArea* area = Shell().Mdi_Area();
    if (kind_ == Window_Kind::Mdi_Child && area) {
        if (!sub_window_) {
            sub_window_ = area->addSubWindow(this);
            // The window outlives its frame's closing: unloading never deletes it.
            sub_window_->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        if (watched_area_ != area) {
            watched_area_ = area;
            connect(area, &QMdiArea::subWindowActivated, this,
                    [this](QMdiSubWindow* window) { Area_Activated(window); });
        }
    } else if (kind_ == Window_Kind::Tool_Window && !parentWidget() && Shell().Main_Widget()) {
        setParent(Shell().Main_Widget(), Qt::Tool);
    }
    loaded_ = true;
    Window_Registry::Load(this);
    loading_ = true;
    activation_deferred_ = false;
    On_Load();
    loading_ = false;
    if (!loaded_)
        return; // its load steps unloaded it again
    QMdiArea* active_area = sub_window_ ? sub_window_->mdiArea() : nullptr;
    if (activation_deferred_ || (active_area && active_area->activeSubWindow() == sub_window_)) {
        activation_deferred_ = false;
        last_active_ = sub_window_;
        On_Activated();
    }
}

void Program_Window::Area_Activated(QMdiSubWindow* window)
{
    Mdi_Activated(window);
    if (!window || !loaded_)
        return;
    const bool ours = window == sub_window_;
    const bool newly = window != last_active_;
    last_active_ = window;
    if (!ours || !newly)
        return;
    if (loading_)
        activation_deferred_ = true;
    else
        On_Activated();
}

void Program_Window::Show_Window()
{
    Load();
    if (!loaded_)
        return; // its load steps unloaded it again
    QWidget* frame = Frame_Widget();
    frame->show();
    show();
    frame->raise();
    frame->activateWindow();
    if (sub_window_ && sub_window_->mdiArea())
        sub_window_->mdiArea()->setActiveSubWindow(sub_window_);
    // Opened by a key or a menu: it takes the keys as well.
    if (loaded_ && isVisible())
        Key_Focus::Give_Keys_To(this);
}

void Program_Window::Unload()
{
    if (!loaded_ || unloading_)
        return;
    unloading_ = true;
    // Whether the keys go with it: then the window left on top takes them.
    const bool had_keys = Frame_Widget()->isVisible() && Key_Focus::Keys_In_Or_Nowhere(Frame_Widget());
    On_Unload();
    last_active_ = nullptr;
    Frame_Widget()->hide();
    // An owned window lets its window-system window go with it. Shown and
    // hidden again before the window manager had mapped it, it would still
    // be mapped (and take the focus) once the window manager got round to
    // it; and a closed window the window system still names as focused
    // would take the keys.
    if (kind_ == Window_Kind::Tool_Window && testAttribute(Qt::WA_WState_Created))
        destroy();
    Window_Registry::Unload(this);
    loaded_ = false;
    unloading_ = false;
    if (had_keys)
        Key_Focus::Give_Keys_To_Top(Frame_Widget());
}

void Program_Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Enabled again after a wait: the keys that left the disabled window come back.
    if (event->type() != QEvent::EnabledChange || !isEnabled() || !loaded_ || !isVisible())
        return;
    const bool on_top = sub_window_ ? sub_window_->mdiArea() && sub_window_->mdiArea()->activeSubWindow() == sub_window_
                                          && window()->isActiveWindow()
                                    : isActiveWindow();
    const QWidget* focus = QApplication::focusWidget();
    if (on_top && (!focus || (focus != this && !isAncestorOf(focus))))
        Key_Focus::Give_Keys_To(this);
}

void Program_Window::closeEvent(QCloseEvent* event)
{
    // The user closed the window: it unloads, the object stays.
    event->ignore();
    Unload();
}

void Program_Window::Fix_Frame_Border()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(Frame_Widget());
    if (!frame)
        return;
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint);
    frame->adjustSize();
    frame->setFixedSize(frame->size());
}
