#include "shell/startup.h"

#include <QTimer>

#include "core/debug_log.h"
#include "core/link_table.h"
#include "core/shutdown.h"
#include "ecu/connection.h"
#include "ecu/lambda_types.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "ecu/tables.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/end_signals.h"
#include "platform/key_focus.h"
#include "platform/key_state.h"
#include "platform/vb_font.h"
#include "shell/frm_main.h"
#include "shell/frm_menu.h"

namespace {

// How long the end waits for an exchange on the line to end.
constexpr int End_Wait_Limit_Ms = 10000;

void End_When_Line_Is_Free(int64_t since_ms)
{
    if (Exchange_On_Stack() && Now_Monotonic_Ms() - since_ms < End_Wait_Limit_Ms) {
        QTimer::singleShot(50, [since_ms] { End_When_Line_Is_Free(since_ms); });
        return;
    }
    Request_Orderly_Shutdown();
}

} // namespace

void End_Program() { End_When_Line_Is_Free(Now_Monotonic_Ms()); }

void End_Program_Now()
{
    // A session logging out or a kill gives no time to finish a write or a
    // transfer: the waits on the line end now, and the shutdown follows as
    // soon as their exchanges have unwound.
    Request_Prompt_End();
    End_Program();
}

void Main()
{
    Install_Program_Fonts();
    Debug_Log_Init();
    Init_Links();
    // The tables (baud rates, page and cell commands, colours, mode texts and
    // the built-in lambda types) are constants, built before anything runs.
    Probe_Com_Ports();
    Connection.Connection_State = State_Not_Connected;
    Connection.Ecu_Variant_Name = Not_Detected;
    Connection.Ecu_Model_Name = Not_Detected;
    Connection.Port_Number = 0;
    Connection.Baud_Rate = 0;
    // Nothing received is taken as a frame until a scan has found the ECU.
    Set_Comm_Busy();

    Key_State::Install();
    Key_Focus::Install();
    frm_Main& main_window = frm_Main::Instance();
    Set_Dialog_Parent(&main_window);
    Key_Focus::Set_Main_Window(&main_window);
    Set_Shutdown_Handler([] {
        frm_Main::Instance().close();
        // The key-assignment window is no part of the close steps.
        if (frm_Menu::Is_Loaded())
            frm_Menu::Instance().Unload();
    });
    // SIGTERM, SIGINT and SIGHUP end the program as Exit does, without
    // waiting for an exchange on the line to run to its end.
    Watch_End_Signals(End_Program_Now);
    main_window.Load();
    main_window.showMaximized();
}
