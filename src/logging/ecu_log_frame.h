#pragma once
// The 16-byte frames of the uploaded ECU log: where they lie in the log's
// bytes, what each channel means, the header frames that carry the log's
// settings, and the text of every channel as the viewer shows it.
#include <array>
#include <cstdint>
#include <optional>
#include <QString>

#include "logging/ecu_log_file.h"

constexpr int Ecu_Log_Frame_Size = 16;
constexpr int Ecu_Log_Channel_Count = 16;
// Frames 0 to 3,328; the last has only its channel 0 inside the log.
constexpr int Ecu_Log_Frame_Count = Ecu_Log_Size / Ecu_Log_Frame_Size + 1;

enum Ecu_Log_Channel : int {
    Load_Site_Channel = 0,
    Gear_Selected_Channel = 1, // 255 marks a header frame
    Period_Hi_Channel = 2,
    Period_Lo_Channel = 3,
    Water_Temp_Channel = 4,
    Air_Temp_Channel = 5,
    Analog1_Temp_Channel = 6,
    Digital_Inputs_Channel = 7,
    Tps_Channel = 8,
    Voltage_Channel = 9,
    Lambda_Channel = 10,
    Map_Sensor_Channel = 11,
    Analog2_Temp_Channel = 12,
    Rpm_Hex_Channel = 13, // the count of 180 degrees for channels 14 and 15
    Gear_Dwn_Channel = 14,
    Gear_Up_Channel = 15,
};

// One frame: channel c is log element Position + c. A channel outside the
// log has no byte; nothing past the end (or before the start) is ever read.
struct Ecu_Log_Frame {
    int64_t Position = 0;
    std::array<std::optional<uint8_t>, Ecu_Log_Channel_Count> Channel{};

    // A frame whose channel 1 is 255; one whose channel 1 lies outside is none.
    bool Is_Header() const { return Channel[Gear_Selected_Channel] == 255; }
};

// The frame at a position (a multiple of 16 as the viewer uses them; any
// position is read safely).
Ecu_Log_Frame Ecu_Log_Frame_At(const Ecu_Log_Bytes& log, int64_t position);

// The settings that a header frame carries in its channels 2 to 8.
struct Ecu_Log_Header {
    uint8_t Cylinders = 0;
    uint8_t Lambda = 0;
    uint8_t Map_Type = 0;
    uint8_t Log_Hz = 0;
    uint8_t Mode = 0;
    uint8_t Gears = 0;
    uint8_t Log_Index = 0;
};

// Null when the frame is no header frame.
std::optional<Ecu_Log_Header> Ecu_Log_Header_Of(const Ecu_Log_Frame& frame);

// Captions of the seven header buttons, by the channel (2 to 8) that fills
// them: "CYL" ... "LOG I" until a header frame is read out, then "CYL 4" ...
// "INDEX 3". Empty for any other channel.
QString Header_Caption_At_Load(int channel);
QString Header_Caption(int channel, uint8_t b);

// Channel texts, each for a channel's byte b.
QString Angle_Text(uint8_t b);         // channels 0 and 1: 255 is 180 degrees, "180°"
QString Temperature_Text(uint8_t b);   // channels 4, 5, 6, 12: "103°c" for 0
QString Tps_Text(uint8_t b);           // channel 8: "100 %"
QString Voltage_Text(uint8_t b);       // channel 9: "16.61"
QString Lambda_Text(uint8_t b);        // channel 10: "18.8 AFR"
QString Map_Pressure_Text(uint8_t b);  // channel 11: "-1 kPa" to "1.7 kPa"
QString Input_Bit_Text(uint8_t b, int bit); // channel 7, bits 0 to 3: "1" or "0"
// Channels 14 and 15, measured against channel 13 as 180 degrees: "90 °".
// Null when channel 13 is 0.
std::optional<QString> Cam_Angle_Text(uint8_t b, uint8_t b13);

// Engine speed from the period bytes (the high byte counts 255): null for no
// cylinders. The read-out shows it as Number_Text.
std::optional<double> Ecu_Log_Engine_Speed(uint8_t hi, uint8_t lo, int cylinders);

// The value of a chart point: the channel's byte as the chart scales it (the
// point is drawn at 255 minus it; channel 3 at 255 minus twice it). For
// channel 3 the element is the period's low byte and the one before it the
// high byte. Null when an element lies outside the log or there are no
// cylinders: the trace then keeps its last value.
std::optional<int> Ecu_Log_Chart_Value(const Ecu_Log_Bytes& log, int channel, int64_t element, int cylinders);
