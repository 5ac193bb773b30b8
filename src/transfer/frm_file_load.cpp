#include "transfer/frm_file_load.h"

#include <utility>
#include <vector>
#include <QPushButton>

#include "core/broadcasts.h"
#include "core/path_helpers.h"
#include "core/shutdown.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "platform/dialogs.h"
#include "platform/vb_color.h"
#include "transfer/chip_selection.h"
#include "transfer/map_file.h"
#include "transfer/map_file_names.h"
#include "transfer/map_file_sequence.h"

namespace {

File_Dialog_Values Load_Values()
{
    File_Dialog_Values values;
    values.Caption = QStringLiteral("Load File ");
    values.Action_Name = QStringLiteral("com_Load");
    values.Action_Caption = QStringLiteral("&Load");
    values.Action_Colour = Vb_Rgb(0, 192, 0);
    values.Recent_Limit = 10;
    values.Name_Extensions = Map_File_Extensions();
    values.Empty_List_Text = QStringLiteral("No Recently loaded files found.");
    values.Save_Box = false;
    values.Heading = QStringLiteral("Engine Control Unit file Upload");
    values.Band_Text = QStringLiteral("Specifying the file to load into the ECU from Disk.");
    values.Band_Colour = Vb_Rgb(0, 128, 0);
    values.Help_Above_List = QStringLiteral("Select your previously saved map file from the Recent List box or look "
                                            "for the your file on disk using the Browse Button.");
    values.Help_Beside_Browse = QStringLiteral("If the file that you want upload onto your ECU is not on the Recent "
                                               "List then Press the Browse button to look for the file on disk.");
    return values;
}

} // namespace

frm_File_Load& frm_File_Load::Instance()
{
    static frm_File_Load* window = new frm_File_Load(); // lives as long as the program
    return *window;
}

frm_File_Load::frm_File_Load() : Transfer_Dialog(Load_Values()) { com_Load = com_Action; }

Browse_Values frm_File_Load::Browse_Settings() const
{
    const bool single = Live_Frame.Chip_Code == Chip_Single_A || Live_Frame.Chip_Code == Chip_Single_B;
    if (single)
        return {Map_Folder(), QStringLiteral("KV Corvantis ECU map file (*.map)|*.map"),
                QStringLiteral("Load KV Corvantis ECU Mapfile.")};
    return {Kvt_Folder(), QStringLiteral("KV Corvantis ECU map file (*.kvt)|*.kvt"),
            QStringLiteral("Load KV Corvantis ECU Mapfile.")};
}

frm_File_Load::File_Check frm_File_Load::Check_File(const QString& name)
{
    Set_Path_Text(name);
    QString why;
    bool missing = false;
    if (Read_Map_File(name, &why, &missing))
        return File_Check::Sound;
    if (missing) {
        Tell(QStringLiteral("The File ") + name + QStringLiteral(" does not exist."));
        return File_Check::Missing;
    }
    // A folder, a named pipe or a file that cannot be read is there all the
    // same: it is a damaged member of the set, not one left out.
    Tell(QStringLiteral("The map file %1 cannot be loaded: %2. No chip was written.").arg(name, why));
    return File_Check::Damaged;
}

bool frm_File_Load::Load_Chip(const QString& name, int chip_index)
{
    const Hand_Over_Result result = Hand_Over(QStringLiteral("LFile"), name, Transfer_Kind::Chip_Write);
    if (result == Hand_Over_Result::Done)
        return true;
    // The write window said what went wrong; this says what the stop leaves out.
    const QString rest = Chips_Left_Out(chip_index, QStringLiteral("written"));
    if (!rest.isEmpty())
        Tell(QStringLiteral("The load was stopped: ") + rest + QStringLiteral("."));
    return false;
}

void frm_File_Load::Run_Action() { Run_Holding_The_Line(QStringLiteral("map load")); }

void frm_File_Load::Run_Sequence()
{
    if (Is_Single_Chip_Code(Live_Frame.Chip_Code)) {
        const QString name = Map_File_Name(Path_Text(), Map_File_Kind::Single, Map_Name_Use::Read);
        const File_Check check = Check_File(name);
        if (check == File_Check::Damaged)
            return; // the dialog stays open with the name
        if (check == File_Check::Sound)
            Load_Chip(name, static_cast<int>(Map_Chips.size()) - 1);
        End_Steps();
        return;
    }

    // The whole set is read before the port is touched: a damaged file
    // refuses the load before any chip is written, so the ECU never holds
    // half of one set and half of another. A missing file is named, and its
    // chip is left as it is.
    std::vector<std::pair<int, QString>> files;
    QString text = Path_Text();
    for (int i = 0; i < static_cast<int>(Map_Chips.size()); ++i) {
        const QString name = Map_File_Name(text, Map_Chips[static_cast<size_t>(i)].Kind, Map_Name_Use::Read);
        text = name;
        const File_Check check = Check_File(name);
        if (check == File_Check::Damaged)
            return; // the dialog stays open with the name
        if (check == File_Check::Sound)
            files.emplace_back(i, name);
    }

    for (const auto& [i, name] : files) {
        const Map_Chip& chip = Map_Chips[static_cast<size_t>(i)];
        // After a hand-over the dialog is closed; it is loaded again, unseen.
        Load_Hidden();
        Set_Path_Text(name);
        const Chip_Selection selection = Select_Map_Chip(chip);
        if (selection != Chip_Selection::Selected) {
            if (!End_Requested())
                Tell(Chip_Selection_Failure_Text(selection, chip, QStringLiteral("load")));
            break;
        }
        if (!Load_Chip(name, i))
            break;
    }
    End_Steps();
}

void frm_File_Load::End_Steps()
{
    Wait_For_Bytes(0);
    Reload_ECU_Setup();
    Load_Hidden();
    Send_Load_Reset(Caption());
    Unload();
}
