// The ECU log viewer's mouse: the drag selection on the top chart and the
// three cursors whose read-outs fill the labels.
#include <QLabel>
#include <QPushButton>

#include "logging/ecu_log_chart_view.h"
#include "logging/frm_logged_maps.h"
#include "platform/numeric.h"

// With Zoom_En set, a press starts a drag selection; otherwise it only marks the button as held.
// Drag_Phase is 0 with no selection, 1 from the press to the first move and 2 while the rectangle
// is stretched.
void frm_Logged_Maps::Top_Down()
{
    if (Zoom_En) {
        Zoom_Drag = true;
        var_Zoom2 = var_Zoom;
        var_Zoom_Start2 = var_Zoom_Start;
        Drag_Phase = 1;
        Pic_Graph->Set_Selection_Visible(true);
        // The press brings no coordinates, so the start frame comes from the read-out's pointer.
        // Top_Up finds the end frame the same way.
        var_Zoom_Start1 = Frame_Under_Pointer(readout_.Pointer, View());
    }
    Mouse_Held = true;
}

void frm_Logged_Maps::Top_Up()
{
    Zoom_Drag = false;
    Drag_Phase = 0;
    Pic_Graph->Set_Selection_Visible(false);
    if (Zoom_En) {
        var_Zoom_End1 = Frame_Under_Pointer(readout_.Pointer, View());
        Ecu_Log_Zoom_State state = Zoom_State();
        // Drag_Zoom works on a local state, which is put in force only when it returns true; a
        // refused drag keeps the present zoom.
        if (Drag_Zoom(var_Zoom_Start1, var_Zoom_End1, state))
            Set_Zoom_State(state);
        update();
        Redraw_Graphs();
    }
    Mouse_Held = false;
}

void frm_Logged_Maps::Walk(Ecu_Log_Cursor cursor, double x, bool time_only)
{
    // Without a log there is nothing under a line but its time.
    if (has_log_)
        readout_.Read_Out(cursor, log_, x, View(), time_only);
    // Runs without a log too, so the labels still follow the pointer text.
    Show_Readout();
}

void frm_Logged_Maps::Top_Move(double x, double y)
{
    readout_.Begin_Move();
    const double rx = Round_Half_Even(x);
    // A press with Zoom_En set leaves phase 0, so dragging then selects instead of moving the line
    // by this branch.
    if (Drag_Phase == 0) {
        readout_.Pointer_Step(x, y);
        if (Mouse_Held)
            Pic_Graph->Set_Cursor_X(rx);
        // Without a button the line stays, but reads out what now lies under it.
        Walk(Ecu_Log_Cursor::T1, Pic_Graph->Cursor_X());
    }
    // The first move after the press anchors the rectangle with width 0. Phase 2 is set here, so
    // the same call goes on into the next block.
    if (Zoom_Drag && Drag_Phase == 1) {
        Drag_Phase = 2;
        readout_.Pointer_Step(x, y);
        for (Ecu_Log_Chart_View* chart : {Pic_Graph, Pic_Graph1, Pic_Graph2})
            chart->Set_Cursor_X(rx);
        Pic_Graph->Set_Selection(rx, 0);
        Walk(Ecu_Log_Cursor::T1, Pic_Graph->Cursor_X());
    }
    if (Zoom_Drag && Drag_Phase == 2) {
        readout_.Pointer_Step(x, y);
        // Left of its start the rectangle keeps its last width.
        const double width = rx - Pic_Graph->Selection_Left();
        // With the left edge at 100, a pointer at 130 gives width 30; going back to 90 gives -10,
        // which is skipped, so 30 stays.
        if (width >= 0)
            Pic_Graph->Set_Selection(Pic_Graph->Selection_Left(), width);
        Walk(Ecu_Log_Cursor::T1, Pic_Graph->Cursor_X(), true);
    }
}

void frm_Logged_Maps::Lower_Down()
{
    Redraw_Graphs();
    update();
    Mouse_Held = true;
}

void frm_Logged_Maps::Lower_Up()
{
    Redraw_Graphs();
    update();
    Mouse_Held = false;
}

void frm_Logged_Maps::Lower_Move(Ecu_Log_Cursor cursor, Ecu_Log_Chart_View* chart, double x, double y)
{
    readout_.Begin_Move();
    // Unlike on the top chart, a move without a button changes neither the line nor the labels.
    if (!Mouse_Held)
        return;
    readout_.Pointer_Step(x, y);
    chart->Set_Cursor_X(Round_Half_Even(x));
    Walk(cursor, chart->Cursor_X());
}

// Copies every read-out text to its widget. Build_Layout must have run first, since the single
// labels are used without a null test.
void frm_Logged_Maps::Show_Readout()
{
    for (size_t i = 0; i < Ch1_Data.size(); ++i)
        if (QLabel* label = Ch1_Data[i])
            label->setText(readout_.Value_Text[i]);
    lbl_Rpm->setText(readout_.Rpm_Text);
    // Slots without a button are skipped: the layout fills this array only from index 2.
    for (size_t c = 0; c < Header_Button.size(); ++c)
        if (QPushButton* button = Header_Button[c])
            button->setText(readout_.Header_Caption[c]);
    for (size_t c = 0; c < Channel_Button.size(); ++c)
        if (QPushButton* button = Channel_Button[c])
            button->setText(readout_.Channel_Caption[c]);
    lbl_Time->setText(readout_.Time_Text[0]);
    lbl_Time1->setText(readout_.Time_Text[1]);
    lbl_Time2->setText(readout_.Time_Text[2]);
    Label9->setText(readout_.Difference_Text[0]);
    Label10->setText(readout_.Difference_Text[1]);
    Label11->setText(readout_.Difference_Text[2]);
    lbl_Pointer->setText(readout_.Pointer_Text);
}
