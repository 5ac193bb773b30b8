// Moving about the log viewer's graph: the read cursor, the rubber band that
// zooms in, zooming out, scrolling, the arrow keys and the channel list.
#include <algorithm>
#include <QLabel>
#include <QListWidget>

#include "controls/cnt_scroll.h"
#include "logging/frm_log.h"
#include "logging/log_graph_view.h"

// The read cursor wins if both modes are set. With neither set no drag begins, and the move and
// release handlers then ignore what follows.
void frm_Log::Graph_Mouse_Down(double x)
{
    if (Read_Cursor_Mode) {
        graph_drag_active_ = true;
        const int32_t column = Zoom.Column_Under_Pixel(x);
        Pic_Graph->Show_Cursor(Zoom.Pixel_Of_Column(column));
        Show_Cursor_Values(column);
    } else if (Zoom_In_Mode) {
        graph_drag_active_ = true;
        const Zoom_Band band = Zoom.Band_For_Drag(x, x);
        // Anchors the drag at the edge the zoom returned rather than at the raw x, so later bands
        // grow from the place first shown.
        band_anchor_ = band.Left;
        Pic_Graph->Show_Band(band.Left, band.Width);
    }
}

void frm_Log::Graph_Mouse_Move(double x)
{
    if (!graph_drag_active_)
        return;
    if (Read_Cursor_Mode) {
        const int32_t column = Zoom.Column_Under_Pixel(x);
        Pic_Graph->Show_Cursor(Zoom.Pixel_Of_Column(column));
        Show_Cursor_Values(column);
    } else if (Zoom_In_Mode) {
        Move_Band(x);
    }
}

void frm_Log::Move_Band(double x)
{
    const Zoom_Band band = Zoom.Band_For_Drag(band_anchor_, x);
    // Redraws the band only when it differs from the one on show, as many mouse moves leave it
    // unchanged.
    if (band.Width != Pic_Graph->Band_Width() || band.Left != Pic_Graph->Band_Left())
        Pic_Graph->Show_Band(band.Left, band.Width);
}

void frm_Log::Graph_Mouse_Up(double x)
{
    if (!graph_drag_active_)
        return;
    graph_drag_active_ = false;
    if (Read_Cursor_Mode) {
        Show_Cursor_Values(Zoom.Column_Under_Pixel(x));
    } else if (Zoom_In_Mode) {
        Move_Band(x);
        // Read back from the view, so the zoom covers the very band the user last saw.
        const Zoom_Band band{Pic_Graph->Band_Left(), Pic_Graph->Band_Width()};
        Pic_Graph->Hide_Band();
        // A click, or a band no wider than a column, pushes no level.
        if (Zoom.Zoom_In(band))
            After_Zoom();
    }
}

// Shared by zooming in and out. The step and limit are set before the value, so that the new first
// column is placed in the new level's range and not in the previous one's.
void frm_Log::After_Zoom()
{
    Draw_Graph();
    Scroll->Set_Step(static_cast<float>(Zoom.Scroll_Step()));
    Scroll->Set_Max(Zoom.Scroll_Max());
    Scroll->Set_Value(static_cast<float>(Zoom.First_Column()));
}

void frm_Log::Zoom_Out_Level()
{
    if (Zoom.Zoom_Out())
        After_Zoom();
}

// Traces the single column under the cursor by passing it as both first and last. Index k is a
// position among the drawn channels and also the legend row. A channel without a usable sample is
// skipped, leaving its row as it was.
void frm_Log::Show_Cursor_Values(int32_t column)
{
    if (Draw_Pending || drawn_channels_.empty())
        return;
    const auto points = Trace_Columns(Log_Viewer_Samples, drawn_channels_, graph_size_.Graph_Height, Zoom, column,
                                      column);
    // A channel that cannot scale has no high: the column's first sample stands in.
    const Log_Zoom::Sample_Span span = Zoom.Samples_Of_Columns(column, column);
    const auto sample_of = [&](size_t k) -> std::optional<int32_t> {
        if (k < points.size() && !points[k].empty())
            return points[k].front().High_Sample;
        if (span.First <= span.Last)
            return span.First;
        return std::nullopt;
    };
    const auto present = [this](std::optional<int32_t> s) {
        return s && *s >= 0 && static_cast<size_t>(*s) < Log_Viewer_Samples.size();
    };

    lbl_Time_Data->show();
    lbl_Time_Value->show();
    // The first drawn channel's sample supplies the time for the whole column.
    if (const auto t = sample_of(0); present(t))
        lbl_Time_Value->setText(Read_Out_Time_Text(Log_Viewer_Samples[static_cast<size_t>(*t)]));
    for (size_t k = 0; k < drawn_channels_.size() && k < lbl_Data_Value.size(); ++k) {
        const auto s = sample_of(k);
        if (!present(s))
            continue;
        // Turns the legend row into the channel number: with channels 3 and 5 drawn, row 1 reads
        // Channel_Value[5].
        const auto channel = static_cast<size_t>(drawn_channels_[k].Channel);
        lbl_Data_Value[k]->setText(Channel_Value_Text(Log_Viewer_Samples[static_cast<size_t>(*s)].Channel_Value[channel],
                                                      Channel_Table[channel]));
        lbl_Data_Value[k]->show();
    }
}

void frm_Log::Graph_Key_Down(int key)
{
    // Until Draw, the graph stays empty.
    if (Draw_Pending)
        return;
    // Any key other than Right counts as a move to the left.
    const bool right = key == Qt::Key_Right;
    if (Read_Cursor_Mode) {
        // The cursor moves a column at a time and never scrolls.
        const Cursor_Step step = Cursor_Key_Step(Zoom, Pic_Graph->Cursor_X(), right);
        Pic_Graph->Show_Cursor(step.X);
        Show_Cursor_Values(step.Column);
        return;
    }
    // At least one column, so a step of zero still moves the graph.
    const int32_t g = std::max(Scroll->Get_Step(), 1);
    Draw_Graph_From(Zoom.First_Column() + (right ? g : -g));
    // The bar gets the column the zoom now holds, not the one asked for.
    Scroll->Set_Value(static_cast<float>(Zoom.First_Column()));
}

void frm_Log::Scroll_Change()
{
    Draw_Graph_From(Scroll->Get_Value());
    // The cursor's column has moved, so its old position would mark other data.
    Pic_Graph->Hide_Cursor();
}

// Any change in the list discards the drawing. Draw_Pending then keeps the arrow keys and the
// cursor read-out from working on a graph that no longer matches the ticks.
void frm_Log::List_Click()
{
    Hide_Legend();
    Pic_Graph->Clear();
    lbl_Draw_Button->show();
    Scroll->Disable();
    Reset_Pointer_Modes();
    Draw_Pending = true;
}
