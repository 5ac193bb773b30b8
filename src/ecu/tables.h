#pragma once
// The constant tables: the baud rates in scan order, the colours and the
// texts of the trigger and output modes.
#include <array>
#include <cstdint>
#include <QString>

// The baud rates in the order a scan tries them.
inline constexpr std::array<int32_t, 5> Baud_Rates{115200, 19200, 57600, 38400, 230400};

struct Mode_Description {
    QString Name;
    QString Description; // lines separated by a line break
};

extern const std::array<uint32_t, 18> Colour_Table; // &HBBGGRR colours
extern const std::array<Mode_Description, 8> Trigger_Mode_Texts;
extern const std::array<Mode_Description, 9> Output_Mode_Texts;
