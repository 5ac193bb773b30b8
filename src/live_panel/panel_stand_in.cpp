/*
 * Runs a small panel of two labels inside the picture box, driven by one timer. A tick rewrites
 * the page captions first, then lays out the panel if the relayout count asks for it, and redraws
 * the values last. The constructor lays out once itself, so Layout_Runs is already 1 before the
 * first tick.
 */
#include "live_panel/panel_stand_in.h"

#include <QLabel>

#include "core/conversions.h"
#include "core/ecu_frame.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"
#include "platform/vb_timer.h"

namespace {
constexpr int Laid_Out_Interval_Ms = 250;
constexpr int Running_Interval_Ms = 50;
} // namespace

Live_Panel::Live_Panel(Picture_Box* panel) : QObject(panel), pic_Panel(panel)
{
    tmr_Panel = new Vb_Timer(this);
    tmr_Panel->Set_Interval(Laid_Out_Interval_Ms);
    tmr_Panel->Set_Enabled(false);
    connect(tmr_Panel, &Vb_Timer::Timer, this, [this] { tmr_Panel_Timer(); });

    pic_Panel->Set_Back_Color(Vb_Color(Vb_Rgb(64, 64, 64)));
    Big_Analog = new QLabel(pic_Panel);
    Big_Analog->setAlignment(Qt::AlignCenter);
    Big_Analog->setStyleSheet(QStringLiteral("color: rgb(255, 255, 0);"));
    Disp_Inj = new QLabel(pic_Panel);
    Disp_Inj->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    Disp_Inj->setGeometry(5, 40, 150, 20); // as designed; the command buttons take its width
    Layout_Panel();
}

void Live_Panel::Layout_Panel()
{
    ++Layout_Runs;
    pic_Panel->show();
    const int width = pic_Panel->width();
    const int height = pic_Panel->height();
    Big_Analog->setGeometry(5, 5, width > 10 ? width - 10 : 0, height / 8);
    // Only the position changes, because the command buttons depend on the label's width. In a
    // panel 800 high the big label is 100 tall and this one starts at 105.
    Disp_Inj->move(Disp_Inj->x(), 5 + height / 8);
}

void Live_Panel::tmr_Panel_Timer()
{
    ++Tick_Runs;
    const int page = Get_Page(Live_Frame.Page_Echo);
    if (Page_Captions) {
        Page_Captions();
        // A page outside 0 to 63 has its captions written twice in the tick.
        if (page < 0 || page > 63)
            Page_Captions();
    }
    if (Panel_Relayout_Count > 0) {
        --Panel_Relayout_Count;
        Layout_Panel();
    }
    Redraw_Panel();
    // The first tick comes after the laid-out interval; from then on the shorter one applies.
    tmr_Panel->Set_Interval(Running_Interval_Ms);
}

void Live_Panel::Redraw_Panel()
{
    const QString load = Number_Text(Live_Frame.Load_Site);
    // Text is set only when it differs, which spares the label needless updates.
    if (Big_Analog->text() != load)
        Big_Analog->setText(load);
    const QString injection = Number_Text(Injection_Ms());
    if (Disp_Inj->text() != injection)
        Disp_Inj->setText(injection);
}
