// The log viewer's opening, and its reader and writer of log files.
#include "logging/frm_log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "controls/cnt_scroll.h"
#include "core/link_table.h"
#include "core/path_helpers.h"
#include "core/picture_store.h"
#include "logging/log_command_button.h"
#include "logging/log_graph_view.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "platform/dialogs.h"
#include "platform/screen_pace.h"

namespace {

const QString Invalid_Log_Text = QStringLiteral("The Logfile that you have selected is invalid or Damaged.");
const QString Log_Filter = QStringLiteral("Ostrevane Logfile (*.osl)|*.osl");

// Screens this low get the viewer over the whole work area.
constexpr int Small_Screen_Height = 600;

} // namespace

// Takes up a "Main" link, opens the window and picks what to show: first a recording still held
// only in memory, otherwise the default log file. Every way out without a log goes through a
// message that may also close the viewer.
void frm_Log::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A link from any other source is left in its slot, uncleared.
    if (Link_Table[static_cast<size_t>(slot)].Link_Source != QLatin1String("Main"))
        return;
    // Released first: showing the viewer may yield and take links of its own.
    Clear_Link(slot);

    Show_Window();
    Fit_Small_Screen();
    Repaint_Now(this);
    Init_Buttons();
    // Built for the chip code the viewer holds now, so that list and table are usable before a log
    // is there; Show_Log rebuilds both for the log's own code.
    Build_Channel_Table(Log_Viewer_Chip_Code, Channel_Table);
    Fill_Channel_List();
    pic_Control->show();

    // A recording that could not be written is shown from memory, so the
    // user can save it somewhere that works.
    if (Realtime_Recorder.Unsaved() && Realtime_Recorder.Log_Sample_Count() >= 2) {
        Show_Log(Realtime_Recorder.Recorded_Log(), QStringLiteral("the last recording (not saved)"));
        // Has to come after Show_Log, which clears this flag for whatever it shows.
        showing_unsaved_recording_ = true;
        return;
    }
    const QString path = Default_Log_File();
    if (!File_Exists(path)) {
        Show_No_Log_Message();
        return;
    }
    QString why;
    std::optional<Log_File_Data> log = Read_Log_File(path, &why);
    if (!log) {
        Refuse_Log(why);
        return;
    }
    // A recording that stored no sample has nothing to show.
    if (log->Header.Log_Last_Index < 0) {
        // Shown as "no log" and not as a damaged file, unlike in Load_Log_File, where the user
        // chose the file and gets a reason.
        Show_No_Log_Message();
        return;
    }
    Show_Log(std::move(*log), path);
}

// Only acts when the viewer sits in an MDI area; a screen exactly 600 high still counts as small.
void frm_Log::Fit_Small_Screen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->geometry().height() > Small_Screen_Height)
        return;
    auto* frame = qobject_cast<QMdiSubWindow*>(Frame_Widget());
    if (!frame || !frame->mdiArea())
        return;
    frame->move(0, 0);
    // A fixed size also keeps the user from resizing the frame afterwards.
    frame->setFixedSize(frame->mdiArea()->viewport()->size());
}

void frm_Log::Refuse_Log(const QString& why)
{
    Message_Box(Invalid_Log_Text + QStringLiteral("\r\n\r\n") + why, Box_Buttons::Ok, Box_Icon::Critical);
    // The log shown before stays; with none there is nothing to show.
    if (!Holds_Log() && Is_Loaded())
        Unload();
}

void frm_Log::Show_No_Log_Message()
{
    Message_Box(QStringLiteral("Unfortunately no previous Ostrevane logging was found to display here.\r\n\r\n"
                               "If you want to log data use the 'Enable logging' function on the 'Misc' menu, \r\n"
                               "or Press 'L' on the Keyboard to 'Enable Logging'."),
                Box_Buttons::Ok, Box_Icon::Information);
    // Asked after the message has been answered, so a viewer that was closed in the meantime is
    // not unloaded again.
    if (Is_Loaded())
        Unload();
}

// The file is read completely into a local value before anything in the viewer changes, which is
// how a refused file leaves the shown log intact.
bool frm_Log::Load_Log_File(const QString& path)
{
    // A cancelled dialog: nothing to read, and nothing to tell.
    if (path.isEmpty())
        return false;
    QString why;
    std::optional<Log_File_Data> log = Read_Log_File(path, &why);
    // A readable file without samples gets its own reason here, since the reader reported none. It
    // must not reach Show_Log, which reads the last sample.
    if (log && log->Header.Log_Last_Index < 0)
        why = QStringLiteral("It holds no sample: there is nothing to draw.");
    if (!log || log->Header.Log_Last_Index < 0) {
        Refuse_Log(why);
        return false;
    }
    Show_Log(std::move(*log), path);
    return true;
}

// Makes the given log the current one and rebuilds all that depends on it. The data must hold at
// least one sample, because the footer's total time is taken from the last one.
void frm_Log::Show_Log(Log_File_Data data, const QString& source)
{
    // These members come first: the channel list and table below are built from the chip code, the
    // zoom from the last index.
    Log_Viewer_Last_Index = data.Header.Log_Last_Index;
    Log_Viewer_Lambda_Index = data.Header.Log_Lambda_Index;
    Log_Viewer_Chip_Code = data.Header.Log_Chip_Code;
    Log_Viewer_Samples = std::move(data.Samples);

    // The list and the table of the log's own chip code, then the whole log.
    Fill_Channel_List();
    Build_Channel_Table(Log_Viewer_Chip_Code, Channel_Table);
    Zoom = Log_Zoom(Log_Viewer_Last_Index, graph_size_.Graph_Width);
    // The scroll bar gets its step, range and position from the new zoom, so none of them still
    // refers to the log shown before.
    Scroll->Set_Step(static_cast<float>(Zoom.Scroll_Step()));
    Scroll->Set_Max(Zoom.Scroll_Max());
    Scroll->Set_Value(static_cast<float>(Zoom.First_Column()));

    Set_Caption(QStringLiteral("Logged data of ") + source);
    lbl_Footer->setText(Total_Time_Text(Log_Viewer_Samples.back()));
    Reset_Pointer_Modes();
    // The refilled list has every box unchecked, so this draw checks the first channel and shows
    // that one.
    Draw_Graph();
    pic_Graph_Back->show();
    showing_unsaved_recording_ = false;
}

// Returns false for a cancelled dialog, no log, a declined overwrite and a failed write; only the
// last of these shows an error.
bool frm_Log::Save_Log_File(const QString& path)
{
    if (path.isEmpty() || Log_Viewer_Samples.empty())
        return false;
    if (File_Exists(path)) {
        const Box_Result answer = Message_Box(QStringLiteral("Are u sure you want to Overwrite \r\n") + path +
                                                  QStringLiteral(" ?"),
                                              Box_Buttons::Yes_No, Box_Icon::Question);
        // The question took the focus, so it goes back to the panel whatever the answer was.
        Focus_Control_Panel();
        if (answer != Box_Result::Yes)
            return false;
    }
    Log_File_Header header;
    // Only these two fields are filled in; the samples travel beside the header as their own
    // argument.
    header.Log_Lambda_Index = Log_Viewer_Lambda_Index;
    header.Log_Chip_Code = Log_Viewer_Chip_Code;
    // The old file is replaced only once the new one is whole.
    const QString reason = Write_Log_File(path, header, Log_Viewer_Samples);
    // An empty reason means the file was written.
    if (!reason.isEmpty()) {
        Message_Box(reason, Box_Buttons::Ok, Box_Icon::Exclamation);
        return false;
    }
    // Both tests are needed: saving a log that was loaded from a file must not mark the recorder's
    // unwritten recording as saved.
    if (showing_unsaved_recording_ && Realtime_Recorder.Unsaved()) {
        showing_unsaved_recording_ = false;
        Realtime_Recorder.Mark_Saved();
        Set_Caption(QStringLiteral("Logged data of ") + path);
    }
    return true;
}

QString frm_Log::Ask_Log_File_Name(bool save)
{
    File_Dialog_Request request;
    request.Save = save;
    request.Title = save ? QStringLiteral("Save Ostrevane Logfile.") : QStringLiteral("Load Ostrevane Logfile.");
    request.Filter = Log_Filter;
    // The dialog starts in the folder of the default log file, for loading and saving alike.
    request.Initial_Dir = Get_File_Dir(Default_Log_File());
    const QString name = File_Dialog(request);
    Focus_Control_Panel();
    return name;
}

QString frm_Log::Get_Load_File_Name() { return Ask_Log_File_Name(false); }

QString frm_Log::Get_Save_File_Name() { return Ask_Log_File_Name(true); }

// An index of 0 would also fit a log of one sample, so it is the empty sample vector that makes
// Holds_Log false. The channel list keeps its entries and check marks.
void frm_Log::Forget_Log()
{
    Log_Viewer_Last_Index = 0;
    Log_Viewer_Lambda_Index = 0;
    Log_Viewer_Chip_Code = 0;
    Log_Viewer_Samples.clear();
    showing_unsaved_recording_ = false;
    Channel_Table = Log_Channel_Table{};
    Zoom = Log_Zoom();
    // Emptied along with the table, as it holds full scales copied from there.
    drawn_channels_.clear();
    Draw_Pending = false;
    Reset_Pointer_Modes();
    Pic_Graph->Clear();
    Set_Caption(QStringLiteral("View Logged Data"));
}

void frm_Log::Fill_Channel_List()
{
    // Clearing and refilling the list would otherwise send change signals as if the user had
    // clicked.
    const QSignalBlocker quiet(lst_Graph);
    lst_Graph->clear();
    // The order of names matters: Selected_Channels takes the row number as the channel number.
    for (const QString& name : Channel_List_Names(Log_Viewer_Chip_Code)) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(name, lst_Graph);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void frm_Log::Init_Buttons()
{
    lbl_prog_title->setText(QStringLiteral("Zelt(Version 1.0)"));
    lbl_prog_title->adjustSize();
    for (Log_Command_Button* button : Command_Buttons())
        button->Set_Look(Command_Look::Normal);
    img_left->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::pic_engine_bar)));
}

// Flags, graph overlays and button looks are reset together; a mode cleared alone would leave its
// button looking pressed.
void frm_Log::Reset_Pointer_Modes()
{
    Zoom_In_Mode = false;
    Read_Cursor_Mode = false;
    graph_drag_active_ = false;
    Pic_Graph->Hide_Cursor();
    Pic_Graph->Hide_Band();
    Init_Buttons();
}

void frm_Log::Focus_Control_Panel()
{
    if (pic_Control->isVisible())
        pic_Control->setFocus(Qt::OtherFocusReason);
}

void frm_Log::On_Load()
{
    // A press before the last close may have left this set, and the first button to gain focus
    // would then miss its hover look.
    hover_suppressed_ = false;
    Fix_Frame_Border();
}

// Ends a drag in progress but keeps the loaded log and its zoom; Forget_Log is what drops those.
void frm_Log::On_Unload()
{
    graph_drag_active_ = false;
    Pic_Graph->Hide_Band();
    // A hidden list keeping the focus would take the main window's letter keys
    // for typing.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
}
