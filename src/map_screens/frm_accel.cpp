#include "map_screens/frm_accel.h"

#include <QLabel>
#include <QMdiArea>
#include <QVBoxLayout>

#include "core/link_table.h"
#include "core/shell_services.h"
#include "platform/clock.h"

frm_Accel& frm_Accel::Instance()
{
    static frm_Accel* window = new frm_Accel(); // lives as long as the program
    return *window;
}

frm_Accel::frm_Accel() : Program_Window(QStringLiteral(" Map Misc"))
{
    auto* layout = new QVBoxLayout(this);
    lbl_Screen = new QLabel(QStringLiteral("Acceleration Maps"), this);
    lbl_Screen->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_Screen);
}

void frm_Accel::Data_Ready(bool Refresh_Only) { (void)Refresh_Only; }

void frm_Accel::Activate_Screen() { Stopped = false; }

void frm_Accel::Process_Link_Data()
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
    } else if (link.Link_Source == QLatin1String("Conf")) {
        // Fills the main window's work area from its top left corner.
        Show_Window();
        if (const QMdiArea* area = Shell().Mdi_Area())
            Frame_Widget()->setGeometry(0, 0, area->viewport()->width(), area->viewport()->height());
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
