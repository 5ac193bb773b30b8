// Ramps on the tuning screen against Test_Ecu: the cells end on the line
// between the marks in the ECU's own memory, also when the ECU lags behind
// the commands; a key stops a ramp; a screen closed under a ramp is safe.
#include <algorithm>
#include <chrono>
#include <thread>
#include <QKeyEvent>

#include "core/link_table.h"
#include "core/shell_services.h"
#include "ecu/serial_link.h"
#include "map_screens/tuner_ramp_fixture.h"
#include "platform/numeric.h"
#include "platform/screen_pace.h"

namespace {

using Tuner_Ramp_Test = Tuner_Ramp_Fixture;

} // namespace

TEST_F(Tuner_Ramp_Test, MarkedCellsEndOnTheLineBetweenTheMarks)
{
    Test_Ecu ecu;
    Connect(ecu);
    Ramp_Between_Three_And_Seven(ecu);
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 30000)) << "the ramp never ended";
    EXPECT_EQ(Cells(ecu, 2, 2, 8), (std::vector<int>{90, 10, 12, 15, 18, 20, 90}));
    EXPECT_EQ(Panel_Text(2), QString());
    EXPECT_FALSE(Tuner().com_Ramp->Button_Status);
    // The marks stay and ride on their bars.
    EXPECT_FALSE(Tuner().Ramp_Mark[8]->isHidden());
}

TEST_F(Tuner_Ramp_Test, ALaggingEcuGetsNoNeighboursTargetAndNoOvershoot)
{
    // A lagging ECU shows the cursor late, and bursts still queued in it when
    // its frame first shows the target would carry the cell past it after the
    // ramp had moved on.
    struct Row {
        const char* what;
        int lag_frames;
        int lag_ms; // late by time (a radio link's round trip)
        // The program stops for longer than the line's settle time right
        // after a burst, while the ECU still holds it: the frames waiting
        // then were sent before the ECU carried it out and show the old
        // value, which is no sign of a lost step.
        bool held_up_after_burst;
        // Each step of a burst waits on the line before the next: on a slow
        // line a burst takes longer than the settle time, and the ECU has
        // carried out all but the last when it ends. That value is no lost
        // step either.
        int16_t default_wait;
    };
    const Row rows[] = {
        {"3 frames late", 3, 0, false, 30},
        {"5 frames late", 5, 0, false, 30},
        {"8 frames late", 8, 0, false, 30},
        {"17 frames late", 17, 0, false, 30},
        {"25 frames late", 25, 0, false, 30},
        {"120 ms late", 0, 120, false, 30},
        {"300 ms late", 0, 300, false, 30},
        {"40 frames late, held up after a burst", 40, 0, true, 30},
        {"40 frames late, bursts longer than the settle time", 40, 0, false, 200},
    };
    Test_Ecu ecu;
    Connect(ecu);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ecu.Set_Lag_Frames(row.lag_frames);
        ecu.Set_Lag_Ms(row.lag_ms);
        Serial.Default_Wait = row.default_wait;
        ecu.Clear_Received();
        Tuner().Clear_Ramp_Marks();
        Ramp_Between_Three_And_Seven(ecu);
        if (row.held_up_after_burst) {
            ASSERT_TRUE(Run_Until([&] { return ecu.Received().find("BBBBBB") != std::string::npos; }, 30000))
                << "no burst of six steps down on cell 4, 60 to 12";
            std::this_thread::sleep_for(std::chrono::milliseconds(Command_Settle_Ms() + 200));
        }
        ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 60000)) << "the ramp never ended";
        Run_For(400); // what the ECU still had queued
        EXPECT_EQ(Cells(ecu, 2, 2, 8), (std::vector<int>{90, 10, 12, 15, 18, 20, 90}));
    }
}

TEST_F(Tuner_Ramp_Test, ALostCellCommandIsSentAgain)
{
    // The first cell command never reaches the ECU, whose cursor stays on
    // cell 7: the ramp asks again and steps nothing there meanwhile.
    Test_Ecu ecu;
    Connect(ecu);
    Ramp_Between_Three_And_Seven(ecu, 3);
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 30000)) << "the ramp stalled";
    EXPECT_EQ(Cells(ecu, 2, 2, 8), (std::vector<int>{90, 10, 12, 15, 18, 20, 90}));
    const std::string sent = ecu.Received();
    EXPECT_GE(std::count(sent.begin(), sent.end(), '\x03'), 2);

    // A lost command in the middle of the ramp, with a lagging ECU.
    ecu.Set_Lag_Frames(3);
    ecu.Lose_Next_Received(5);
    Tuner().Clear_Ramp_Marks();
    Ramp_Between_Three_And_Seven(ecu);
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 60000)) << "the ramp stalled";
    Run_For(300);
    EXPECT_EQ(Cells(ecu, 2, 2, 8), (std::vector<int>{90, 10, 12, 15, 18, 20, 90}));
}

TEST_F(Tuner_Ramp_Test, ACursorAndLoadBeyondThePageAreHeldOnTheLastCell)
{
    // The ECU reports cursor 64 and load site 40; one read even cursor 200,
    // which no frame can show and is refused. The receive path holds them on
    // cell 63 and column 31, and mark 64, the last, belongs to cell 63.
    Test_Ecu ecu;
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 31, 60);
    Connect(ecu);
    Front_Keeper().Send(Page_Byte(2));
    ASSERT_TRUE(Send_Command(Byte(64)));
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 2 && ecu.Cursor() == 64; }, 3000));
    std::string frame = ecu.Current_Frame();
    frame[Frame_Byte::Cursor_Cell] = static_cast<char>(200);
    // A busy machine may leave the line unread until its buffer overflows
    // and the read is lost: it is put on the line again until it went whole.
    uint64_t resyncs = 0;
    for (int tries = 0; tries < 5; ++tries) {
        const int overflows = ecu.Overflows();
        // Counted from a link sure of its place: a hunt still under way would
        // take the refusal into its own count.
        ASSERT_TRUE(Run_Until([] { return Serial.Place.Sure && !Serial.Place.Hunting; }, 3000));
        resyncs = Serial.Resync_Count;
        ecu.Insert_Before_Next_Frame(frame);
        ASSERT_TRUE(ecu.Wait_For_Frames(3, 3000));
        ASSERT_TRUE(Run_Until([] { return Live_Frame.Page_Echo == 2 && Live_Frame.Cursor_Cell == 63; }, 3000));
        Run_For(60);
        if (ecu.Overflows() == overflows)
            break;
    }
    EXPECT_GT(Serial.Resync_Count, resyncs); // the read of cursor 200 was refused
    ASSERT_TRUE(Wait_For_Next_Drawing());
    EXPECT_EQ(Live_Frame.Load_Site, 31);
    EXPECT_EQ(Tuner().Ign_Cursor_Drawn(), 63);
    EXPECT_EQ(Tuner().INJ_Load_Bar->x(), Round_To<int>((19 - Tuner().INJ_Load_Bar->width()) / 2.0 + 19 * 31));

    Press(Qt::Key_Space);
    EXPECT_TRUE(Tuner().Ramp.Mark(64));
    EXPECT_FALSE(Tuner().Ramp_Mark[64]->isHidden());
    EXPECT_EQ(Tuner().Ramp_Mark[64]->x(), 19 * 31 + 1);
    // One mark on the last cell: a ramp of that cell alone, which holds its value.
    ecu.Clear_Received();
    Press(Qt::Key_R);
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 5000)) << "the ramp never ended";
    EXPECT_EQ(Tuner().Ramp.Ramp_First_Cell, 63);
    EXPECT_EQ(Tuner().Ramp.Ramp_Last_Cell, 63);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 3 * 32 + 31), 60);
    Press(Qt::Key_Space);
    EXPECT_FALSE(Tuner().Ramp.Mark(64));
    EXPECT_TRUE(Tuner().Ramp_Mark[64]->isHidden());
}

TEST_F(Tuner_Ramp_Test, ALaggingEcuHasEveryCellOfAFlatRunStepped)
{
    // A flat run: every target is 30. A frame from before the cursor moved
    // shows the last cell already on 30; taken for the new cell, it would
    // pass that cell over.
    Test_Ecu ecu;
    for (int c = 23; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, c, c <= 24 ? 30 : 46);
    Connect(ecu);
    ecu.Set_Lag_Frames(3);
    Show(ecu, 2, 24);
    Press(Qt::Key_R);
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 60000)) << "the ramp never ended";
    Run_For(300);
    EXPECT_EQ(Cells(ecu, 2, 23, 31), std::vector<int>(9, 30));
}

TEST_F(Tuner_Ramp_Test, AnyKeyStopsARampAndTheRampKeyOnlyStops)
{
    Test_Ecu ecu;
    for (int c = 1; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, c, 200);
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 0, 30); // no marks: a flat run at 30 from cell 1
    Connect(ecu);
    Show(ecu, 2, 0);
    Press(Qt::Key_3);
    ASSERT_TRUE(Tuner().Ramp.Ramp_Active);
    EXPECT_EQ(Tuner().Ramp.Ramp_First_Cell, 1);
    // stepping has begun
    ASSERT_TRUE(Run_Until([&] { return ecu.Received().find('B') != std::string::npos; }, 5000));
    Press(Qt::Key_Q);                               // a key the tables do not list
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
    EXPECT_EQ(Panel_Text(2), QString());
    Run_For(300);
    ecu.Clear_Received();
    Run_For(300);
    EXPECT_EQ(ecu.Received(), "");

    // A ramp key that stops a ramp does not start the next one; pressed again it does.
    Press(Qt::Key_C);
    ASSERT_TRUE(Tuner().Ramp.Ramp_Active);
    Press(Qt::Key_C);
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
    Press(Qt::Key_C);
    EXPECT_TRUE(Tuner().Ramp.Ramp_Active);
    Press(Qt::Key_Tab); // stops it too
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);

    // The button starts one as well, and waits again for the cursor to arrive.
    Tuner().Ramp.Ramp_Arrived = true;
    QTest::mouseClick(Tuner().com_Ramp, Qt::LeftButton);
    EXPECT_TRUE(Tuner().Ramp.Ramp_Active);
    EXPECT_FALSE(Tuner().Ramp.Ramp_Arrived);
    QTest::mouseClick(Tuner().com_Ramp, Qt::LeftButton);
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
}

TEST_F(Tuner_Ramp_Test, TheMarksGoWithTheHalfSwitchAndThePageKeys)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 3);
    Press(Qt::Key_Space);
    EXPECT_FALSE(Tuner().Ramp_Mark[4]->isHidden());
    const int top = Tuner().Ramp_Mark[4]->y();
    Press(Qt::Key_Space);
    EXPECT_TRUE(Tuner().Ramp_Mark[4]->isHidden());
    Press(Qt::Key_Space);
    EXPECT_EQ(Tuner().Ramp_Mark[4]->y(), top);
    EXPECT_EQ(Tuner().Ramp_Mark[4]->x(), 19 * 3 + 1);
    Press(Qt::Key_PageUp);
    EXPECT_TRUE(Tuner().Ramp_Mark[4]->isHidden());
    EXPECT_FALSE(Tuner().Ramp.Mark(4));
}

TEST_F(Tuner_Ramp_Test, ALostConnectionDuringARampClosesTheScreenSafely)
{
    Test_Ecu ecu;
    for (int c = 0; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, c, 40);
    Connect(ecu);
    Show(ecu, 2, 5);
    Press(Qt::Key_Space);
    Show(ecu, 2, 9);
    Press(Qt::Key_Space);
    Press(Qt::Key_R);
    ASSERT_TRUE(Run_Until([] { return Tuner().Ramp.Ramp_Arrived; }, 3000));

    // The ECU falls silent just as a frame is handed to the screen: the
    // ramp's own frame read fails, and nothing is stepped on it.
    ecu.Stop_Streaming();
    Run_For(100);
    ecu.Clear_Received();
    Connection.Comm_Busy = true;
    Tuner().Data_Ready();
    Connection.Comm_Busy = false;
    EXPECT_EQ(ecu.Received().find_first_of("IDUB"), std::string::npos) << ecu.Received();
    // The watchdog ends the dead line; every window closes, the screen among them.
    ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 8000));
    EXPECT_FALSE(Tuner().Is_Loaded());
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
    EXPECT_FALSE(Tuner().tmr_Panel->Enabled());
}

TEST_F(Tuner_Ramp_Test, AHangUpMidRampSaysWhereTheRampStoppedAndWhatItSet)
{
    // Cells 4 to 8 as the marks number them; the line goes once the first
    // two hold their targets.
    Test_Ecu ecu;
    Connect(ecu);
    ecu.Set_Lag_Frames(3);
    Ramp_Between_Three_And_Seven(ecu);
    ASSERT_TRUE(Run_Until([] { return Tuner().Ramp.Ramp_Current_Cell == 5; }, 30000));
    ecu.Hang_Up();
    ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 8000));
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("The ramp stopped at cell 6 of 8: the Engine Control Unit's "
                                                     "frames showed\r\n  cell 5 set to 12 (60 before)\r\n"
                                                     "The ramp's other cells keep their values."));
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ramp Stopped"));
    EXPECT_EQ(Cells(ecu, 2, 3, 7), (std::vector<int>{10, 12, 3, 33, 20}));
}

TEST_F(Tuner_Ramp_Test, ARampTheEcuCutsShortSaysWhatEachCellItChangedHolds)
{
    // The ECU resets, or moves its cursor (also while it changes cells of
    // the page by itself), as the ramp steps cell 7 down to 18 with D: the
    // ramp stops there, and its box names each cell it changed with what
    // the ECU holds. Nothing but the ramp's cells moved.
    enum class Cut { Reset, Cursor_Moved, Cursor_Moved_On_A_Changing_Page };
    for (const Cut cut : {Cut::Reset, Cut::Cursor_Moved, Cut::Cursor_Moved_On_A_Changing_Page}) {
        SCOPED_TRACE(static_cast<int>(cut));
        Test_Ecu ecu;
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 20, 90); // where the cursor goes: a step there would show
        ASSERT_NO_FATAL_FAILURE(Connect(ecu));
        const std::vector<std::string> before = Images(ecu);
        script.Clear();
        ecu.Clear_Received();
        if (cut == Cut::Reset)
            ecu.Power_Cycle_On_Received('D', 3, 500);
        // (On the changing page too the link takes each frame as it comes:
        // the move comes with the step, as on a still page.)
        else
            ecu.Move_Cursor_After('D', 3, 20);
        ASSERT_NO_FATAL_FAILURE(Ramp_Between_Three_And_Seven(ecu));
        if (cut == Cut::Cursor_Moved_On_A_Changing_Page)
            ecu.Set_Self_Changing_Cells(Ecu_Chip::Fuel, 2, 2);
        ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 30000)) << "the ramp never ended";
        Run_Frames(ecu, 5);
        ecu.Set_Self_Changing_Cells(Ecu_Chip::Fuel, 2, 0);

        const int left = ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 6);
        EXPECT_LT(left, 33);
        EXPECT_GT(left, 18);
        std::vector<std::string> expected = before;
        const int cells[] = {90, 10, 12, 15, left, 20, 90};
        for (int cell = 2; cell <= 8; ++cell)
            expected[1][2 * 32 + cell] = static_cast<char>(cells[cell - 2]);
        const std::vector<std::string> now = Images(ecu);
        for (int cell = 0; cell < 2; ++cell) // the ECU's own
            expected[1][2 * 32 + cell] = now[1][2 * 32 + cell];
        EXPECT_EQ(Changes(expected, now), "");
        ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
        // The step the reset swallowed was never shown anywhere: it may
        // have landed on cell 7 before, or where the ECU came up after.
        const QString cell_7 = cut == Cut::Reset
                                   ? QStringLiteral("  cell 7 left part way at %1 as the last frames showed, with 1 step "
                                                    "of -1 still unconfirmed (33 before, 18 asked)\r\n")
                                   : QStringLiteral("  cell 7 left part way at %1 (33 before, 18 asked)\r\n");
        const QString stray = cut == Cut::Reset ? QStringLiteral("\r\n1 step of -1 sent before the ECU moved by itself "
                                                                 "may have reached the fuel chip, page 0, cell 0: it "
                                                                 "holds 0.")
                                                : QString();
        EXPECT_EQ(script.Boxes()[0].Text,
                  QStringLiteral("The ramp stopped at cell 7 of 8: the Engine Control Unit's frames showed\r\n"
                                 "  cell 5 set to 12 (60 before)\r\n"
                                 "  cell 6 set to 15 (3 before)\r\n")
                      + cell_7.arg(left) + QStringLiteral("The ramp's other cells keep their values.") + stray);
        EXPECT_EQ(Connection.Connection_State, State_Connected);
        EXPECT_TRUE(Tuner().Is_Loaded());
        TearDown();
        SetUp();
    }
}

TEST_F(Tuner_Ramp_Test, EscHandledWhileTheScreenFollowsStopsItsFrame)
{
    Test_Ecu ecu;
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 20);
    Connect(ecu);
    Show(ecu, 2, 3);
    // The last frame's drawing is shown: a busy machine may still hold it
    // for the screen's next beat, which would come while the follow yields.
    ASSERT_TRUE(Run_Until([] { return !Tuner().Frame_Drawing->Pending(); }, 3000));
    Tuner().Auto_Load_On = true;
    const int16_t drawn = Tuner().Fuel_Cursor_Drawn();
    // The key waits in the queue; the follow's cursor command waits for the
    // frames to show it, and yields to the key meanwhile.
    QCoreApplication::postEvent(&Tuner(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    Connection.Comm_Busy = true;
    Tuner().Data_Ready();
    Connection.Comm_Busy = false;
    EXPECT_FALSE(Tuner().Is_Loaded());
    EXPECT_EQ(Tuner().Fuel_Cursor_Drawn(), drawn); // nothing drawn after the close
}

TEST_F(Tuner_Ramp_Test, TheRampButtonDoesNothingOffTheMaps)
{
    // The configuration page, the fuel family's special pages, and a second
    // half that is not a map (page 53's is page 54; the trig chip's page
    // 61's is its configuration page 62) hold no map the ramp may change.
    Test_Ecu ecu;
    for (int chip = 0; chip < 3; ++chip)
        for (int address = 0; address < 2048; ++address)
            ecu.Set_Memory(static_cast<Ecu_Chip>(chip), address, static_cast<uint8_t>(address * 7 % 200 + 20));
    Connect(ecu);
    const struct {
        const char* Where;
        Ecu_Chip Chip;
        int Page;
        int Cursor;
        bool Mouse; // the configuration page's keys know no 3
    } cases[] = {
        {"fuel configuration page", Ecu_Chip::Fuel, 62, 5, true},
        {"fuel special page", Ecu_Chip::Fuel, 57, 3, false},
        {"second half of page 53", Ecu_Chip::Fuel, 53, 40, false},
        {"second half of trig page 61", Ecu_Chip::Trig, 61, 40, false},
        {"aux page in no group", Ecu_Chip::Aux, 28, 3, true},
        {"aux configuration page", Ecu_Chip::Aux, 62, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        if (ecu.Selected_Chip() != c.Chip)
            Switch_Chip(ecu, c.Chip);
        Show(ecu, c.Page, c.Cursor);
        const std::vector<std::string> images = Images(ecu);
        if (c.Mouse)
            QTest::mouseClick(Tuner().com_Ramp, Qt::LeftButton);
        else
            Press(Qt::Key_3);
        EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
        EXPECT_FALSE(Tuner().com_Ramp->Button_Status);
        EXPECT_EQ(Panel_Text(2), QString());
        Run_Frames(ecu, 8);
        EXPECT_EQ(ecu.Received(), "");
        EXPECT_EQ(Changes(images, Images(ecu)), "");
    }
}

TEST_F(Tuner_Ramp_Test, AFollowedRowChangeEndsTheRampBeforeTheNewPage)
{
    // A ramp on row 7's page 14 while auto-follow RPM is on; the engine
    // slows to row 4. The ramp's next bursts would follow the page command
    // and step page 8's cells: it ends first. The ECU lags, so its frames
    // still show page 14 for a while after the page command.
    Test_Ecu ecu;
    for (int c = 0; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 14, c, static_cast<uint8_t>(c % 2 == 0 ? 200 : 20));
    ecu.Set_Cell(Ecu_Chip::Fuel, 14, 0, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 14, 31, 100);
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Hi, 1); // about 2500 rpm: row 7
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, 16);
    Connect(ecu);
    ecu.Set_Lag_Frames(3);
    Show(ecu, 14, 0);
    Press(Qt::Key_Space);
    Show(ecu, 14, 31);
    Press(Qt::Key_Space);
    Press(Qt::Key_1);
    ASSERT_TRUE(Tuner().Auto_Rpm_On);
    const std::vector<std::string> images = Images(ecu);
    Press(Qt::Key_R);
    ASSERT_TRUE(Tuner().Ramp.Ramp_Active);
    ASSERT_TRUE(Run_Until([&] { return ecu.Received().find_first_of("IDUB") != std::string::npos; }, 10000))
        << "the ramp never stepped";

    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, 198); // about 1500 rpm: row 4
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 8; }, 5000));
    Run_Frames(ecu, 10); // what the ECU still had queued
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
    EXPECT_FALSE(Tuner().com_Ramp->Button_Status);
    EXPECT_EQ(Changes(images, Images(ecu), 14), ""); // only page 14 of the fuel chip may change
}

TEST_F(Tuner_Ramp_Test, APausedRampKeepsTheLineAndGoesOnOnRun)
{
    // Another window pauses the screen under a ramp and would switch the ECU
    // to its aux chip: the ramp holds the line, so its command is refused
    // and the ECU stays on the ramp's page. "Run" lets the ramp go on to its end.
    Test_Ecu ecu;
    Connect(ecu);
    const std::vector<std::string> images = Images(ecu);
    Ramp_Between_Three_And_Seven(ecu);
    ASSERT_TRUE(Run_Until([&] { return ecu.Received().find_first_of("IDUB") != std::string::npos; }, 10000))
        << "the ramp never stepped";
    auto link = [](const char* command) {
        const int slot = Set_Link(QStringLiteral("Auto"), QString::fromLatin1(command));
        Tuner().Activate_Link_Processing();
        Clear_Link(slot);
    };
    link("Pause");
    ASSERT_TRUE(Tuner().Ramp.Ramp_Active); // a paused ramp waits
    EXPECT_FALSE(Send_Command("W"));
    Run_Frames(ecu, 5);
    EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Fuel);

    link("Run");
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 20000));
    EXPECT_EQ(Panel_Text(2), QString());
    EXPECT_EQ(Changes(images, Images(ecu), 2), ""); // only page 2 of the fuel chip changed
    EXPECT_EQ(Cells(ecu, 2, 3, 7), (std::vector<int>{10, 12, 15, 18, 20}));
}
