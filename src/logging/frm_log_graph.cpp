// The log viewer's graph: the traces of the checked channels, the grid, the
// title bar, the two axes and the legend.
#include <QLabel>
#include <QListWidget>

#include "controls/cnt_scroll.h"
#include "logging/frm_log.h"
#include "logging/log_graph_view.h"
#include "platform/fitted_text.h"
#include "platform/vb_color.h"

namespace {

// Works on a copy of the widget's own palette, so its other colour roles are kept.
void Set_Back(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace

// Channels come out in ascending order, so the first one, which the axes and title follow, is the
// lowest checked.
std::vector<int> frm_Log::Selected_Channels() const
{
    std::vector<int> channels;
    for (int i = 0; i < lst_Graph->count() && i < Log_Channel_Count; ++i)
        if (lst_Graph->item(i)->checkState() == Qt::Checked)
            channels.push_back(i);
    return channels;
}

// Falls back to channel 0, so it can index Channel_Table even before anything has been drawn.
int frm_Log::Time_Channel() const { return drawn_channels_.empty() ? 0 : drawn_channels_.front().Channel; }

// Takes over the check marks as they are now and redraws everything; later clicks in the list do
// not touch drawn_channels_ until this runs again.
void frm_Log::Draw_Graph()
{
    if (Selected_Channels().empty() && lst_Graph->count() > 0) {
        // Checking the default channel is not a user's click, so the list must not report it as
        // one.
        const QSignalBlocker quiet(lst_Graph);
        lst_Graph->item(0)->setCheckState(Qt::Checked);
        lst_Graph->setCurrentRow(0);
    }
    Draw_Pending = false;
    lbl_Draw_Button->hide();
    Scroll->Enable();

    drawn_channels_.clear();
    for (const int channel : Selected_Channels())
        drawn_channels_.push_back(
            Trace_Channel{channel, Channel_Table[static_cast<size_t>(channel)].Channel_Full_Scale});
    // Title, value axis and legend read drawn_channels_, so they have to follow the loop that
    // fills it.
    Set_Graph_Title();
    Set_Value_Axis();
    Show_Legend();
    Draw_Graph_From(Zoom.First_Column());
}

// Title, value axis and legend do not depend on the scroll position, so they are left alone.
void frm_Log::Draw_Graph_From(int32_t first)
{
    Zoom.Scroll_To(first);
    // Axis and traces take the first column from Zoom, not from the argument, so Scroll_To has to
    // run before them.
    Set_Time_Axis();
    Draw_Lines();
}

void frm_Log::Draw_Lines()
{
    // Clearing here keeps the traces of an earlier draw from staying on screen.
    if (!Zoom.Is_Drawable() || drawn_channels_.empty()) {
        Pic_Graph->Clear();
        return;
    }
    const int32_t h = graph_size_.Graph_Height;
    auto columns = Visible_Trace_Columns(Log_Viewer_Samples, drawn_channels_, h, Zoom);
    std::vector<Log_Graph_View::Trace> traces;
    // The colour goes by place among the drawn channels, not by channel number: with channels 2
    // and 5 checked they get swatches 0 and 1, matching the legend rows.
    for (size_t k = 0; k < columns.size(); ++k)
        traces.push_back(Log_Graph_View::Trace{std::move(columns[k]), Log_Swatch_Colour(static_cast<int>(k))});
    // Columns are counted over the whole log: the first one shown is the left edge.
    const int32_t offset = Zoom.Column_X(Zoom.First_Column());
    Pic_Graph->Show(Vertical_Grid_Lines(Zoom), Horizontal_Grid_Lines(h), traces, offset);
}

void frm_Log::Set_Graph_Title()
{
    const int count = static_cast<int>(drawn_channels_.size());
    const Log_Channel& first = Channel_Table[static_cast<size_t>(Time_Channel())];
    pic_Title->setText(Graph_Title(first, count));
    Set_Back(pic_Title, Vb_Color(Graph_Title_Colour(first, count)));
}

void frm_Log::Set_Value_Axis()
{
    // The scale labels are those of the first drawn channel, with the number of channels passed
    // along.
    const auto labels = Value_Axis_Labels(Channel_Table[static_cast<size_t>(Time_Channel())],
                                          static_cast<int>(drawn_channels_.size()));
    for (size_t i = 0; i < labels.size(); ++i)
        lbl_Val[i]->setText(labels[i]);
}

void frm_Log::Set_Time_Axis()
{
    // With nothing drawn, a default Trace_Channel stands in, so the labels can still be set.
    const Trace_Channel time_channel = drawn_channels_.empty() ? Trace_Channel{} : drawn_channels_.front();
    const auto labels = Time_Axis_Labels(Log_Viewer_Samples, time_channel.Channel, time_channel.Full_Scale,
                                         graph_size_.Graph_Height, Zoom);
    for (size_t i = 0; i < labels.size() && i < lbl_Time.size(); ++i)
        Set_Fitted_Text(lbl_Time[i], labels[i]);
}

void frm_Log::Show_Legend()
{
    // Everything is hidden first, or going from five channels to two would leave three old rows
    // visible.
    Hide_Legend();
    for (size_t k = 0; k < drawn_channels_.size() && k < lbl_Data.size(); ++k) {
        const int channel = drawn_channels_[k].Channel;
        lbl_Data_Color[k]->show();
        // The name comes from the list row of the same number, so the list must still be the one
        // the channels were picked from.
        lbl_Data[k]->setText(lst_Graph->item(channel)->text());
        lbl_Data[k]->show();
    }
}

void frm_Log::Hide_Legend()
{
    for (size_t k = 0; k < lbl_Data.size(); ++k) {
        lbl_Data_Color[k]->hide();
        lbl_Data[k]->hide();
        // Show_Legend does not bring the value labels back, so after a full redraw they stay
        // hidden until a read-out shows them.
        lbl_Data_Value[k]->hide();
    }
    lbl_Time_Data->hide();
    lbl_Time_Value->hide();
}
