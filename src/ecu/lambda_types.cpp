/*
 * Builds, once at program start, the table that turns a sensor byte into an air-fuel ratio for
 * each built-in lambda sensor. Three sensors copy measured curves and two linear ones are
 * computed, all into records of the same shape. The lookups then search that table by index, and
 * the type chosen from the ECU's setting byte is copied into one shared record, which stays as it
 * is until the next choice.
 */
#include "ecu/lambda_types.h"

#include <algorithm>
#include <iterator>

#include "ecu/conversions.h"
#include "platform/numeric.h"

Lambda_Type Current_Lambda{};

namespace {

// Narrow band, 0-1 V.
constexpr float Table_A[] = {
    30.0001f, 18.7425f, 16.3905f, 15.3615f, 15.0381f, 14.9205f, 14.8617f, 14.8029f, 14.77277f, 14.77002f,
    14.76728f, 14.76453f, 14.76178f, 14.75904f, 14.75629f, 14.75355f, 14.7508f, 14.74805f, 14.74531f, 14.74256f,
    14.73982f, 14.73707f, 14.73432f, 14.73158f, 14.72883f, 14.72609f, 14.72334f, 14.72059f, 14.71785f, 14.7151f,
    14.71236f, 14.7103f, 14.70755f, 14.70481f, 14.70206f, 14.69265f, 14.6706f, 14.6412f, 14.59976f, 14.54631f,
    14.49286f, 14.259f, 13.965f, 13.4505f, 12.789f, 10.437f, 1.0f};

// LSU4 on a 0-1 V output. The rise from 14 to 14.35 at 29-30 is the sensor's own.
constexpr float Table_B[] = {
    30.1f, 30.1f, 30.1f, 30.1f, 30.1f, 18.1f, 17.2f, 16.0f, 15.4f, 15.2f,
    15.0f, 14.8f, 14.79f, 14.78f, 14.77f, 14.76f, 14.75f, 14.74f, 14.73f, 14.72f,
    14.6f, 14.57f, 14.55f, 14.52f, 14.47f, 14.45f, 14.42f, 14.4f, 14.2f, 14.0f,
    14.35f, 14.3f, 14.2f, 14.1f, 13.9f, 13.7f, 13.5f, 13.3f, 13.0f, 12.5f,
    12.1f, 11.6f, 11.1f, 10.7f, 10.4f, 10.0f, 9.5f, 9.1f, 8.0f, 6.0f,
    4.0f, 2.0f};

// LSU4 on a 0-2 V output.
constexpr float Table_C[] = {
    30.1f, 18.0f, 17.7f, 16.8f, 16.2f, 15.8f, 15.5f, 15.2f, 14.9f, 14.86f,
    14.83f, 14.8f, 14.78f, 14.76f, 14.74f, 14.72f, 14.7f, 14.7f, 14.69f, 14.68f,
    14.67f, 14.67f, 14.67f, 14.67f, 14.66f, 14.65f, 14.64f, 14.63f, 14.62f, 14.62f,
    14.6f, 14.6f, 14.6f, 14.57f, 14.55f, 14.52f, 14.47f, 14.46f, 14.45f, 14.44f,
    14.43f, 14.42f, 14.4f, 14.3f, 14.3f, 14.3f, 14.2f, 14.2f, 14.2f, 14.1f,
    14.1f, 14.0f, 14.0f, 13.95f, 13.9f, 13.8f, 13.7f, 13.5f, 13.3f, 13.1f,
    12.9f, 12.6f, 12.3f, 12.0f, 11.7f, 11.4f, 11.1f, 10.7f, 10.3f, 10.0f,
    9.8f, 9.6f, 9.4f, 9.2f, 9.0f, 8.8f, 8.6f, 8.4f, 8.2f, 8.0f,
    7.5f, 7.0f, 6.4f};

Lambda_Type Make_Type(int32_t index, const char* name, const char* abbr, bool inverted, int16_t spare)
{
    Lambda_Type type;
    type.Lambda_Name = QString::fromLatin1(name);
    type.Lambda_Abbr = QString::fromLatin1(abbr);
    type.Lambda_Index = index;
    type.Lambda_Inverted = inverted;
    type.Lambda_Spare = spare;
    return type;
}

// N is deduced from the array, so the last valid entry follows the table's length: 47 values give
// 46. Entries past it keep the zeros the record was created with.
template <std::size_t N>
void Fill_From_Table(Lambda_Type& type, const float (&values)[N])
{
    static_assert(N <= Lambda_Table_Size);
    type.Lambda_Last = static_cast<int32_t>(N) - 1;
    std::copy(std::begin(values), std::end(values), type.Lambda_Afr.begin());
}

// Rounds while still in double, so that narrowing to float comes last.
float Two_Decimals(double afr) { return static_cast<float>(Round_Half_Even(afr, 2)); }

Lambda_Type_Table Build_Lambda_Types()
{
    // The arrays take their size from their values, so a dropped or doubled value would still
    // compile and shift the ratio of every later byte; these counts stop that.
    static_assert(std::size(Table_A) == 47 && std::size(Table_B) == 52 && std::size(Table_C) == 83);
    Lambda_Type_Table Lambda_Types{};

    // The assignment yields the table's own element, so the reference fills the record in place,
    // not a copy.
    Lambda_Type& narrow = Lambda_Types[1] = Make_Type(1, "Standard +1v Narrow band Lambda", "1vNB", false, 0);
    Fill_From_Table(narrow, Table_A);

    // 0-5 V linear over 10-20 AFR; the millivolts stop at 5000, so 250 and up read 20.
    Lambda_Type& innovate = Lambda_Types[2] = Make_Type(2, "Innovate +5v Wideband Lambda Unit", "INVWB", true, -6);
    innovate.Lambda_Last = Lambda_Table_Size - 1;
    for (int i = 0; i <= innovate.Lambda_Last; ++i) {
        const double mv = Lambda_Mv_From_Byte(i);
        // For example, 2500 mV gives 2.5 * 10 / 5 + 10 = 15.
        innovate.Lambda_Afr[i] = Two_Decimals(mv / 1000 * 10 / 5 + 10);
    }

    // 0-5 V linear over 9-19 AFR across the whole byte.
    Lambda_Type& wbo2 = Lambda_Types[3] = Make_Type(3, "WBo2 2E0 +5v Wideband Lambda Unit", "WB02", true, 0);
    // The last entry is inclusive, 255, hence the <= in the loop: byte 0 gives 9, byte 100 gives
    // 12.92 and byte 255 gives 19.
    wbo2.Lambda_Last = Lambda_Table_Size - 1;
    for (int i = 0; i <= wbo2.Lambda_Last; ++i)
        wbo2.Lambda_Afr[i] = Two_Decimals(5.0 / 255 * i * 2 + 9);

    Lambda_Type& lsu_1v = Lambda_Types[4] = Make_Type(4, "LSU4 +1v Wide band Lambda", "1vWB", false, 0);
    Fill_From_Table(lsu_1v, Table_B);

    Lambda_Type& lsu_2v = Lambda_Types[5] = Make_Type(5, "LSU4 +2v Wide band Lambda", "2vWB", false, 0);
    Fill_From_Table(lsu_2v, Table_C);
    return Lambda_Types;
}

} // namespace

// Built during static initialization, so initializers in other source files must not rely on it
// being ready.
const Lambda_Type_Table Lambda_Types = Build_Lambda_Types();

// The search runs on after a match, which lets the later duplicate win. Index 0 is refused because
// empty records carry it. The pointer leads into the table passed in and is valid only as long as
// that table.
const Lambda_Type* Find_Lambda_Type(int32_t index, const Lambda_Type_Table& table)
{
    const Lambda_Type* found = nullptr;
    for (int k = 1; k <= Built_In_Lambda_Types; ++k) {
        if (table[k].Lambda_Index == index && index != 0)
            found = &table[k];
    }
    return found;
}

Lambda_Type Get_Lambda_Type(int32_t index, const Lambda_Type_Table& table)
{
    const Lambda_Type* type = Find_Lambda_Type(index, table);
    return type ? *type : Lambda_Type{};
}

// A setting of 0 or 6, say, leaves an empty record, whose last entry is 0 and whose ratios are all
// 0.
void Take_Lambda_Type(uint8_t setting) { Current_Lambda = Get_Lambda_Type(setting); }
