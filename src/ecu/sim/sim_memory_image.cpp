// The image the simulated ECU starts from: a fuel chip's 32 blocks of 64
// bytes (fuel row, then ignition row; configuration in the last block) and
// the frame bytes that no command changes.
#include <algorithm>
#include <cstring>

#include "ecu/sim/port_sim.h"

namespace {

using Block = std::array<uint8_t, 64>;

// Cells 9 to 26 of every map block's fuel row. With 9 start cells before them and 5 fixed cells
// after, the row comes to 32.
constexpr uint8_t Fuel_Mid[18] = {37, 40, 45, 47, 49, 51, 53, 55, 57,
                                  59, 61, 63, 65, 67, 69, 72, 74, 76};
constexpr uint8_t Fuel_Start_0[9] = {24, 24, 24, 24, 24, 24, 26, 29, 33};
constexpr uint8_t Fuel_Start_1_3[9] = {24, 24, 24, 24, 24, 24, 26, 29, 34};
constexpr uint8_t Fuel_Start_4_26[9] = {22, 24, 26, 28, 28, 28, 28, 29, 34};
constexpr uint8_t Ignition_Fall[8] = {200, 194, 189, 183, 178, 172, 166, 161};
constexpr uint8_t Ignition_Level_0_3[4] = {155, 154, 157, 143}; // cells 42-63 of blocks 0-3

constexpr uint8_t Block_27_Low[32] = {7,   4,   82,  4,   128, 23,  29,  60,  2,   68, 6,
                                      1,   120, 4,   85,  90,  37,  102, 89,  109, 30, 112,
                                      113, 1,   119, 121, 124, 128, 3,   133, 133, 134};
constexpr uint8_t Block_27_High[16] = {4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
constexpr uint8_t Block_29_Rise[9] = {8, 20, 37, 89, 129, 158, 178, 220, 249};
constexpr uint8_t Block_30_Start[5] = {5, 9, 11, 17, 26};
constexpr uint8_t Block_30_Rise[16] = {31, 39, 43, 56, 71, 83, 94, 105,
                                       118, 131, 140, 151, 163, 172, 186, 201};
constexpr uint8_t Block_30_Fall[14] = {38, 36, 33, 31, 27, 25, 21, 18, 15, 10, 7, 6, 3, 1};

constexpr uint8_t Configuration[64] = {
    4,   4, 72, 2,  245, 37, 77, 0,  5,  1,  2,  1,  1,  3,  255, 0,
    37,  1, 89, 16, 30,  1,  210, 1, 5,  21, 52, 64, 2,  6,  91,  1,
    255, 1, 1,  78, 1,   0,  0,  1,  1,  1,  1,  0,  8,  1,  1,   43,
    0,   0, 0,  0,  13,  19, 25, 27, 29, 30, 32, 32, 36, 38, 38,  40};

// N comes from the array's own length, so the caller names only the first cell. Nothing checks the
// end here: first + N must not exceed 64.
template <size_t N>
void Put(Block& block, int first, const uint8_t (&values)[N])
{
    std::copy(values, values + N, block.begin() + first);
}

// Both ends are included, hence the + 1: Fill(b, 27, 31, 78) sets five cells.
void Fill(Block& block, int first, int last, uint8_t value)
{
    std::fill(block.begin() + first, block.begin() + last + 1, value);
}

// k picks the fuel row's first nine cells and the whole ignition row; the rest of the fuel row is
// the same for every k. The three start tables must keep one length, or the choice between them no
// longer reaches Put as an array.
Block Map_Block(int k)
{
    Block b{};
    // Fuel row: cells 0-31.
    Put(b, 0, k == 0 ? Fuel_Start_0 : k <= 3 ? Fuel_Start_1_3 : Fuel_Start_4_26);
    Put(b, 9, Fuel_Mid);
    Fill(b, 27, 31, 78);

    // Ignition row: cells 32-63.
    if (k <= 3) {
        Put(b, 32, Ignition_Fall);
        Fill(b, 40, 41, 155);
        // The branch keeps k within the four levels. Block 2, for one, falls from 200 to 161,
        // holds 155 for two cells, then 157 to its end.
        Fill(b, 42, 63, Ignition_Level_0_3[k]);
    } else if (k == 4) {
        Fill(b, 32, 63, 131);
    } else if (k <= 11) {
        Fill(b, 32, 63, 111);
    } else if (k == 12) {
        Fill(b, 32, 63, 63);
    } else {
        Fill(b, 32, 63, 63);
        // Overwrites five of the cells just filled, so it must come second: 63 up to cell 34, 111
        // in 35 to 39, 63 again from 40.
        Fill(b, 35, 39, 111);
    }
    return b;
}

Block Table_Block(int k)
{
    // Cells that no case writes stay 0: cell 63 of block 27, 32 to 63 of block 28, 0 to 48 of
    // block 29, 46 to 63 of block 30.
    Block b{};
    switch (k) {
    case 27:
        Put(b, 0, Block_27_Low);
        Put(b, 32, Block_27_High);
        Fill(b, 48, 50, 22);
        Fill(b, 51, 58, 23);
        Fill(b, 59, 62, 24);
        break;
    case 28:
        Fill(b, 0, 31, 77);
        break;
    case 29:
        Put(b, 49, Block_29_Rise);
        Fill(b, 58, 63, 255);
        break;
    case 30:
        Put(b, 0, Block_30_Start);
        Fill(b, 5, 15, 27);
        Put(b, 16, Block_30_Rise);
        Put(b, 32, Block_30_Fall);
        break;
    // Any k but 27 to 30 ends here, so Sim_Last_Map_Page must be at least 26 for the configuration
    // to land in block 31 alone.
    default:
        Put(b, 0, Configuration);
        break;
    }
    return b;
}

} // namespace

void cPortSim::Init_Sim_Data()
{
    for (int k = 0; k < 32; ++k) {
        const Block b = k <= Sim_Last_Map_Page ? Map_Block(k) : Table_Block(k);
        // Block 31 fills bytes 1984 to 2047, so Sim_Memory must hold at least 2048.
        std::memcpy(Sim_Memory.data() + 64 * k, b.data(), b.size());
    }

    Ecu_Frame& f = Sim_Frame;
    f.Load_Site = 0;
    f.Rpm_Period_Hi = 1;
    f.Water_Temp_Raw = 1;
    f.Air_Temp_Raw = 1;
    f.Analog1_Raw = 1;
    f.Gear_Or_Rate = 1;
    f.Tps_Raw = 1;
    f.Battery_Raw = 1;
    f.Ignition_Raw = 1;
    // The character, not the number 0: One_Row_Steps compares a frame's range mode with the same
    // character.
    f.Range_Mode = '0';
    f.Rpm_Period_Lo = 1;
    f.Injection_Count = 1;
    f.Map_Raw = 1;
    f.Cursor_Cell = 0;
    f.Analog2_Raw = 1;
    f.Inj_Multiplier = 3;
    f.Chip_Code = 1;
    f.End_Marker = static_cast<uint8_t>(End_Marker_Char);
}
