#pragma once
// The 86-byte status frame the ECU streams without pause, kept byte for byte
// as received, and the command tables that select a page or a cell.
#include <array>
#include <cstdint>
#include <string>

constexpr int Frame_Length = 86;
constexpr int Short_Frame_Length = 51; // the variant with 51-byte frames
constexpr int Chip_Size = 2048;        // bytes of one chip: 64 pages of 32 cells
constexpr int Page_Size = 32;
constexpr int Page_Count = 64;
constexpr int Config_Page = 62;        // the configuration page: its page number and its Page_Echo
constexpr int Frame_Cells = 64;        // the two shown pages
constexpr char End_Marker_Char = 'T';

// Chip codes as the frame reports them.
constexpr int Chip_Trig = 10;
constexpr int Chip_Fuel = 30;
constexpr int Chip_Aux = 40;
constexpr int Chip_Single_A = 50;
constexpr int Chip_Single_B = 60;
// The chip codes that show a fuel chip (the three-chip ECU's and the single-chip ECUs').
constexpr bool Is_Fuel_Chip_Code(int chip) { return chip == Chip_Fuel || chip == Chip_Single_A || chip == Chip_Single_B; }

struct Ecu_Frame {
    uint8_t Cells_A[32];     // 0-31: page n
    uint8_t Cells_B[32];     // 32-63: page n + 1
    uint8_t Load_Site;       // 64
    uint8_t Page_Echo;       // 65
    uint8_t Rpm_Period_Hi;   // 66
    uint8_t Water_Temp_Raw;  // 67
    uint8_t Air_Temp_Raw;    // 68
    uint8_t Analog1_Raw;     // 69
    uint8_t Gear_Or_Rate;    // 70
    uint8_t Switch_Inputs;   // 71
    uint8_t Tps_Raw;         // 72
    uint8_t Battery_Raw;     // 73
    uint8_t Lambda_Raw;      // 74
    uint8_t Ignition_Raw;    // 75
    uint8_t Range_Mode;      // 76: '0', '1' or '2'
    uint8_t Rpm_Period_Lo;   // 77
    uint8_t Injection_Count; // 78
    uint8_t Map_Raw;         // 79
    uint8_t Cursor_Cell;     // 80
    uint8_t Analog2_Raw;     // 81
    uint8_t Inj_Multiplier;  // 82
    uint8_t Accel_Count;     // 83
    uint8_t Chip_Code;       // 84
    uint8_t End_Marker;      // 85: 'T'

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    // Cell c (0-63) of the two shown pages; c must already be in range.
    uint8_t Cell(int c) const { return c < 32 ? Cells_A[c] : Cells_B[c - 32]; }
};
static_assert(sizeof(Ecu_Frame) == Frame_Length, "the frame record is exactly 86 bytes");

// Byte positions of the fields, for code that builds or inspects frame texts.
namespace Frame_Byte {
constexpr int Load_Site = 64, Page_Echo = 65, Rpm_Period_Hi = 66, Water_Temp_Raw = 67,
              Air_Temp_Raw = 68, Analog1_Raw = 69, Gear_Or_Rate = 70, Switch_Inputs = 71,
              Tps_Raw = 72, Battery_Raw = 73, Lambda_Raw = 74, Ignition_Raw = 75,
              Range_Mode = 76, Rpm_Period_Lo = 77, Injection_Count = 78, Map_Raw = 79,
              Cursor_Cell = 80, Analog2_Raw = 81, Inj_Multiplier = 82, Accel_Count = 83,
              Chip_Code = 84, End_Marker = 85;
}

// Whether a received text has the end marker at a 1-based position; a text
// too short has none there.
inline bool End_Marker_At(const std::string& text, size_t position)
{
    return position >= 1 && text.size() >= position && text[position - 1] == End_Marker_Char;
}

// The one shared copy of the last frame; all zero until the first frame.
extern Ecu_Frame Live_Frame;

// 65 one-byte commands each: page n is byte 97 + n, cell n is byte n (n = 0-64).
constexpr int Command_Table_Size = 65;
inline const std::array<std::string, Command_Table_Size> Page_Command_Table = [] {
    std::array<std::string, Command_Table_Size> table;
    for (int n = 0; n < Command_Table_Size; ++n)
        table[static_cast<size_t>(n)] = std::string(1, static_cast<char>(97 + n));
    return table;
}();
inline const std::array<std::string, Command_Table_Size> Cell_Command_Table = [] {
    std::array<std::string, Command_Table_Size> table;
    for (int n = 0; n < Command_Table_Size; ++n)
        table[static_cast<size_t>(n)] = std::string(1, static_cast<char>(n));
    return table;
}();

// Copies an 86-character text into Live_Frame; any other length (a read that
// gave no frame) is refused and leaves it as it was.
bool Process_Frame(const std::string& text);
// Frames copied into Live_Frame since the program started.
uint64_t Frames_Entered();
// Process_Frame, then the load column is clamped to 31 and the cursor to 63.
bool Process_Frame_Clamped(const std::string& text);
void Clamp_Cursor();
