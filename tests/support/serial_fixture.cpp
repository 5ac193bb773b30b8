/*
 * Puts the link, the connection record and the live frame back to fresh values, then opens port 1
 * at 57600 baud through the program's own calls. Status texts and widgets are passed on to the
 * real main window.
 */
#include "support/serial_fixture.h"
#include "support/program_fixture.h"

#include "core/debug_log.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/tables.h"
#include "shell/frm_main.h"

void Counting_Services::Set_Status_Text(const QString& text, int panel, int mode)
{
    frm_Main::Instance().Set_Status_Text(text, panel, mode);
}
QString Counting_Services::Status_Text(int panel) const { return frm_Main::Instance().Status_Text(panel); }
QMdiArea* Counting_Services::Mdi_Area() { return frm_Main::Instance().Mdi_Area(); }
QWidget* Counting_Services::Main_Widget() { return &frm_Main::Instance(); }

void Serial_Fixture::SetUp()
{
    Reset_Serial_Link();
    Connection = Connection_Info{};
    Live_Frame = Ecu_Frame{};
    Debug_Log_Init();
    Set_Shell_Services(&services);
    PORT().Set_CommPort(1);
    Set_Port_Buffers();
    ASSERT_TRUE(Set_Port_Settings("57600,N,8,1"));
    ASSERT_TRUE(Open_Port());
}

void Serial_Fixture::TearDown()
{
    // The services object is a member of the fixture, so the program must drop its pointer before
    // the fixture dies.
    Set_Shell_Services(nullptr);
    Reset_Serial_Link();
    Connection = Connection_Info{};
    Window_Registry::Reset(); // windows a test loaded live on its stack
}

std::string Serial_Fixture::Wire(size_t at_least)
{
    // The wait's result is dropped: after a timeout the caller gets whatever has come.
    ecu.Wait_For_Received([at_least](const std::string& r) { return r.size() >= at_least; }, 3000);
    return ecu.Received();
}
