/*
 * Brings the program up in order: log, links and tables first, then the connection state, and last
 * the main window. Main returns once the window is shown, so the event loop must be run by its
 * caller.
 */
#include "core/startup.h"

#include "core/connection.h"
#include "core/debug_log.h"
#include "core/frm_main.h"
#include "core/lambda_types.h"
#include "core/link_table.h"
#include "core/serial_link.h"
#include "core/shutdown.h"
#include "core/tables.h"
#include "platform/dialogs.h"
#include "platform/key_state.h"

void Main()
{
    Debug_Log_Init();
    Init_Links();
    Init_Tables();
    Init_Lambda_Types();
    Init_Colors();
    Probe_Com_Ports();
    Init_Mode_Descriptions();
    Connection_State = State_Not_Connected;
    Ecu_Variant_Name = Not_Detected;
    Ecu_Model_Name = Not_Detected;
    Port_Number = 0;
    Baud_Rate = 0;
    // Nothing received is taken as a frame until a scan has found the ECU.
    Set_Comm_Busy();

    Key_State::Install();
    frm_Main& main_window = frm_Main::Instance();
    // Set before Load, so a box opened or a shutdown requested while loading already finds its
    // parent and its close steps.
    Set_Dialog_Parent(&main_window);
    Set_Shutdown_Handler([] { frm_Main::Instance().close(); });
    main_window.Load();
    main_window.showMaximized();
}
