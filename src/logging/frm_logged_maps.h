#pragma once
// The viewer of an uploaded ECU log: three strip charts of the log's frames,
// a cursor on each that reads out the frame under it, zoom, scrolling and a
// drag selection on the top chart. It keeps a cylinder count of its own for
// engine speed: the shared setup is never written.
#include <array>
#include <cstdint>
#include <QString>

#include "core/program_window.h"
#include "logging/ecu_log_chart.h"
#include "logging/ecu_log_file.h"
#include "logging/ecu_log_readout.h"

class QCheckBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;
class QScrollBar;
class Ecu_Log_Chart_View;

class frm_Logged_Maps : public Program_Window {
    Q_OBJECT
public:
    static frm_Logged_Maps& Instance();

    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool Refresh_Only = false) override;
    void Process_Link_Data() override;

    // The file chosen last, handed on in the link that opened the viewer.
    const QString& Log_Path() const { return log_path_; }
    // Reads the chosen file and shows it from the start at
    // zoom 1. A file that cannot be shown is told to the user and leaves empty
    // charts, never the previous log.
    void Read_Ecu_Log_File();
    void Scroll_To(int value);
    void Redraw_Graphs();
    void Zoom_Plus();
    void Zoom_Minus();

    bool Has_Log() const { return has_log_; }
    const Ecu_Log_Readout& Readout() const { return readout_; }

    // The view.
    int16_t var_Zoom = 1;
    int32_t var_Zoom_Start = 0;
    int32_t var_Zoom_End = 0;
    int32_t var_Zoom_Start1 = 0;
    int32_t var_Zoom_End1 = 0;
    int16_t var_Zoom2 = 0;
    int32_t var_Zoom_Start2 = 0;
    bool Zoom_En = false;

    // Controls.
    Ecu_Log_Chart_View* Pic_Graph = nullptr;  // top: T1
    Ecu_Log_Chart_View* Pic_Graph1 = nullptr; // middle: T2
    Ecu_Log_Chart_View* Pic_Graph2 = nullptr; // bottom: T3
    QScrollBar* Scroll = nullptr;
    QScrollBar* Scroll1 = nullptr;
    QScrollBar* Scroll2 = nullptr;
    QPushButton* Zoom_In = nullptr;
    QPushButton* Zoom_Out = nullptr;
    QLabel* lbl_pers = nullptr;
    // Header buttons by the channel (2 to 8) that fills them: Command1 "CYL",
    // Command5 "LAMBDA", Command6 "MAP TYPE", Command7 "LOG Hz", Command8
    // "MODE", Command9 "GEARS", Command10 "LOG I".
    std::array<QPushButton*, 16> Header_Button{};
    QPushButton* Command1 = nullptr;
    std::array<QCheckBox*, 16> Draw_Check{};
    // Channel caption buttons by channel (none for 2 and 3).
    std::array<QPushButton*, 16> Channel_Button{};
    std::array<QLabel*, Ecu_Log_Value_Label_Count> Ch1_Data{};
    QLabel* lbl_Rpm = nullptr;
    QLabel* lbl_Time = nullptr;
    QLabel* lbl_Pointer = nullptr;
    QLabel* lbl_Time1 = nullptr;
    QLabel* lbl_Time2 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;

protected:
    void On_Load() override;
    void On_Unload() override;
    void On_Activated() override { Form_Activate(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    frm_Logged_Maps();
    void Build_Layout();
    void Connect_Controls();

    // The activation steps (also for "Run", "LReset" and "CFReset").
    void Form_Activate();
    void Activate_Viewer();
    void Draw_Channels();
    Ecu_Log_View View() const { return {var_Zoom, var_Zoom_Start}; }
    Ecu_Log_Zoom_State Zoom_State() const;
    void Set_Zoom_State(const Ecu_Log_Zoom_State& state);
    // The controls as a newly opened window shows them.
    void Reset_Look();
    // Copies the read-out's texts into the labels and captions.
    void Show_Readout();

    // Mouse handling of the three charts.
    void Top_Down();
    void Top_Up();
    void Top_Move(double x, double y);
    void Lower_Down();
    void Lower_Up();
    void Lower_Move(Ecu_Log_Cursor cursor, Ecu_Log_Chart_View* chart, double x, double y);
    void Walk(Ecu_Log_Cursor cursor, double x, bool time_only = false);

    QString log_path_;
    Ecu_Log_Bytes log_{};
    bool has_log_ = false;
    QString shown_path_;   // the file last read, whether or not it could be shown
    QString refused_path_; // told once until chosen again, so activations do not repeat it
    Ecu_Log_Readout readout_;

    bool Redraw_Pending = false;
    bool Keys_Enabled = false;
    bool Mouse_Held = false;
    bool Zoom_Drag = false;
    int16_t Drag_Phase = 0;

    bool activating_ = false;
};
