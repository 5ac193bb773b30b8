#include "map_screens/frm_accel.h"

#include <QLabel>
#include <QMdiArea>
#include <QPushButton>

#include "core/broadcasts.h"
#include "core/shell_services.h"
#include "ecu/conversions.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/clock.h"
#include "platform/screen_pace.h"

namespace {

constexpr int First_Page = 63; // the first opening shows the acceleration fuel map
constexpr int Page_Key_Wait_Ms = 200;

} // namespace

frm_Accel& frm_Accel::Instance()
{
    static frm_Accel* window = new frm_Accel(); // lives as long as the program
    return *window;
}

frm_Accel::frm_Accel()
    : Bar_Map_Screen(QStringLiteral(" Map Misc"), Screen_Rules{.Bar_Count = Accel_Window_Cells,
                                                                .Space_Marks = false,
                                                                .Range_Key = false,
                                                                .Step_Wait = false,
                                                                .Centre_Vertically = false})
{
    // The live column has a picture of its own here; a column past the 16th
    // has no bar, so neither the picture nor the marker shows then.
    Bar_Graph::Rules graph_rules = Graph.Graph_Rules();
    graph_rules.Bar_Count = Accel_Window_Cells;
    graph_rules.Live_Picture = true;
    graph_rules.Hold_Live_Column = false;
    Graph.Set_Rules(graph_rules);

    // The keys stay inside the map's half page: a cursor outside it is
    // brought back before a step or a move acts.
    Cell_Stepper::Rules stepper_rules = Stepper.Stepper_Rules();
    stepper_rules.Fresh_Frame_Left = true;
    stepper_rules.Window_Check = true;
    Stepper.Set_Rules(stepper_rules);

    // A one-point run continues to the window's last cell and ends where a
    // target leaves 0-255; a start on cell 0 or 32 takes a step of 0.
    Ramp_Engine::Rules ramp_rules = Ramp.Ramp_Rules();
    // No key marks a cell on this screen: every ramp starts from the cursor
    // (the engine's marks stand for cells 0-63, not for places in the window).
    ramp_rules.Mark_Count = 0;
    ramp_rules.Hold_Within_1_254 = false;
    ramp_rules.Skip_Half_Start = false;
    ramp_rules.Two_Halves = true;
    Ramp.Set_Rules(ramp_rules);

    Build_Controls();
    Reset_Window_State();
}

void frm_Accel::Reset_Window_State()
{
    Accel_State = 0;
    Keeper = Place_Keeper{};
    Keys_Enabled = true;
    Redraw_Enabled = true;
    Saved_Cell = 16;
    Stopped = false;
    Stepper.Move_Pending = false;
    Stepper.Set_Window(16, 31);
    Graph.Reset();
    Ramp.Reset();
}

int32_t frm_Accel::Calculate_Accel_Load() const
{
    return ::Calculate_Accel_Load(Setup.Primary_Input, Live_Frame.Map_Raw, Live_Frame.Tps_Raw);
}

int frm_Accel::Get_Cell_Value(int n)
{
    if (n < 0 || n >= Frame_Cells)
        return 0;
    return Live_Frame.Cell(n);
}

int frm_Accel::Window_Target(int place) const
{
    if (place < 0 || place >= Accel_Window_Cells)
        return 0;
    return Ramp.Ramp_Target[static_cast<size_t>(Stepper.Start_Cell() + place)];
}

// ---- the load sequence (the form's Load, the state buttons, PgUp and PgDn)

void frm_Accel::Load_Screen()
{
    Pause_Other_Forms(Caption());
    if (!Is_Loaded())
        return;
    if (!Is_Accel_State(Accel_State)) {
        // The first opening: the acceleration fuel map.
        Accel_State = 1;
        Select_Own_Page(First_Page);
        Load_Screen();
        if (!Is_Loaded())
            return;
        if (const auto title = Accel_Title(1, true, Setup.Gpo1_Mode))
            Set_Label_Text(Label1, *title);
    }
    Paint_Load_Strip();
    Set_Window_For_State();
    Select_Page_For_State();
    Reset_Bar_Pictures();
    Draw_Bars(true);
}

void frm_Accel::Set_Window_For_State()
{
    const auto info = Accel_State_Of(Accel_State);
    const int start = info ? info->Start_Cell : 16;
    Saved_Cell = start;
    Stepper.Set_Window(start, Accel_End_Cell(start));
    Graph.Last_Cursor_Bar = 2;
    Graph.Last_Live_Column = 1;
    Enable_Keys();
    Goto_Window_Start();
}

void frm_Accel::Goto_Window_Start()
{
    Stop_Redraw_And_Ramp();
    Select_Page_Cell(Stepper.Start_Cell());
    Enable_Redraw();
}

void frm_Accel::Select_Page_For_State()
{
    if (const auto info = Accel_State_Of(Accel_State))
        Select_Own_Page(info->Page);
}

// ---- activation

void frm_Accel::Activate_Screen()
{
    Set_Paced_Text(lbl_Fuel_Max, Accel_Full_Scale_Text(Setup.Inj_Full_Scale_Ms));
    Pause_Other_Forms(Caption());
    if (!Is_Loaded())
        return;
    Select_Page_For_State();
    // Stands until the first values pass replaces it.
    Set_Paced_Text(lbl_Fuel, Accel_Ms_Text(static_cast<uint8_t>(Get_Cell_Value(Saved_Cell))));
    Finish_Activation();
}

// ---- choosing a map

void frm_Accel::Choose_State(int state)
{
    if (!Is_Accel_State(state))
        return;
    Accel_State = state;
    Select_Page_For_State();
    Load_Screen();
    if (!Is_Loaded())
        return;
    if (const auto title = Accel_Title(state, true, Setup.Gpo1_Mode))
        Set_Label_Text(Label1, *title);
    Colour_Buttons(state);
    setFocus(); // the keys reach the screen, not the button
    Clear_Ramp_Marks();
}

void frm_Accel::Page_Key(bool up)
{
    const auto next = Accel_State_After_Key(Accel_State, !up);
    if (!next)
        return;
    Accel_State = *next;
    Select_Page_For_State();
    Sleep_Ms(Page_Key_Wait_Ms);
    Set_Window_For_State();
    Load_Screen();
    if (!Is_Loaded())
        return;
    // The button last clicked stays highlighted.
    if (const auto title = Accel_Title(Accel_State, false, Setup.Gpo1_Mode))
        Set_Label_Text(Label1, *title);
    setFocus();
    Clear_Ramp_Marks();
}

bool frm_Accel::Own_Map_Page(int chip_code, int page) const
{
    const auto info = Accel_State_Of(Accel_State);
    return info && Is_Fuel_Chip_Code(chip_code) && page == info->Page;
}

// ---- links

bool frm_Accel::Other_Link(const Link_Entry& link, int slot)
{
    if (link.Link_Source != QLatin1String("Conf"))
        return false;
    // Fills the main window's work area from its top left corner.
    Show_Window();
    if (const QMdiArea* area = Shell().Mdi_Area())
        Frame_Widget()->setGeometry(0, 0, area->viewport()->width(), area->viewport()->height());
    Centre_Panel(true);
    Frame_Widget()->raise();
    Clear_Link(slot);
    return true;
}

// ---- drawing

void frm_Accel::Draw_Bars(bool Without_Cursor)
{
    if (Without_Cursor) {
        Show_Cursor_And_Engine_Bar(true);
    } else {
        Show_Page_Values();
        Show_Cursor_And_Engine_Bar(false);
    }
    const int start = Stepper.Start_Cell();
    for (int i = 1; i <= Accel_Window_Cells; ++i) {
        const int top = Graph.Top(Get_Cell_Value(start + i - 1));
        Place_Bar(i, top, Bar[static_cast<size_t>(i)]->height(), top + 5);
    }
}

void frm_Accel::Show_Cursor_And_Engine_Bar(bool Without_Cursor)
{
    // Neither may stand on a bar: the cursor outside the window, or a live
    // column past the 16th. Such a bar is never drawn.
    const int live = Graph.Live_Column_Of(Live_Frame.Load_Site);
    const int cursor_bar = Live_Frame.Cursor_Cell - Stepper.Start_Cell() + 1;
    Graph.Show_Cursor_And_Live(cursor_bar, live, Without_Cursor);
}

void frm_Accel::Show_Page_Values()
{
    const int cursor = Live_Frame.Cursor_Cell;
    Saved_Cell = cursor;
    Set_Paced_Text(Label22, [rpm = Calculate_Rpm()] { return Accel_Rpm_Text(rpm); }); // made when painted
    const Accel_Values values = Accel_Values_For(Accel_State, cursor, static_cast<uint8_t>(Get_Cell_Value(cursor)),
                                                 Setup.Inj_Full_Scale_Ms, Setup.Cold_Accel_Mode);
    if (values.Caption)
        Set_Paced_Text(Label26, *values.Caption);
    if (values.Strip)
        Show_Strip(*values.Strip);
    if (values.Readout)
        Set_Paced_Text(lbl_Fuel, *values.Readout);
    if (values.Axis_Bottom)
        Set_Paced_Text(Label3, *values.Axis_Bottom);
    if (values.Axis_Top)
        Set_Paced_Text(lbl_Fuel_Max, *values.Axis_Top);
}

void frm_Accel::Show_Strip(Accel_Strip strip)
{
    Set_Shown(Pic_Load_Bar, strip == Accel_Strip::Load);
    Set_Shown(Pic_Temp_16, strip == Accel_Strip::Temperatures);
    Set_Shown(Pic_Trim, strip == Accel_Strip::Cylinders);
}
