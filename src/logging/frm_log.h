#pragma once
// The viewer of real-time logs: the channels the user checks, drawn as line
// graphs of a loaded .osl file, with zoom levels, a read cursor and the six
// command buttons. It only reads and writes files: it stays open whatever the
// connection does, and never ends the program.
#include <array>
#include <cstdint>
#include <vector>
#include <QColor>

#include "core/program_window.h"
#include "logging/log_channels.h"
#include "logging/log_file.h"
#include "logging/log_graph_math.h"

class QLabel;
class QListWidget;
class cnt_Scroll;
class Log_Command_Button;
class Log_Graph_View;

// The colour of legend swatch k, which the k-th checked channel is drawn in.
QColor Log_Swatch_Colour(int k);

class frm_Log : public Program_Window {
    Q_OBJECT
public:
    static frm_Log& Instance();

    // Acts on "Main" links only: opens and shows the default log file.
    void Process_Link_Data() override;

    // Reads a log and shows it; false, with a message saying why, when the
    // file is not a log the viewer can show (the log shown stays).
    bool Load_Log_File(const QString& path);
    // Writes the loaded log; asks before replacing a file and tells a failure.
    bool Save_Log_File(const QString& path);
    QString Get_Load_File_Name();
    QString Get_Save_File_Name();

    // The full redraw for the checked channels, and the cheaper one from a new
    // first column that scrolling uses.
    void Draw_Graph();
    void Draw_Graph_From(int32_t first);

    // The loaded log; a log of one sample is a log too.
    int32_t Log_Viewer_Last_Index = 0;
    int32_t Log_Viewer_Lambda_Index = 0;
    int16_t Log_Viewer_Chip_Code = 0;
    std::vector<Log_Sample> Log_Viewer_Samples;
    bool Holds_Log() const { return !Log_Viewer_Samples.empty(); }
    // Back to no log at all, as at the program's start.
    void Forget_Log();

    Log_Channel_Table Channel_Table{};
    Log_Zoom Zoom;
    bool Read_Cursor_Mode = false;
    bool Zoom_In_Mode = false;
    bool Draw_Pending = false;

    QLabel* lbl_prog_title = nullptr;
    QWidget* pic_Control = nullptr;
    QListWidget* lst_Graph = nullptr;
    std::array<QLabel*, Log_Channel_Count> lbl_Data_Color{};
    std::array<QLabel*, Log_Channel_Count> lbl_Data{};
    std::array<QLabel*, Log_Channel_Count> lbl_Data_Value{};
    QLabel* lbl_Time_Data = nullptr;
    QLabel* lbl_Time_Value = nullptr;
    Log_Command_Button* pic_Cursor = nullptr;
    Log_Command_Button* pic_ZoomIn = nullptr;
    Log_Command_Button* pic_ZoomOut = nullptr;
    Log_Command_Button* Pic_Load = nullptr;
    Log_Command_Button* pic_Save = nullptr;
    Log_Command_Button* pic_Go = nullptr;
    QWidget* pic_Graph_Back = nullptr;
    QLabel* pic_Title = nullptr; // the title bar; its text is the graph title
    QLabel* lbl_Footer = nullptr;
    std::array<QLabel*, Value_Axis_Label_Count> lbl_Val{};
    std::array<QLabel*, Time_Axis_Label_Count> lbl_Time{};
    QLabel* img_left = nullptr;
    QWidget* lbl_Graph_Focus = nullptr;
    Log_Graph_View* Pic_Graph = nullptr;
    cnt_Scroll* Scroll = nullptr;
    QLabel* lbl_Draw_Button = nullptr;

    // The six buttons from left to right.
    std::array<Log_Command_Button*, 6> Command_Buttons() const;

protected:
    void On_Load() override;
    void On_Unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frm_Log();
    void Build_Heading();
    void Build_Control_Panel();
    void Build_Graph_Area();
    void Connect_Buttons();
    void Fit_Small_Screen();

    // Opening and loading.
    void Show_No_Log_Message();
    // The invalid-file message with its reason; the log shown stays.
    void Refuse_Log(const QString& why);
    void Show_Log(Log_File_Data data, const QString& source);
    void Fill_Channel_List();
    void Init_Buttons();
    void Reset_Pointer_Modes();
    void Focus_Control_Panel();
    // The open or save dialog for a log file; empty when cancelled.
    QString Ask_Log_File_Name(bool save);

    // Drawing.
    std::vector<int> Selected_Channels() const;
    void Set_Graph_Title();
    void Set_Value_Axis();
    void Set_Time_Axis();
    void Show_Legend();
    void Hide_Legend();
    void Draw_Lines();
    // The channel whose samples the time axis and the read-out follow.
    int Time_Channel() const;

    // Pointer modes, zoom and keys.
    void Graph_Mouse_Down(double x);
    void Graph_Mouse_Move(double x);
    void Graph_Mouse_Up(double x);
    void Graph_Key_Down(int key);
    void Show_Cursor_Values(int32_t column);
    void Move_Band(double x);
    void Zoom_Out_Level();
    void After_Zoom();
    void Scroll_Change();
    void List_Click();

    // Buttons.
    void Button_Down(Log_Command_Button* button);
    void Button_Up(Log_Command_Button* button);
    void Button_Double_Click(Log_Command_Button* button);
    void Button_Focus_Gained(Log_Command_Button* button);
    void Button_Focus_Lost(Log_Command_Button* button);
    void Button_Key_Down(Log_Command_Button* button, int key);
    // Arms or disarms one graph mode; the other is always left disarmed.
    void Toggle_Mode(bool& mode, Log_Command_Button* own, bool& other_mode, Log_Command_Button* other);
    void Load_Command();
    void Save_Command();
    bool Armed(const Log_Command_Button* button) const;

    Log_Graph_Size graph_size_;
    // The channels (and full scales) of the last full redraw: scrolling and
    // the read-out keep to them until the next one.
    std::vector<Trace_Channel> drawn_channels_;
    bool graph_drag_active_ = false;
    double band_anchor_ = 0;
    bool hover_suppressed_ = false;
    // The log shown is a recording the recorder could not write.
    bool showing_unsaved_recording_ = false;
};
