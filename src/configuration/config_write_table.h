#pragma once
// What a configuration write sends for the chip in use: the items in byte
// order, each with the editor whose raw value it writes and the name the
// progress display shows for it.
#include <optional>
#include <QString>
#include <vector>

struct Config_Write_Item {
    int Byte = 0;
    // The editor written; empty on the trig and aux chips, whose tab has one
    // editor for each byte.
    QString Editor;
    QString Name;
};

// The values that decide, at the moment of writing, which of two editors of
// one byte is written (bytes 16, 44 and 45 of the fuel chip).
struct Config_Write_Choices {
    int Primary_Input = 0;
    int Gpo3_Mode_Raw = 0;
    // Byte 45's anti-lag retard editor and what the ECU holds in byte 45 now.
    int Anti_Deg_Raw = 0;
    int Gpo3_Stored = 0;
};

// The table of the chip code in the frame: trig (10), aux (40) or fuel (30,
// 50, 60). Nothing for any other code: there is nothing it may write.
std::optional<std::vector<Config_Write_Item>> Config_Write_Table(int chip_code, const Config_Write_Choices& choices);

// The percentage shown while byte `byte` is written: of 63 for every chip.
int Config_Write_Percent(int byte);
