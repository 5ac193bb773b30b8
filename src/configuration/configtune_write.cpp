// The configuration screen's writes: Apply with its progress display, and
// the quick write of the D key. Every item the user changed, on any chip's
// tab, is stepped to its value through the ECU's cursor, chip by chip; an
// item the user left alone is not sent, whatever the ECU holds. The first
// item that cannot be set ends the write, and the items of its chip stepped
// so far are put back to what they held.
#include <algorithm>
#include <array>
#include <iterator>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

#include "configuration/config_chip_switch.h"
#include "configuration/config_write_table.h"
#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "controls/key_lambda.h"
#include "core/broadcasts.h"
#include "core/shutdown.h"
#include "ecu/connection.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_port.h"
#include "ecu/ecu_frame.h"
#include "ecu/line_hold.h"
#include "ecu/place_names.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/vb_timer.h"

namespace {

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

constexpr int Chip_Codes[] = {Chip_Fuel, Chip_Trig, Chip_Aux}; // by Config_Chip

// The chip's configuration page is shown by its own command and "C".
Config_Switch Show_Config_Page(Config_Chip chip)
{
    // The slowest of the chip's tabs' pauses after "C".
    int pause = 0;
    for (const Config_Tab& tab : Config_Tabs())
        if (tab.Chip == chip)
            pause = std::max(pause, tab.Pause_After_C_Ms);
    switch (chip) {
    case Config_Chip::Trig: return Show_Config_Page_Of({Chip_Trig}, "X", pause);
    case Config_Chip::Aux: return Show_Config_Page_Of({Chip_Aux}, "W", pause);
    case Config_Chip::Fuel: break;
    }
    return Show_Config_Page_Of({Chip_Fuel, Chip_Single_A, Chip_Single_B}, "Y", pause);
}

// How the user knows an item: its caption and its tab.
QString Item_Title(const Config_Tab& tab, const Config_Item& item)
{
    QString caption = item.Caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption + QStringLiteral(" (") + tab.Caption + QStringLiteral(" tab)");
}

// How the user knows the item an editor writes; the write table's name
// where no tab shows it.
QString Item_Title(Config_Chip chip, const QString& editor, const QString& name)
{
    for (const Config_Tab& tab : Config_Tabs())
        if (tab.Chip == chip)
            for (const Config_Item& item : tab.Items)
                if (item.Editor == editor)
                    return Item_Title(tab, item);
    return name;
}

// Measures the line's round trip before a chip's items are stepped, so that
// every wait of the write (and the judging of its steps as lost) scales with
// it. The ECU's cursor is sent to `cell` (a neighbour when it stands there
// already, which no frame would show), and the same command again every few
// frames until a frame shows it: on a line slower than the settle time known
// so far the first ones are judged lost before they show, and the frame that
// shows them shows the effect of those still on their way, which measures it.
void Measure_Round_Trip(int cell)
{
    if (cell < 0 || cell >= Frame_Cells)
        return;
    if (Link_Model().Place().Cursor == cell)
        cell = cell + 1 < Frame_Cells ? cell + 1 : cell - 1;
    const std::string& command = Cell_Command_Table[static_cast<size_t>(cell)];
    const int64_t every_ms = std::max<int64_t>(100, 4 * Frame_Time_Ms());
    const Deadline until = Settles_From_Now(Settles_Before_Giving_Up);
    while (!until.Passed() && Live_End().Is_Open()) {
        const uint64_t id = Send_Tracked(command);
        if (id == 0)
            return;
        const Command_Outcome outcome = Wait_For_Outcome(id, Deadline::In(every_ms).Or(until));
        if (outcome == Command_Outcome::Shown || Link_Model().Place().Cursor == cell)
            break;
    }
    // The commands still on their way show before any step goes out.
    const Deadline settled = Settle_Deadline();
    while (Link_Model().In_Flight() && !settled.Passed() && Live_End().Is_Open())
        Get_Frame();
}

} // namespace

bool frm_Configtune::Edited(const QString& editor) const
{
    const auto loaded = loaded_raw_.find(editor);
    return editors_.contains(editor) && loaded != loaded_raw_.end() && Raw(editor) != loaded->second;
}

frm_Configtune::Write_Plan frm_Configtune::Plan_Write() const
{
    Write_Plan plan;
    const auto fuel_bytes = chip_bytes_[static_cast<size_t>(Config_Chip::Fuel)];
    const Config_Write_Choices choices{Setup.Primary_Input, Raw(QStringLiteral("Key_GPO3_Mode")),
                                       Raw(QStringLiteral("key_Anti_Deg")), fuel_bytes[45]};
    for (const Config_Chip chip : {Config_Chip::Fuel, Config_Chip::Trig, Config_Chip::Aux}) {
        // The chip's editors by byte, each with its tab.
        std::map<int, std::vector<std::pair<const Config_Tab*, const Config_Item*>>> by_byte;
        for (const Config_Tab& tab : Config_Tabs())
            if (tab.Chip == chip)
                for (const Config_Item& item : tab.Items)
                    by_byte[item.Byte].push_back({&tab, &item});
        Chip_Plan chip_plan{chip, {}, false};
        if (!Chip_Read(chip)) {
            // Its editors hold nothing of the chip: an edit there has nowhere to go.
            for (const auto& [byte, items] : by_byte)
                for (const auto& [tab, item] : items)
                    if (Edited(item->Editor))
                        plan.Unwritable << Item_Title(*tab, *item);
            plan.Chips.push_back(chip_plan);
            continue;
        }
        const std::optional<std::vector<Config_Write_Item>> table =
            Config_Write_Table(Chip_Codes[static_cast<size_t>(chip)], choices);
        for (const Config_Write_Item& row : table.value_or(std::vector<Config_Write_Item>{})) {
            const QString written = row.Editor.isEmpty() ? Editor_Of_Byte(chip, row.Byte) : row.Editor;
            if (written.isEmpty() || !editors_.contains(written))
                continue; // no editor for this byte on the tabs: it keeps its value
            // Byte 45 holds the GPO3 mode or, for anti-lag, its retard: an edit
            // of either goes out as the byte written.
            std::vector<QString> carried{written};
            if (chip == Config_Chip::Fuel && row.Byte == 45)
                carried = {QStringLiteral("Key_GPO3_Mode"), QStringLiteral("key_Anti_Deg")};
            bool changed = false;
            for (const auto& [tab, item] : by_byte[row.Byte]) {
                if (!Edited(item->Editor))
                    continue;
                if (std::find(carried.begin(), carried.end(), item->Editor) != carried.end())
                    changed = true;
                else
                    plan.Unwritable << Item_Title(*tab, *item); // another editor writes its byte now
            }
            chip_plan.Items.push_back({row.Byte, Raw(written), row.Name, changed, written});
            chip_plan.Changed = chip_plan.Changed || changed;
        }
        plan.Chips.push_back(chip_plan);
    }
    return plan;
}

bool frm_Configtune::Plan_Writable(const Write_Plan& plan) const
{
    if (plan.Unwritable.isEmpty())
        return true;
    Message_Box(QStringLiteral("These changes cannot be written to the Engine Control Unit:\r\n  ")
                    + plan.Unwritable.join(QStringLiteral("\r\n  "))
                    + QStringLiteral("\r\nNothing was written. Change them back to write the others, or Cancel to "
                                     "leave without writing."),
                Box_Buttons::Ok, Box_Icon::Exclamation, QStringLiteral("Write Error"));
    return false;
}

bool frm_Configtune::Show_Chip_Config(Config_Chip chip)
{
    if (Show_Config_Page(chip) != Config_Switch::Done || !Is_Loaded())
        return false;
    return Chip_Of(Live_Frame.Chip_Code) == chip && Live_Frame.Page_Echo == Config_Page;
}

bool frm_Configtune::Apply_Config()
{
    if (writing_)
        return false;
    // The write holds the line from its first command to the setup read
    // after "J": nothing else reaches the ECU meanwhile.
    const Line_Exchange line(QStringLiteral("configuration write"), this);
    if (!line.Taken()) {
        Beep();
        return false;
    }
    const Write_Plan plan = Plan_Write();
    if (!Plan_Writable(plan))
        return false;
    writing_ = true;
    pic_Back->hide();
    Repaint_Now(this);
    const bool written = Write_Config(plan, false);
    if (written && Is_Loaded()) {
        applied_ = true; // the shared values are read again, not put back
        Send_Config_Reset();
        Load_ECU_Setup();
        writing_ = false;
        return true;
    }
    writing_ = false;
    if (!Told_Write_Failure() && Is_Loaded())
        Message_Box(QStringLiteral("There was a problem writing to the Engine Control Unit.\r\n"
                                   "Please try Saving again or Cancel to abort.\r\n"
                                   "We apologize for the inconvenience."),
                    Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Write Error"));
    if (!Is_Loaded())
        return false;
    pic_Back->show();
    Repaint_Now(this);
    After_Write();
    return false;
}

void frm_Configtune::Quick_Write()
{
    if (writing_)
        return;
    // The write disables the window, and a disabled window keeps no focus:
    // afterwards the editor the user was on takes it back, so that the next
    // key edits it and a second D writes that edit.
    const QPointer<QWidget> focus = Focus_In_Screen();
    const QString editor = Editor_Holding(focus);
    Write_Without_Progress();
    if (Is_Loaded())
        Return_Focus(editor, focus);
}

void frm_Configtune::Write_Without_Progress()
{
    const Line_Exchange line(QStringLiteral("configuration write"), this);
    if (!line.Taken()) {
        Beep();
        return;
    }
    const Write_Plan plan = Plan_Write();
    if (!Plan_Writable(plan))
        return;
    writing_ = true;
    tmr_keylock->Set_Enabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    const bool written = Write_Config(plan, true);
    if (!written && !Told_Write_Failure() && Is_Loaded())
        Message_Box(QStringLiteral("There was a problem writing to the Engine Control Unit.\r\nPlease try again."),
                    Box_Buttons::Ok, Box_Icon::Critical);
    // Only a whole write is kept in the ECU and becomes what leaving puts back.
    if (Is_Loaded() && written) {
        Snapshot = Save_Settings_Snapshot();
        const auto saved = [this](Config_Chip chip) {
            return std::find(written_chips_.begin(), written_chips_.end(), chip) != written_chips_.end();
        };
        if (saved(Config_Chip::Fuel)) {
            Load_ECU_Setup();
            for (const QString& name : Quick_Write_Resets())
                if (Is_Loaded())
                    Reset_Editor(name);
        }
        // The ECU goes back to the chip of the tab shown.
        const int tab = SSTab->currentIndex();
        if (Is_Loaded() && tab >= 0 && tab < static_cast<int>(Config_Tabs().size())) {
            const Config_Chip shown = Config_Tabs()[static_cast<size_t>(tab)].Chip;
            if (Chip_Of(Live_Frame.Chip_Code) != shown)
                Show_Chip_Config(shown);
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

bool frm_Configtune::Write_Config(const Write_Plan& plan, bool silent)
{
    written_chips_.clear();
    writing_item_.reset();
    failure_told_ = false;
    strays_.clear();
    Send_Command_Wait_Echo("C", 3);
    if (!Is_Loaded())
        return false;
    Pause_Other_Forms(Caption());
    Get_Frame();
    if (Live_Frame.Page_Echo != Config_Page || !Is_Loaded())
        return false;
    // Only a chip whose items were read from it in this opening is written:
    // the editors of another hold nothing of this chip's.
    const std::optional<Config_Chip> in_use = Chip_Of(Live_Frame.Chip_Code);
    if (!in_use || !Chip_Read(*in_use))
        return false;
    // The chip in use first, then every other chip with an edit, each shown
    // as its tab shows it.
    std::vector<const Chip_Plan*> order;
    for (const Chip_Plan& chip : plan.Chips)
        if (chip.Chip == *in_use)
            order.push_back(&chip);
    for (const Chip_Plan& chip : plan.Chips)
        if (chip.Chip != *in_use && chip.Changed)
            order.push_back(&chip);
    if (!silent) {
        Show_Progress_Percent(0);
        Show_Progress();
    }
    for (const Chip_Plan* chip : order) {
        if (chip->Chip != *in_use && !Show_Chip_Config(chip->Chip))
            return false;
        // The items of this chip stepped so far, each with the value it had.
        std::vector<std::pair<Planned_Item, int>> stepped;
        const auto first_change = std::find_if(chip->Items.begin(), chip->Items.end(),
                                               [](const Planned_Item& item) { return item.Changed; });
        if (first_change != chip->Items.end())
            Measure_Round_Trip(first_change->Byte);
        for (const Planned_Item& item : chip->Items) {
            writing_item_ = item;
            if (item.Changed)
                stepped.push_back({item, Live_Frame.Cell(item.Byte)});
            if (!Write_Config_Item(item, silent) || !Is_Loaded()) {
                // The ECU goes back to what it ran on; nothing of the chip is kept.
                if (Is_Loaded() && Live_End().Is_Open() && Connection.Connection_State == State_Connected)
                    Put_Back(chip->Chip, stepped);
                return false;
            }
        }
        writing_item_.reset();
        // Nothing is kept unverified: "J" only once every item reads back.
        if (!Read_Back(*chip))
            return false;
        // The chip keeps what was written to it.
        Wait_For_Bytes(0);
        Send_Command("J");
        written_chips_.push_back(chip->Chip);
        for (const Config_Tab& tab : Config_Tabs())
            if (tab.Chip == chip->Chip)
                for (const Config_Item& item : tab.Items)
                    loaded_raw_[item.Editor] = Raw(item.Editor);
    }
    lbl_Setting->setText(QStringLiteral("Applying Extended Configuration..."));
    Repaint_Now(lbl_Setting);
    lbl_Setting->setText(QStringLiteral("Saving Please wait..."));
    Repaint_Now(lbl_Setting);
    if (!silent)
        Hide_Progress();
    return true;
}

bool frm_Configtune::Write_Config_Item(const Planned_Item& item, bool silent)
{
    if (!silent)
        Show_Progress_Percent(Config_Write_Percent(item.Byte));
    lbl_Setting->setText(QStringLiteral("Applying ") + item.Name);
    Repaint_Now(lbl_Setting);
    // An item the user left alone is not sent: the ECU keeps its byte.
    if (!item.Changed)
        return true;
    return Set_Item_Byte(item.Byte, item.Value);
}

bool frm_Configtune::Set_Item_Byte(int byte, int value)
{
    Stray_Steps stray;
    const bool set = Set_Cell_Value(static_cast<int16_t>(byte), static_cast<int16_t>(value), &stray);
    if (stray.Any())
        strays_.push_back(stray);
    return set;
}

QString frm_Configtune::Stray_Place(const Stray_Steps& stray) const
{
    const std::optional<Config_Chip> chip = Chip_Of(stray.At.Chip);
    if (stray.At.Page != Config_Page || !chip || !stray.Cell_Shown)
        return QString(); // the link's own naming: chip, page and cell
    const QString byte = QStringLiteral("byte %1 of the %2's configuration")
                             .arg(stray.At.Cursor)
                             .arg(Chip_Name(stray.At.Chip));
    const QString editor = Editor_Of_Byte(*chip, stray.At.Cursor);
    return editor.isEmpty() ? byte : Item_Title(*chip, editor, QString()) + QStringLiteral(", ") + byte;
}

void frm_Configtune::Put_Back(Config_Chip chip, const std::vector<std::pair<Planned_Item, int>>& stepped)
{
    // Steps still on their way when the item failed land first: the frames
    // must show no change, with nothing in flight, for a whole settle time.
    {
        // What the steps change: the place and the cells shown.
        auto shown = [] {
            std::array<int, Frame_Cells + 3> cells{};
            std::copy(std::begin(Live_Frame.Cells_A), std::end(Live_Frame.Cells_A), cells.begin());
            std::copy(std::begin(Live_Frame.Cells_B), std::end(Live_Frame.Cells_B), cells.begin() + Page_Size);
            cells[Frame_Cells] = Live_Frame.Chip_Code;
            cells[Frame_Cells + 1] = Live_Frame.Page_Echo;
            cells[Frame_Cells + 2] = Live_Frame.Cursor_Cell;
            return cells;
        };
        auto seen = shown();
        Deadline quiet = Settle_Deadline();
        const Deadline give_up = Settles_From_Now(Settles_Before_Giving_Up);
        while (!quiet.Passed() && !give_up.Passed() && Live_End().Is_Open() && Is_Loaded()) {
            Get_Frame();
            if (Link_Model().In_Flight() || shown() != seen) {
                seen = shown();
                quiet = Settle_Deadline();
            }
        }
    }
    // An ECU that moved off the chip's configuration page (a reset) is brought back to it.
    if (Live_End().Is_Open() && Is_Loaded()
        && (Chip_Of(Live_Frame.Chip_Code) != chip || Live_Frame.Page_Echo != Config_Page))
        Show_Chip_Config(chip);
    // The last first: the item that failed may stand anywhere between.
    QStringList lines;
    for (auto step = stepped.rbegin(); step != stepped.rend(); ++step) {
        const auto& [item, before] = *step;
        const QString title = Item_Title(chip, item.Editor, item.Name);
        const bool failed = step == stepped.rbegin();
        const bool back = Live_End().Is_Open() && Is_Loaded() && Set_Item_Byte(item.Byte, before)
                          && Live_Frame.Cell(item.Byte) == before;
        QString line = title;
        if (failed)
            line += QStringLiteral(" could not be set to ") + QString::number(item.Value);
        else
            line += QStringLiteral(" was set to ") + QString::number(item.Value);
        if (back)
            line += QStringLiteral(": it was put back to ") + QString::number(before);
        else
            line += QStringLiteral(": it was left at ") + QString::number(Live_Frame.Cell(item.Byte))
                    + QStringLiteral(" (") + QString::number(before) + QStringLiteral(" before)");
        lines.prepend(line);
    }
    if (lines.isEmpty() || !Is_Loaded())
        return;
    QString strays;
    for (const Stray_Steps& stray : strays_)
        strays += QStringLiteral("\r\n") + Stray_Steps_Text(stray, Stray_Place(stray));
    Message_Box(QStringLiteral("The Engine Control Unit did not take every item of this chip:\r\n  ")
                    + lines.join(QStringLiteral("\r\n  ")) + strays
                    + (written_chips_.empty() ? QStringLiteral("\r\nThe configuration was not saved.")
                                              : QStringLiteral("\r\nOnly the chips written before it were saved.")),
                Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Write Error"));
    failure_told_ = true;
}

bool frm_Configtune::Read_Back(const Chip_Plan& chip)
{
    // A frame taken after the last step, of the chip's configuration page.
    const Deadline until = Settle_Deadline();
    bool fresh = false;
    while (!fresh && !until.Passed() && !Line_Gone() && Is_Loaded())
        fresh = !Get_Frame().empty() && Live_Frame.Page_Echo == Config_Page
                && Chip_Of(Live_Frame.Chip_Code) == chip.Chip;
    if (!fresh)
        return false;
    QStringList differ;
    for (const Planned_Item& item : chip.Items)
        if (item.Changed && Live_Frame.Cell(item.Byte) != item.Value)
            differ << Item_Title(chip.Chip, item.Editor, item.Name) + QStringLiteral(": ")
                          + QString::number(Live_Frame.Cell(item.Byte)) + QStringLiteral(", not ")
                          + QString::number(item.Value);
    if (differ.isEmpty())
        return true;
    Message_Box(QStringLiteral("The Engine Control Unit holds other values than those chosen, so this chip was not "
                               "saved:\r\n  ")
                    + differ.join(QStringLiteral("\r\n  ")),
                Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Write Error"));
    failure_told_ = true;
    return false;
}

bool frm_Configtune::Told_Write_Failure()
{
    if (failure_told_)
        return true;
    // An ending program (a signal cut the write) tells nothing.
    if (End_Requested())
        return true;
    // A lost connection is said wherever the user is, the screen closed or not.
    if (Live_End().Is_Open() && Connection.Connection_State == State_Connected)
        return false;
    // The user's own Disconnect is told as such, with what the line now says.
    QString text = Connection.Connection_State == State_Disconnected
                       ? Connection_State_Text(State_Disconnected)
                       : QStringLiteral("The connection to the Engine Control Unit was lost");
    if (writing_item_) {
        const Config_Chip chip = Chip_Of(Live_Frame.Chip_Code).value_or(Config_Chip::Fuel);
        text += QStringLiteral(" while writing ") + Item_Title(chip, writing_item_->Editor, writing_item_->Name);
        // Steps still on their way when the line went may have landed since.
        const QString steps = Steps_Text(Unconfirmed_Commands());
        const QString chosen = QStringLiteral(" (%1 was chosen)").arg(writing_item_->Value);
        const int shown = Live_Frame.Cell(writing_item_->Byte);
        if (Live_Frame.Page_Echo == Config_Page && steps.isEmpty())
            text += QStringLiteral(": it was left at %1").arg(shown) + chosen;
        else if (Live_Frame.Page_Echo == Config_Page)
            text += QStringLiteral(": the last frames showed it at %1, with %2 still unconfirmed").arg(shown).arg(steps)
                    + chosen;
    }
    text += written_chips_.empty() ? QStringLiteral(". The configuration was not saved.")
                                   : QStringLiteral(". Only the chips written before it were saved.");
    Message_Box(text, Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Write Error"));
    failure_told_ = true;
    return true;
}

void frm_Configtune::Show_Progress_Percent(int percent)
{
    if (percent == Last_Progress_Percent && percent != 0)
        return;
    lbl_Pro_Val->setText(QString::number(percent) + QStringLiteral("%"));
    Repaint_Now(lbl_Pro_Val);
    Last_Progress_Percent = percent;
}

void frm_Configtune::Show_Progress()
{
    lbl_Pro_Val->show();
    Pro->show();
    Repaint_Now(this);
}

void frm_Configtune::Hide_Progress() { Pro->hide(); }
