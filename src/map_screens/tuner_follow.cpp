// Following the engine: the load bars on the live load column, the cursor
// kept on the live load column and the page on the live RPM row, the range
// mode shown in colours and span labels, and the four command buttons that
// switch the follows, the ramp and the range mode.
#include <algorithm>
#include <string>
#include <QLabel>

#include "controls/user_com_button.h"
#include "core/picture_store.h"
#include "ecu/conversions.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "live_panel/live_panel.h"
#include "live_panel/panel_label.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"

namespace {

constexpr int Bar_Pitch = 19;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Light_Green = 0xC0FFC0;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t Red = 0xFF;
constexpr uint32_t Orange = 0x80FF;

constexpr int Last_Map_Row = 26;

int Live_Row() { return Round_To<int>(Rpm_Column_Index()); }

// Keeps the load strip's picture: painted once, stretched over the strip.
void Keep_Load_Strip(Picture_Box* strip)
{
    const QImage& picture = Stored_Picture(Picture_Id::Pic_Bar_Load);
    if (strip->Picture().cacheKey() == picture.cacheKey())
        return;
    strip->Set_Picture(picture);
    strip->Paint_Picture(picture, 0, 0, strip->Scale_Width(), strip->Scale_Height());
}

} // namespace

// Auto-follow load moves the cursor only on a map, and never under a running
// ramp, whose steps go to the cell its frame shows the cursor on.
bool frm_Tuner::Load_Follow_Applies(int page) const
{
    return !Ramp.Ramp_Active && Is_Map_Cell(Live_Frame.Chip_Code, page, Live_Frame.Cursor_Cell);
}

void frm_Tuner::Show_Live_Position()
{
    // The load bars stand centred over the live column, on both graphs.
    const int column = Fuel_Graph.Live_Column_Of(Live_Frame.Load_Site);
    const int x = Round_To<int>((Bar_Pitch - INJ_Load_Bar->width()) / 2.0 + Bar_Pitch * (column - 1));
    Move_To(INJ_Load_Bar, x, INJ_Load_Bar->y());
    Move_To(IGN_Load_Bar, x, IGN_Load_Bar->y());

    if (Live_Frame.Page_Echo != Live_Row()) {
        Keep_Load_Strip(pic_Load_INJ);
        Keep_Load_Strip(pic_Load_IGN);
    }

    if (Afr_Edit_Mode)
        Show_Afr_Read_Out();
}

void frm_Tuner::Follow_Live_Position()
{
    const int page = Get_Page(Live_Frame.Page_Echo);

    if ((Auto_Load_On || Lambda_Correct_On) && Load_Follow_Applies(page)) {
        // The cursor takes the live load column and stays in its half, one
        // burst at a time: the next goes out once a frame shows the last.
        const Load_Follow::Moves moves = Follow_Load.Next(Live_Frame.Cursor_Cell, Live_Frame.Load_Site);
        if (moves.Count > 0) {
            // Each move goes out once the frames showed the one before; the
            // burst stops at the first frame that shows anything else.
            Send_Burst(std::string(1, moves.Letter), moves.Count, Settle_Deadline());
            if (!Is_Loaded())
                return;
        }
    } else {
        Follow_Load.Reset();
    }

    if (Auto_Rpm_On || Lambda_Correct_On) {
        // Rows past the last map row hold at it: the pages after it are no rows.
        const int row_page = 2 * std::min(Live_Row(), Last_Map_Row);
        if (row_page != Live_Frame.Page_Echo) {
            // A ramp belongs to its page: it ends before the page changes
            // under it, or its next burst would step the new page's cells.
            Ramp.Stop();
            if (!Is_Loaded())
                return;
            Send_Page(row_page);
        }
    }

    Show_Range_Mode(page);
}

void frm_Tuner::Show_Range_Mode(int page)
{
    int32_t mode = 0;
    uint32_t colour = Light_Green;
    uint32_t back = White;
    uint32_t fore = 0;
    switch (Live_Frame.Range_Mode) {
    case '0': break;
    case '1':
        mode = 2;
        colour = Red;
        back = Red;
        fore = White;
        break;
    case '2':
        mode = 3;
        colour = Orange;
        back = Vb_Rgb(255, 120, 30);
        break;
    default: return; // no range mode of the ECU's
    }
    if (mode == Shown_Range_Mode)
        return;
    Shown_Range_Mode = mode;

    if (page < 32) {
        const double row = Live_Frame.Page_Echo / 2.0;
        auto rpm = [row](int k) { return Number_Text(Page_Rpm(Round_To<uint8_t>(row + k))); };
        const QString dash = QStringLiteral(" - ");
        if (mode == 0) {
            Set_Label_Text(lbl_INJ_Range, rpm(0) + dash + rpm(1));
            Set_Label_Text(lbl_IGN_Range, rpm(0) + dash + rpm(1));
        } else if (mode == 2) {
            Set_Label_Text(lbl_INJ_Range, rpm(0) + dash + Number_Text(Page_Rpm(26)));
        } else {
            Set_Label_Text(lbl_INJ_Range, rpm(0) + dash + rpm(4));
            Set_Label_Text(lbl_IGN_Range, rpm(0) + dash + rpm(4));
        }
    }
    Range_Label_Colour = colour;
    Set_Back_Colour(Fuel_Graph_Selected ? lbl_INJ_Range : lbl_IGN_Range, colour);
    com_All_Ranges->Set_BackColor(back);
    com_All_Ranges->Set_ForeColor(fore);
}

// ---- the command buttons

void frm_Tuner::Setup_Command_Buttons()
{
    com_All_Ranges->Disable_Highlight();
    com_All_Ranges->Set_BackColor(White);
    com_All_Ranges->Set_ForeColor(0);
    com_All_Ranges->Set_Press_BackColor(Light_Green);
    com_All_Ranges->Set_Press_ForeColor(0);
    com_All_Ranges->Set_Text(QStringLiteral("(A) Mapping Ranges "));
    com_All_Ranges->Set_Button_Sticky();

    const struct {
        User_com_Button* Button;
        uint32_t Press;
        const char* Text;
    } follows[] = {
        {com_Auto_RPM, Light_Green, "(1) Auto Follow RPM"},
        {com_Auto_Load, Blue, "(2) Auto Follow Load"},
        {com_Ramp, Red, "(3) Auto Ramp Graph"},
    };
    for (const auto& follow : follows) {
        follow.Button->Set_Aspect(1);
        follow.Button->Set_BackColor(White);
        follow.Button->Set_ForeColor(0);
        follow.Button->Set_Press_BackColor(follow.Press);
        follow.Button->Set_Press_ForeColor(0);
        follow.Button->Set_Text(QString::fromLatin1(follow.Text));
        follow.Button->Set_Button_Sticky();
    }

    auto fit_buttons = [this] {
        for (User_com_Button* button : {com_All_Ranges, com_Auto_RPM, com_Auto_Load, com_Ramp})
            button->resize(fra_Com->width(), button->height());
    };
    fit_buttons();
    // As wide as the value column reaches, but never past the panel's right
    // edge: on a small screen the buttons would be cut off.
    QLabel* disp_inj = Panel->Disp_Inj;
    const int left = 10;
    const int width = std::clamp(disp_inj->x() + disp_inj->width(), 0, std::max(0, pic_Panel->width() - left));
    fra_Com->setGeometry(left, pic_Panel->Scale_Height() - fra_Com->height(), width, fra_Com->height());
    fra_Com->show();
    fra_Com->update();
    fit_buttons();
}

void frm_Tuner::Focus_Graphs() { pic_Back->setFocus(Qt::OtherFocusReason); }

void frm_Tuner::com_Auto_Load_ButtonClick()
{
    Auto_Load_On = com_Auto_Load->Button_Status;
    Follow_Load.Reset();
    Focus_Graphs();
}

void frm_Tuner::com_Auto_RPM_ButtonClick()
{
    Auto_Rpm_On = com_Auto_RPM->Button_Status;
    Focus_Graphs();
}

void frm_Tuner::com_Ramp_ButtonClick()
{
    Ramp.Ramp_Active = com_Ramp->Button_Status;
    Start_Auto_Ramp();
    Focus_Graphs();
}

void frm_Tuner::com_All_Ranges_ButtonClick()
{
    // The new mode shows with the next frame.
    Cycle_Range_Mode(0);
    if (!Is_Loaded())
        return;
    Focus_Graphs();
}
