// The tuning screen's keys and clicks: the map-page and configuration-page
// key tables, the screen's rules for the shared cell stepper (the pending
// lock, the ignition limit, the edge cells), and the clicks on the graphs and
// the configuration view.
// Nothing here waits for the ECU to obey: the next frame shows what it did.
#include <optional>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "controls/user_com_button.h"
#include "core/shell_services.h"
#include "ecu/connection.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_pages.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/screen_pace.h"

namespace {

constexpr int Relayout_Ticks = 2;

bool Ignition_Half() { return Live_Frame.Cursor_Cell >= 32 && Connection.Chip_Family == Chip_Fuel; }


} // namespace

void frm_Tuner::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    struct Repeat_Noted {
        bool& Flag;
        ~Repeat_Noted() { Flag = false; }
    } noted{key_repeats_};
    key_repeats_ = event->isAutoRepeat();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // The digit keys of the keypad are keys of their own; only those of the
    // main row are in the tables.
    if ((modifiers & Qt::KeypadModifier) && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        Key_Down(Qt::Key_unknown, modifiers & ~Qt::KeypadModifier);
        return;
    }
    Key_Down(event->key(), modifiers & ~Qt::KeypadModifier);
}

bool frm_Tuner::focusNextPrevChild(bool)
{
    // Tab goes no further: the focus stays where it is.
    return true;
}

bool frm_Tuner::event(QEvent* event)
{
    // Tab would move the focus before any key handler saw it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return Program_Window::event(event);
}

bool frm_Tuner::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant fuel_index = watched->property("config_index");
        if (fuel_index.isValid())
            Config_Click(fuel_index.toInt(), false);
        const QVariant trig_index = watched->property("config_trig_index");
        if (trig_index.isValid())
            Config_Click(trig_index.toInt(), true);
    }
    return Program_Window::eventFilter(watched, event);
}

void frm_Tuner::Key_Down(int key, Qt::KeyboardModifiers modifiers)
{
    // A key acts on what the screen shows: the newest frame is drawn first.
    Frame_Drawing->Flush();
    if (Afr_Edit_Mode && Afr_Key(key))
        return;
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    bool ramp_stopped = false;
    if (Ramp.Ramp_Active) {
        // Any key stops a running ramp.
        com_Ramp->Click();
        ramp_stopped = true;
        if (!Is_Loaded())
            return;
    }
    const int page = Get_Page(Live_Frame.Page_Echo);
    if (!Keys_Enabled) {
        Refuse_Key(); // paused behind another window, or not active yet
        return;
    }
    if (Own_Page_Pending && key != Qt::Key_Escape) {
        // The ECU may show the screen's page already (the exchange before
        // left it there); else it is taken there first.
        Own_Page_Pending = !Keeper.Confirm();
        if (Own_Page_Pending) {
            Refuse_Key();
            return;
        }
    }
    if (key == Qt::Key_Tab && page != Config_Page)
        return; // no further, not even a yield
    if (page == Config_Page && !Own_Page_Pending)
        Config_Page_Key(key);
    else
        Map_Page_Key(key, ramp_stopped);
}

void frm_Tuner::Relayout() { Panel_Relayout_Count() = Relayout_Ticks; }

void frm_Tuner::Refuse_Key()
{
    // Once for a key held down, not at each of its repeats.
    if (!key_repeats_)
        Beep();
}

void frm_Tuner::Send_Page(int page)
{
    if (page >= 0 && page < Command_Table_Size)
        Keeper.Send(Page_Command_Table[static_cast<size_t>(page)]);
}

namespace {

// The keys of each table that change the ECU's memory: they act only on the
// chip and page the screen shows.
bool Edits_Map_Page(int key, bool ramp_stopped)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_D: return true;
    case Qt::Key_3:
    case Qt::Key_C:
    case Qt::Key_R: return !ramp_stopped;
    default: return false;
    }
}

bool Edits_Config_Page(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_D: return true;
    default: return false;
    }
}

} // namespace

void frm_Tuner::Map_Page_Key(int key, bool ramp_stopped)
{
    if (Edits_Map_Page(key, ramp_stopped) && !Keeper.Confirm()) {
        Refuse_Key(); // the ECU is taken back to the page shown first
        return;
    }
    switch (key) {
    case Qt::Key_Up:
        Restart_Panel_Timer();
        Ignition_Half() ? Step_Down(false) : Step_Up(false);
        break;
    case Qt::Key_Down:
        Restart_Panel_Timer();
        Ignition_Half() ? Step_Up(false) : Step_Down(false);
        break;
    case Qt::Key_Insert:
        Restart_Panel_Timer();
        Ignition_Half() ? Step_Down(true) : Step_Up(true);
        break;
    case Qt::Key_Delete:
        Restart_Panel_Timer();
        Ignition_Half() ? Step_Up(true) : Step_Down(true);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (Auto_Load_On)
            break; // the load column follows the engine
        Restart_Panel_Timer();
        key == Qt::Key_Left ? Cursor_Left() : Cursor_Right();
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (Auto_Load_On)
            break;
        Restart_Panel_Timer();
        Select_Page_Cell(key == Qt::Key_Home ? Active_First_Cell : Active_Last_Cell);
        break;
    case Qt::Key_PageDown: Page_Down_Key(); break;
    case Qt::Key_PageUp: Page_Up_Key(); break;
    case Qt::Key_Space: Toggle_Ramp_Mark(Live_Frame.Cursor_Cell + 1); break;
    case Qt::Key_Escape:
        Unload();
        Yield_Events();
        Sleep_Ms(100);
        Yield_Events();
        return;
    case Qt::Key_1: com_Auto_RPM->Click(); break;
    case Qt::Key_2: com_Auto_Load->Click(); break;
    case Qt::Key_3:
    case Qt::Key_C:
    case Qt::Key_R:
        Ramp.Ramp_Arrived = false;
        if (!ramp_stopped) // the key that stops a ramp only stops it
            com_Ramp->Click();
        break;
    case Qt::Key_A: com_All_Ranges->Click(); break;
    case Qt::Key_V: Enter_Afr_Edit_Mode(); break;
    case Qt::Key_I:
        Send_Half_Switch();
        Restart_Panel_Timer();
        Clear_Ramp_Marks();
        Relayout();
        break;
    case Qt::Key_0:
        Send_Page(0);
        Relayout();
        break;
    case Qt::Key_4:
        Send_Page(8);
        Relayout();
        break;
    case Qt::Key_5:
    case Qt::Key_T:
        Keeper.Send("X");
        Send_Page(Config_Page);
        Relayout();
        break;
    case Qt::Key_6:
    case Qt::Key_7:
        Keeper.Send("Y");
        Send_Page(Config_Page);
        Relayout();
        break;
    case Qt::Key_8:
    case Qt::Key_G:
        Keeper.Send("W");
        Send_Page(Config_Page);
        Relayout();
        break;
    case Qt::Key_F:
        Keeper.Send("Y");
        Send_Page(0);
        Relayout();
        break;
    case Qt::Key_9: Keeper.Send("C"); break;
    case Qt::Key_D:
        Send_Command("J");
        Relayout();
        break;
    case Qt::Key_B:
        Load_ECU_Setup();
        if (!Is_Loaded())
            return;
        Relayout();
        break;
    default: break;
    }
    Yield_Events();
}

void frm_Tuner::Page_Down_Key()
{
    if (!Auto_Rpm_On) {
        Clear_Ramp_Marks();
        Restart_Panel_Timer();
        const int echo = Live_Frame.Page_Echo;
        if (echo > 0) {
            int target = 61;
            if (Connection.Chip_Family == Chip_Fuel)
                target = echo < 53 ? echo - 2 : 52;
            // Page Down from an odd page 1 goes to the first page, not before it.
            if (target < 0)
                target = 0;
            Send_Page(target);
            if (Live_Frame.Cursor_Cell > 31 && target > 52) {
                // The ECU takes its commands in turn: the half switch goes
                // behind the page command without holding the screen up.
                Send_Half_Switch();
            }
        }
        if (Matrix_View_On) {
            tmr_m2d_Timer();
            tmr_Matrix_Timer();
        }
    }
    Relayout();
}

void frm_Tuner::Page_Up_Key()
{
    if (!Auto_Rpm_On) {
        Clear_Ramp_Marks();
        Restart_Panel_Timer();
        const int echo = Live_Frame.Page_Echo;
        if (echo < 63) {
            int target = 63;
            if (Connection.Chip_Family == Chip_Fuel)
                target = echo < 52 ? echo + 2 : 52;
            Send_Page(target);
            if (Live_Frame.Cursor_Cell > 31 && echo > 49) {
                // The ECU takes its commands in turn: the half switch goes
                // behind the page command without holding the screen up.
                Send_Half_Switch();
            }
        }
        if (Matrix_View_On) {
            tmr_m2d_Timer();
            tmr_Matrix_Timer();
        }
    }
    Relayout();
}

void frm_Tuner::Config_Page_Key(int key)
{
    const int items = Connection.Chip_Family == Chip_Fuel ? 48 : 32;
    const int cursor = Live_Frame.Cursor_Cell;
    if (Edits_Config_Page(key) && !Keeper.Confirm()) {
        Refuse_Key(); // the ECU is taken back to the configuration page shown first
        return;
    }
    auto send_cell = [](int cell) {
        if (cell >= 0 && cell < Frame_Cells)
            Select_Page_Cell(cell);
    };
    switch (key) {
    case Qt::Key_PageUp:
        Restart_Panel_Timer();
        Step_Up(false);
        break;
    case Qt::Key_PageDown:
        Restart_Panel_Timer();
        Step_Down(false);
        break;
    case Qt::Key_Insert:
        Restart_Panel_Timer();
        Step_Up(true);
        break;
    case Qt::Key_Delete:
        Restart_Panel_Timer();
        Step_Down(true);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        Restart_Panel_Timer();
        Select_Page_Cell(key == Qt::Key_Home ? Active_First_Cell : Active_Last_Cell);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        int x = key == Qt::Key_Up ? cursor - 1 : cursor + 1;
        if (x > items - 1)
            x = 0;
        else if (x < 0)
            x = items - 1;
        send_cell(x);
        break;
    }
    case Qt::Key_Left: {
        int x = cursor - 16;
        if (x > items - 1)
            x -= items == 48 ? 48 : 16;
        else if (x < 0)
            x += items;
        send_cell(x);
        break;
    }
    case Qt::Key_Right: {
        int x = cursor + 16;
        if (x > items - 1)
            x -= items;
        else if (x < 0)
            x += items;
        send_cell(x);
        break;
    }
    case Qt::Key_Escape:
        Send_Command("E");
        Yield_Events();
        Sleep_Ms(100);
        Yield_Events();
        return;
    case Qt::Key_0: Send_Page(0); break;
    case Qt::Key_9: Send_Page(Config_Page); break;
    case Qt::Key_5:
    case Qt::Key_T:
        Keeper.Send("X");
        Send_Page(Config_Page);
        break;
    case Qt::Key_6:
    case Qt::Key_7:
        Keeper.Send("Y");
        Send_Page(Config_Page);
        break;
    case Qt::Key_8:
        Keeper.Send("W");
        Send_Page(Config_Page);
        break;
    case Qt::Key_G: Keeper.Send("W"); break;
    case Qt::Key_F:
        Keeper.Send("Y");
        Send_Page(0);
        break;
    case Qt::Key_D:
        Send_Command("J");
        Sleep_Ms(250);
        Keeper.Send("C");
        Sleep_Ms(250);
        if (Is_Fuel_Chip_Code(Live_Frame.Chip_Code))
            Load_ECU_Setup();
        if (!Is_Loaded())
            return;
        break;
    case Qt::Key_B:
        Load_ECU_Setup();
        if (!Is_Loaded())
            return;
        break;
    default: break;
    }
    Yield_Events();
}

// ---- value steps and cursor moves

void frm_Tuner::Configure_Stepper()
{
    // The cursor moves in both halves and stops only on the edge cells 31
    // and 32; the frame next to an edge is read afresh first.
    Cell_Stepper::Rules rules;
    rules.Start_Cell = 32;
    rules.End_Cell = 31;
    rules.Edge_Cells_Only = true;
    rules.Fresh_Frame_Left = true;
    rules.Steps_Set_Pending = true;
    Cell_Stepper::Host host;
    // Steps up on the ignition half of a map page stop at the ignition limit.
    host.Step_Limit = [this]() -> std::optional<int> {
        const int page = Get_Page(Live_Frame.Page_Echo);
        const int cursor = Live_Frame.Cursor_Cell;
        if (cursor >= 32 && cursor < Frame_Cells && page != Config_Page)
            return Ign_Limit;
        return std::nullopt;
    };
    // The range modes that change several rows take one step per frame.
    host.Lock_Steps = [this] { return Shown_Range_Mode != 0; };
    // Near the limit a step is waited for, so the next one sees its effect.
    host.Wait_Near_Limit = [this] {
        Wait_For_Frame_End();
        Data_Ready(true);
    };
    host.Still_Loaded = [this] { return Is_Loaded(); };
    Stepper.Set_Rules(rules);
    Stepper.Set_Host(host);
}

void frm_Tuner::Send_Half_Switch() { Send_Command("K"); }

// ---- clicks

void frm_Tuner::Ign_Graph_Click()
{
    if (Connection.Chip_Family != Chip_Fuel || Live_Frame.Cursor_Cell >= 32)
        return;
    Send_Half_Switch();
    Restart_Panel_Timer();
    Clear_Ramp_Marks();
}

void frm_Tuner::Inj_Graph_Click()
{
    if (Connection.Chip_Family != Chip_Fuel || Live_Frame.Cursor_Cell < 32)
        return;
    Send_Half_Switch();
    Restart_Panel_Timer();
    Clear_Ramp_Marks();
}

void frm_Tuner::Config_Click(int index, bool trig_view)
{
    if (index < 0 || index >= Frame_Cells)
        return;
    Select_Page_Cell(trig_view && index >= 32 ? index - 32 : index);
}
