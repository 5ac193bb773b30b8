// The five built-in lambda sensor types, the lookup by index and the type in
// force, read through the conversion every screen uses.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

#include "ecu/conversions.h"
#include "ecu/lambda_types.h"
#include "support/program_fixture.h"

namespace {

// Current_Lambda is global, so it is emptied before and after each test; otherwise a type chosen
// in one test would change what index -1 converts to in the next.
class Lambda_Types_Test : public ::testing::Test {
protected:
    void SetUp() override { Current_Lambda = Lambda_Type{}; }
    void TearDown() override { Current_Lambda = Lambda_Type{}; }

    // The empty record has index 0, last entry 0 and a ratio of 0 throughout. An ASSERT failing in
    // here ends only this helper, not the test that called it.
    static void Expect_Empty(const Lambda_Type& type)
    {
        EXPECT_TRUE(type.Lambda_Name.isEmpty());
        EXPECT_TRUE(type.Lambda_Abbr.isEmpty());
        EXPECT_EQ(type.Lambda_Index, 0);
        EXPECT_EQ(type.Lambda_Last, 0);
        EXPECT_FALSE(type.Lambda_Inverted);
        EXPECT_EQ(type.Lambda_Spare, 0);
        for (float afr : type.Lambda_Afr)
            ASSERT_EQ(afr, 0.0f);
    }
};

TEST_F(Lambda_Types_Test, TheFiveTypesCarryTheirNamesAndLimits)
{
    struct Row {
        const char* name;
        const char* abbr;
        int32_t last;
        bool inverted;
        int16_t spare;
    };
    const Row rows[] = {
        {"Standard +1v Narrow band Lambda", "1vNB", 46, false, 0},
        {"Innovate +5v Wideband Lambda Unit", "INVWB", 255, true, -6},
        {"WBo2 2E0 +5v Wideband Lambda Unit", "WB02", 255, true, 0},
        {"LSU4 +1v Wide band Lambda", "1vWB", 51, false, 0},
        {"LSU4 +2v Wide band Lambda", "2vWB", 82, false, 0},
    };
    // Stops the test if the number of types changes, because the loop below and its rows are fixed
    // at five.
    ASSERT_EQ(Lambda_Type_Count, 5);
    for (int index = 1; index <= 5; ++index) {
        SCOPED_TRACE(index);
        // Types count from 1 and rows from 0, so type 4 is checked against rows[3].
        const Row& row = rows[index - 1];
        const Lambda_Type type = Get_Lambda_Type(index);
        EXPECT_EQ(type.Lambda_Name, QString::fromLatin1(row.name));
        EXPECT_EQ(type.Lambda_Abbr, QString::fromLatin1(row.abbr));
        EXPECT_EQ(type.Lambda_Index, index);
        EXPECT_EQ(type.Lambda_Last, row.last);
        EXPECT_EQ(type.Lambda_Inverted, row.inverted);
        EXPECT_EQ(type.Lambda_Spare, row.spare);
        EXPECT_EQ(Lambda_Types[static_cast<size_t>(index)].Lambda_Index, index); // position equals index
        // Nothing stands past the last valid entry.
        for (int i = row.last + 1; i < Lambda_Table_Size; ++i)
            ASSERT_EQ(type.Lambda_Afr[static_cast<size_t>(i)], 0.0f) << "entry " << i;
    }
}

TEST_F(Lambda_Types_Test, TabledTypesHoldTheNearestSinglesOfTheirValues)
{
    struct Entry {
        int type;
        int i;
        float afr;
    };
    // The values are compared exactly, which works because a literal with the f suffix is itself
    // the nearest single. Entries at and just before each type's last index are included, to catch
    // a table shifted by one.
    const Entry entries[] = {
        {1, 0, 30.0001f}, {1, 1, 18.7425f}, {1, 8, 14.77277f}, {1, 9, 14.77002f}, {1, 31, 14.7103f},
        {1, 44, 12.789f}, {1, 45, 10.437f}, {1, 46, 1.0f},
        {4, 0, 30.1f}, {4, 4, 30.1f}, {4, 5, 18.1f}, {4, 12, 14.79f},
        {4, 29, 14.0f}, {4, 30, 14.35f}, // the table rises again there
        {4, 49, 6.0f}, {4, 50, 4.0f}, {4, 51, 2.0f},
        {5, 0, 30.1f}, {5, 9, 14.86f}, {5, 22, 14.67f}, {5, 53, 13.95f}, {5, 80, 7.5f}, {5, 81, 7.0f},
        {5, 82, 6.4f},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(Get_Lambda_Type(e.type).Lambda_Afr[static_cast<size_t>(e.i)], e.afr)
            << "type " << e.type << " entry " << e.i;
}

TEST_F(Lambda_Types_Test, FormulaTypesRunLinearOverTheByte)
{
    // The ratio is 10 + 0.04 per count: byte 100 gives 14.0 and byte 117 gives 14.68.
    const Lambda_Type innovate = Get_Lambda_Type(2);
    EXPECT_EQ(innovate.Lambda_Afr[0], 10.0f);
    EXPECT_EQ(innovate.Lambda_Afr[100], 14.0f);
    EXPECT_EQ(innovate.Lambda_Afr[117], 14.68f);
    EXPECT_EQ(innovate.Lambda_Afr[249], 19.96f);
    // The millivolts stop at 5000, so the ratio stays at 20 from 250 up.
    for (int i = 250; i <= 255; ++i)
        EXPECT_EQ(innovate.Lambda_Afr[static_cast<size_t>(i)], 20.0f) << i;
    // The steps get a tolerance because subtracting two rounded singles does not give exactly
    // 0.04. The loop ends at 250, the last entry that still rises.
    for (int i = 1; i <= 250; ++i)
        ASSERT_NEAR(innovate.Lambda_Afr[static_cast<size_t>(i)] - innovate.Lambda_Afr[static_cast<size_t>(i - 1)], 0.04, 1e-5) << i;

    // Here the range 9 to 19 is spread over all 255 steps and rounded to two decimals: byte 1
    // gives 9.039, stored as 9.04, and byte 128 gives 14.0196, stored as 14.02.
    const Lambda_Type wbo2 = Get_Lambda_Type(3);
    EXPECT_EQ(wbo2.Lambda_Afr[0], 9.0f);
    EXPECT_EQ(wbo2.Lambda_Afr[1], 9.04f);
    EXPECT_EQ(wbo2.Lambda_Afr[128], 14.02f);
    EXPECT_EQ(wbo2.Lambda_Afr[255], 19.0f);
    // Every entry is already at two decimals.
    for (int i = 0; i <= 255; ++i) {
        // A single cannot hold most two-decimal values exactly, so the hundredfold value is
        // compared with its rounded self within a thousandth.
        const double afr = wbo2.Lambda_Afr[static_cast<size_t>(i)];
        ASSERT_NEAR(afr * 100, std::round(afr * 100), 1e-3) << i;
    }
}

TEST_F(Lambda_Types_Test, AnIndexOutsideOneToFiveGivesTheEmptyRecord)
{
    // Covers both neighbours of the valid range and the extremes of the integer type, where a
    // lookup doing arithmetic on the index could overflow.
    for (int32_t index : {0, 6, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(index);
        Expect_Empty(Get_Lambda_Type(index));
    }
}

TEST_F(Lambda_Types_Test, LookupReturnsACopyAndTheLaterOfTwoEqualIndexes)
{
    // Changing the returned record must leave the shared table alone, so a fresh lookup still
    // gives 30.1.
    Lambda_Type copy = Get_Lambda_Type(4);
    copy.Lambda_Afr[0] = 99;
    EXPECT_EQ(Get_Lambda_Type(4).Lambda_Afr[0], 30.1f);

    Lambda_Type_Table table = Lambda_Types;
    // The lookup goes by the stored Lambda_Index, not by position. With slot 5 relabelled as 4,
    // two records match 4 and the later one wins, while nothing matches 5 any more. The change is
    // made on a local table, so Lambda_Types stays intact.
    table[5].Lambda_Index = 4;
    EXPECT_EQ(Get_Lambda_Type(4, table).Lambda_Name, QStringLiteral("LSU4 +2v Wide band Lambda"));
    Expect_Empty(Get_Lambda_Type(5, table));
}

TEST_F(Lambda_Types_Test, NothingIsChosenUntilTheConfigurationScreenChooses)
{
    Expect_Empty(Current_Lambda);
    // Index -1 means the type in force. The empty record's last entry is 0, so every byte reads
    // entry 0, which holds 0.
    for (int b : {0, 1, 100, 255})
        EXPECT_EQ(Afr_From_Lambda(static_cast<uint8_t>(b), -1), 0.0f) << b;

    // Byte 41 of the ECU's configuration at 4 makes the current type table B.
    Current_Lambda = Get_Lambda_Type(4);
    EXPECT_EQ(Afr_From_Lambda(29, -1), 14.0f);
    EXPECT_EQ(Afr_From_Lambda(30, -1), 14.35f);
    // Type 4 ends at entry 51, so byte 200 reads that entry, 2.0.
    EXPECT_EQ(Afr_From_Lambda(200, -1), 2.0f);

    // And 0 ("Flat Shift active") chooses the empty record again.
    Current_Lambda = Get_Lambda_Type(0);
    EXPECT_EQ(Afr_From_Lambda(30, -1), 0.0f);
}

TEST_F(Lambda_Types_Test, BytesPastTheLastEntryReadTheLastEntry)
{
    // Each loop starts at the type's own last index, so the last valid entry and all bytes beyond
    // it must agree.
    for (int b = 46; b <= 255; ++b)
        ASSERT_EQ(Afr_From_Lambda(static_cast<uint8_t>(b), 1), 1.0f) << b;
    for (int b = 51; b <= 255; ++b)
        ASSERT_EQ(Afr_From_Lambda(static_cast<uint8_t>(b), 4), 2.0f) << b;
    for (int b = 82; b <= 255; ++b)
        ASSERT_EQ(Afr_From_Lambda(static_cast<uint8_t>(b), 5), 6.4f) << b;
    // Types 2 and 3 have entries for all byte values, so 255 reads its own entry and no limit
    // comes into play.
    EXPECT_EQ(Afr_From_Lambda(255, 2), 20.0f);
    EXPECT_EQ(Afr_From_Lambda(255, 3), 19.0f);
}

TEST_F(Lambda_Types_Test, ForgettingTheChoiceKeepsTheTypes)
{
    // A type is chosen first so that the reset has something to clear; the explicit lookup of type
    // 2 must then still work while -1 gives 0.
    Current_Lambda = Get_Lambda_Type(2);
    Current_Lambda = Lambda_Type{};
    Expect_Empty(Current_Lambda);
    EXPECT_EQ(Get_Lambda_Type(2).Lambda_Index, 2);
    EXPECT_EQ(Afr_From_Lambda(100, 2), 14.0f);
    EXPECT_EQ(Afr_From_Lambda(100, -1), 0.0f);
}

// Uses the program fixture instead of the one above, so that the state checked is what
// Start_Program leaves behind.
class Lambda_Startup_Test : public Program_Fixture {};

TEST_F(Lambda_Startup_Test, StartUpBuildsTheTypesButChoosesNone)
{
    Start_Program();
    EXPECT_EQ(Lambda_Type_Count, 5);
    EXPECT_EQ(Get_Lambda_Type(3).Lambda_Name, QStringLiteral("WBo2 2E0 +5v Wideband Lambda Unit"));
    // Index 0 marks that no type is in force, which is why the same byte 117 converts to 14.68
    // when type 2 is named and to 0 through -1.
    EXPECT_EQ(Current_Lambda.Lambda_Index, 0);
    EXPECT_EQ(Afr_From_Lambda(117, 2), 14.68f);
    EXPECT_EQ(Afr_From_Lambda(117, -1), 0.0f);
}

} // namespace
