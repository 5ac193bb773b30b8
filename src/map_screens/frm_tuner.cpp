// The tuning screen's frame: load, activation, the links it obeys and the
// per-frame entry that redraws it.
#include "map_screens/frm_tuner.h"

#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "controls/user_com_button.h"
#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "ecu/connection.h"
#include "ecu/conversions.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "live_panel/live_panel.h"
#include "map_screens/tuner_pages.h"
#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/vb_timer.h"

frm_Tuner& frm_Tuner::Instance()
{
    static frm_Tuner* window = new frm_Tuner(); // lives as long as the program
    return *window;
}

frm_Tuner::frm_Tuner() : Program_Window(QStringLiteral("Fuel and Ignition Management"))
{
    Build_Controls();
    Frame_Drawing = new Paced_Work(this, [this] { Draw_Frame(); });
    Configure_Stepper();
    Configure_Graphs();
    Configure_Ramp();
    Reset_Window_State();
}

void frm_Tuner::Reset_Window_State()
{
    static_cast<Tuner_State&>(*this) = Tuner_State{};
    History = Map_History{};
    Keeper = Place_Keeper{};
    Stepper.Frame_Arrived();
    Reset_Graph_Cursors();
    Fuel_Graph.Forget(0);
    Ign_Graph.Forget(0);
    Ramp.Reset();
    Follow_Load.Reset();
    Afr_Targets.Forget();
    Panel_State.Panel_Relayout_Count = 0;
    Panel_State.Clear_Big_Modes();
    Panel_State.Big_Analog_Channel = 0;
    Stopped = false;
    Reset_Controls();
}

// ---- load and unload

void frm_Tuner::On_Load()
{
    // Showing the window while it is laid out may make it the active child:
    // its activation runs once the load is complete.
    Get_Page(Live_Frame.Page_Echo); // only clamps the frame's page
    Keeper = Place_Keeper{};        // the first frame drawn shows where it is
    Reset_Controls();               // the controls come back as designed
    // The panel's modes start clear with each load; its layout reads the
    // size of the window's frame, which exists from the first load on.
    Panel_State.Clear_Big_Modes();
    Panel_State.Big_Analog_Channel = 0;
    Panel->Set_Outer(Frame_Widget());
    Layout_Window();
    Layout_Graphs();
    Layout_Progress();
    Setup_Command_Buttons();
    Init_Load_Bars();
    Hide_Graph_Images();
    Place_AFR_Grid_Lines();
    Reset_Tuner_State();
    Init_Tuner_State();
    Init_Matrix_View();
    pic_Back->setVisible(true);
    pic_Back->update();
}

void frm_Tuner::On_Unload()
{
    // The window's timers end with it; its variables stay for the next opening.
    tmr_Panel->Set_Enabled(false);
    Stop_Matrix_Timers();
    // A ramp ends with the screen (a lost connection closes it mid-ramp), and
    // its status text with it.
    if (Ramp.Ramp_Active)
        Ramp.Start(false);
    Display_On = false;
    Frame_Drawing->Cancel();
    Keys_Enabled = false;
}

void frm_Tuner::Reset_Tuner_State()
{
    Display_On = false;
    Frame_Drawing->Cancel();
    Shown_Range_Mode = 0;
    Ramp.Drop();
    Auto_Load_On = false;
    Auto_Rpm_On = false;
    Fuel_Graph_Selected = false;
    Ign_Graph_Selected = false;
    Matrix_View_On = false;
    Slice_Drawn = false;
    History_Loaded = false;
    History = Map_History{};
    Last_Slice_Column = 0;
    Last_Slice_Value = 0;
    Last_History_Progress = 0;
    Lambda_Region_On = false;
    Reset_Graph_Cursors();
    Reset_Fuel_Bar_Cache();
    Reset_Ign_Bar_Cache();
}

void frm_Tuner::Init_Tuner_State()
{
    Caption_Page = -1; // the first frame draws the captions
    Saved_Cursor_Cell = 0;
    Activated_Since_Load = false;
    Own_Page_Pending = false;
}

// ---- activation

void frm_Tuner::Form_Activate()
{
    if (activating_)
        return;
    activating_ = true;
    Ign_Limit = Find_Min_Timing_Byte();
    Graph_Height = Round_To<int16_t>(pic_INJ_Graph->Scale_Height() - 10);
    Panel->Layout_Panel();
    pic_INJ_Back->setVisible(true);
    pic_IGN_Back->setVisible(true);
    pic_INJ_AFR->setVisible(false);
    // Not paused since the last activation (a viewer that pauses nobody was in
    // front): the ECU's cursor still stands where the user left it, and the
    // cell kept at an older pause would move it.
    if (Activated_Since_Load && !Stopped)
        Saved_Cursor_Cell = Live_Frame.Cursor_Cell;
    Pause_Other_Forms(Caption());
    if (Is_Loaded()) {
        // Back to the page last captioned (page 0 after load) and the cell the
        // cursor had when the screen was paused. A ramp of another page ends
        // first: its steps must not follow the page command.
        if (Ramp.Ramp_Active && std::max<int>(Caption_Page, 0) != Ramp.Ramp_Page)
            Ramp.Stop();
        // Not while an exchange holds the line (a transfer's dialog closing
        // brings this screen up between its chips), nor where nothing may be
        // sent (an ended connection's exchange serves this activation in its
        // yield).
        bool selected = false;
        if (Is_Loaded() && !Line_Held() && May_Send()) {
            // Its chip too: a screen in front of it may have left another.
            Keeper.Select_Chip();
            selected = Select_Page(Caption_Page);
            Keeper.Place.Page = std::max<int>(Caption_Page, 0);
        }
        // Shown before, the screen follows where the exchange leaves the ECU.
        // Just opened, it has no page yet, and the one the ECU shows is what
        // the exchange before left (the setup read's configuration page):
        // the keeper takes the ECU to page 0 once the line is free.
        if (!selected && !Activated_Since_Load) {
            Keeper.Place = Shown_Place{};
            Keeper.Place.Page = 0;
            Own_Page_Pending = true;
        }
    }
    if (!Is_Loaded()) {
        activating_ = false;
        return;
    }
    Keeper.Confirm(); // goes on with the frames until the ECU shows the place
    if (!Line_Held())
        Select_Page_Cell(Saved_Cursor_Cell);
    Activated_Since_Load = true;
    Follow_Load.Reset();
    Show_Graph_Scales();
    Reset_Fuel_Bar_Cache();
    Reset_Ign_Bar_Cache();
    Slice_Drawn = false;
    Enable_Data_Display();
    Start_Matrix_Timers();
    Start_Panel_Timer();
    Enable_Keys();
    pic_INJ_Graph->setVisible(true);
    pic_INJ_Graph->Refresh();
    pic_IGN_Graph->setVisible(true);
    pic_IGN_Graph->Refresh();
    Focus_Graphs();
    Stopped = false;
    activating_ = false;
}

// ---- switches

void frm_Tuner::Disable_Data_Display()
{
    // A paused screen keeps showing the last frame it took.
    Frame_Drawing->Flush();
    Display_On = false;
}

void frm_Tuner::Start_Panel_Timer() { tmr_Panel->Set_Enabled(true); }

void frm_Tuner::Stop_Panel_Timer() { tmr_Panel->Set_Enabled(false); }

void frm_Tuner::Restart_Panel_Timer()
{
    tmr_Panel->Set_Interval(200);
    tmr_Panel->Set_Enabled(false);
    tmr_Panel->Set_Enabled(true);
}

void frm_Tuner::Start_Matrix_Timers()
{
    if (!Matrix_View_On)
        return;
    tmr_Matrix->Set_Enabled(true);
    tmr_m2d->Set_Enabled(true);
}

void frm_Tuner::Stop_Matrix_Timers()
{
    tmr_Matrix->Set_Enabled(false);
    tmr_m2d->Set_Enabled(false);
}

void frm_Tuner::Send_Page_Zero() { Send_Command_Wait_Echo("a", 0); }

// ---- links

void frm_Tuner::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)]; // acting may take links of its own
    if (link.Link_Source == QLatin1String("Main")) {
        if (link.Link_Command == QLatin1String("Start")) {
            Frame_Widget()->raise();
            Clear_Link(slot);
            // Opened again while paused (the connection window of a new
            // connection pauses the screen and wakes nobody as it closes):
            // it comes back live, as when the user activates it.
            if (Stopped && Is_Loaded())
                Form_Activate();
        }
        return;
    }
    if (link.Link_Source != QLatin1String("Auto"))
        return;
    const QString& command = link.Link_Command;
    if (command == QLatin1String("Close")) {
        Display_On = false;
        Frame_Drawing->Cancel();
        tmr_Matrix->Set_Enabled(false);
        tmr_Panel->Set_Enabled(false);
        tmr_m2d->Set_Enabled(false);
        Unload();
        Yield_Events();
        Sleep_Ms(100);
    } else if (command == QLatin1String("Run")) {
        Form_Activate();
    } else if (command == QLatin1String("Pause")) {
        Saved_Cursor_Cell = Live_Frame.Cursor_Cell;
        Disable_Data_Display();
        Stop_Matrix_Timers();
        Disable_Keys();
        Stopped = true;
    } else if (command == QLatin1String("LReset")) {
        if (Matrix_View_On) {
            Stop_Matrix_Timers();
            Load_Map_History();
            Slice_Drawn = false;
            Start_Matrix_Timers();
        }
    }
    // "CFReset": nothing.
}

// ---- the frame

void frm_Tuner::Data_Ready(bool Refresh_Only)
{
    if (!Refresh_Only)
        Stepper.Frame_Arrived();
    if (!Display_On)
        return;
    if (!Refresh_Only) {
        const std::optional<Ecu_Place> shown = Settled_Place();
        if (Own_Page_Pending) {
            // Its page first. The chip is the one the ECU shows once no
            // exchange moves it.
            if (shown && Keeper.Place.Chip == 0 && !Line_Held())
                Keeper.Place.Chip = shown->Chip;
            Own_Page_Pending = !Keeper.Confirm();
            if (Own_Page_Pending)
                return;
        } else {
            // The screen draws every frame: one that shows where the ECU
            // stands is what the screen shows from now on.
            if (shown) {
                Keeper.Place.Chip = shown->Chip;
                Keeper.Place.Page = shown->Page;
            }
            Keeper.Frame_Arrived();
        }
    }
    Select_Graph(true);
    Note_Active_Half();
    if (Live_Frame.Page_Echo != Caption_Page || (Caption_State != 1 && !Fuel_Graph_Selected)) {
        Show_Page_Captions();
        Caption_State = Ign_Graph_Selected ? 2 : 1;
        Caption_Page = Live_Frame.Page_Echo;
    }
    const int chip = Live_Frame.Chip_Code;
    Connection.Chip_Family = static_cast<int16_t>(
        chip == Chip_Fuel || chip == Chip_Single_A || chip == Chip_Single_B ? Chip_Fuel : chip);
    Follow_Live_Position(); // may yield: a key or a lost connection can close the screen
    if (!Is_Loaded())
        return;
    // A redraw asked for by a key is drawn at once; a frame's at the pace.
    if (Refresh_Only) {
        Frame_Drawing->Request();
        Frame_Drawing->Flush();
    } else {
        Frame_Drawing->Request();
    }
    Ramp.Note_Cursor(Live_Frame.Cursor_Cell);
    if (Ramp.Ramp_Active) {
        Ramp.Step();
        if (!Is_Loaded())
            return;
    }
    if (Lambda_Correct_On)
        Auto_Lambda_Correct();
}

void frm_Tuner::Draw_Frame()
{
    if (!Display_On || !Is_Loaded())
        return;
    if (Afr_Edit_Mode)
        Draw_AFR_Targets();
    Show_Cursor_Value();
    Show_Live_Position();
    int16_t repaint = 0;
    Show_Page(repaint);
    Draw_Ign_Graph(repaint);
}
