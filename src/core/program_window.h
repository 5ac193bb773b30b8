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
    // A fixed border with a close box and no minimise or maximise box: the
    // frame keeps the size it has now. For the load steps of fixed windows.
    void Fix_Frame_Border();

    virtual void On_Load() {}
    virtual void On_Unload() {}
    // Any child of the work area became the active one (null: none is).
    virtual void Mdi_Activated(QMdiSubWindow* /*window*/) {}
    // This window newly became the work area's active child. An activation
    // during the load steps runs once they are done, as does a load that
    // leaves the window active already (no signal comes then).
    virtual void On_Activated() {}
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Area_Activated(QMdiSubWindow* window);

    QString caption_;
    Window_Kind kind_;
    QMdiSubWindow* sub_window_ = nullptr;
    QObject* watched_area_ = nullptr;
    bool loaded_ = false;
    bool unloading_ = false;
    bool loading_ = false;
    bool activation_deferred_ = false;
    // The active child last seen. Unloaded, the window keeps no record: the
    // area may re-activate its hidden frame, and that record would swallow
    // the first activation of the next opening.
    QMdiSubWindow* last_active_ = nullptr;
};
