#pragma once
// The base of every window of the program but the main window: a long-lived
// object that "Load" places (an MDI child of the main window, or an owned tool
// window) and adds to the loaded windows, and "Unload" hides and removes
// again without deleting it, so its variables survive for the next opening.
#include <QWidget>

#include "core/link_window.h"

class QMdiSubWindow;

enum class Window_Kind { Mdi_Child, Tool_Window };

class Program_Window : public QWidget, public Link_Window {
    Q_OBJECT
public:
    explicit Program_Window(const QString& caption, Window_Kind kind = Window_Kind::Mdi_Child);

    QString Caption() const override { return caption_; }
    void Set_Caption(const QString& caption);

    bool Is_Loaded() const { return loaded_; }
    // Places the window and runs its load steps, once until it is unloaded.
    void Load();
    // Load, then shows the window and brings it to the front.
    void Show_Window();
    // Runs the unload steps, hides the window and removes it from the loaded
    // windows. Safe to call from the window's own handlers.
    void Unload();

    // The frame the window sits in (the MDI sub-window, or itself).
    QWidget* Frame_Widget();

protected:
    virtual void On_Load() {}
    virtual void On_Unload() {}
    // Any child of the work area became the active one (null: none is).
    virtual void Mdi_Activated(QMdiSubWindow* /*window*/) {}
    void closeEvent(QCloseEvent* event) override;

private:
    QString caption_;
    Window_Kind kind_;
    QMdiSubWindow* sub_window_ = nullptr;
    QObject* watched_area_ = nullptr;
    bool loaded_ = false;
    bool unloading_ = false;
};
