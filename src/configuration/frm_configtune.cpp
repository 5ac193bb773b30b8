#include "configuration/frm_configtune.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/broadcasts.h"
#include "core/link_table.h"

frm_Configtune& frm_Configtune::Instance()
{
    static frm_Configtune* window = new frm_Configtune(); // lives as long as the program
    return *window;
}

frm_Configtune::frm_Configtune() : Program_Window(QStringLiteral(" Setup Z"))
{
    auto* layout = new QVBoxLayout(this);
    lbl_Screen = new QLabel(QStringLiteral("Configuration and Setup"), this);
    lbl_Screen->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_Screen);
}

void frm_Configtune::Cancel_Screen()
{
    Send_Config_Reset();
    Unload();
}

void frm_Configtune::Activate_Screen() { Stopped = false; }

void frm_Configtune::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A copy: acting may take and release links of its own.
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source != QLatin1String("Auto"))
        return;
    // Broadcasts are released by their sender.
    if (link.Link_Command == QLatin1String("Close"))
        Cancel_Screen();
    else if (link.Link_Command == QLatin1String("Pause"))
        Stopped = true;
    else if (link.Link_Command == QLatin1String("Run"))
        Activate_Screen();
}
