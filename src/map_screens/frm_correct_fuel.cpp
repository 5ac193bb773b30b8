/*
 * Shows and pages the six correction maps, with the ECU's echoed page deciding which map is on
 * screen. Loading keeps a correction map the ECU already shows and otherwise asks for the water
 * map. After that, Choose_Map and Page_Key only send page commands and reset the marks and cursor,
 * while Draw_Bars takes titles, axis texts and bar heights from Live_Frame. A frame from another
 * chip makes Show_Page_Values ask for the fuel chip instead of reading its cells as correction
 * values.
 */
#include "map_screens/frm_correct_fuel.h"

#include <QLabel>

#include "core/broadcasts.h"
#include "core/shell_services.h"
#include "ecu/conversions.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "map_screens/correction_maps.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"
#include "platform/screen_pace.h"

namespace {

constexpr int First_Map_Page = 56;
constexpr int Last_Map_Page = 61;
constexpr int Water_Map_Page = 59;
// Red is the low byte: 0x0080FF is red 255, green 128, blue 0.
constexpr uint32_t Orange = 0x0080FF; // &HBBGGRR

QString Water_Text() { return Number_Text(Temp_From_Byte(Live_Frame.Water_Temp_Raw)) + QStringLiteral("\u00b0c"); }

} // namespace

frm_Correct_Fuel& frm_Correct_Fuel::Instance()
{
    static frm_Correct_Fuel* window = new frm_Correct_Fuel(); // lives as long as the program
    return *window;
}

frm_Correct_Fuel::frm_Correct_Fuel()
    : Bar_Map_Screen(QStringLiteral("Map Misc"), Screen_Rules{.Step_Wait = true, .Centre_Vertically = true})
{
    Build_Controls();
    Reset_Window_State();
}

// Goes further than Init_Editor_State, which runs at each load: this also forgets the kept place,
// the stopped flag, the graph and the ramp.
void frm_Correct_Fuel::Reset_Window_State()
{
    Keys_Enabled = true;
    Redraw_Enabled = false;
    Saved_Cell = 0;
    Keeper = Place_Keeper{};
    Stopped = false;
    Stepper.Move_Pending = false;
    Stepper.Set_Window(0, 31);
    Graph.Reset();
    Ramp.Reset();
}

// ---- load and activation

void frm_Correct_Fuel::Load_Screen()
{
    // Only a page from 56 to 61 can be shown here. With the ECU at page 10, for example, the water
    // map is requested, while at page 58 no command is sent and 58 becomes the kept place.
    const int page = Live_Frame.Page_Echo;
    if (page < First_Map_Page || page > Last_Map_Page) {
        Select_Own_Page(Water_Map_Page);
        Clear_Ramp_Marks();
        Graph.Last_Cursor_Bar = 1;
        Show_Cursor_And_Engine_Bar(false);
        setFocus();
        Pause_Other_Forms(Caption());
    } else {
        Keeper.Place = Shown_Place{Chip_Fuel, page}; // the map the ECU shows
    }
    // Runs after the branch above, so the last cursor bar ends as 2 on both paths.
    Init_Editor_State();
    Reset_Bar_Pictures();
    Draw_Bars(true);
}

void frm_Correct_Fuel::Init_Editor_State()
{
    Saved_Cell = 0;
    Graph.Last_Cursor_Bar = 2;
    Graph.Last_Live_Column = 1;
    Stepper.Set_Window(0, 31);
    Keys_Enabled = true;
}

void frm_Correct_Fuel::Activate_Screen()
{
    Set_Paced_Text(lbl_Temp, Water_Text());
    Pause_Other_Forms(Caption());
    if (!Is_Loaded())
        return;
    // Saved_Cell is checked against the frame's size before it is used as an index; outside it the
    // value counts as 0.
    const int saved = Saved_Cell >= 0 && Saved_Cell < Frame_Cells ? Live_Frame.Cell(Saved_Cell) : 0;
    // Scales the byte to 0 to 30 percent: 128 / 255 * 30 = 15.06, and 255 gives 30.
    Set_Paced_Text(lbl_Pers, Number_Text(Round_Half_Even(saved / 255.0 * 30, 2)) + QStringLiteral("%"));
    Finish_Activation();
}

// ---- maps

void frm_Correct_Fuel::Choose_Map(int page)
{
    // The page goes out without a range check, so callers must pass one from 56 to 61.
    Select_Own_Page(page);
    Clear_Ramp_Marks();
    Graph.Last_Cursor_Bar = 1;
    Show_Cursor_And_Engine_Bar(false);
    setFocus(); // the keys reach the screen, not the button
}

void frm_Correct_Fuel::Page_Key(bool up)
{
    // Steps count from the page in the last frame, so a second key before the next frame asks for
    // the same page again.
    const int echo = Live_Frame.Page_Echo;
    if (up) {
        Show_Cursor_And_Engine_Bar(false);
        // Up means the lower page number: from 59, up asks for 58 and down for 60. The ends do not
        // wrap, so up at 56 and down at 61 send nothing, and neither does an echo outside the six
        // pages.
        if (echo > First_Map_Page && echo <= Last_Map_Page)
            Select_Own_Page(echo - 1);
    } else if (echo >= First_Map_Page && echo < Last_Map_Page) {
        Select_Own_Page(echo + 1);
    }
    // Marks and the last cursor bar are reset even when no page was sent. Only the up key also
    // redraws the cursor here.
    Clear_Ramp_Marks();
    Graph.Last_Cursor_Bar = 1;
    if (up)
        Show_Cursor_And_Engine_Bar(false);
}

bool frm_Correct_Fuel::Own_Map_Page(int chip_code, int page) const
{
    // Both tests are needed, since other chips can use the same page numbers.
    return Is_Fuel_Chip_Code(chip_code) && page >= First_Map_Page && page <= Last_Map_Page;
}

// ---- drawing

void frm_Correct_Fuel::Draw_Bars(bool Without_Cursor)
{
    if (Without_Cursor) {
        Show_Cursor_And_Engine_Bar(true);
    } else {
        // This may send a chip command, so the load state is tested again before the drawing goes
        // on.
        Show_Page_Values();
        if (!Is_Loaded())
            return;
        Show_Cursor_And_Engine_Bar(false);
    }
    // Bars count from 1 and cells from 0. Each bar is given its present height again, so only its
    // position follows the cell value.
    for (int i = 1; i <= Rules().Bar_Count; ++i) {
        const int top = Graph.Top(Live_Frame.Cells_A[i - 1]);
        Place_Bar(i, top, Bar[static_cast<size_t>(i)]->height(), top + 5);
    }
}

void frm_Correct_Fuel::Show_Cursor_And_Engine_Bar(bool Without_Cursor)
{
    // The mode arrives as a character, so the cases are '0', '1' and '2', not the numbers.
    switch (Live_Frame.Range_Mode) {
    case '1':
        Set_Back_Colour(lbl_Temp, Vb_Color(Vb_Rgb(255, 0, 0)));
        Set_Text_Colour(lbl_Temp, Qt::black);
        break;
    case '2':
        Set_Back_Colour(lbl_Temp, Vb_Color(Orange));
        Set_Text_Colour(lbl_Temp, Qt::black);
        break;
    case '0':
        Set_Back_Colour(lbl_Temp, Qt::white);
        Set_Text_Colour(lbl_Temp, Qt::black);
        break;
    default: break; // another byte leaves the colours
    }
    const int live = Graph.Live_Column_Of(Live_Frame.Load_Site);
    // Cell 0 of the ECU's cursor is bar 1 of the graph.
    Graph.Show_Cursor_And_Live(Live_Frame.Cursor_Cell + 1, live, Without_Cursor);
}

void frm_Correct_Fuel::Show_Page_Values()
{
    // Taken before Get_Page, which can clamp the frame's page, so row keeps the byte as received.
    const uint8_t row = Live_Frame.Page_Echo;
    const int page = Get_Page(Live_Frame.Page_Echo);
    const Correction_Strip strip = Correction_Strip_For(page);
    // Unchanged leaves the strip of the page before in place; any other value shows the matching
    // strip and hides the rest.
    if (strip != Correction_Strip::Unchanged) {
        Set_Shown(Label4, strip == Correction_Strip::Cells);
        Set_Shown(Label14, strip == Correction_Strip::Temperatures);
        Set_Shown(Label6, strip == Correction_Strip::Volts);
    }
    if (!Is_Fuel_Chip_Code(Live_Frame.Chip_Code)) {
        Select_Own_Chip(); // the ECU shows another chip: back to the fuel chip
        return;
    }
    const int cursor = Live_Frame.Cursor_Cell;
    if (cursor < 0 || cursor > 31)
        return; // the cursor is on the next page: nothing of this map to read
    // Without a read-out for this page, the value and axis texts stay as they were.
    if (const auto read_out = Correction_Read_Out_For(page, Live_Frame.Cells_A[cursor])) {
        Set_Paced_Text(lbl_Pers, read_out->Value);
        Set_Paced_Text(Label5, read_out->Bottom);
        Set_Paced_Text(Label3, read_out->Middle);
        Set_Paced_Text(Label2, read_out->Top);
        Set_Shown(Y_Zero, read_out->Zero_Line);
    }
    // Pages below 54 are titled with their number and two engine speeds, their own and the next
    // page's. From 54 on the map's own title is used, or the water temperature where there is
    // none.
    QString title;
    if (page < 54)
        title = Number_Text(page) + QStringLiteral(" - ") + Number_Text(Page_Rpm(row))
                + QStringLiteral(" - ") + Number_Text(Page_Rpm(static_cast<uint8_t>(page + 1)));
    else if (const auto map_title = Correction_Title(page))
        title = *map_title;
    else
        title = Water_Text();
    Set_Paced_Text(lbl_Temp, title);
    // The engine's values change on every frame: their texts are made when
    // the screen is painted.
    Set_Paced_Text(Label8, [water = Live_Frame.Water_Temp_Raw] {
        return QStringLiteral("Water ") + Number_Text(Temp_From_Byte(water)) + QStringLiteral("\u00b0c");
    });
    Set_Paced_Text(Label10, [air = Live_Frame.Air_Temp_Raw] {
        return QStringLiteral("Air ") + Number_Text(Temp_From_Byte_2(air)) + QStringLiteral("\u00b0c");
    });
    Set_Paced_Text(Label11, [battery = Live_Frame.Battery_Raw] {
        return QStringLiteral("Batt ") + Number_Text(Volts_From_Byte(battery)) + QStringLiteral(" v");
    });
    // The pressure is worked out now and captured by value. Only the text is made later, so it
    // still belongs to this frame even if Live_Frame has moved on by then.
    Set_Paced_Text(Label12, [kpa = Map_Kpa()] {
        return QStringLiteral("MAP ") + Number_Text(kpa) + QStringLiteral(" KPa");
    });
    Set_Paced_Text(Label13, [rpm = Calculate_Rpm()] {
        return QStringLiteral("RPM ") + Number_Text(rpm) + QStringLiteral(" Rpm");
    });
    Set_Paced_Text(Label15, [tps = Tps_Percent()] {
        return QStringLiteral("TPS ") + Number_Text(tps) + QStringLiteral("%");
    });
}
