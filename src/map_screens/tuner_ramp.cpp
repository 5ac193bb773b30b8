// The tuning screen's side of ramping: its marks on the two graphs and its
// ramp button. The ramp itself is the shared Ramp_Engine, with the screen's
// limits: targets within 1..254 and, on the ignition half, the ignition limit.
#include <algorithm>
#include <QLabel>

#include "controls/user_com_button.h"
#include "ecu/ecu_frame.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"

namespace {

constexpr int Bar_Pitch = 19;

// Whether every cell the ramp would set lies on a map of the chip shown.
bool Ramp_On_Map_Cells(Ramp_Engine& ramp)
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    ramp.Calculate(); // the cells it would set; the start computes them again
    const int first = ramp.Ramp_First_Cell;
    const int last = std::max(ramp.Ramp_First_Cell, ramp.Ramp_Last_Cell);
    return Is_Map_Cell(Live_Frame.Chip_Code, page, first) && Is_Map_Cell(Live_Frame.Chip_Code, page, last);
}

} // namespace

void frm_Tuner::Configure_Ramp()
{
    Ramp_Engine::Host host;
    // A ramp ends as a key ends it: by a click on its button.
    host.End_Ramp = [this] { com_Ramp->Click(); };
    host.Run_Limit = [this]() -> std::optional<int> {
        if (Live_Frame.Cursor_Cell > 31)
            return Ign_Limit;
        return std::nullopt;
    };
    host.Still_Loaded = [this] { return Is_Loaded(); };
    host.Window = this;
    Ramp.Set_Rules(Ramp_Engine::Rules{});
    Ramp.Set_Host(host);
}

void frm_Tuner::Start_Auto_Ramp()
{
    if (Ramp.Ramp_Active && !Ramp_On_Map_Cells(Ramp)) {
        // Not a map (the configuration page, a special page, a log page): the
        // button springs back and nothing is sent.
        Ramp.Ramp_Active = false;
        com_Ramp->Set_Button_Status(false);
        return;
    }
    // Another exchange holding the line refuses the ramp: the button springs back.
    if (!Ramp.Start(Ramp.Ramp_Active))
        com_Ramp->Set_Button_Status(false);
}

void frm_Tuner::Toggle_Ramp_Mark(int Mark_Index)
{
    if (Mark_Index < 1 || Mark_Index > Ramp_Engine::Max_Marks)
        return;
    Set_Ramp_Mark(Mark_Index, Ramp.Mark(Mark_Index));
}

void frm_Tuner::Set_Ramp_Mark(int Mark_Index, bool Hide)
{
    if (Mark_Index < 1 || Mark_Index > Ramp_Engine::Max_Marks)
        return;
    QFrame* mark = Ramp_Mark[static_cast<size_t>(Mark_Index)];
    if (Hide) {
        mark->hide();
        Ramp.Set_Mark(Mark_Index, false);
        return;
    }
    // On the top of its cell's bar, in the cell's column.
    const double height = Graph_Height;
    const double value = Live_Frame.Cell(Mark_Index - 1);
    if (Mark_Index <= 32) {
        mark->move(Bar_Pitch * (Mark_Index - 1) + 1, Round_To<int>(height - (height * value / 255 - 3)));
    } else if (Ign_Limit != 0) {
        mark->move(Bar_Pitch * (Mark_Index - 33) + 1, Round_To<int>(height * value / Ign_Limit + 3));
    } else {
        mark->move(Bar_Pitch * (Mark_Index - 33) + 1, mark->y()); // no scale without a limit
    }
    mark->show();
    mark->raise();
    INJ_Load_Bar->raise();
    IGN_Load_Bar->raise();
    Ramp.Set_Mark(Mark_Index, true);
}

void frm_Tuner::Clear_Ramp_Marks()
{
    for (int k = 1; k <= Ramp_Engine::Max_Marks; ++k)
        Set_Ramp_Mark(k, true);
}

void frm_Tuner::Move_Ramp_Mark(int Mark_Index, int top)
{
    QFrame* mark = Ramp_Mark[static_cast<size_t>(Mark_Index)];
    if (mark->y() != top)
        mark->move(mark->x(), top);
}
