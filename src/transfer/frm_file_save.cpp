/*
 * Turns the path in the dialog into one file name for each chip to be read and hands the names to
 * the read window one at a time. A single-chip ECU takes one pass without selecting a chip.
 * Otherwise the sequence walks Map_Chips: load the dialog, select the chip, form its name, save,
 * and go on only while Save_Chip returns Go_On. A name completed for one chip is the text the next
 * is built from, so the order of the table matters.
 */
#include "transfer/frm_file_save.h"

#include <QPushButton>

#include "core/path_helpers.h"
#include "core/shutdown.h"
#include "ecu/ecu_frame.h"
#include "platform/dialogs.h"
#include "platform/vb_color.h"
#include "transfer/chip_selection.h"
#include "transfer/map_file_names.h"
#include "transfer/map_file_sequence.h"


frm_File_Save& frm_File_Save::Instance()
{
    static frm_File_Save* window = new frm_File_Save(); // lives as long as the program
    return *window;
}

frm_File_Save::frm_File_Save() : Transfer_Dialog(Save_Dialog_Values(Map_File_Extensions())) { com_Save = com_Action; }

Browse_Values frm_File_Save::Browse_Settings() const
{
    return {Kvt_Folder(), QStringLiteral("KV Corvantis ECU map file (*.kvt)|*.kvt"),
            QStringLiteral("Save to KV Corvantis ECU map file.")};
}

// A name with no file behind it passes without a question; with one, any answer but Yes counts as
// a refusal.
bool frm_File_Save::May_Overwrite(const QString& name)
{
    if (!File_Exists(name))
        return true;
    Beep();
    return Ask(QStringLiteral("Over Write Existing File ") + name, Box_Buttons::Yes_No, Box_Icon::Question)
           == Box_Result::Yes;
}

frm_File_Save::Step frm_File_Save::Save_Chip(const QString& name, int chip_index)
{
    if (!Make_Path(name)) {
        // The chips' files share their folder: one box says it for them all.
        Tell(QStringLiteral("The Path ") + name + QStringLiteral(" is invalid."));
        return Step::Stop;
    }
    const Hand_Over_Result result = Hand_Over(QStringLiteral("SFile"), name, Transfer_Kind::Chip_Read);
    if (result == Hand_Over_Result::Done)
        return Step::Go_On;
    // The read window said what went wrong; this says what the stop leaves out.
    const QString rest = Chips_Left_Out(chip_index, QStringLiteral("saved"));
    if (!rest.isEmpty())
        Tell(QStringLiteral("The save was stopped: ") + rest + QStringLiteral("."));
    return Step::Stop;
}

void frm_File_Save::Close_If_Hidden()
{
    // Both tests are needed: a dialog the user can see stays open, and one already unloaded is
    // left alone.
    if (Is_Loaded() && !isVisible())
        Unload();
}

void frm_File_Save::Run_Action() { Run_Holding_The_Line(QStringLiteral("map save")); }

void frm_File_Save::Run_Sequence()
{
    if (Is_Single_Chip_Code(Live_Frame.Chip_Code)) {
        const QString name = Map_File_Name(Path_Text(), Map_File_Kind::Single);
        Set_Path_Text(name);
        // The last index makes Chips_Left_Out return an empty text, so a failed hand-over brings
        // no second box: with three chips 2 is passed, and its loop would start at 3.
        if (May_Overwrite(name))
            Save_Chip(name, static_cast<int>(Map_Chips.size()) - 1);
        return;
    }

    QString text = Path_Text();
    for (int i = 0; i < static_cast<int>(Map_Chips.size()); ++i) {
        const Map_Chip& chip = Map_Chips[static_cast<size_t>(i)];
        // After a hand-over the dialog is closed; it is loaded again, unseen.
        Load_Hidden();
        Set_Path_Text(text);
        const Chip_Selection selection = Select_Map_Chip(chip);
        if (selection != Chip_Selection::Selected) {
            // A program that is ending gets no box, but the sequence stops all the same.
            if (!End_Requested())
                Tell(Chip_Selection_Failure_Text(selection, chip, QStringLiteral("save")));
            Close_If_Hidden();
            return;
        }
        const QString name = Map_File_Name(text, chip.Kind);
        Set_Path_Text(name);
        // Carries the completed name into the next pass: an ending of ".kvt" becomes ".kvf", and
        // that becomes ".kva".
        text = name;
        // The question is put once, for the trig file; the fuel and aux names go on without one.
        if (chip.Kind == Map_File_Kind::Trig && !May_Overwrite(name))
            return; // nothing saved; the dialog stays open with the name
        if (Save_Chip(name, i) == Step::Stop) {
            Close_If_Hidden();
            return;
        }
    }
    Close_If_Hidden();
}
