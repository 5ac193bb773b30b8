/*
 * Drives the connection progress window through the shared link table: each operation takes a
 * "Main" link, fills its entry and activates the window, which acts on the command and releases
 * the link. Start comes first, since it shows the window and sets the bar's range.
 */
#include "shell/prog_connect.h"

#include "core/link_table.h"
#include "platform/clock.h"
#include "shell/frm_prog_connect.h"

namespace {

Link_Entry& Slot(int slot)
{
    // Set_Link and Get_Current_Link name slots 0 to 20; anything else is the spare one.
    if (slot < 0 || slot >= Link_Slot_Count)
        slot = Link_Slot_Count - 1;
    return Link_Table[static_cast<size_t>(slot)];
}

const QString Main_Source = QStringLiteral("Main");

} // namespace

void Prog_Connect_Start(float maximum, const QString& text, const QString& caption)
{
    Set_Link(Main_Source, QStringLiteral("Start"));
    Link_Entry& link = Slot(Get_Current_Link());
    link.Link_Max = maximum;
    link.Link_Caption = caption;
    link.Link_Text = text;
    // The entry must be complete by now, because the window works from a copy of it.
    frm_Prog_Connect::Instance().Activate_Link_Processing();
}

void Prog_Connect_Text(const QString& text, const QString& caption)
{
    Link_Entry& link = Slot(Set_Link(Main_Source, QStringLiteral("INSPATA")));
    link.Link_Caption = caption;
    link.Link_Text = text;
    frm_Prog_Connect::Instance().Activate_Link_Processing();
}

void Prog_Connect_Update(float value)
{
    Link_Entry& link = Slot(Set_Link(Main_Source, QStringLiteral("Update")));
    // A position on the scale set by Start's maximum, not an increment.
    link.Link_Value = value;
    frm_Prog_Connect::Instance().Activate_Link_Processing();
}

// The window fills the bar to its maximum itself, so no last Update is needed.
void Prog_Connect_Hide(const QString& text, const QString& caption)
{
    Link_Entry& link = Slot(Set_Link(Main_Source, QStringLiteral("Hide")));
    link.Link_Caption = caption;
    link.Link_Text = text;
    frm_Prog_Connect::Instance().Activate_Link_Processing();
    Sleep_Ms(500);
}
