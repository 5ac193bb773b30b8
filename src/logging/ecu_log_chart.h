#pragma once
// The ECU log viewer's chart and navigation maths, free of any widget: which
// chart draws a channel and in which colour, the line segments of a channel's
// trace over the view, the zoom captions and the view's percentage, and the
// zoom, scroll and drag-selection steps that move the view.
#include <cstdint>
#include <vector>
#include <QString>

#include "logging/ecu_log_file.h"
#include "logging/ecu_log_readout.h"

enum class Ecu_Log_Chart : int { Top = 0, Middle = 1, Bottom = 2 };

// Chart units: 255 high on every chart (y grows downward); the top chart is
// 3,328 wide once a file has been read (3,300 before), the others 3,300.
constexpr double Ecu_Log_Chart_Height_Units = 255;
constexpr double Ecu_Log_Top_Width_Units = Ecu_Log_Size / 16.0;
constexpr double Ecu_Log_Chart_Width_Units = 3300;

Ecu_Log_Chart Chart_Of_Channel(int channel);
// 0xRRGGBB.
uint32_t Ecu_Log_Channel_Colour(int channel);

// One segment of a trace in chart units.
struct Ecu_Log_Segment {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The segments of a channel's trace over the view: frame k of the view spans
// x from k x zoom to (k + 1) x zoom. A point without a value (outside the log,
// or engine speed without cylinders) keeps the trace's last value, 0 at first.
std::vector<Ecu_Log_Segment> Ecu_Log_Trace(const Ecu_Log_Bytes& log, int channel, Ecu_Log_View view, int cylinders);

// "Zoom + 4", "Zoom - 4".
QString Zoom_In_Caption(int zoom);
QString Zoom_Out_Caption(int zoom);
// The view's middle as a percentage of the log: "50%" for the whole log.
QString View_Percent_Text(Ecu_Log_View view);
// The element the view ends at.
int64_t View_End(Ecu_Log_View view);

// The zoom and start of the view with the one saved pair that Zoom - restores.
struct Ecu_Log_Zoom_State {
    int16_t Zoom = 1;
    int32_t Start = 0;
    int16_t Saved_Zoom = 0;
    int32_t Saved_Start = 0;
};

// Saves the pair, then doubles zoom and start together (up to 16,384).
void Zoom_In_Step(Ecu_Log_Zoom_State& state);
// Restores the saved pair, then halves it for the next step out.
void Zoom_Out_Step(Ecu_Log_Zoom_State& state);
// Each scroll step is ten frames, at any zoom.
int32_t Scroll_Start(int value);
// The frame position under the pointer's x on the top chart (the drag selection).
int32_t Frame_Under_Pointer(int pointer, Ecu_Log_View view);
// Press and release frames of a drag: the selected frames fill the chart. False
// (nothing changed) when the release is at or left of the press.
bool Drag_Zoom(int32_t press_frame, int32_t release_frame, Ecu_Log_Zoom_State& state);
