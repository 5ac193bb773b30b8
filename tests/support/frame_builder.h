#pragma once
// Builds the 86-byte frame text the ECU streams, field by field, for tests
// that feed frames to the program or compare what a device sent.
#include <cstdint>
#include <string>

#include "ecu/ecu_frame.h"

class Frame_Builder {
public:
    // All bytes 0 except the end marker "T".
    Frame_Builder();

    // Cell c (0-63) of the two shown pages; other cells are ignored.
    Frame_Builder& Set_Cell(int c, uint8_t value);
    // Up to 32 bytes from the start of page n (A) or page n + 1 (B).
    Frame_Builder& Set_Cells_A(const std::string& bytes);
    Frame_Builder& Set_Cells_B(const std::string& bytes);
    // Any byte by position (0-85); other positions are ignored.
    Frame_Builder& Set_Byte(int position, uint8_t value);

    Frame_Builder& Set_Load_Site(uint8_t value);
    Frame_Builder& Set_Page_Echo(uint8_t value);
    Frame_Builder& Set_Rpm_Period_Hi(uint8_t value);
    Frame_Builder& Set_Water_Temp_Raw(uint8_t value);
    Frame_Builder& Set_Air_Temp_Raw(uint8_t value);
    Frame_Builder& Set_Analog1_Raw(uint8_t value);
    Frame_Builder& Set_Gear_Or_Rate(uint8_t value);
    Frame_Builder& Set_Switch_Inputs(uint8_t value);
    Frame_Builder& Set_Tps_Raw(uint8_t value);
    Frame_Builder& Set_Battery_Raw(uint8_t value);
    Frame_Builder& Set_Lambda_Raw(uint8_t value);
    Frame_Builder& Set_Ignition_Raw(uint8_t value);
    Frame_Builder& Set_Range_Mode(uint8_t value); // the character '0', '1' or '2'
    Frame_Builder& Set_Rpm_Period_Lo(uint8_t value);
    Frame_Builder& Set_Injection_Count(uint8_t value);
    Frame_Builder& Set_Map_Raw(uint8_t value);
    Frame_Builder& Set_Cursor_Cell(uint8_t value);
    Frame_Builder& Set_Analog2_Raw(uint8_t value);
    Frame_Builder& Set_Inj_Multiplier(uint8_t value);
    Frame_Builder& Set_Accel_Count(uint8_t value);
    Frame_Builder& Set_Chip_Code(uint8_t value);
    Frame_Builder& Set_End_Marker(uint8_t value);
    // The engine period as one 16-bit count (high byte 66, low byte 77).
    Frame_Builder& Set_Rpm_Period(uint16_t count);

    uint8_t Byte(int position) const; // 0 outside 0-85
    std::string Text() const;         // exactly 86 bytes
    Ecu_Frame Frame() const;

private:
    std::string bytes_;
};
