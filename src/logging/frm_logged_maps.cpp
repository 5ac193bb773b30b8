#include "logging/frm_logged_maps.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/link_table.h"
#include "platform/clock.h"

frm_Logged_Maps& frm_Logged_Maps::Instance()
{
    static frm_Logged_Maps* window = new frm_Logged_Maps(); // lives as long as the program
    return *window;
}

frm_Logged_Maps::frm_Logged_Maps() : Program_Window(QStringLiteral("Logged Maps"))
{
    auto* layout = new QVBoxLayout(this);
    lbl_Screen = new QLabel(QStringLiteral("Logged Maps"), this);
    lbl_Screen->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_Screen);
}

void frm_Logged_Maps::Data_Ready(bool Refresh_Only) { (void)Refresh_Only; }

void frm_Logged_Maps::Activate_Viewer() { Stopped = false; }

void frm_Logged_Maps::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A copy: acting may take and release links of its own.
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Main")) {
        // Whatever the command: shown in front, and the link is ours to release.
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
            Activate_Viewer();
        }
    }
}
