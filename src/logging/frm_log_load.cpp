/*
 * Lets the user pick an ECU log in the shared file dialog frame and passes its name to the logged
 * maps viewer. The frame gets its texts, colours and limits from one value structure at
 * construction, and asks for the browse settings through an override. Run_Action completes and
 * checks the name, remembers it, closes the dialog and only then hands the name over through a
 * link table entry.
 */
#include "logging/frm_log_load.h"

#include <QPushButton>

#include "core/link_table.h"
#include "core/path_helpers.h"
#include "core/top_most.h"
#include "logging/ecu_log_file.h"
#include "logging/frm_logged_maps.h"
#include "platform/dialogs.h"
#include "platform/vb_color.h"

namespace {

File_Dialog_Values Log_Load_Values()
{
    File_Dialog_Values values;
    values.Caption = QStringLiteral("Load File ");
    values.Action_Name = QStringLiteral("com_Load");
    values.Action_Caption = QStringLiteral("&Select Data File to View");
    values.Action_Colour = Vb_Rgb(224, 224, 224);
    values.Action_Bold = true;
    values.Recent_Limit = 10;
    values.Name_Extensions = {QStringLiteral(".kvl")};
    values.Empty_List_Text = QStringLiteral("No Recently loaded files found.");
    values.Save_Box = false;
    values.Title_Label = false;
    values.Heading = QStringLiteral("Velmora");
    values.Heading_Points = 24;
    values.Heading_Colour = Vb_Rgb(192, 192, 192);
    values.Band_Colour = Vb_Rgb(128, 128, 128);
    values.Help_Above_List = QStringLiteral("List of previously saved data logs");
    return values;
}

} // namespace

frm_Log_Load& frm_Log_Load::Instance()
{
    static frm_Log_Load* window = new frm_Log_Load(); // lives as long as the program
    return *window;
}

// The base class has made its action button by now; com_Load is a second name for it, not another
// button.
frm_Log_Load::frm_Log_Load() : File_Dialog_Frame(Log_Load_Values()) { com_Load = com_Action; }

Browse_Values frm_Log_Load::Browse_Settings() const
{
    return {Kvl_Folder(), QStringLiteral("KV Corvantis ECU map file (*.kvl)|*.kvl"),
            QStringLiteral("Load KV Corvantis ECU Mapfile.")};
}

void frm_Log_Load::Run_Action()
{
    const QString name = Ecu_Log_File_Name(Path_Text());
    // Puts the completed name in the box, so the user sees exactly the name that is tested.
    Set_Path_Text(name);
    if (!File_Exists(name)) {
        // The dialog stays open; the viewer never gets a name of no file.
        Tell(QStringLiteral("The File ") + name + QStringLiteral(" does not exist."));
        return;
    }
    Add_Recent(name);
    Save_Recent_List();
    Set_Not_Top_Most(this);
    hide();
    Unload();
    const int slot = Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    // Filled in before the viewer is activated, because the viewer takes its path from this entry.
    Link_Table[static_cast<size_t>(slot)].Link_File = name;
    frm_Logged_Maps::Instance().Activate_Link_Processing();
}
