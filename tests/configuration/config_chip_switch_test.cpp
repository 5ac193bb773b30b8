// Bringing the ECU to a chip's configuration page, against Test_Ecu: the
// bytes on the wire, and the bounded give-up of an ECU that never switches.
#include <algorithm>
#include <QElapsedTimer>

#include "configuration/config_chip_switch.h"
#include "ecu/ecu_frame.h"
#include "map_screens/tuner_fixture.h"
#include "support/manual_clock.h"
#include "support/wait_bound.h"

namespace {

class Config_Chip_Switch_Test : public Tuner_Fixture {
protected:
    void Connect_Quiet(Test_Ecu& ecu)
    {
        Connect(ecu);
        Tuner().Unload(); // nothing else sends while the switch runs
        Run_For(100);
        ecu.Clear_Received();
    }
};

} // namespace

TEST_F(Config_Chip_Switch_Test, EachChipIsReachedWithItsCommandAndTheConfigurationPage)
{
    Test_Ecu ecu;
    Connect_Quiet(ecu);
    // From the fuel chip's map page: the trig chip, the aux chip, back to fuel.
    EXPECT_EQ(Show_Config_Page_Of({Chip_Trig}, "X"), Config_Switch::Done);
    EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Trig);
    EXPECT_EQ(Live_Frame.Page_Echo, 62);
    // Poll ("C"), then "X", waited for until the frames show the trig chip; a last poll.
    EXPECT_EQ(ecu.Received(), "CXC");

    ecu.Clear_Received();
    EXPECT_EQ(Show_Config_Page_Of({Chip_Aux}, "W"), Config_Switch::Done);
    EXPECT_EQ(ecu.Received(), "CWC");
    EXPECT_EQ(Live_Frame.Chip_Code, Chip_Aux);

    ecu.Clear_Received();
    EXPECT_EQ(Show_Config_Page_Of({Chip_Fuel, Chip_Single_A, Chip_Single_B}, "Y"), Config_Switch::Done);
    EXPECT_EQ(ecu.Received(), "CYC");
    EXPECT_EQ(Live_Frame.Chip_Code, Chip_Fuel);

    // Already there: one poll.
    ecu.Clear_Received();
    EXPECT_EQ(Show_Config_Page_Of({Chip_Fuel}, "Y"), Config_Switch::Done);
    EXPECT_EQ(ecu.Received(), "C");
}

TEST_F(Config_Chip_Switch_Test, FramesWaitingFromBeforeThePollDoNotSendItAgain)
{
    Test_Ecu ecu;
    Connect_Quiet(ecu);
    ASSERT_TRUE(Send_Command(Page_Byte(2)));
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 2; }, 10000));
    Run_Frames(ecu, 3);
    ecu.Clear_Received();
    // The program reads nothing while ten frames of page 2 reach its port.
    ASSERT_TRUE(ecu.Wait_For_Frames(10, 10000));
    EXPECT_TRUE(Poll_Config_Page());
    EXPECT_EQ(ecu.Received(), "C");
}

TEST_F(Config_Chip_Switch_Test, AnEcuThatNeverSwitchesIsGivenUpOnAndALostLineAtOnce)
{
    Test_Ecu ecu;
    Connect_Quiet(ecu);
    ecu.Ignore_Command('X');
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Show_Config_Page_Of({Chip_Trig}, "X"), Config_Switch::Gave_Up);
    // Given up on, not tried for ever: a bound on a wait of the program, which
    // runs slower under the sanitizers and on a busy machine as every wait does.
    EXPECT_LT(timer.elapsed(), Wait_Bound(5000));
    const std::string sent = ecu.Received();
    EXPECT_LE(std::count(sent.begin(), sent.end(), 'X'), 10) << sent;
    EXPECT_TRUE(script.Boxes().empty()); // the caller says what went wrong, once

    ecu.Stop_Streaming();
    Main_Window().submnu_Disconnect_Click();
    {
        Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
        const int64_t start = clock.Utc_Ms();
        EXPECT_EQ(Show_Config_Page_Of({Chip_Trig}, "X"), Config_Switch::Lost);
        EXPECT_EQ(clock.Utc_Ms() - start, 0); // nothing waited on the dead line
    }
    ecu.Resume_Streaming();
}
