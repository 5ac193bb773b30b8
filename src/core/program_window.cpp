#include "core/program_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/frm_main.h"
#include "core/window_registry.h"

Program_Window::Program_Window(const QString& caption, Window_Kind kind) : caption_(caption), kind_(kind)
{
    setWindowTitle(caption);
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
    frm_Main& main_window = frm_Main::Instance();
    if (kind_ == Window_Kind::Mdi_Child) {
        if (!sub_window_) {
            sub_window_ = main_window.Mdi_Area()->addSubWindow(this);
            // The window outlives its frame's closing: unloading never deletes it.
            sub_window_->setAttribute(Qt::WA_DeleteOnClose, false);
        }
    } else if (!parentWidget()) {
        setParent(&main_window, Qt::Tool);
    }
    loaded_ = true;
    Window_Registry::Load(this);
    On_Load();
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
    if (sub_window_)
        frm_Main::Instance().Mdi_Area()->setActiveSubWindow(sub_window_);
}

void Program_Window::Unload()
{
    if (!loaded_ || unloading_)
        return;
    unloading_ = true;
    On_Unload();
    Frame_Widget()->hide();
    Window_Registry::Unload(this);
    loaded_ = false;
    unloading_ = false;
}

void Program_Window::closeEvent(QCloseEvent* event)
{
    // The user closed the window: it unloads, the object stays.
    event->ignore();
    Unload();
}
