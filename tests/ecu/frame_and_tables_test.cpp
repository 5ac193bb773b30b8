#include <gtest/gtest.h>

#include "core/shell_services.h"
#include "ecu/ecu_frame.h"
#include "ecu/tables.h"
#include "platform/vb_color.h"
#include "support/frame_builder.h"

namespace {

// Counts how often the no-data watchdog is called.
class Counting_Services : public Shell_Services {
public:
    int Watchdog_Calls = 0;
    void tmr_Status_Timer() override { ++Watchdog_Calls; }
    void NoComm_Status_Reset() override {}
};

class Frame_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Live_Frame = Ecu_Frame{};
        // The registered pointer refers to a fixture member, so TearDown has to clear it before
        // the fixture is destroyed.
        Set_Shell_Services(&services);
    }
    void TearDown() override
    {
        Set_Shell_Services(nullptr);
        Live_Frame = Ecu_Frame{};
    }
    Counting_Services services;
};

} // namespace

TEST_F(Frame_Test, AnEightySixCharacterTextIsCopiedWhateverItEndsWith)
{
    Frame_Builder frame;
    frame.Set_Cell(0, 7).Set_Cell(63, 200).Set_Page_Echo(12).Set_Chip_Code(30).Set_End_Marker('x');
    ASSERT_TRUE(Process_Frame(frame.Text()));
    EXPECT_EQ(Live_Frame.Cells_A[0], 7);
    // Cell 63 lands in the second half of the map, at 63 - 32 = 31.
    EXPECT_EQ(Live_Frame.Cells_B[31], 200);
    EXPECT_EQ(Live_Frame.Page_Echo, 12);
    EXPECT_EQ(Live_Frame.Chip_Code, 30);
    EXPECT_EQ(Live_Frame.End_Marker, 'x');
    EXPECT_EQ(services.Watchdog_Calls, 0);
}

TEST_F(Frame_Test, OtherLengthsAreRefusedAndLeaveTheLossToTheWatchdog)
{
    Frame_Builder frame;
    frame.Set_Page_Echo(5);
    ASSERT_TRUE(Process_Frame(frame.Text()));
    // Lengths 0, 85 and 87 lie on both sides of the one accepted length, 86. The page echo of 5
    // from the good frame must survive each refusal.
    for (const std::string& text : {std::string(), frame.Text().substr(0, 85), frame.Text() + "T"}) {
        EXPECT_FALSE(Process_Frame(text));
        EXPECT_EQ(Live_Frame.Page_Echo, 5);
    }
    EXPECT_EQ(services.Watchdog_Calls, 0);
}

TEST_F(Frame_Test, ClampsCursorAlwaysAndLoadSiteOnlyInTheClampedForm)
{
    Frame_Builder frame;
    frame.Set_Cursor_Cell(200).Set_Load_Site(40);
    ASSERT_TRUE(Process_Frame(frame.Text()));
    EXPECT_EQ(Live_Frame.Cursor_Cell, 63);
    // The plain form lets 40 through, so code indexing by load site after it cannot count on a
    // limit of 31.
    EXPECT_EQ(Live_Frame.Load_Site, 40);

    ASSERT_TRUE(Process_Frame_Clamped(frame.Text()));
    EXPECT_EQ(Live_Frame.Cursor_Cell, 63);
    EXPECT_EQ(Live_Frame.Load_Site, 31);

    // A refused text still has the clamps applied to the old frame.
    Live_Frame.Load_Site = 50;
    Live_Frame.Cursor_Cell = 70;
    EXPECT_FALSE(Process_Frame_Clamped(std::string(10, 'T')));
    EXPECT_EQ(Live_Frame.Load_Site, 31);
    EXPECT_EQ(Live_Frame.Cursor_Cell, 63);
}

TEST(Tables, CommandTablesCoverPagesAndCellsZeroToSixtyFour)
{
    EXPECT_EQ(Page_Command_Table[0], "a");
    EXPECT_EQ(Page_Command_Table[25], "z");
    EXPECT_EQ(Page_Command_Table[26], "{");
    EXPECT_EQ(Page_Command_Table[28], "}");
    // Page commands run on from "a" by character code: 97 + 29 = 126, and 97 + 64 = 161 for the
    // last page.
    EXPECT_EQ(Page_Command_Table[29], std::string(1, static_cast<char>(126)));
    EXPECT_EQ(Page_Command_Table[64], std::string(1, static_cast<char>(161)));
    // Cell 0 is sent as one zero byte. The length is given explicitly because a plain "" literal
    // would make an empty string.
    EXPECT_EQ(Cell_Command_Table[0], std::string(1, '\0'));
    EXPECT_EQ(Cell_Command_Table[46], ".");
    EXPECT_EQ(Cell_Command_Table[64], "@");
    for (const std::string& command : Page_Command_Table)
        ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(Baud_Rates, (std::array<int32_t, 5>{115200, 19200, 57600, 38400, 230400}));
}

TEST(Tables, ColoursAndModeDescriptions)
{
    EXPECT_EQ(Colour_Table[0], Vb_Rgb(255, 0, 0));
    // Red sits in the lowest byte, so pure red is 0x0000FF and not 0xFF0000.
    EXPECT_EQ(Colour_Table[0], 0x0000FFu);
    EXPECT_EQ(Colour_Table[17], Vb_Rgb(0, 170, 170));

    EXPECT_EQ(Trigger_Mode_Texts[0].Name, QStringLiteral("Mode 0"));
    EXPECT_EQ(Trigger_Mode_Texts[0].Description, QStringLiteral("   Mode 0 \nNORMAL - LAMDA DISPLAY"));
    EXPECT_EQ(Trigger_Mode_Texts[7].Description, QStringLiteral("   Mode 7\n24 - 1/ TEST"));
    EXPECT_EQ(Output_Mode_Texts[2].Name, QStringLiteral("Mode 1-1"));
    EXPECT_TRUE(Output_Mode_Texts[2].Description.endsWith(QStringLiteral("\n  - (IJ3) -> Injector Bank 3")));
    EXPECT_EQ(Output_Mode_Texts[8].Description.split(QLatin1Char('\n')).size(), 6);
    // Splitting counts from 0, so index 9 is the tenth line of the text.
    EXPECT_EQ(Output_Mode_Texts[5].Description.split(QLatin1Char('\n'))[9],
              QStringLiteral("  - (FAN/GPO1) -> Injector Bank 2"));
}
