// The values the configuration screen shows for raw bytes, and what its
// writes send for each chip, on plain values.
#include <gtest/gtest.h>

#include "configuration/config_formulas.h"
#include "configuration/config_write_table.h"

TEST(Config_Formulas, RpmAndTractionItemsFollowCylindersAndRangeFlags)
{
    // The limit comes out as (250 * raw - 2400) / cylinders and the rate as 1000 * raw /
    // cylinders, doubled or halved by the flags and rounded last: raw 11 at half range gives 87.5
    // / 2 = 43.75, so 44.
    const struct {
        int Raw;
        Rpm_Context Context;
        double Rpm_Limit;
        double Traction;
    } cases[] = {
        {16, {4, false, false}, 400, 4000},
        {100, {4, false, false}, 5650, 25000},
        {100, {4, true, false}, 11300, 50000},
        {100, {4, false, true}, 2825, 12500},
        {100, {4, true, true}, 11300, 50000}, // double wins over half
        {100, {6, false, false}, 3767, 16667},  // 3766.67 and 16666.67 rounded
        {1, {4, false, false}, -538, 250},  // -537.5: the half goes to the even neighbour
        {10, {4, false, false}, 25, 2500},
        {11, {4, false, true}, 44, 1375},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raw);
        // Both functions return an optional, which equals a plain number only when it holds
        // exactly that number, so a missing value fails here too.
        EXPECT_EQ(Rpm_Limit_Shown(c.Raw, c.Context), c.Rpm_Limit);
        EXPECT_EQ(Traction_Rate_Shown(c.Raw, c.Context), c.Traction);
    }
    // An unknown cylinder count gives nothing to show, never a division by 0.
    EXPECT_FALSE(Rpm_Limit_Shown(100, {0, false, false}).has_value());
    EXPECT_FALSE(Traction_Rate_Shown(100, {0, true, false}).has_value());
}

TEST(Config_Formulas, LaunchTimerAndTriggerTeeth)
{
    // The raw byte is spread over 0 to 12: 100 * 12 / 255 is 4.706, shown as 4.71.
    EXPECT_EQ(Launch_Timer_Shown(1), 0.05);
    EXPECT_EQ(Launch_Timer_Shown(100), 4.71);
    EXPECT_EQ(Launch_Timer_Shown(255), 12);

    EXPECT_TRUE(Counts_From_Missing_Tooth(QStringLiteral("Renu V1.2")));
    EXPECT_TRUE(Counts_From_Missing_Tooth(QStringLiteral("Ozmira V6")));
    EXPECT_FALSE(Counts_From_Missing_Tooth(QStringLiteral("Zelt V1.2")));
    // With the flag off the raw tooth shows unchanged, and so does raw 1 in mode 2 with it on. In
    // modes 4 to 7 the flag shifts the number by an amount that depends on the mode and, in 6 and
    // 7, on the raw value too.
    const struct {
        int Raw, Mode;
        bool From_Missing_Tooth;
        int Shown;
    } teeth[] = {
        {5, 4, true, 13}, {5, 5, true, 13}, {3, 6, true, 8},  {8, 6, true, 12}, {5, 7, true, 7},
        {8, 7, true, 9},  {1, 2, true, 1},  {5, 4, false, 5}, {8, 6, false, 8},
    };
    for (const auto& t : teeth)
        EXPECT_EQ(Trigger_Tooth_Shown(t.Raw, t.Mode, t.From_Missing_Tooth), t.Shown) << t.Raw << " mode " << t.Mode;
}

TEST(Config_Write_Table, EachChipWritesItsBytesInOrderUnderTheirNames)
{
    const auto trig = Config_Write_Table(10, {});
    // ASSERT rather than EXPECT, because reading through an empty optional below would be
    // undefined behaviour.
    ASSERT_TRUE(trig.has_value());
    ASSERT_EQ(trig->size(), 20u);
    EXPECT_EQ(trig->front().Name, "Cylinders");
    EXPECT_EQ(trig->back().Byte, 19);
    EXPECT_EQ(trig->back().Name, "CONFIG 19");

    const auto aux = Config_Write_Table(40, {});
    ASSERT_TRUE(aux.has_value());
    ASSERT_EQ(aux->size(), 32u);
    EXPECT_EQ(aux->back().Name, "CONFIG 31");

    for (int code : {30, 50, 60}) {
        const auto fuel = Config_Write_Table(code, {});
        ASSERT_TRUE(fuel.has_value());
        ASSERT_EQ(fuel->size(), 48u);
        // Position and byte number must agree, since the checks below and the next test find a
        // byte by its index in the table.
        for (size_t i = 0; i < fuel->size(); ++i)
            EXPECT_EQ((*fuel)[i].Byte, static_cast<int>(i));
        EXPECT_EQ((*fuel)[15].Name, "Baud Rate");
        EXPECT_EQ((*fuel)[42].Name, "single Range");
        EXPECT_EQ((*fuel)[47].Editor, "key_Ign_Preset");
    }
    // A chip code that selects no table is no table, not an empty success.
    for (int code : {0, 20, 84})
        EXPECT_FALSE(Config_Write_Table(code, {}).has_value()) << code;
}

TEST(Config_Write_Table, TheTwoEditorBytesAreChosenWhenWriting)
{
    // The first choice settles bytes 16 and 44: 2 gives the altitude editors, while 0 and 1 both
    // give the antilag ones. Byte 45 becomes key_Anti_Deg only in the row that also names a third
    // choice, 12.
    const struct {
        Config_Write_Choices Choices;
        const char* Byte_16;
        const char* Byte_44;
        const char* Byte_45;
    } cases[] = {
        {{2, 0}, "key_Alt_Cor", "key_Alt_Retard", "Key_GPO3_Mode"},
        {{1, 1}, "key_Anti_mS", "Key_Anti_Method", "Key_GPO3_Mode"},
        {{0, 2}, "key_Anti_mS", "Key_Anti_Method", "Key_GPO3_Mode"}, // "TPS Switch Control" is 2
        {{2, 3, 12}, "key_Alt_Cor", "key_Alt_Retard", "key_Anti_Deg"},
    };
    for (const auto& c : cases) {
        const auto fuel = Config_Write_Table(30, c.Choices);
        ASSERT_TRUE(fuel.has_value());
        EXPECT_EQ((*fuel)[16].Editor, c.Byte_16);
        EXPECT_EQ((*fuel)[44].Editor, c.Byte_44);
        EXPECT_EQ((*fuel)[45].Editor, c.Byte_45);
    }
    const auto altitude = Config_Write_Table(30, {2, 2});
    EXPECT_EQ((*altitude)[16].Name, "Altitude Correction for Fuel");
    EXPECT_EQ((*altitude)[45].Name, "Antilag Retard for Ignition");
}

TEST(Config_Write_Table, ThePercentageIsOfSixtyThreeForEveryChip)
{
    // Each value is byte * 100 / 63 rounded to a whole number: 6 gives 9.52, so 10. The divisor
    // does not follow the table's length, so the last byte of the 48-byte table reaches only 75.
    const int expected[] = {0, 2, 3, 5, 6, 8, 10, 11};
    for (int byte = 0; byte < 8; ++byte)
        EXPECT_EQ(Config_Write_Percent(byte), expected[byte]) << byte;
    EXPECT_EQ(Config_Write_Percent(19), 30);
    EXPECT_EQ(Config_Write_Percent(31), 49);
    EXPECT_EQ(Config_Write_Percent(47), 75);
}
