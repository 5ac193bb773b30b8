#include "map_screens/frm_tuner.h"

#include "core/link_table.h"

frm_Tuner& frm_Tuner::Instance()
{
    static frm_Tuner* window = new frm_Tuner(); // lives as long as the program
    return *window;
}

frm_Tuner::frm_Tuner() : Program_Window(QStringLiteral("Fuel and Ignition Management")) {}

void frm_Tuner::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    const Link_Entry& link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Main") && link.Link_Command == QLatin1String("Start")) {
        Show_Window();
        Clear_Link(slot);
    } else if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Close")) {
        Unload();
    } else if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Pause")) {
        Stopped = true;
    } else if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Run")) {
        Stopped = false;
    }
}
