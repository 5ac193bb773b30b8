#include "logging/frm_log.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/link_table.h"

frm_Log& frm_Log::Instance()
{
    static frm_Log* window = new frm_Log(); // lives as long as the program
    return *window;
}

frm_Log::frm_Log() : Program_Window(QStringLiteral("View Logged Data"))
{
    auto* layout = new QVBoxLayout(this);
    lbl_Screen = new QLabel(QStringLiteral("View Logged Data"), this);
    lbl_Screen->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_Screen);
}

void frm_Log::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    if (Link_Table[static_cast<size_t>(slot)].Link_Source != QLatin1String("Main"))
        return;
    // Released first: showing the viewer may yield and take links of its own.
    Clear_Link(slot);
    Show_Window();
}
