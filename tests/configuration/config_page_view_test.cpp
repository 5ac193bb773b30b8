// The tuning screen's view of the configuration page: the cylinder setting it
// takes from byte 0 on every frame, on its own and on the running screen.
#include <gtest/gtest.h>

#include "configuration/config_page_view.h"
#include "ecu/connection.h"
#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"
#include "live_panel/live_panel.h"
#include "live_panel/panel_label.h"
#include "map_screens/tuner_fixture.h"
#include "platform/numeric.h"

namespace {

// The number a read-out starts with ("-3°" is -3).
int Degrees(const QLabel* label)
{
    // Works on a copy, since chop changes the string in place. The function returns an int, so it
    // can only use EXPECT: text that is no number records a failure and gives 0. Callers use it
    // inside Run_Until, so such a text fails the test at any poll, even if the read-out settles
    // later.
    QString text = label->text();
    text.chop(1); // the degree sign
    bool number = false;
    const int degrees = text.toInt(&number);
    EXPECT_TRUE(number) << text.toStdString();
    return degrees;
}

} // namespace

TEST(Config_Page_View, ByteZeroGivesTheCylindersAndOnlyNineARotaryEngineOnEveryChip)
{
    // The 9 comes back between other values because the Setup is kept through a chip's rows: the
    // rotary flag has to be raised and dropped again, not just start out false. A 9 counts as 4
    // cylinders like a 7, so the flag alone tells the two apart.
    const struct {
        uint8_t Byte;
        uint8_t Cylinders;
        bool Rotary;
    } settings[] = {
        {9, 4, true}, {7, 4, false}, {9, 4, true}, {11, 6, false}, {9, 4, true},
        {13, 8, false}, {9, 4, true}, {0, 0, false}, {5, 5, false},
    };
    for (const uint8_t chip : {Chip_Trig, Chip_Fuel, Chip_Aux}) {
        ::Setup = Ecu_Setup{};
        Connection = Connection_Info{};
        Connection.Chip_Family = chip;
        Live_Frame = Ecu_Frame{};
        Live_Frame.Chip_Code = chip;
        Live_Frame.Page_Echo = 62;
        for (const auto& s : settings) {
            SCOPED_TRACE(testing::Message() << "chip " << int(chip) << " byte " << int(s.Byte));
            Live_Frame.Cells_A[0] = s.Byte;
            Show_Config_Page({});
            EXPECT_EQ(::Setup.Cylinder_Count, s.Cylinders);
            EXPECT_EQ(::Setup.Rotary_Engine, s.Rotary);
        }
    }
    ::Setup = Ecu_Setup{};
    // These globals outlive the test, so they go back to their defaults for whichever test runs
    // next.
    Connection = Connection_Info{};
    Live_Frame = Ecu_Frame{};
}

TEST(Config_Page_View, TheFuelChipsByte41NamesTheLambdaTypeAndOtherChipsLeaveIt)
{
    for (const uint8_t chip : {Chip_Trig, Chip_Fuel, Chip_Aux}) {
        SCOPED_TRACE(testing::Message() << "chip " << int(chip));
        Connection = Connection_Info{};
        Connection.Chip_Family = chip;
        Live_Frame = Ecu_Frame{};
        Live_Frame.Chip_Code = chip;
        Live_Frame.Page_Echo = 62;
        // Index 4 is the marker: no row expects it, so a trig or aux chip that took the byte would
        // show up at once.
        Current_Lambda = Get_Lambda_Type(4);
        // Byte 41 of the trig and aux chips means something else.
        const struct {
            // Bytes 6 and 255 fall back to index 0. They come after the 5, so the fallback must
            // really write 0 and not keep the last type.
            uint8_t Byte;
            int32_t Fuel_Index;
        } settings[] = {{2, 2}, {0, 0}, {5, 5}, {6, 0}, {255, 0}, {1, 1}};
        for (const auto& s : settings) {
            // Cells_B starts at byte 32 of the page, so byte 41 is its cell 9.
            Live_Frame.Cells_B[9] = s.Byte;
            Show_Config_Page({});
            EXPECT_EQ(Current_Lambda.Lambda_Index, chip == Chip_Fuel ? s.Fuel_Index : 4) << int(s.Byte);
        }
    }
    ::Setup = Ecu_Setup{};
    Connection = Connection_Info{};
    Live_Frame = Ecu_Frame{};
    Current_Lambda = Lambda_Type{};
}

class Config_Page_Screen_Test : public Tuner_Fixture {};

TEST_F(Config_Page_Screen_Test, AnEngineSetFromRotaryToFourCylindersShowsItsTrueIgnitionAtOnce)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 5, 60); // the ignition cell under the cursor on page 2
    ASSERT_TRUE(ecu.Set_Live_Byte(Frame_Byte::Ignition_Raw, 20));
    Connect(ecu, 9, 39); // rotary
    Live_Panel& panel = *Tuner().Panel;
    const auto row = [&panel](int k) { return panel.Row_Value[static_cast<size_t>(k)]; };

    Show(ecu, 2, 5);
    ASSERT_TRUE(Run_Until([&] { return row(8)->text() == "Rotary"; }, 3000));
    // The cursor's read-out is drawn at the screen's pace: within an interval of the frame.
    const int cell_degrees = Round_To<int>(Timing_From_Byte(60));
    ASSERT_TRUE(Run_Until([&] { return Degrees(Tuner().lbl_Ign_Value) == cell_degrees - 20; }, 3000))
        << Degrees(Tuner().lbl_Ign_Value) << " against " << cell_degrees - 20;
    // Taken only after the waits above have seen the rotary offset at work. The last check then
    // compares against this reading plus 20 and needs no scale for the raw live byte.
    const int live_rotary = Degrees(row(1));

    // On the configuration page the user sets byte 0 from 9 to 7.
    Show(ecu, 62, 0);
    EXPECT_TRUE(::Setup.Rotary_Engine);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 7);
    // The cell is changed in the test ECU's memory, and Setup follows only when a frame brings
    // byte 0 over, so the frame has to arrive before the checks.
    Wait_For_Frame(ecu);
    EXPECT_FALSE(::Setup.Rotary_Engine);
    EXPECT_EQ(::Setup.Cylinder_Count, 4);

    Show(ecu, 2, 5);
    ASSERT_TRUE(Run_Until([&] { return row(8)->text() == "4"; }, 3000)) << row(8)->text().toStdString();
    EXPECT_TRUE(Run_Until([&] { return Degrees(Tuner().lbl_Ign_Value) == cell_degrees; }, 3000))
        << Degrees(Tuner().lbl_Ign_Value) << " against " << cell_degrees;
    EXPECT_TRUE(Run_Until([&] { return Degrees(row(1)) == live_rotary + 20; }, 3000))
        << Degrees(row(1)) << " against " << live_rotary + 20;
    EXPECT_EQ(row(11)->text(), QString::fromUtf8("39\xC2\xB0"));
}
