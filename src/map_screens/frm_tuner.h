#pragma once
// The tuning screen "Fuel and Ignition Management": the selected map page of
// the ECU as two bar graphs (the page and the page after it) with captions
// and a cursor read-out, the instrument panel at the side, and on the
// configuration page a text view of the configuration. The screen holds no
// copy of any map: the ECU holds the map, its cursor and the page; keys send
// one-letter commands and every received frame redraws the screen.
//
// The members are split by concern over frm_tuner.cpp (load, activation,
// links, the per-frame entry), tuner_layout.cpp, tuner_graphs.cpp,
// tuner_captions.cpp, tuner_keys.cpp, tuner_follow.cpp, tuner_ramp.cpp and
// tuner_afr.cpp.
#include <array>
#include <cstdint>
#include <QLineF>
#include <QPointer>
#include <QWidget>

#include "core/program_window.h"
#include "ecu/ecu_commands.h"
#include "live_panel/live_panel.h"
#include "map_screens/afr_targets.h"
#include "map_screens/bar_graph.h"
#include "map_screens/cell_stepper.h"
#include "map_screens/load_follow.h"
#include "map_screens/map_history.h"
#include "map_screens/ramp_engine.h"
#include "map_screens/tuner_state.h"

class QFrame;
class QLabel;
class QMdiSubWindow;
class Paced_Work;
class Picture_Box;
class User_com_Button;
class Vb_Timer;
class cnt_Pro;
class cnt_m2d_Matrix;
class cnt_m2d_Slice;
struct Config_Page_Panes;

// The see-through layer over the fuel graph that shows the air-fuel ratio
// targets: its points and value labels are child widgets, the lines between
// the points and the dotted column lines are painted.
class Afr_Overlay : public QWidget {
public:
    explicit Afr_Overlay(QWidget* parent);
    std::array<QLineF, 8> ln_afr{};       // 1-7
    std::array<QLineF, 8> afr_dot_line{}; // 1-7

protected:
    void paintEvent(QPaintEvent* event) override;
};

class frm_Tuner : public Program_Window, public Tuner_State {
    Q_OBJECT
public:
    static frm_Tuner& Instance();

    // ---- window interface
    void Process_Link_Data() override;
    bool Has_Data_Ready() const override { return true; }
    // The per-frame entry; with Refresh_Only it redraws from the present
    // frame record and leaves the stepper's pending lock as it is.
    void Data_Ready(bool Refresh_Only = false) override;

    // Every variable back to its value at program start (the window keeps
    // its variables over an unload, so tests start from here).
    void Reset_Window_State();

    // ---- state of the window: the plain part is Tuner_State; what carries
    // a host or callbacks follows.
    // Value steps and cursor moves with the pending lock (Stepper.Move_Pending:
    // a command was sent and no frame has come since).
    Cell_Stepper Stepper;
    // The chip and page the screen shows: its own commands select them, and
    // each frame it draws that shows where the ECU stands is what it shows.
    // Editing keys act only once a frame confirms them.
    Place_Keeper Keeper;
    // The fuel graph (cells 0-31) and the ignition graph (32-63): their bar
    // heights, the value each bar was drawn with and the cursor's bar.
    Bar_Graph Fuel_Graph;
    Bar_Graph Ign_Graph;
    // The cell whose fuel bar carries the cursor picture (0-31), the ignition
    // one (32-63), and the value an ignition bar was drawn with (bar 1-32).
    int16_t Fuel_Cursor_Drawn() const { return static_cast<int16_t>(Fuel_Graph.Last_Cursor_Bar - 1); }
    int16_t Ign_Cursor_Drawn() const { return static_cast<int16_t>(Ign_Graph.Last_Cursor_Bar + 31); }
    int16_t Ign_Bar_Cache(int bar) const { return Ign_Graph.Drawn(bar); }
    // The ramp between marked cells; Ramp_Active is com_Ramp's state.
    Ramp_Engine Ramp;
    // Auto-follow load's burst of cursor moves in flight.
    Load_Follow Follow_Load;
    // The shown page's air-fuel ratio targets, read from the store once.
    Afr_Page_Targets Afr_Targets;

    // What the instrument panel reads and its clicks set: the relayout count
    // the page and chip keys set, the big-header modes and the big analog
    // box's channel, and the screen's steps the panel calls back.
    Panel_Context Panel_State;

    // ---- controls
    QWidget* Label42 = nullptr;
    std::array<QLabel*, 9> Label26{};
    std::array<QLabel*, 9> Analog{};
    QWidget* Config_Fuel = nullptr;
    std::array<QWidget*, 2> Config_Trig{};
    std::array<QLabel*, 48> Config_1{};
    std::array<QLabel*, 48> M1_data{};
    std::array<QLabel*, 64> Config_T{};
    std::array<QLabel*, 64> M1_Data_Trig{};
    QWidget* pic_Back = nullptr;
    QWidget* pic_INJ_Back = nullptr;
    QWidget* pic_IGN_Back = nullptr;
    Picture_Box* pic_INJ_Graph = nullptr;
    Picture_Box* pic_IGN_Graph = nullptr;
    Picture_Box* pic_Load_INJ = nullptr;
    Picture_Box* pic_Load_IGN = nullptr;
    Afr_Overlay* pic_INJ_AFR = nullptr;
    QLabel* lbl_INJ_Header = nullptr;
    QLabel* lbl_IGN_Header = nullptr;
    QLabel* lbl_INJ_Range = nullptr;
    QLabel* lbl_IGN_Range = nullptr;
    QLabel* lbl_Inj_Value = nullptr;
    QLabel* lbl_Ign_Value = nullptr;
    QLabel* lbl_INJ_Max = nullptr;
    QLabel* lbl_INJ_0 = nullptr;
    QLabel* lbl_IGN_Max = nullptr;
    QLabel* lbl_IGN_0 = nullptr;
    QLabel* lbl_Inj_Loading = nullptr;
    QLabel* lbl_IGN_Loading = nullptr;
    QLabel* lbl_Rot_0 = nullptr;
    QLabel* lbl_Rot_5 = nullptr;
    QLabel* img_INJ = nullptr;
    QLabel* img_IGN = nullptr;
    QLabel* INJ_Load_Bar = nullptr;
    QLabel* IGN_Load_Bar = nullptr;
    QFrame* pic_INJ_0 = nullptr;
    QFrame* pic_IGN_0 = nullptr;
    QFrame* Y_Rot_0 = nullptr;
    QFrame* Y_Rot_5 = nullptr;
    std::array<QFrame*, 65> Ramp_Mark{}; // 1-64: mark k belongs to cell k - 1
    std::array<QFrame*, 9> pic_afr_point{}; // 1-8
    std::array<QLabel*, 9> lbl_afr_val{};   // 1-8
    Picture_Box* pic_Panel = nullptr;
    Live_Panel* Panel = nullptr;
    // The big read-out's designed size as the screen last made sure of it:
    // asking the label costs a property lookup, and the screen draws every frame.
    QPointer<Panel_Label> Big_Sized;
    double Big_Sized_Points = 0;
    QWidget* fra_Com = nullptr;
    User_com_Button* com_All_Ranges = nullptr;
    User_com_Button* com_Auto_RPM = nullptr;
    User_com_Button* com_Auto_Load = nullptr;
    User_com_Button* com_Ramp = nullptr;
    Picture_Box* pic_Pro = nullptr;
    QLabel* lbl_Pro_Header = nullptr;
    QLabel* lbl_Pro_Val = nullptr;
    cnt_Pro* Pro = nullptr;
    cnt_m2d_Slice* Slice = nullptr; // the 2-D map view (dormant)
    cnt_m2d_Matrix* Matrix = nullptr;
    Vb_Timer* tmr_Panel = nullptr; // the panel's refresh: 250 ms as laid out, stopped at load
    Vb_Timer* tmr_m2d = nullptr;
    Vb_Timer* tmr_Matrix = nullptr;

    // What a frame shows (the graphs, the read-outs, the load bars, the
    // targets) is drawn at the screen's pace from the newest frame; the
    // frame's own work (the place, the follows, the ramp) runs on every frame.
    Paced_Work* Frame_Drawing = nullptr;

    // ---- operations that the panel, the page view and tests reach
    void Show_Page_Captions();
    void Show_Cursor_Value();
    void Show_Ign_Value(float angle);
    void Show_Page(int16_t& Repaint_All);
    void Draw_Ign_Graph(int16_t& Repaint_All);
    void Reset_Fuel_Bar_Cache();
    void Reset_Ign_Bar_Cache();
    void Restart_Panel_Timer();
    // The page and chip keys set it to 2: the panel is laid out again on the next two ticks.
    int16_t& Panel_Relayout_Count() { return Panel_State.Panel_Relayout_Count; }
    // The screen's KeyDown event: the key (a Qt key code) and its modifiers.
    void Key_Down(int key, Qt::KeyboardModifiers modifiers);
    void Step_Up(bool Eight) { Stepper.Step(true, Eight); }
    void Step_Down(bool Eight) { Stepper.Step(false, Eight); }
    void Cursor_Right() { Stepper.Cursor_Right(); }
    void Cursor_Left() { Stepper.Cursor_Left(); }
    void Send_Half_Switch();
    void Toggle_Ramp_Mark(int Mark_Index);
    void Set_Ramp_Mark(int Mark_Index, bool Hide);
    void Clear_Ramp_Marks();
    void Enter_Afr_Edit_Mode();
    void Leave_Afr_Edit_Mode();
    void Draw_AFR_Targets();
    void Auto_Lambda_Correct();
    void Follow_Live_Position();
    // The 2-D map view on and off. No menu, key or link calls them: a command
    // may be wired to them.
    void Show_Matrix_View();
    void Show_Graph_View();
    const Map_History& Map_Copies() const { return History; }

protected:
    void On_Load() override;
    void On_Unload() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frm_Tuner();
    void Build_Controls();
    void Build_Graph_Pane(bool fuel);
    void Build_Config_Boxes();
    // The configuration boxes and their grids, as the page view takes them.
    Config_Page_Panes Config_Panes() const;
    void Build_Command_Buttons();
    void Build_Panel();
    void Reset_Controls();

    // frm_tuner.cpp
    void Form_Activate();
    void On_Activated() override { Form_Activate(); }
    void Enable_Data_Display() { Display_On = true; }
    void Disable_Data_Display();
    // The newest frame drawn: the drawing asked for by the frames.
    void Draw_Frame();
    void Start_Panel_Timer();
    void Stop_Panel_Timer();
    void Start_Matrix_Timers();
    void Stop_Matrix_Timers();
    void Enable_Keys() { Keys_Enabled = true; }
    void Disable_Keys() { Keys_Enabled = false; }
    void Reset_Tuner_State();
    void Init_Tuner_State();
    void Send_Page_Zero();

    // tuner_map_view.cpp
    void Init_Matrix_View();
    // Reads both map copies page by page; false when a page could not be reached.
    bool Load_Map_History();
    void Layout_Graphs_With_Matrix();
    // The two page graphs laid out again (above the view, or over the whole
    // area) and redrawn whole.
    void Relayout_Page_Graphs(bool with_matrix);
    void Set_History_Progress(int32_t value);
    void Hide_History_Progress();
    // The copy update and the slice; the grid.
    void tmr_m2d_Timer();
    void tmr_Matrix_Timer();
    void Load_Slice_View(const History_Point& at);
    void Refresh_Slice(const History_Point& at);

    // tuner_layout.cpp
    void Layout_Window();
    void Layout_Config_Boxes();
    // Panes of the given height (half the graph area by default).
    void Layout_Graphs(int pane_height = -1, bool centre_loading = true);
    void Layout_Progress();
    double Window_Scale_Height() const;

    // tuner_graphs.cpp
    void Configure_Graphs();
    // Both graphs' cursor records back to their first cell.
    void Reset_Graph_Cursors();
    // Makes the fuel graph (cells 0-31) or the ignition graph (32-63) the active one.
    void Select_Graph(bool fuel);
    // The cells of the half the frame's cursor is on, where Home and End go.
    void Note_Active_Half();
    void Init_Load_Bars();
    void Hide_Graph_Images();
    void Show_Graph_Scales();
    void Size_Graph_Area(int page);
    void Fuel_Layout(int page);
    void Ignition_Layout();
    void Draw_Fuel_Graph(int16_t& Repaint_All, int page);
    void Paint_Fuel_Bar(int cell, bool selected);
    void Paint_Ign_Bar(int cell, int top, bool selected);

    // tuner_keys.cpp
    void Configure_Stepper();
    bool Afr_Key(int key);
    void Map_Page_Key(int key, bool ramp_stopped);
    void Config_Page_Key(int key);
    void Page_Down_Key();
    void Page_Up_Key();
    void Send_Page(int page);
    void Relayout();
    // A key that cannot act now: a beep, never silence.
    void Refuse_Key();
    void Ign_Graph_Click();
    void Inj_Graph_Click();
    void Config_Click(int index, bool trig_view);

    // tuner_follow.cpp
    bool Load_Follow_Applies(int page) const;
    // The load bars over the live column, the load strip and the target read-out.
    void Show_Live_Position();
    void Setup_Command_Buttons();
    void Focus_Graphs();
    void Show_Range_Mode(int page);
    void com_All_Ranges_ButtonClick();
    void com_Auto_RPM_ButtonClick();
    void com_Auto_Load_ButtonClick();
    void com_Ramp_ButtonClick();

    // tuner_ramp.cpp
    void Start_Auto_Ramp();
    void Configure_Ramp();
    void Move_Ramp_Mark(int Mark_Index, int top);

    // tuner_afr.cpp
    void Place_AFR_Grid_Lines();
    void Show_Afr_Read_Out();

    bool activating_ = false;
    bool key_repeats_ = false; // the key being handled is a held key's repeat
    Map_History History; // the 2-D view's copies of the two maps
};
