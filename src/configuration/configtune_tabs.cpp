// The configuration screen's reading of the items and the chip switching
// that a change of tab causes.
#include <algorithm>
#include <QApplication>
#include <QTabWidget>

#include "configuration/config_chip_switch.h"
#include "configuration/frm_configtune.h"
#include "core/shutdown.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "platform/dialogs.h"
#include "platform/vb_timer.h"

namespace {

constexpr int Trigger_Tab = 1;

Config_Switch To_Fuel_Chip(int pause_after_c_ms)
{
    return Show_Config_Page_Of({Chip_Fuel, Chip_Single_A, Chip_Single_B}, "Y", pause_after_c_ms);
}

// The connection ended under a read of the configuration: its loss (an
// adapter pulled, an ECU gone silent) is told with what it cut. A Disconnect,
// the user's own, and the program's end say nothing.
void Tell_Read_Cut()
{
    if (End_Requested() || Connection.Connection_State == State_Disconnected)
        return;
    Message_Box(QStringLiteral("The connection to the Engine Control Unit was lost while reading the configuration."),
                Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Configuration"));
}

// Whether the read was cut by the end of the connection (or of the program),
// rather than ended by the user closing the screen.
bool Read_Cut(Config_Switch shown)
{
    return shown == Config_Switch::Lost || Line_Gone() || Connection.Connection_State == State_Lost
           || Connection.Connection_State == State_Disconnected;
}

} // namespace

bool frm_Configtune::Read_Fuel_Chip()
{
    // The opening command asked for the fuel chip's page; the items are read
    // only once the ECU shows it.
    const Config_Switch shown = To_Fuel_Chip(0);
    if (shown == Config_Switch::Lost || !Is_Loaded()) {
        if (Read_Cut(shown))
            Tell_Read_Cut();
        return false;
    }
    if (shown == Config_Switch::Gave_Up) {
        Message_Box(QStringLiteral("The Engine Control Unit did not show its fuel chip's configuration.\r\n"
                                   "The configuration cannot be read now."),
                    Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Configuration"));
        return false;
    }
    Setup_All_Main_Items();
    // The items were read from frames that came before the line went: none
    // of them is shown as the ECU's.
    if (Read_Cut(Config_Switch::Done)) {
        Tell_Read_Cut();
        return false;
    }
    Note_Chip_Read(Config_Chip::Fuel);
    return Is_Loaded();
}

void frm_Configtune::Setup_Engine_Items()
{
    for (const QString& name : Engine_Setup_Order()) {
        Setup_Item(name);
        // The cylinders item shows its value again once its list is in place.
        if (name == QLatin1String("key_Cylinders"))
            Reset_Editor(name);
    }
}

void frm_Configtune::Setup_All_Main_Items()
{
    Setup_Item(QStringLiteral("Key_Lamb_Type"));
    Poll_Config_Page();
    Setup_Engine_Items();
    Focus_Editor(QStringLiteral("key_Cylinders"));
    for (const QString& name : Main_Setup_Order())
        Setup_Item(name);
    // Its RPM and cylinder items now see the range and mode set since.
    Setup_Engine_Items();
    Focus_Editor(QStringLiteral("key_Cylinders"));
}

void frm_Configtune::Setup_Chip_Items(Config_Chip chip)
{
    for (const Config_Tab& tab : Config_Tabs()) {
        if (tab.Chip != chip)
            continue;
        std::vector<const Config_Item*> items;
        for (const Config_Item& item : tab.Items)
            items.push_back(&item);
        std::stable_sort(items.begin(), items.end(),
                         [](const Config_Item* a, const Config_Item* b) { return a->Byte < b->Byte; });
        for (const Config_Item* item : items)
            Setup_Item(item->Editor);
    }
}

void frm_Configtune::Note_Chip_Read(Config_Chip chip)
{
    const size_t index = static_cast<size_t>(chip);
    chip_read_[index] = true;
    std::copy_n(Live_Frame.Bytes(), Frame_Cells, chip_bytes_[index].begin());
}

void frm_Configtune::Chip_Switch_Failed()
{
    Message_Box(QStringLiteral("The Engine Control Unit did not switch chips.\r\n"
                               "The settings of this tab cannot be read or written now."),
                Box_Buttons::Ok, Box_Icon::Critical, QStringLiteral("Configuration"));
}

void frm_Configtune::Tab_Switch(int index)
{
    if (index < 0 || index >= static_cast<int>(Config_Tabs().size()) || writing_)
        return;
    const Config_Tab& tab = Config_Tabs()[static_cast<size_t>(index)];
    if (tab.Chip == Config_Chip::Fuel) {
        const Config_Switch shown = To_Fuel_Chip(tab.Pause_After_C_Ms);
        if (!Is_Loaded() || shown == Config_Switch::Lost) {
            if (Read_Cut(shown))
                Tell_Read_Cut();
            return;
        }
        if (shown == Config_Switch::Gave_Up) {
            Chip_Switch_Failed();
            return;
        }
        Focus_Editor(tab.First_Editor);
        return;
    }

    const int chip = Live_Frame.Chip_Code;
    if (chip == Chip_Single_A || chip == Chip_Single_B) {
        SSTab->setTabText(index, QStringLiteral("Not Avail"));
        return;
    }
    if (chip != Chip_Trig && chip != Chip_Fuel && chip != Chip_Aux)
        return;
    // The chip in use keeps what was written to it before the switch.
    tmr_keylock->Set_Enabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    Send_Command("J");
    QApplication::restoreOverrideCursor();
    setEnabled(true);

    const bool trig = index == Trigger_Tab;
    const Config_Chip target = trig ? Config_Chip::Trig : Config_Chip::Aux;
    chip_read_[static_cast<size_t>(target)] = false;
    const Config_Switch shown = Show_Config_Page_Of({trig ? Chip_Trig : Chip_Aux}, trig ? "X" : "W");
    if (!Is_Loaded() || shown == Config_Switch::Lost) {
        if (Read_Cut(shown))
            Tell_Read_Cut();
        return;
    }
    if (shown == Config_Switch::Gave_Up) {
        Chip_Switch_Failed();
        return;
    }
    Setup_Chip_Items(target);
    Note_Chip_Read(target);
    Focus_Editor(tab.First_Editor);
}
