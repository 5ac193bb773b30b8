/*
 * Shows an ECU log as traces on three charts that share one zoom and one start position. A link
 * from the file dialog or a broadcast leads to reading the log into memory; drawing then takes the
 * ticked channels from that copy and sorts them onto their charts. Scrolling and zooming change
 * only the view state and draw again, without touching the file. Activation draws once and leaves
 * a redraw pending for the next Data_Ready, which brings in the newly ticked channels.
 */
#include "logging/frm_logged_maps.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "ecu/connection.h"
#include "ecu/setup_read.h"
#include "logging/ecu_log_chart_view.h"
#include "logging/ecu_log_frame.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

const QString Own_Caption = QStringLiteral("Logged Maps");

// Ticked at each activation: all but channels 2, 7 and 13.
constexpr std::array<bool, 16> Ticked_At_Activation{true, true, false, true, true, true, true, false,
                                                    true, true, true, true, true, false, true, true};

} // namespace

frm_Logged_Maps& frm_Logged_Maps::Instance()
{
    static frm_Logged_Maps* window = new frm_Logged_Maps(); // lives as long as the program
    return *window;
}

// The controls must exist before they are connected, and Reset_Look then works on the finished
// set.
frm_Logged_Maps::frm_Logged_Maps() : Program_Window(Own_Caption)
{
    Build_Layout();
    Connect_Controls();
    Reset_Look();
}

void frm_Logged_Maps::Connect_Controls()
{
    // The three bars share one handler: whichever moves sets the start for all the charts.
    for (QScrollBar* bar : {Scroll, Scroll1, Scroll2})
        connect(bar, &QScrollBar::valueChanged, this, [this](int value) { Scroll_To(value); });
    connect(Zoom_In, &QPushButton::clicked, this, [this] { Zoom_Plus(); });
    connect(Zoom_Out, &QPushButton::clicked, this, [this] { Zoom_Minus(); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        refused_path_.clear(); // asked for again: a refusal is told again
        Read_Ecu_Log_File();
    });
    connect(Pic_Graph, &Ecu_Log_Chart_View::Mouse_Down, this, [this](double, double) { Top_Down(); });
    connect(Pic_Graph, &Ecu_Log_Chart_View::Mouse_Up, this, [this](double, double) { Top_Up(); });
    connect(Pic_Graph, &Ecu_Log_Chart_View::Mouse_Move, this, [this](double x, double y) { Top_Move(x, y); });
    for (Ecu_Log_Chart_View* chart : {Pic_Graph1, Pic_Graph2}) {
        // The middle chart moves cursor T2 and the bottom one T3. Both values are captured by
        // copy, since the loop variables are gone when the mouse moves.
        const Ecu_Log_Cursor cursor = chart == Pic_Graph1 ? Ecu_Log_Cursor::T2 : Ecu_Log_Cursor::T3;
        connect(chart, &Ecu_Log_Chart_View::Mouse_Down, this, [this](double, double) { Lower_Down(); });
        connect(chart, &Ecu_Log_Chart_View::Mouse_Up, this, [this](double, double) { Lower_Up(); });
        connect(chart, &Ecu_Log_Chart_View::Mouse_Move, this,
                [this, cursor, chart](double x, double y) { Lower_Move(cursor, chart, x, y); });
    }
}

void frm_Logged_Maps::Reset_Look()
{
    // A new window: zoom mode off, nothing saved, no drag, the captions at load.
    Zoom_En = false;
    var_Zoom2 = 0;
    var_Zoom_Start2 = 0;
    Redraw_Pending = false;
    Keys_Enabled = false;
    Mouse_Held = false;
    Zoom_Drag = false;
    Drag_Phase = 0;
    // The cylinder count is carried over the reset, because it belongs to the engine and not to
    // the cursor read-outs being cleared.
    const int cylinders = readout_.Cylinder_Count;
    readout_ = Ecu_Log_Readout();
    readout_.Cylinder_Count = cylinders;
    for (QScrollBar* bar : {Scroll, Scroll1, Scroll2}) {
        // Without this, setting a bar to 0 would call Scroll_To and redraw in the middle of the
        // reset.
        const QSignalBlocker quiet(bar);
        bar->setValue(0);
    }
    for (QCheckBox* check : Draw_Check)
        check->setChecked(false);
    for (Ecu_Log_Chart_View* chart : {Pic_Graph, Pic_Graph1, Pic_Graph2}) {
        chart->Set_Cursor_X(0);
        chart->Set_Selection_Visible(false);
        chart->Set_Selection(0, 0);
    }
    Pic_Graph->Set_Width_Units(Ecu_Log_Chart_Width_Units);
    Zoom_In->setText(QStringLiteral("Zoom +"));
    Zoom_Out->setText(QStringLiteral("Zoom -"));
    Show_Readout();
}

void frm_Logged_Maps::On_Load()
{
    Fix_Frame_Border();
    Reset_Look();
    // The viewer reads engine speed with the connected engine's count until a
    // header frame of the log gives its own.
    readout_.Cylinder_Count = Setup.Cylinder_Count;
    Pause_Other_Forms(Own_Caption);
    // Reset_Look has just switched the keys off, so this has to come after it.
    Keys_Enabled = true;
    // The reset cleared the ticks, so the charts come up empty here.
    Redraw_Graphs();
}

void frm_Logged_Maps::On_Unload()
{
    Redraw_Pending = false;
    QMdiArea* area = Shell().Mdi_Area();
    // A closed window should not remain the area's active child. Another window that is active is
    // left alone.
    if (area && area->activeSubWindow() == Frame_Widget())
        area->setActiveSubWindow(nullptr);
}

// Showing windows, pausing others or a message box can bring a second activation while the first
// still runs; the flag makes the inner call return at once, so the log is not read twice over.
void frm_Logged_Maps::Form_Activate()
{
    if (activating_ || !Is_Loaded())
        return;
    activating_ = true;
    Activate_Viewer();
    activating_ = false;
}

void frm_Logged_Maps::Activate_Viewer()
{
    Frame_Widget()->move(0, 0);
    Pause_Other_Forms(Own_Caption);
    update();
    Read_Ecu_Log_File();
    // Reading may have put up a message, and the window can have been closed by the time it
    // returns.
    if (!Is_Loaded())
        return;
    Redraw_Graphs();
    // Set after the drawing above, which clears it. The next Data_Ready thus draws once more, now
    // with the ticks set below.
    Redraw_Pending = true;
    Keys_Enabled = true;
    var_Zoom = 1;
    // Shown at the next redraw.
    for (size_t c = 0; c < Draw_Check.size(); ++c)
        Draw_Check[c]->setChecked(Ticked_At_Activation[c]);
    // Only a live connection has a watchdog to feed: restarting it otherwise
    // would declare a connection lost that never was.
    if (Connection.Connection_State == State_Connected)
        Shell().NoComm_Status_Reset();
    Stopped = false;
}

// Draws at most once for each time the flag is set, since Redraw_Graphs clears it; data arriving
// afterwards causes no further drawing.
void frm_Logged_Maps::Data_Ready(bool Refresh_Only)
{
    (void)Refresh_Only;
    if (Redraw_Pending)
        Redraw_Graphs();
}

void frm_Logged_Maps::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A copy: acting may take and release links of its own.
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Main")) {
        // A file chosen anew is told about again when it cannot be shown.
        refused_path_.clear();
        log_path_ = link.Link_File;
        Show_Window();
        // Already the active child: no activation read the chosen file.
        if (Is_Loaded() && shown_path_ != log_path_)
            Read_Ecu_Log_File();
        // A link from "Main" is released here, by its receiver, once the file has been dealt with.
        Clear_Link(slot);
        return;
    }
    if (link.Link_Source != QLatin1String("Auto"))
        return; // left in use
    // Broadcasts are released by their sender. A pause or close does not bring
    // the viewer forward: activating it would pause the very window that is
    // opening (a file dialog) or reread the log on the way out.
    const QString& command = link.Link_Command;
    if (command == QLatin1String("Close")) {
        Redraw_Pending = false;
        Unload();
        Yield_Events();
        Sleep_Ms(100);
    } else if (command == QLatin1String("Pause")) {
        // With the flag down, Data_Ready draws nothing while the viewer is paused.
        Redraw_Pending = false;
        Keys_Enabled = false;
        Stopped = true;
    } else if (command == QLatin1String("Run") || command == QLatin1String("LReset") ||
               command == QLatin1String("CFReset")) {
        if (!Frame_Widget()->isVisible())
            Show_Window();
        // A full activation: the log is read again from log_path_, the zoom returns to 1 and the
        // ticks to their starting set.
        Form_Activate();
    }
}

void frm_Logged_Maps::Read_Ecu_Log_File()
{
    Pic_Graph->Set_Width_Units(Ecu_Log_Top_Width_Units);
    // Works on a copy, so the name read, remembered and told to the user stays the same even if
    // log_path_ changes meanwhile.
    const QString path = log_path_;
    // Set whether or not the read succeeds, so Process_Link_Data does not try a refused file a
    // second time.
    shown_path_ = path;
    QString why;
    if (std::optional<Ecu_Log_Bytes> bytes = Read_Ecu_Log_Bytes(path, &why)) {
        log_ = *bytes;
        has_log_ = true;
        refused_path_.clear();
    } else {
        // Never the previous log under the new name: empty charts, blank read-outs.
        log_.fill(0);
        has_log_ = false;
        const int cylinders = readout_.Cylinder_Count;
        readout_ = Ecu_Log_Readout();
        readout_.Cylinder_Count = cylinders;
        Show_Readout();
        // Each activation reads the file again, and without this test the same refusal would pop
        // up every time. The name is noted before the box opens, so a read started meanwhile stays
        // silent as well.
        if (refused_path_ != path) {
            refused_path_ = path;
            Message_Box(Ecu_Log_Refusal_Text(path, why), Box_Buttons::Ok, Box_Icon::Exclamation);
        }
    }
    var_Zoom_Start = 0;
    var_Zoom = 1;
    Redraw_Graphs();
}

void frm_Logged_Maps::Scroll_To(int value)
{
    var_Zoom_Start = Scroll_Start(value);
    Redraw_Graphs();
}

void frm_Logged_Maps::Redraw_Graphs()
{
    Redraw_Pending = false;
    if (var_Zoom == 0)
        var_Zoom = 1;
    Draw_Channels();
}

void frm_Logged_Maps::Draw_Channels()
{
    if (var_Zoom == 0)
        var_Zoom = 1;
    Zoom_In->setText(Zoom_In_Caption(var_Zoom));
    Zoom_Out->setText(Zoom_Out_Caption(var_Zoom));
    lbl_pers->setText(View_Percent_Text(View()));
    // The end is worked out in 64 bits and held to the 32-bit range, so a far-off start cannot
    // wrap around to a false position.
    var_Zoom_End = static_cast<int32_t>(std::clamp<int64_t>(View_End(View()), INT32_MIN, INT32_MAX));
    std::array<std::vector<Ecu_Log_Chart_View::Trace>, 3> traces;
    // Without a log the three lists stay empty, and drawing them below wipes the charts.
    if (has_log_) {
        for (int c = 0; c < Ecu_Log_Channel_Count; ++c) {
            if (!Draw_Check[static_cast<size_t>(c)]->isChecked())
                continue;
            traces[static_cast<size_t>(Chart_Of_Channel(c))].push_back(
                {Ecu_Log_Channel_Colour(c), Ecu_Log_Trace(log_, c, View(), readout_.Cylinder_Count)});
        }
    }
    Pic_Graph->Draw(traces[static_cast<size_t>(Ecu_Log_Chart::Top)]);
    Pic_Graph1->Draw(traces[static_cast<size_t>(Ecu_Log_Chart::Middle)]);
    Pic_Graph2->Draw(traces[static_cast<size_t>(Ecu_Log_Chart::Bottom)]);
}

Ecu_Log_Zoom_State frm_Logged_Maps::Zoom_State() const { return {var_Zoom, var_Zoom_Start, var_Zoom2, var_Zoom_Start2}; }

void frm_Logged_Maps::Set_Zoom_State(const Ecu_Log_Zoom_State& state)
{
    var_Zoom = state.Zoom;
    var_Zoom_Start = state.Start;
    var_Zoom2 = state.Saved_Zoom;
    var_Zoom_Start2 = state.Saved_Start;
}

// Zooming is a mode. From the start, the first press only switches it on and the second zooms in.
// The caption set here lasts until the next drawing, when Draw_Channels writes the zoom's own
// caption over it.
void frm_Logged_Maps::Zoom_Plus()
{
    if (!Zoom_En) {
        // The first press only switches zoom mode on.
        Zoom_En = true;
        Zoom_In->setText(QStringLiteral("Zoom On"));
        return;
    }
    // The step works on a copy of the four view fields, which are then written back together.
    Ecu_Log_Zoom_State state = Zoom_State();
    Zoom_In_Step(state);
    Set_Zoom_State(state);
    Redraw_Graphs();
    update();
}

// The reverse of Zoom_Plus: while the mode is on, a press only switches it off, and zooming out
// starts with the press after that.
void frm_Logged_Maps::Zoom_Minus()
{
    if (Zoom_En) {
        Zoom_En = false;
        Zoom_In->setText(QStringLiteral("Zoom Off"));
        return;
    }
    Ecu_Log_Zoom_State state = Zoom_State();
    Zoom_Out_Step(state);
    Set_Zoom_State(state);
    Redraw_Graphs();
    update();
}

void frm_Logged_Maps::keyPressEvent(QKeyEvent* event)
{
    // Accepted even when the keys are off, so a paused viewer does not pass its key presses on to
    // its parent.
    event->accept();
    if (!Keys_Enabled)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        Unload();
        Yield_Events();
        Sleep_Ms(100);
        break;
    case Qt::Key_Space:
        Message_Box(QStringLiteral("Press any Key"));
        break;
    // Up and Down act exactly as the two zoom buttons do, including the first press that only
    // changes the mode.
    case Qt::Key_Up:
        Zoom_Plus();
        break;
    case Qt::Key_Down:
        Zoom_Minus();
        break;
    default:
        break;
    }
}
