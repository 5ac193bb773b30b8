#pragma once
// The constant tables built once at start-up.
#include <array>
#include <cstdint>
#include <QString>

// The baud rates in the order a scan tries them.
extern std::array<int32_t, 5> Baud_Rates;

struct Mode_Description {
    QString Name;
    QString Description; // lines separated by a line break
};

extern std::array<uint32_t, 18> Colour_Table; // &HBBGGRR colours
extern std::array<Mode_Description, 8> Trigger_Mode_Texts;
extern std::array<Mode_Description, 9> Output_Mode_Texts;

void Init_Tables(); // baud rates, page commands, cell commands
void Init_Baud_Rates();
void Init_Page_Commands();
void Init_Cell_Commands();
void Init_Colors();
void Init_Mode_Descriptions();
