#include "map_screens/frm_correct_fuel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/link_table.h"
#include "platform/clock.h"

frm_Correct_Fuel& frm_Correct_Fuel::Instance()
{
    static frm_Correct_Fuel* window = new frm_Correct_Fuel(); // lives as long as the program
    return *window;
}

frm_Correct_Fuel::frm_Correct_Fuel() : Program_Window(QStringLiteral("Map Misc"))
{
    auto* layout = new QVBoxLayout(this);
    lbl_Screen = new QLabel(QStringLiteral("Fuel Correction Maps"), this);
    lbl_Screen->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_Screen);
}

void frm_Correct_Fuel::Data_Ready(bool Refresh_Only) { (void)Refresh_Only; }

void frm_Correct_Fuel::Activate_Screen() { Stopped = false; }

void frm_Correct_Fuel::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A copy: acting may take and release links of its own.
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Main")) {
        // Whatever the command: to the front, and the link is ours to release.
        Show_Window();
        Clear_Link(slot);
    } else if (link.Link_Source == QLatin1String("Auto")) {
        // Broadcasts are released by their sender.
        const QString& command = link.Link_Command;
        if (command == QLatin1String("Close")) {
            Unload();
            Yield_Events();
            Sleep_Ms(100);
        } else if (command == QLatin1String("Pause")) {
            Stopped = true;
        } else if (command == QLatin1String("Run") || command == QLatin1String("LReset") ||
                   command == QLatin1String("CFReset")) {
            Activate_Screen();
        }
    }
}
