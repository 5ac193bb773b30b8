/*
 * Checks that the ECU shows its aux chip, completes the chosen name to a ".kvl" path and hands it
 * to the upload window. The checks run from the cheapest to the one that touches the disk, and any
 * of them ends the action with nothing uploaded.
 */
#include "transfer/frm_log_save.h"

#include <QPushButton>

#include "core/path_helpers.h"
#include "ecu/ecu_frame.h"
#include "platform/dialogs.h"
#include "platform/vb_color.h"

frm_Log_Save& frm_Log_Save::Instance()
{
    static frm_Log_Save* window = new frm_Log_Save(); // lives as long as the program
    return *window;
}

frm_Log_Save::frm_Log_Save() : Transfer_Dialog(Save_Dialog_Values({QStringLiteral(".kvl")})) { com_Save = com_Action; }

Browse_Values frm_Log_Save::Browse_Settings() const
{
    return {Kvl_Folder(), QStringLiteral("KV Corvantis ECU map file (*.kvl)|*.kvl"),
            QStringLiteral("Save to KV Corvantis ECU map file.")};
}

void frm_Log_Save::Run_Action() { Run_Holding_The_Line(QStringLiteral("log upload")); }

void frm_Log_Save::Run_Sequence()
{
    // Tested before the path is formed, so the text in the dialog stays exactly as the user left
    // it.
    if (Live_Frame.Chip_Code != Chip_Aux) {
        // The user's file stays chosen; nothing goes anywhere else instead.
        Tell(QStringLiteral("The ECU is not on its aux chip (chip code 40), which keeps the log. "
                            "Nothing was uploaded."));
        return;
    }
    const QString extension = QStringLiteral(".kvl");
    const QString name = Completed_File_Name(Formed_Ending(Path_Text(), extension), extension, Kvl_Folder());
    // Shown before the question and the folder check, so a refusal leaves the completed name in
    // the dialog.
    Set_Path_Text(name);
    if (File_Exists(name)) {
        Beep();
        // A refusal returns ahead of Make_Path, so it creates no folders.
        if (Ask(QStringLiteral("Over Write Existing File ") + name, Box_Buttons::Yes_No, Box_Icon::Question)
            != Box_Result::Yes)
            return;
    }
    if (!Make_Path(name)) {
        Tell(QStringLiteral("The Path ") + name + QStringLiteral(" is invalid."));
        return;
    }
    // The upload window itself says when it did not complete.
    Hand_Over(QStringLiteral("SFile"), name, Transfer_Kind::Log_Upload);
}
