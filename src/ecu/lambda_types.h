#pragma once
// The built-in lambda (oxygen) sensor types: for each, the air-fuel ratio that
// every value of the frame's lambda byte stands for.
#include <array>
#include <cstdint>
#include <QString>

constexpr int Lambda_Table_Size = 256;

struct Lambda_Type {
    QString Lambda_Name;   // shown in the configuration screen's list
    QString Lambda_Abbr;   // short name, shown nowhere
    int32_t Lambda_Index = 0; // 1-5; 0 in an empty record
    int32_t Lambda_Last = 0;  // last valid entry of Lambda_Afr; lookups clamp to it
    bool Lambda_Inverted = false; // the ratio rises with the sensor byte
    int16_t Lambda_Spare = 0;
    std::array<float, Lambda_Table_Size> Lambda_Afr{}; // entries above Lambda_Last are 0
};

constexpr int Built_In_Lambda_Types = 5;

constexpr int32_t Lambda_Type_Count = Built_In_Lambda_Types;
using Lambda_Type_Table = std::array<Lambda_Type, Built_In_Lambda_Types + 1>;

// Positions 1-5 hold the built-in types (position equals Lambda_Index);
// position 0 stays empty.
extern const Lambda_Type_Table Lambda_Types;

// The type the ECU's configuration names (or the configuration screen's
// choice); empty (all zero) while none is known.
extern Lambda_Type Current_Lambda;

// The fuel chip's configuration byte that names the lambda sensor type; 0
// names none.
constexpr int Lambda_Type_Config_Byte = 41;

// A copy of the type with this index in the table (the later one should two
// share it); an empty record for any other index.
Lambda_Type Get_Lambda_Type(int32_t index, const Lambda_Type_Table& table = Lambda_Types);

// The type with this index, or nullptr; the lookup of Get_Lambda_Type
// without the copy.
const Lambda_Type* Find_Lambda_Type(int32_t index, const Lambda_Type_Table& table = Lambda_Types);

// Current_Lambda := the type a configuration byte names; empty for 0 or a
// value no type has.
void Take_Lambda_Type(uint8_t setting);
