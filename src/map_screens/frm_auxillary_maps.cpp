/*
 * Moves the auxiliary screen between its map groups and pages, and holds the reset, load and
 * activation steps around that. Button clicks caught in eventFilter and activations both go
 * through Choose_Group, which records the group and asks the ECU for its first map. Page_Key then
 * steps from the page the last frame echoed, so a step depends on the recorded group and on what
 * the ECU last reported, not on a page number kept here.
 */
#include "map_screens/frm_auxillary_maps.h"

#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>

#include "core/broadcasts.h"
#include "core/picture_store.h"
#include "core/shell_services.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"

namespace {

// Three equal bytes read the same in RGB and BGR order. The chosen group gets the darker grey.
constexpr uint32_t Chosen_Button = 0xC0C0C0;
constexpr uint32_t Other_Button = 0xE0E0E0;
// The window's place in the main window's work area (200 and 100 twips).
constexpr int Window_Left = 13;
// At 15 twips to the pixel, 200 / 15 = 13.3 gives 13 and 100 / 15 = 6.7 gives 7.
constexpr int Window_Top = 7;

} // namespace

frm_Auxillary_Maps& frm_Auxillary_Maps::Instance()
{
    static frm_Auxillary_Maps* window = new frm_Auxillary_Maps(); // lives as long as the program
    return *window;
}

frm_Auxillary_Maps::frm_Auxillary_Maps()
    : Bar_Map_Screen(QStringLiteral("Auxillary Maps"),
                     Screen_Rules{.Fold_Mark_Index = true, .Step_Wait = false, .Centre_Vertically = true})
{
    // Works on a copy of the graph's present rules, so the rules not named here keep their values.
    Bar_Graph::Rules graph_rules = Graph.Graph_Rules();
    graph_rules.Fold_Live_Column = true; // a load site past the bars counts again from the first
    Graph.Set_Rules(graph_rules);
    // The live marker is only moved here: the drawing decides whether it shows.
    Bar_Graph::Host graph_host;
    // Capturing this is sound because the single window is never deleted.
    graph_host.Set_Picture = [this](int bar, Bar_Graph::Picture picture) { Set_Bar_Picture(bar, picture); };
    graph_host.Place_Live_Marker = [this](int bar) { Move_Live_Marker(bar); };
    Graph.Set_Host(graph_host);
    // The controls come first: Reset_Window_State hides ramp marks and needs them to exist.
    Build_Controls();
    Reset_Window_State();
}

void frm_Auxillary_Maps::Reset_Window_State()
{
    // With no group recorded, Page_Key ignores the paging keys until Choose_Group runs.
    Map_Group.reset();
    Keeper = Place_Keeper{};
    Init_Editor_State();
    Ramp.Reset();
    Graph.Forget();
    for (int i = 1; i < static_cast<int>(Ramp_Mark.size()); ++i)
        Ramp_Mark[static_cast<size_t>(i)]->hide();
}

QLabel* frm_Auxillary_Maps::Group_Button(Aux_Map_Group group) const
{
    switch (group) {
    case Aux_Map_Group::Cam: return Label11;
    case Aux_Map_Group::Sport: return Label13;
    case Aux_Map_Group::Gear: return Label12;
    case Aux_Map_Group::Fbw: return Label17;
    case Aux_Map_Group::Gpo5: return Label15;
    case Aux_Map_Group::Gpo6: return Label16;
    }
    // Reached only by a value without a case above. A new group needs its own case, because
    // Choose_Group passes the result on without a test.
    return nullptr;
}

// ---- load and activation

void frm_Auxillary_Maps::Load_Screen()
{
    Pause_Other_Forms(Caption());
    if (!Is_Loaded())
        return;
    Paint_Axis_Strip();
    Init_Editor_State();
    Reset_Aux_Pictures();
    Draw_Bars(true);
}

void frm_Auxillary_Maps::Init_Editor_State()
{
    Keys_Enabled = true;
    Redraw_Enabled = false;
    Stopped = false;
    Saved_Cell = 0;
    Stepper.Move_Pending = false;
    // Cells count from 0, so 0 to 31 spans the whole 32-cell map.
    Stepper.Set_Window(0, 31);
    Graph.Last_Cursor_Bar = 2;
    Graph.Last_Live_Column = 1;
    Range_Group_Captions = false;
    Ghost_Values.fill(0);
    if (Ramp.Ramp_Active)
        Ramp.Start(false);
    Ramp.Ramp_Arrived = false;
    Ramp.Ramp_Target.fill(0);
    Ramp.Ramp_First_Cell = 0;
    Ramp.Ramp_Last_Cell = 0;
    Ramp.Ramp_Current_Cell = 0;
    // The marks come back hidden, as laid out.
    Clear_Ramp_Marks();
}

void frm_Auxillary_Maps::Reset_Aux_Pictures()
{
    Reset_Bar_Pictures();
    // The ghost marks never take another picture.
    static const QPixmap gear = QPixmap::fromImage(Stored_Picture(Picture_Id::Pic_Gear));
    for (size_t i = 1; i < Ghost_Bar.size(); ++i)
        Ghost_Bar[i]->setPixmap(gear);
}

void frm_Auxillary_Maps::Activate_Screen()
{
    if (QWidget* frame = Frame_Widget(); frame != this && frame->pos() != QPoint(Window_Left, Window_Top))
        frame->move(Window_Left, Window_Top);
    Pause_Other_Forms(Caption());
    if (!Is_Loaded())
        return;
    // Every activation goes back to the first map of the mode's group.
    Choose_Group(Aux_Activation_Group(Setup.Aux_Vvti_Mode, Setup.Aux_Fbw_Mode));
    Finish_Activation();
}

// ---- groups and paging

void frm_Auxillary_Maps::After_Map_Step()
{
    // Ramp marks belong to the map just left, so they go before the cursor is drawn on the new
    // one.
    Clear_Ramp_Marks();
    Graph.Last_Cursor_Bar = 1;
    Show_Cursor_And_Indicators(false);
}

void frm_Auxillary_Maps::Choose_Group(Aux_Map_Group group)
{
    // Every button is coloured anew, so the group chosen before need not be known.
    for (Aux_Map_Group other : Aux_Map_Groups)
        Set_Back_Colour(Group_Button(other), other == group ? Chosen_Button : Other_Button);
    Map_Group = group;
    Select_Own_Page(Aux_Group(group).First_Map);
    After_Map_Step();
}

void frm_Auxillary_Maps::Page_Key(bool up)
{
    if (!Map_Group)
        return; // no group before the first activation
    // The page of the last frame: one key moves at most one map.
    const int page = Live_Frame.Page_Echo;
    const std::optional<Aux_Page_Step> step = up ? Aux_Next_Page(*Map_Group, page)
                                                 : Aux_Previous_Page(*Map_Group, page);
    if (!step)
        return;
    Select_Own_Page(step->Page);
    // A step flagged Jump sends its page but keeps the ramp marks and the last cursor bar as they
    // are.
    if (!step->Jump)
        After_Map_Step();
}

bool frm_Auxillary_Maps::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release, and only inside the label, so a press dragged off the button chooses
    // nothing.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (Aux_Map_Group group : Aux_Map_Groups) {
            QLabel* button = Group_Button(group);
            if (watched == button && mouse->button() == Qt::LeftButton && button->rect().contains(mouse->position().toPoint())) {
                Choose_Group(group);
                return true;
            }
        }
    }
    return Bar_Map_Screen::eventFilter(watched, event);
}

// ---- ramps

bool frm_Auxillary_Maps::Own_Map_Page(int chip_code, int page) const
{
    return chip_code == Chip_Aux && Is_Map_Page(chip_code, page);
}

int frm_Auxillary_Maps::Mark_Top(int Mark_Index) const
{
    // Get_Page can clamp the variable it is given, so it gets a copy and the frame's own page
    // stays as received.
    uint8_t echo = Live_Frame.Page_Echo;
    const int page = Get_Page(echo);
    // Marks count from 1 and cells from 0. Cell value 155 gives (255 - 155) * 1.2 = 120, so the
    // mark's top is 113 on a shift-down map and 125 on the others. An index outside 1 to 32 counts
    // as value 0.
    const int v = Mark_Index >= 1 && Mark_Index <= 32 ? Live_Frame.Cells_A[Mark_Index - 1] : 0;
    const double top = (255 - v) * 1.2;
    return Round_To<int>(Is_Aux_Shift_Down_Map(page) ? top - 7 : top + 5);
}
