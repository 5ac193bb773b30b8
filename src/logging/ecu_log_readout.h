#pragma once
// The ECU log viewer's three cursor read-outs as plain data: which frames lie
// under a cursor line, their times and the time differences between the
// cursors, and every text the viewer's labels and captions show. The viewer
// copies these texts into its widgets after each handled mouse move.
#include <array>
#include <cstdint>
#include <vector>
#include <QString>

#include "logging/ecu_log_file.h"

// T1 on the top chart (all channels and the header captions), T2 on the
// middle chart (the temperatures), T3 on the bottom chart (load site, gear and
// the two gear or cam bytes).
enum class Ecu_Log_Cursor : int { T1 = 0, T2 = 1, T3 = 2 };

// The part of the log the charts show: chart units per frame (taken as at
// least 1) and the position of the first frame drawn.
struct Ecu_Log_View {
    int Zoom = 1;
    int64_t Start = 0;
};

// The frame positions under a line at chart x, in the order they are read
// out: every frame whose columns, widened by one unit each side, hold x.
std::vector<int64_t> Frames_Under_Line(double x, Ecu_Log_View view);

// A frame's time: "5.33 Seconds" and 5,333 ms for position 1,600.
QString Ecu_Log_Time_Text(int64_t position);
int32_t Ecu_Log_Time_Ms(int64_t position);

// "T1 - T2 160 mS": the later cursor's time less the earlier's.
QString Cursor_Difference_Text(const char* pair, int64_t from_ms, int64_t to_ms);

// The viewer's Ch1_Data labels: 0 to 15 by channel (7 unused) and 18 to 21
// for the four input bits of channel 7.
constexpr int Ecu_Log_Value_Label_Count = 22;
constexpr int First_Input_Bit_Label = 18;

struct Ecu_Log_Readout {
    Ecu_Log_Readout();

    // The viewer's own cylinder count for engine speed: a header frame's CYL
    // sets it, and a mouse move replaces 0 by 8. The shared setup is untouched.
    int Cylinder_Count = 0;

    std::array<QString, Ecu_Log_Value_Label_Count> Value_Text; // Ch1_Data(i)
    QString Rpm_Text;                                          // lbl_Rpm
    // Header buttons by the channel that fills them (2 "CYL" to 8 "LOG I").
    std::array<QString, 16> Header_Caption;
    // Channel caption buttons by channel; 2 and 3 have none.
    std::array<QString, 16> Channel_Caption;
    bool Cam_Captions = false;

    std::array<int32_t, 3> Time_Ms{};      // var_time1 to var_time3
    std::array<QString, 3> Time_Text;      // lbl_Time, lbl_Time1, lbl_Time2
    std::array<QString, 3> Difference_Text; // Label9 (T1-T2), Label10 (T1-T3), Label11 (T2-T3)
    QString Pointer_Text = QStringLiteral("0 - 0"); // lbl_Pointer
    int16_t Pointer = 0;

    // At the start of every mouse move over a chart.
    void Begin_Move();
    // The mouse position: lbl_Pointer and Pointer (kept when x does not fit).
    void Pointer_Step(double x, double y);
    // Reads out the frames under the cursor's line at x. With time_only (the
    // top chart during a zoom drag) the time step writes only the time label,
    // not the cursor's time or the differences; the values are still read out.
    void Read_Out(Ecu_Log_Cursor cursor, const Ecu_Log_Bytes& log, double x, Ecu_Log_View view,
                  bool time_only = false);

private:
    void Time_Step(Ecu_Log_Cursor cursor, int64_t position, bool time_only);
    // Returns the cam mark the frame leaves.
    bool Show_Log_Frame(Ecu_Log_Cursor cursor, const Ecu_Log_Bytes& log, int64_t position);
    void Show_Channel(int channel, uint8_t b, uint8_t b13);
    bool Cam_Mark() const;
};
