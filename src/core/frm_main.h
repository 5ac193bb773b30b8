#pragma once
// The program's main window: the parent of every screen, owner of the
// serial port's events, the simulator object and the no-data watchdog.
#include <QMainWindow>

#include "core/link_window.h"
#include "core/main_services.h"

class QMdiArea;
class Vb_Timer;

class frm_Main : public QMainWindow, public Link_Window, public Main_Window_Services {
    Q_OBJECT
public:
    // The one main window, created on first use.
    static frm_Main& Instance();

    QString Caption() const override { return windowTitle(); }
    void Process_Link_Data() override;

    void tmr_Status_Timer() override;
    void NoComm_Status_Reset() override;

    QMdiArea* Mdi_Area() const { return mdi_; }
    bool Scan_Running = false;

    // Load: the simulator object, the caption, the receive event.
    void Load();
    // The orderly end: every window is sent "Close", the simulator stops.
    void Unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frm_Main();

    QMdiArea* mdi_ = nullptr;
    Vb_Timer* tmr_Status = nullptr;
    bool loaded_ = false;
    bool unloading_ = false;
};
