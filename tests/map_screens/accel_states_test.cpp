// The acceleration screen's maps and texts: pages and windows by state, the
// titles, the values pass by state and cursor cell, the bar a cell or the
// live column falls on, and the engine load blend.
#include <gtest/gtest.h>

#include "ecu/setup_read.h"
#include "map_screens/accel_states.h"

namespace {

// Tests that read milliseconds use this fixture, because that text depends on the global Setup. It
// keeps a copy of the whole store and puts it back, so that the scale chosen here can't change the
// result of a later test.
class Accel_States_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to come before the write below, or TearDown would put the test's own 0.1
        // back. At 0.1 ms a count, raw 37 reads 3.7 ms.
        saved = ::Setup;
        ::Setup.Inj_Ms_Per_Count = 0.1f;
    }
    // GoogleTest runs this also after a failed ASSERT, so a broken test leaves the store as it
    // found it.
    void TearDown() override { ::Setup = saved; }
    Ecu_Setup saved;
};

} // namespace

// States 2 and 4 share page 54, and states 3 and 5 share page 55; the start cell alone tells the
// two windows of a page apart. A window holds 16 cells, so start 16 ends at cell 31 and start 0 at
// cell 15.
TEST(Accel_States, EachStateHasItsPageWindowAndButton)
{
    struct Row {
        int state, page, start;
        const char *button, *caption;
    };
    const Row rows[] = {{1, 63, 16, "Accel_Map", "Accel Map"},
                        {2, 54, 16, "Accel_Cold", "Accel Cold"},
                        {3, 55, 16, "Launch_Fuel", "Lauch Fuel"},
                        {4, 54, 0, "Inj_Trim", "Injector Trim"},
                        {5, 55, 0, "Gpo2_Map", "Rotary Trailing Degrees"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        const auto info = Accel_State_Of(r.state);
        // Must stop the test here: the lines below reach through the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Page, r.page);
        EXPECT_EQ(info->Start_Cell, r.start);
        EXPECT_EQ(Accel_End_Cell(info->Start_Cell), r.start + 15);
        EXPECT_STREQ(info->Button, r.button);
        EXPECT_STREQ(info->Caption, r.caption);
    }
    // The nearest numbers outside 1 to 5 give no state at all, not the first or last one.
    EXPECT_FALSE(Accel_State_Of(0).has_value());
    EXPECT_FALSE(Accel_State_Of(6).has_value());
}

// True steps up and false steps down. At either end the result is empty instead of wrapping round,
// so 5 up does not lead to 1.
TEST(Accel_States, PageKeysMoveOneStateAndStopAtTheEnds)
{
    EXPECT_EQ(Accel_State_After_Key(1, true), 2);
    EXPECT_EQ(Accel_State_After_Key(4, true), 5);
    EXPECT_EQ(Accel_State_After_Key(5, true), std::nullopt);
    EXPECT_EQ(Accel_State_After_Key(5, false), 4);
    EXPECT_EQ(Accel_State_After_Key(2, false), 1);
    EXPECT_EQ(Accel_State_After_Key(1, false), std::nullopt);
    // A start that is no state gives nothing, although 0 + 1 would be a valid one.
    EXPECT_EQ(Accel_State_After_Key(0, true), std::nullopt);
}

// The flag matters for the fifth map only: false gives one fixed title, true lets the output mode
// choose it.
TEST(Accel_States, TitlesByStateAndHowTheFifthWasReached)
{
    EXPECT_EQ(Accel_Title(1, true, 0), QStringLiteral("Acceleration Fuel Map"));
    EXPECT_EQ(Accel_Title(2, false, 0), QStringLiteral("Cold Acceleration Fuel Map"));
    EXPECT_EQ(Accel_Title(3, true, 0), QStringLiteral("Launch Fuel Map"));
    EXPECT_EQ(Accel_Title(4, false, 0), QStringLiteral("Injector Trim Map"));
    // PgDn names the fifth map the same whatever the output mode.
    EXPECT_EQ(Accel_Title(5, false, 0), QStringLiteral("GPO1 PWM Temp/Rpm Map"));
    // Mode 9 has no title of its own, as shown further down, yet with false the fixed title still
    // comes back.
    EXPECT_EQ(Accel_Title(5, false, 9), QStringLiteral("GPO1 PWM Temp/Rpm Map"));

    // The position in this array is the output mode, so the order of the texts is part of the
    // test.
    const char* by_mode[] = {"Trailing Spark Deg", "GPO1 Temp Pwm", "GPO1 Rpm Pwm",
                             "GPO1 Idle Rpm",      "GPO1 Vvt Cam1", "GPO1 Vvt Cam2",
                             "GPO1 Vvt Lift",      "GPO1 Flap",     "GPO1 Shift L"};
    for (int mode = 0; mode <= 8; ++mode)
        EXPECT_EQ(Accel_Title(5, true, mode), QString::fromLatin1(by_mode[mode])) << mode;
    // A mode without a title leaves the title as it was.
    EXPECT_EQ(Accel_Title(5, true, 9), std::nullopt);
    // A negative mode must be turned away before it is used to pick a title.
    EXPECT_EQ(Accel_Title(5, true, -1), std::nullopt);
    EXPECT_EQ(Accel_Title(6, true, 0), std::nullopt);
}

// Two cells share a phase: cell / 2 + 1 in whole numbers, so cells 4 and 5 both give 3 and cell 15
// gives 8.
TEST(Accel_States, InjectorPhaseByCellPair)
{
    EXPECT_EQ(Injector_Phase_Caption(0), QStringLiteral("Injector Phase1"));
    EXPECT_EQ(Injector_Phase_Caption(1), QStringLiteral("Injector Phase1"));
    EXPECT_EQ(Injector_Phase_Caption(4), QStringLiteral("Injector Phase3"));
    EXPECT_EQ(Injector_Phase_Caption(5), QStringLiteral("Injector Phase3"));
    EXPECT_EQ(Injector_Phase_Caption(15), QStringLiteral("Injector Phase8"));
    EXPECT_EQ(Injector_Phase_Caption(16), std::nullopt);
    // Needs a range check of its own: -1 / 2 is 0 in C++, which would otherwise read as phase 1.
    EXPECT_EQ(Injector_Phase_Caption(-1), std::nullopt);
}

// Each row is one call with all the texts it must give. An empty caption means that the label on
// the screen is left alone.
TEST_F(Accel_States_Test, ValuesPassByStateCursorAndSetup)
{
    using S = Accel_Strip;
    struct Row {
        int state, cursor, raw;
        float full_scale;
        int cold_mode;
        S strip;
        const char *readout, *bottom, *top;
        std::optional<QString> caption;
    };
    const QString fuel = QStringLiteral("Fuel Correction");
    // Per cent is raw * 100 / 255, so 128 gives 50.196, shown as 50.2; state 5 uses the same scale
    // with Deg as its unit. Full scales 12.5 and 13.5 become 12 and 14, each to the even
    // neighbour. Cursor 17 is odd but still reads in per cent, so the range of the trim map counts
    // before odd or even.
    const Row rows[] = {
        // Milliseconds with the injector full scale, whole and half to even, on top.
        {1, 20, 37, 12.5f, 0, S::Load, "3.7 ms", "0", "12", fuel},
        {3, 16, 37, 13.5f, 0, S::Load, "3.7 ms", "0", "14", fuel},
        {2, 16, 37, 12.5f, 0, S::Load, "3.7 ms", "0", "12", fuel},
        // Cold acceleration in any other mode is a per cent over temperature.
        {2, 16, 128, 12.5f, 1, S::Temperatures, "50.2%", "0", "100", fuel},
        {2, 16, 255, 12.5f, 7, S::Temperatures, "100%", "0", "100", fuel},
        // Injector trim: the even cell of a pair in per cent, the odd one in ms.
        {4, 4, 128, 12.5f, 0, S::Cylinders, "50.2%", "0", "100", QStringLiteral("Injector Phase3")},
        {4, 5, 37, 12.5f, 0, S::Cylinders, "3.7 ms", "0", "12", QStringLiteral("Injector Phase3")},
        {4, 15, 37, 12.5f, 0, S::Cylinders, "3.7 ms", "0", "12", QStringLiteral("Injector Phase8")},
        // A cursor off the trim map leaves the caption and reads in per cent.
        {4, 17, 0, 12.5f, 0, S::Cylinders, "0%", "0", "100", std::nullopt},
        {5, 3, 128, 12.5f, 0, S::Load, "50.2 Deg", "0", "100", fuel},
        {5, 3, 255, 12.5f, 0, S::Load, "100 Deg", "0", "100", fuel},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "state " << r.state << " cursor " << r.cursor << " raw " << r.raw);
        const Accel_Values v = Accel_Values_For(r.state, r.cursor, static_cast<uint8_t>(r.raw), r.full_scale,
                                                r.cold_mode);
        EXPECT_EQ(v.Strip, r.strip);
        EXPECT_EQ(v.Readout, QString::fromLatin1(r.readout));
        EXPECT_EQ(v.Axis_Bottom, QString::fromLatin1(r.bottom));
        EXPECT_EQ(v.Axis_Top, QString::fromLatin1(r.top));
        // Compares the optionals themselves: an empty one equals only another empty one, not an
        // empty text.
        EXPECT_EQ(v.Caption, r.caption);
    }
}

// Five counts at 0.05 ms make 0.25, midway between 0.2 and 0.3, and the even digit wins. Zero is
// written without a decimal. The fixture undoes this second change of the scale too.
TEST_F(Accel_States_Test, MillisecondReadOutRoundsHalfToEven)
{
    ::Setup.Inj_Ms_Per_Count = 0.05f;
    EXPECT_EQ(Accel_Ms_Text(5), QStringLiteral("0.2 ms"));  // 0.25
    EXPECT_EQ(Accel_Ms_Text(0), QStringLiteral("0 ms"));
    EXPECT_EQ(Accel_Rpm_Text(3250), QStringLiteral("3250 Rpm"));
}

// The number of labels differs by strip: 16 for load, 7 temperatures falling by 20 from 110, and 8
// cylinders, one for each pair of the window's 16 cells.
TEST(Accel_States, StripTexts)
{
    EXPECT_EQ(Accel_Strip_Labels(Accel_Strip::Load).size(), 16);
    EXPECT_EQ(Accel_Strip_Labels(Accel_Strip::Load).front(), QStringLiteral("1"));
    EXPECT_EQ(Accel_Strip_Labels(Accel_Strip::Load).back(), QStringLiteral("16"));
    EXPECT_EQ(Accel_Strip_Labels(Accel_Strip::Temperatures),
              (QStringList{"110", "90", "70", "50", "30", "10", "-10"}));
    const QStringList cylinders = Accel_Strip_Labels(Accel_Strip::Cylinders);
    EXPECT_EQ(cylinders.size(), 8);
    EXPECT_EQ(cylinders.front(), QStringLiteral("Cyl_1"));
    EXPECT_EQ(cylinders.back(), QStringLiteral("Cyl_8"));
}

// Bars count from 1: cell - start + 1, so cell 31 in the window from 16 is bar 16. Cell 40 would
// be bar 25 and gets none.
TEST(Accel_States, BarsExistOnlyInsideTheWindow)
{
    EXPECT_EQ(Accel_Bar_Of_Cell(16, 16), 1);
    EXPECT_EQ(Accel_Bar_Of_Cell(31, 16), 16);
    EXPECT_EQ(Accel_Bar_Of_Cell(15, 16), std::nullopt);
    EXPECT_EQ(Accel_Bar_Of_Cell(40, 16), std::nullopt);
    EXPECT_EQ(Accel_Bar_Of_Cell(0, 0), 1);
    // The same cell is bar 1 in the window from 16; here it lies just past the end.
    EXPECT_EQ(Accel_Bar_Of_Cell(16, 0), std::nullopt);
    // The live column runs over 32 columns, the graph has 16 bars.
    EXPECT_EQ(Accel_Live_Bar(0), 1);
    EXPECT_EQ(Accel_Live_Bar(15), 16);
    EXPECT_EQ(Accel_Live_Bar(16), std::nullopt);
    EXPECT_EQ(Accel_Live_Bar(31), std::nullopt);
}

TEST(Accel_States, AccelLoadByPrimaryInput)
{
    struct Row {
        int input, map, tps, load;
    };
    // The blend is 1.25 * map + 0.5 * tps: 100 and 50 give 125 + 25 = 150. Input 1 takes the
    // pressure, 2 and 5 the throttle, 3 the blend, and 4 the blend only up to a pressure of 105.
    // The load therefore falls from 131 at 105 to 106 just above it. Any other input tried gives
    // 0.
    const Row rows[] = {
        {1, 200, 7, 200},
        {2, 200, 77, 77},
        {5, 200, 77, 77},
        {3, 100, 50, 150},
        {3, 0, 1, 0},     // 0.5 to even
        {3, 2, 2, 4},     // 3.5 to even
        {3, 255, 255, 255}, // 446.25, held at 255
        {4, 110, 50, 110},  // above 105 the pressure alone
        {4, 106, 255, 106},
        {4, 105, 0, 131},   // 131.25: the blend up to 105
        {4, 100, 50, 150},
        {6, 100, 50, 0},
        {0, 100, 50, 0},
        {-1, 100, 50, 0},
    };
    // The rows hold int so that a failure prints numbers; a uint8_t would be streamed as a
    // character.
    for (const Row& r : rows)
        EXPECT_EQ(Calculate_Accel_Load(r.input, static_cast<uint8_t>(r.map), static_cast<uint8_t>(r.tps)), r.load)
            << "input " << r.input << " map " << r.map << " tps " << r.tps;
}
