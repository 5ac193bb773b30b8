/*
 * Runs the main window's life cycle and reacts to lost data. The constructor wires the timer and
 * the port once; Load registers the window and makes the simulator, and Unload closes the forms,
 * simulator and port. Two flags make repeated calls to either harmless.
 */
#include "core/frm_main.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "core/broadcasts.h"
#include "core/connection.h"
#include "core/link_table.h"
#include "core/serial_link.h"
#include "core/window_registry.h"
#include "platform/vb_timer.h"
#include "simulator/port_sim.h"

frm_Main& frm_Main::Instance()
{
    static frm_Main* window = new frm_Main(); // lives until the program ends
    return *window;
}

frm_Main::frm_Main()
{
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);
    tmr_Status = new Vb_Timer(this);
    tmr_Status->Set_Interval(3000);
    connect(tmr_Status, &Vb_Timer::Timer, this, [this] { tmr_Status_Timer(); });
    connect(&PORT(), &Comm_Port::OnComm, this, [] { PORT_OnComm(); });
}

void frm_Main::Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    unloading_ = false;
    Window_Registry::Load(this);
    Set_Main_Services(this);
    // The simulator object outlives Unload, so a later Load reuses it and does not connect its
    // signal a second time.
    if (!objPortSim) {
        objPortSim = new cPortSim(this);
        connect(objPortSim, &cPortSim::PortSimDataSend, this,
                [](const std::string& text) { objPortSim_PortSimDataSend(text); });
    }
    setWindowTitle(QStringLiteral("Zelt(Version 1.0)"));
}

void frm_Main::Unload()
{
    if (!loaded_ || unloading_)
        return;
    // Set before the forms close, so an Unload called from one of them returns at once.
    unloading_ = true;
    Close_All_Forms();
    if (objPortSim)
        objPortSim->StopSimControle();
    tmr_Status->Set_Enabled(false);
    Close_Port();
    Window_Registry::Unload(this);
    loaded_ = false;
}

void frm_Main::closeEvent(QCloseEvent* event)
{
    Unload();
    event->accept();
}

void frm_Main::Process_Link_Data()
{
    // The main window acts on no link yet beyond ignoring them.
}

void frm_Main::tmr_Status_Timer()
{
    if (Scan_Running || Offline_Mode)
        return;
    // Stopped first, so the timer does not fire again for the same loss; NoComm_Status_Reset
    // starts it anew.
    tmr_Status->Set_Enabled(false);
    Connection_State = State_Lost;
    Set_Comm_Busy();
    Close_All_Forms();
    Close_Port();
}

void frm_Main::NoComm_Status_Reset() { tmr_Status->Restart(); }
