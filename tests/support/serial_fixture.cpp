#include "support/serial_fixture.h"

#include "core/connection.h"
#include "core/debug_log.h"
#include "core/ecu_frame.h"
#include "core/serial_link.h"
#include "core/tables.h"
#include "core/window_registry.h"

void Serial_Fixture::SetUp()
{
    Reset_Serial_Link_State();
    Reset_Connection_State();
    Reset_Frame_State();
    Init_Tables();
    Debug_Log_Init();
    Set_Main_Services(&services);
    PORT().Set_CommPort(1);
    Set_Port_Buffers();
    ASSERT_TRUE(Set_Port_Settings("57600,N,8,1"));
    ASSERT_TRUE(Open_Port());
}

void Serial_Fixture::TearDown()
{
    Set_Main_Services(nullptr);
    Reset_Serial_Link_State();
    Reset_Connection_State();
    Window_Registry::Reset(); // windows a test loaded live on its stack
}

std::string Serial_Fixture::Wire(size_t at_least)
{
    ecu.Wait_For_Received([at_least](const std::string& r) { return r.size() >= at_least; }, 3000);
    return ecu.Received();
}
