// The configuration screen's writes: Apply with its progress display, and
// the quick write of the D key. Each item is stepped to its value through
// the ECU's cursor; the first that cannot be set ends the write.
#include <QApplication>
#include <QLabel>

#include "configuration/config_write_table.h"
#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "controls/key_lambda.h"
#include "core/broadcasts.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "platform/dialogs.h"
#include "platform/picture_box.h"
#include "platform/vb_timer.h"

namespace {

constexpr int Config_Page = 62;

// Which tab's items a chip code writes; nothing for a code of no table.
std::optional<Config_Chip> Chip_Of(int chip_code)
{
    switch (chip_code) {
    case Chip_Trig: return Config_Chip::Trig;
    case Chip_Aux: return Config_Chip::Aux;
    case Chip_Fuel:
    case Chip_Single_A:
    case Chip_Single_B: return Config_Chip::Fuel;
    default: return std::nullopt;
    }
}

// The editor of a byte on the tabs of a chip.
QString Editor_Of_Byte(Config_Chip chip, int byte)
{
    for (const Config_Tab& tab : Config_Tabs())
        if (tab.Chip == chip)
            for (const Config_Item& item : tab.Items)
                if (item.Byte == byte)
                    return item.Editor;
    return QString();
}

} // namespace

bool frm_Configtune::Apply_Config()
{
    if (writing_)
        return false;
    writing_ = true;
    pic_Back->hide();
    repaint();
    const bool written = Write_Config(false);
    if (written && Is_Loaded()) {
        Wait_For_Bytes(0);
        Send_Command("J");
        applied_ = true; // the shared values are read again, not put back
        Send_Config_Reset();
        Load_ECU_Setup();
        writing_ = false;
        return true;
    }
    writing_ = false;
    if (!Is_Loaded())
        return false;
    Message_Box(QStringLiteral("There was a problem writing to the Engine Control Unit.\r\n"
                               "Please try Saving again or Cancel to abort.\r\n"
                               "We apologize for the inconvenience."),
                Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Write Error"));
    pic_Back->show();
    repaint();
    After_Write();
    return false;
}

void frm_Configtune::Quick_Write()
{
    if (writing_)
        return;
    writing_ = true;
    tmr_keylock->Set_Enabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    const bool written = Write_Config(true);
    if (Is_Loaded() && !written)
        Message_Box(QStringLiteral("There was a problem writing to the Engine Control Unit.\r\nPlease try again."),
                    Box_Buttons::Ok, Box_Icon::Critical);
    // Only a whole write is kept in the ECU and becomes what leaving puts back.
    if (Is_Loaded() && written) {
        Wait_For_Bytes(0);
        Send_Command("J");
        Snapshot = Save_Settings_Snapshot();
        const std::optional<Config_Chip> chip = Chip_Of(Live_Frame.Chip_Code);
        if (chip == Config_Chip::Fuel) {
            Load_ECU_Setup();
            for (const QString& name : Quick_Write_Resets())
                if (Is_Loaded())
                    Reset_Editor(name);
        }
        if (Is_Loaded() && Live_Frame.Chip_Code == Chip_Trig) {
            for (int byte = 0; byte < 20; ++byte)
                Reset_Editor(Editor_Of_Byte(Config_Chip::Trig, byte));
            Setup_Chip_Items(Config_Chip::Trig);
        }
    }
    if (Is_Loaded())
        Send_Command_Wait_Echo("C", 3);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    writing_ = false;
    After_Write();
}

void frm_Configtune::After_Write()
{
    // A close asked for while the write ran is carried out now.
    if (close_after_write_ && Is_Loaded()) {
        close_after_write_ = false;
        Unload();
    }
    close_after_write_ = false;
}

bool frm_Configtune::Write_Config(bool silent)
{
    Send_Command_Wait_Echo("C", 3);
    if (!Is_Loaded())
        return false;
    Pause_Other_Forms(Caption());
    Process_Frame(Get_Frame());
    if (Live_Frame.Page_Echo != Config_Page || !Is_Loaded())
        return false;
    // Only a chip whose items were read from it in this opening is written:
    // the editors of another hold nothing of this chip's.
    const std::optional<Config_Chip> chip = Chip_Of(Live_Frame.Chip_Code);
    if (!chip || !Chip_Read(*chip))
        return false;
    const int gpo3 = Raw(QStringLiteral("Key_GPO3_Mode"));
    const std::optional<std::vector<Config_Write_Item>> table =
        Config_Write_Table(Live_Frame.Chip_Code,
                           {Setup.Primary_Input, gpo3, Raw(QStringLiteral("key_Anti_Deg")), Live_Frame.Bytes()[45]});
    if (!table)
        return false;
    if (!silent) {
        Show_Progress_Percent(0);
        Show_Progress();
    }
    for (const Config_Write_Item& item : *table) {
        const QString name = item.Editor.isEmpty() ? Editor_Of_Byte(*chip, item.Byte) : item.Editor;
        const auto found = editors_.find(name);
        if (name.isEmpty() || found == editors_.end())
            continue; // no editor for this byte on the tabs: it keeps its value
        const Editor& editor = found->second;
        const int value = editor.Cust ? editor.Cust->var_Raw() : editor.Desc ? editor.Desc->var_Raw() : editor.Lamb->var_Raw();
        if (!Write_Config_Item(item.Byte, value, item.Name, silent) || !Is_Loaded())
            return false;
    }
    lbl_Setting->setText(QStringLiteral("Applying Extended Configuration..."));
    lbl_Setting->repaint();
    lbl_Setting->setText(QStringLiteral("Saving Please wait..."));
    lbl_Setting->repaint();
    if (!silent)
        Hide_Progress();
    return true;
}

bool frm_Configtune::Write_Config_Item(int index, int value, const QString& name, bool silent)
{
    if (!silent)
        Show_Progress_Percent(Config_Write_Percent(index));
    lbl_Setting->setText(QStringLiteral("Applying ") + name);
    lbl_Setting->repaint();
    return Set_Cell_Value(static_cast<int16_t>(index), static_cast<int16_t>(value));
}

void frm_Configtune::Show_Progress_Percent(int percent)
{
    if (percent == Last_Progress_Percent && percent != 0)
        return;
    lbl_Pro_Val->setText(QString::number(percent) + QStringLiteral("%"));
    lbl_Pro_Val->repaint();
    Last_Progress_Percent = percent;
}

void frm_Configtune::Show_Progress()
{
    lbl_Pro_Val->show();
    Pro->show();
    repaint();
}

void frm_Configtune::Hide_Progress() { Pro->hide(); }
