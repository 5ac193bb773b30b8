#include "core/link_table.h"

#include "core/shutdown.h"
#include "platform/dialogs.h"

std::array<Link_Entry, Link_Slot_Count> Link_Table;
int16_t Links_Used = 0;

namespace {
const QString Free_Slot = QStringLiteral("NULL");
}

void Init_Links()
{
    for (Link_Entry& entry : Link_Table)
        entry.Link_Source = Free_Slot;
}

int Set_Link(const QString& source, const QString& command)
{
    ++Links_Used;
    if (Links_Used > Link_Slots_Usable) {
        Message_Box(QStringLiteral("No Link Space"), Box_Buttons::Ok, Box_Icon::None, QStringLiteral("Error!"));
        // The program ends once this call chain is back in the event loop;
        // until then the caller still gets a slot of its own (the spare one).
        Request_Orderly_Shutdown();
    }
    for (int slot = 0; slot < Link_Slot_Count; ++slot) {
        if (Link_Table[slot].Link_Source == Free_Slot) {
            Link_Table[slot].Link_Source = source;
            Link_Table[slot].Link_Command = command;
            return slot;
        }
    }
    // No slot free at all (only after a broken release order): hand out the
    // last one, the program is already ending.
    Request_Orderly_Shutdown();
    Link_Table[Link_Slot_Count - 1].Link_Source = source;
    Link_Table[Link_Slot_Count - 1].Link_Command = command;
    return Link_Slot_Count - 1;
}

int Count_Links()
{
    int used = 0;
    for (const Link_Entry& entry : Link_Table)
        if (entry.Link_Source != Free_Slot)
            ++used;
    return used;
}

int Get_Current_Link()
{
    const int used = Count_Links();
    return used > 0 ? used - 1 : 0;
}

void Clear_Link(int slot)
{
    if (slot < 0 || slot >= Link_Slot_Count) {
        Beep();
        Message_Box(QStringLiteral("ERR: Link No ") + QString::number(slot), Box_Buttons::Ok, Box_Icon::Critical);
        return;
    }
    Link_Table[slot].Link_Command = Free_Slot;
    Link_Table[slot].Link_Spare = Free_Slot;
    Link_Table[slot].Link_Source = Free_Slot;
    if (Links_Used > 0)
        --Links_Used;
}

void Reset_Link_State()
{
    Link_Table = {};
    Init_Links();
    Links_Used = 0;
}
