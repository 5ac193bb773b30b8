/*
 * Keeps one frame's bytes in a string that is set to full length at the start and never resized,
 * so a text or frame can be taken at any moment. The setters overwrite bytes in place and return
 * the builder, so calls chain and the last write to a position wins. Named fields and single cells
 * go through Set_Byte and its range check, while the two page setters write directly and cap their
 * own length. No setter checks whether a value makes sense, so tests can build odd frames too.
 */
#include "support/frame_builder.h"

#include <cstring>

Frame_Builder::Frame_Builder() : bytes_(Frame_Length, '\0')
{
    bytes_[Frame_Byte::End_Marker] = End_Marker_Char;
}

Frame_Builder& Frame_Builder::Set_Byte(int position, uint8_t value)
{
    // Without this check a bad position would write outside the string; here it changes nothing
    // and the chain goes on.
    if (position >= 0 && position < Frame_Length)
        bytes_[static_cast<size_t>(position)] = static_cast<char>(value);
    return *this;
}

Frame_Builder& Frame_Builder::Set_Cell(int c, uint8_t value)
{
    // Tighter than the check in Set_Byte: position 64 is inside the frame but past the cells, so
    // without this a wrong cell number would overwrite another field.
    if (c >= 0 && c < Frame_Cells)
        Set_Byte(c, value);
    return *this;
}

Frame_Builder& Frame_Builder::Set_Cells_A(const std::string& bytes)
{
    // Stops at the shorter of the text and one page: 3 bytes change cells 0 to 2 and leave the
    // rest as they were, and a 33rd byte is dropped.
    for (size_t i = 0; i < bytes.size() && i < static_cast<size_t>(Page_Size); ++i)
        bytes_[i] = bytes[i];
    return *this;
}

Frame_Builder& Frame_Builder::Set_Cells_B(const std::string& bytes)
{
    // The same cap, shifted by one page: byte 0 lands in cell 32 and byte 31 in cell 63.
    for (size_t i = 0; i < bytes.size() && i < static_cast<size_t>(Page_Size); ++i)
        bytes_[Page_Size + i] = bytes[i];
    return *this;
}

Frame_Builder& Frame_Builder::Set_Load_Site(uint8_t v) { return Set_Byte(Frame_Byte::Load_Site, v); }
Frame_Builder& Frame_Builder::Set_Page_Echo(uint8_t v) { return Set_Byte(Frame_Byte::Page_Echo, v); }
Frame_Builder& Frame_Builder::Set_Rpm_Period_Hi(uint8_t v) { return Set_Byte(Frame_Byte::Rpm_Period_Hi, v); }
Frame_Builder& Frame_Builder::Set_Water_Temp_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Water_Temp_Raw, v); }
Frame_Builder& Frame_Builder::Set_Air_Temp_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Air_Temp_Raw, v); }
Frame_Builder& Frame_Builder::Set_Analog1_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Analog1_Raw, v); }
Frame_Builder& Frame_Builder::Set_Gear_Or_Rate(uint8_t v) { return Set_Byte(Frame_Byte::Gear_Or_Rate, v); }
Frame_Builder& Frame_Builder::Set_Switch_Inputs(uint8_t v) { return Set_Byte(Frame_Byte::Switch_Inputs, v); }
Frame_Builder& Frame_Builder::Set_Tps_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Tps_Raw, v); }
Frame_Builder& Frame_Builder::Set_Battery_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Battery_Raw, v); }
Frame_Builder& Frame_Builder::Set_Lambda_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Lambda_Raw, v); }
Frame_Builder& Frame_Builder::Set_Ignition_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Ignition_Raw, v); }
Frame_Builder& Frame_Builder::Set_Range_Mode(uint8_t v) { return Set_Byte(Frame_Byte::Range_Mode, v); }
Frame_Builder& Frame_Builder::Set_Rpm_Period_Lo(uint8_t v) { return Set_Byte(Frame_Byte::Rpm_Period_Lo, v); }
Frame_Builder& Frame_Builder::Set_Injection_Count(uint8_t v) { return Set_Byte(Frame_Byte::Injection_Count, v); }
Frame_Builder& Frame_Builder::Set_Map_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Map_Raw, v); }
Frame_Builder& Frame_Builder::Set_Cursor_Cell(uint8_t v) { return Set_Byte(Frame_Byte::Cursor_Cell, v); }
Frame_Builder& Frame_Builder::Set_Analog2_Raw(uint8_t v) { return Set_Byte(Frame_Byte::Analog2_Raw, v); }
Frame_Builder& Frame_Builder::Set_Inj_Multiplier(uint8_t v) { return Set_Byte(Frame_Byte::Inj_Multiplier, v); }
Frame_Builder& Frame_Builder::Set_Accel_Count(uint8_t v) { return Set_Byte(Frame_Byte::Accel_Count, v); }
Frame_Builder& Frame_Builder::Set_Chip_Code(uint8_t v) { return Set_Byte(Frame_Byte::Chip_Code, v); }
Frame_Builder& Frame_Builder::Set_End_Marker(uint8_t v) { return Set_Byte(Frame_Byte::End_Marker, v); }

Frame_Builder& Frame_Builder::Set_Rpm_Period(uint16_t count)
{
    // A count of 1000 (0x03E8) is stored as 3 in the high byte and 232 in the low byte.
    Set_Rpm_Period_Hi(static_cast<uint8_t>(count >> 8));
    return Set_Rpm_Period_Lo(static_cast<uint8_t>(count & 0xFF));
}

uint8_t Frame_Builder::Byte(int position) const
{
    if (position < 0 || position >= Frame_Length)
        return 0;
    return static_cast<uint8_t>(bytes_[static_cast<size_t>(position)]);
}

// May hold zero bytes, so use its size; reading it as a C string would stop at the first zero.
std::string Frame_Builder::Text() const { return bytes_; }

Ecu_Frame Frame_Builder::Frame() const
{
    Ecu_Frame frame{};
    // Copies the raw bytes, so the frame's layout must match the byte positions used here.
    std::memcpy(frame.Bytes(), bytes_.data(), Frame_Length);
    return frame;
}
