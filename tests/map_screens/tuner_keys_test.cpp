// The tuning screen's keys against Test_Ecu: the bytes each key puts on the
// wire, the pending lock, the ignition limit and the configuration page.
#include <functional>
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QKeyEvent>

#include "core/link_table.h"

#include "live_panel/live_panel.h"
#include "map_screens/tuner_fixture.h"
#include "platform/picture_box.h"
#include "support/label_recorder.h"
#include "support/manual_clock.h"

namespace {

class Tuner_Keys_Test : public Tuner_Fixture {
protected:
    // Presses a key while the ECU sends no frame, so nothing clears the
    // pending lock meanwhile; returns the time the key handler waited, on a
    // clock of the test's own that only its waits move (a busy machine
    // takes longer over the rest).
    static int Press_Without_Frames(int key)
    {
        Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
        Press(key);
        return static_cast<int>(clock.Monotonic_Ms());
    }
    static void Silence(Test_Ecu& ecu)
    {
        ecu.Stop_Streaming();
        // What is on the line is taken in: until no frame came for 80 ms,
        // since a busy machine reads it late.
        uint64_t taken = Frames_Entered();
        QElapsedTimer quiet;
        quiet.start();
        Run_Until(
            [&] {
                if (Frames_Entered() != taken) {
                    taken = Frames_Entered();
                    quiet.restart();
                }
                return quiet.elapsed() >= 80;
            },
            5000);
        ecu.Clear_Received();
    }
    void Resume(Test_Ecu& ecu)
    {
        ecu.Resume_Streaming();
        ASSERT_TRUE(ecu.Wait_For_Frames(3, 3000));
        Run_For(60);
    }
};

} // namespace

TEST_F(Tuner_Keys_Test, UpStepsAFuelCellAndTheIgnitionHalfTheOtherWay)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 5, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 8, 50);
    Connect(ecu);

    Show(ecu, 2, 5);
    Press(Qt::Key_Up);
    ASSERT_TRUE(ecu.Wait_For_Received("I", 2000));
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "I");
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 5), 41);

    // Cell 40 is cell 8 of the ignition row: Up makes its bar taller, a smaller byte.
    Show(ecu, 2, 40);
    Press(Qt::Key_Up);
    ASSERT_TRUE(ecu.Wait_For_Received("D", 2000));
    Wait_For_Frame(ecu);
    Press(Qt::Key_Insert);
    ASSERT_TRUE(ecu.Wait_For_Received("B", 2000));
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "B");
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 3 * 32 + 8), 50 - 1 - 8);
}

TEST_F(Tuner_Keys_Test, OnTheAuxChipTheSecondHalfStepsUpWithUp)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Aux, 3, 8, 10);
    Connect(ecu);
    Switch_Chip(ecu, Ecu_Chip::Aux);
    Show(ecu, 2, 40);
    Press(Qt::Key_Up);
    ASSERT_TRUE(ecu.Wait_For_Received("I", 2000));
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "I");
}

TEST_F(Tuner_Keys_Test, NearTheIgnitionLimitStepsAreSentAloneAndWaitedFor)
{
    Test_Ecu ecu;
    Connect(ecu);
    struct Case {
        uint8_t Raw;
        int Key;
        const char* Sent;
        bool Waited;
    };
    // Ign_Limit is 100: 70 and 90 are the bounds of the careful zone.
    const Case cases[] = {
        {69, Qt::Key_Delete, "U", false}, {70, Qt::Key_Delete, "U", true}, {90, Qt::Key_Delete, "U", true},
        {91, Qt::Key_Delete, "I", true},  {100, Qt::Key_Delete, "", false}, {89, Qt::Key_Down, "I", false},
        {90, Qt::Key_Down, "I", true},
    };
    for (const Case& c : cases) {
        ecu.Set_Cell(Ecu_Chip::Fuel, 3, 8, c.Raw);
        Show(ecu, 2, 40);
        Silence(ecu);
        const int took = Press_Without_Frames(c.Key);
        // The command is on the line once the key is handled; the ECU's
        // thread may take a while to read it on a busy machine.
        if (*c.Sent) {
            EXPECT_TRUE(ecu.Wait_For_Received(c.Sent, 3000)) << "raw " << int(c.Raw);
        }
        Run_For(50);
        EXPECT_EQ(ecu.Received(), c.Sent) << "raw " << int(c.Raw);
        // A waited step looks for the next frame end, which does not come
        // within the polled wait of a second; the others do not look for it.
        if (c.Waited)
            EXPECT_GE(took, 900) << "raw " << int(c.Raw);
        else
            EXPECT_LT(took, 900) << "raw " << int(c.Raw);
        if (c.Raw == 90 && c.Key == Qt::Key_Down) {
            // The step is still pending: a second one is dropped.
            Press(Qt::Key_Down);
            Press(Qt::Key_Delete);
            Run_For(100);
            EXPECT_EQ(ecu.Received(), "I");
        }
        Resume(ecu);
    }
}

TEST_F(Tuner_Keys_Test, OneCursorMovePerFrameAndNoneAcrossTheHalves)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 5);
    Silence(ecu);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    Press(Qt::Key_Left);
    ASSERT_TRUE(Run_Until([&] { return !ecu.Received().empty(); }, 2000)); // a busy machine sends it late
    Run_For(50);
    EXPECT_EQ(ecu.Received(), "R");
    Resume(ecu);

    Show(ecu, 2, 31);
    Press(Qt::Key_Right);
    Show(ecu, 2, 32);
    Press(Qt::Key_Left);
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "");
    Press(Qt::Key_Right);
    ASSERT_TRUE(ecu.Wait_For_Received("R", 2000));
}

// An editing key waits for a frame that shows the chip and page the screen
// shows; until then, and while the screen is paused, a key is refused with
// a beep (once for a held key), never dropped without a sound.
TEST_F(Tuner_Keys_Test, AKeyTheScreenCannotActOnYetIsRefusedWithABeep)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 5, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 4, 5, 60);
    Connect(ecu);
    Show(ecu, 2, 5);
    script.Clear();

    // The next row's page is asked for, and no frame has shown it yet.
    Silence(ecu);
    Press(Qt::Key_PageUp);
    ASSERT_TRUE(ecu.Wait_For_Received(Page_Byte(4), 2000));
    Press(Qt::Key_Up);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&Tuner(), &repeat);
    }
    Run_For(100);
    EXPECT_EQ(ecu.Received(), Page_Byte(4));
    EXPECT_EQ(script.Beeps(), 1);

    // Once a frame shows the page, the key steps its cell.
    Resume(ecu);
    Wait_For_Frame(ecu);
    const int cursor = ecu.Cursor(); // some ECUs put the cursor home with a new page
    const uint8_t before = ecu.Memory(Ecu_Chip::Fuel, 4 * 32 + cursor);
    Press(Qt::Key_Up);
    ASSERT_TRUE(ecu.Wait_For_Received("I", 2000));
    EXPECT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 4 * 32 + cursor) == before + 1; }, 2000));
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 5), 40);
    EXPECT_EQ(script.Beeps(), 1);

    // Paused behind another window, the screen takes no key.
    Wait_For_Frame(ecu);
    const int slot = Set_Link(QStringLiteral("Auto"), QStringLiteral("Pause"));
    Tuner().Activate_Link_Processing();
    Clear_Link(slot);
    Press(Qt::Key_Right);
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_EQ(script.Beeps(), 2);
}

TEST_F(Tuner_Keys_Test, PageKeysMoveByRowsAndSwitchHalvesPastTheRows)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 50, 40);
    Press(Qt::Key_PageUp);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(0x95) + "K", 2000)) << ecu.Received();
    Run_For(50);
    EXPECT_EQ(ecu.Received(), Byte(0x95) + "K");

    Show(ecu, 57, 10);
    Press(Qt::Key_PageDown);
    ASSERT_TRUE(ecu.Wait_For_Received(Page_Byte(52), 2000));
    Run_For(50);
    EXPECT_EQ(ecu.Received(), Page_Byte(52));

    Show(ecu, 6, 10);
    Press(Qt::Key_PageDown);
    ASSERT_TRUE(ecu.Wait_For_Received(Page_Byte(4), 2000));

    // From the odd page 1 there is no row below: page 0.
    Show(ecu, 1, 10);
    Press(Qt::Key_PageDown);
    ASSERT_TRUE(ecu.Wait_For_Received(Page_Byte(0), 2000));
    Run_For(50);
    EXPECT_EQ(ecu.Received(), Page_Byte(0));
}

TEST_F(Tuner_Keys_Test, TheLetterAndDigitKeysSendTheirCommands)
{
    Test_Ecu ecu;
    Connect(ecu);
    struct Case {
        int Key;
        std::string Sent;
        bool Relayout;
        int Cursor = 5;
    };
    // B reads the setup again: the trig chip's and the fuel chip's
    // configuration pages, then the fuel chip's once more.
    const Case cases[] = {
        {Qt::Key_0, Page_Byte(0), true},        {Qt::Key_4, Page_Byte(8), true},
        {Qt::Key_F, "Y" + Page_Byte(0), true},  {Qt::Key_5, "X" + Page_Byte(62), true},
        {Qt::Key_T, "X" + Page_Byte(62), true}, {Qt::Key_6, "Y" + Page_Byte(62), true},
        {Qt::Key_7, "Y" + Page_Byte(62), true}, {Qt::Key_8, "W" + Page_Byte(62), true},
        {Qt::Key_G, "W" + Page_Byte(62), true}, {Qt::Key_9, "C", false},
        {Qt::Key_D, "J", true},                 {Qt::Key_I, "K", true},
        {Qt::Key_B, "XCYCC", true},             {Qt::Key_Home, Byte(0), false},
        {Qt::Key_End, Byte(31), false},         {Qt::Key_Home, Byte(32), false, 40},
        {Qt::Key_End, Byte(63), false, 40},
    };
    for (const Case& c : cases) {
        Switch_Chip(ecu, Ecu_Chip::Fuel);
        Show(ecu, 2, c.Cursor);
        Tuner().Panel_Relayout_Count() = 0;
        Press(c.Key);
        // A panel tick inside the key's own yield (or B's setup read) may
        // already have counted the relayout down once.
        const int relayout = Tuner().Panel_Relayout_Count();
        EXPECT_TRUE(c.Relayout ? relayout == 1 || relayout == 2 : relayout == 0) << c.Sent << ": " << relayout;
        ASSERT_TRUE(ecu.Wait_For_Received(c.Sent, 2000)) << c.Sent << " got " << ecu.Received();
        Run_For(50);
        EXPECT_EQ(ecu.Received(), c.Sent);
    }
}

TEST_F(Tuner_Keys_Test, ModifiersAndUnlistedKeysSendNothing)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 5);
    for (int key : {Qt::Key_Up, Qt::Key_I, Qt::Key_0, Qt::Key_Escape})
        Press(key, Qt::ControlModifier);
    Press(Qt::Key_Up, Qt::ShiftModifier);
    Press(Qt::Key_Q);
    Press(Qt::Key_Tab);
    QTest::keyClick(&Tuner(), Qt::Key_3, Qt::KeypadModifier); // not the 3 of the main row
    Run_For(200);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_TRUE(Tuner().Is_Loaded());
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
}

TEST_F(Tuner_Keys_Test, EscClosesTheScreenAndOnTheConfigurationPageSendsE)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 62, 5);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(ecu.Wait_For_Received("E", 2000));
    EXPECT_TRUE(Tuner().Is_Loaded());

    Show(ecu, 2, 5);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Tuner().Is_Loaded());
    EXPECT_FALSE(Tuner().tmr_Panel->Enabled());
    Run_For(200); // frames keep coming; the closed screen takes no part
    EXPECT_EQ(ecu.Received(), "");
}

TEST_F(Tuner_Keys_Test, ConfigurationPageArrowsWalkTheItemColumns)
{
    Test_Ecu ecu;
    Connect(ecu);
    struct Case {
        Ecu_Chip Chip;
        int From;
        int Key;
        int To;
    };
    const Case cases[] = {
        {Ecu_Chip::Aux, 20, Qt::Key_Right, 4},  {Ecu_Chip::Aux, 4, Qt::Key_Left, 20},
        {Ecu_Chip::Fuel, 40, Qt::Key_Right, 8}, {Ecu_Chip::Fuel, 5, Qt::Key_Left, 37},
        {Ecu_Chip::Fuel, 47, Qt::Key_Down, 0},  {Ecu_Chip::Aux, 0, Qt::Key_Up, 31},
    };
    for (const Case& c : cases) {
        Switch_Chip(ecu, c.Chip);
        Show(ecu, 62, c.From);
        Press(c.Key);
        ASSERT_TRUE(ecu.Wait_For_Received(Byte(c.To), 2000)) << c.From << " -> " << c.To;
        Run_For(50);
        EXPECT_EQ(ecu.Received(), Byte(c.To));
    }
    // Page Up steps the item under the cursor, without the ignition limit.
    Switch_Chip(ecu, Ecu_Chip::Fuel);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 8, 200);
    Show(ecu, 62, 40);
    Press(Qt::Key_PageUp);
    ASSERT_TRUE(ecu.Wait_For_Received("I", 2000));
}

TEST_F(Tuner_Keys_Test, ConfigurationPageKeysStepTheItemAndSendTheirCommands)
{
    Test_Ecu ecu;
    Connect(ecu);
    struct Case {
        Ecu_Chip Chip;
        int Key;
        std::string Sent;
    };
    // D keeps the configuration, shows it again and, on a fuel chip, reads
    // the setup again (the trig chip's, then the fuel chip's page).
    const Case cases[] = {
        {Ecu_Chip::Fuel, Qt::Key_PageDown, "D"},       {Ecu_Chip::Fuel, Qt::Key_Insert, "U"},
        {Ecu_Chip::Fuel, Qt::Key_Delete, "B"},         {Ecu_Chip::Fuel, Qt::Key_Home, Byte(0)},
        {Ecu_Chip::Fuel, Qt::Key_End, Byte(31)},       {Ecu_Chip::Fuel, Qt::Key_0, Page_Byte(0)},
        {Ecu_Chip::Fuel, Qt::Key_9, Page_Byte(62)},    {Ecu_Chip::Fuel, Qt::Key_G, "W"},
        {Ecu_Chip::Fuel, Qt::Key_T, "X" + Page_Byte(62)}, {Ecu_Chip::Aux, Qt::Key_D, "JC"},
        {Ecu_Chip::Fuel, Qt::Key_D, "JCXCYCC"},
    };
    for (const Case& c : cases) {
        Switch_Chip(ecu, c.Chip);
        Show(ecu, 62, 5);
        QElapsedTimer timer;
        timer.start();
        Press(c.Key);
        const qint64 took = timer.elapsed();
        ASSERT_TRUE(ecu.Wait_For_Received(c.Sent, 2000)) << c.Sent << " got " << ecu.Received();
        Run_For(50);
        EXPECT_EQ(ecu.Received(), c.Sent);
        if (c.Key == Qt::Key_D) {
            EXPECT_GE(took, 500) << "250 ms after J and after C";
        }
    }
    EXPECT_EQ(ecu.Keep_Config_Count(), 2);
}

TEST_F(Tuner_Keys_Test, AClickOnTheOtherGraphSwitchesHalves)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 5);
    QTest::mouseClick(Tuner().pic_INJ_Graph, Qt::LeftButton); // already there
    Run_For(50);
    EXPECT_EQ(ecu.Received(), "");
    QTest::mouseClick(Tuner().pic_IGN_Graph, Qt::LeftButton);
    ASSERT_TRUE(ecu.Wait_For_Received("K", 2000));
    ASSERT_TRUE(Run_Until([] { return Live_Frame.Cursor_Cell == 37; }, 2000));
    EXPECT_EQ(Tuner().Active_First_Cell, 32);
}

TEST_F(Tuner_Keys_Test, AMapPageThatHoldsAFrameEndShiftsNoFrameAfterLostBytes)
{
    // Fuel page 0 holds the fuel chip's code and an end marker in cells 0
    // and 1, a warm engine's water byte reads as a page echo, the injection
    // count as a range mode and the multiplier as the cursor the user is on:
    // after a lost byte or two, reads two bytes into the frames pass every
    // field check. Only the true frames are taken, and Up steps cell 5 alone.
    for (const int lost : {1, 2}) {
        SCOPED_TRACE(lost);
        Test_Ecu ecu;
        ecu.Set_Cell(Ecu_Chip::Fuel, 0, 0, Chip_Fuel);
        ecu.Set_Cell(Ecu_Chip::Fuel, 0, 1, 'T');
        ecu.Set_Cell(Ecu_Chip::Fuel, 0, 5, 100);
        ASSERT_TRUE(ecu.Set_Live_Byte(Frame_Byte::Water_Temp_Raw, 40));
        ASSERT_TRUE(ecu.Set_Live_Byte(Frame_Byte::Injection_Count, 49));
        ASSERT_TRUE(ecu.Set_Live_Byte(Frame_Byte::Inj_Multiplier, 5));
        Connect(ecu);
        Show(ecu, 0, 5);
        const std::string fuel = ecu.Chip_Image(Ecu_Chip::Fuel);
        const std::string trig = ecu.Chip_Image(Ecu_Chip::Trig);
        const std::string aux = ecu.Chip_Image(Ecu_Chip::Aux);

        ecu.Drop_Next_Bytes(lost);
        ASSERT_TRUE(ecu.Wait_For_Frames(8, 3000));
        Wait_For_Frame(ecu);
        EXPECT_EQ(Live_Frame.Page_Echo, 0);
        EXPECT_EQ(Live_Frame.Cursor_Cell, 5);
        Press(Qt::Key_Up);
        ASSERT_TRUE(ecu.Wait_For_Received("I", 2000));
        ASSERT_TRUE(ecu.Wait_For_Frames(4, 3000));
        Run_For(100);
        EXPECT_EQ(ecu.Received(), "I");
        std::string expected = fuel;
        expected[5] = static_cast<char>(101);
        EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), expected);
        EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Trig), trig);
        EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Aux), aux);
        EXPECT_EQ(Connection.Connection_State, State_Connected);
        TearDown();
    }
}

TEST_F(Tuner_Keys_Test, AnEcuASecondLateIsNeverToldAsMovingByItself)
{
    // The ECU carries each command out a second after it came: the line's
    // round trip is not measured yet when the first key goes out, so its
    // effect comes after the shortest settle time. It is still the key's own.
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 5, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 6, 50);
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 7, 60);
    Connect(ecu);
    Show(ecu, 2, 5);
    ecu.Set_Lag_Ms(1000);
    Label_Recorder shown(Main_Window().lbl_Panel(2), false);
    QStringList seen;
    auto until_shown = [&](const std::function<bool()>& done, int timeout_ms = 15000) {
        return Run_Until(
            [&] {
                if (seen.isEmpty() || seen.last() != Panel_Text(2))
                    seen << Panel_Text(2);
                return done();
            },
            timeout_ms);
    };
    auto shows = [](int cursor, int value) {
        return [=] { return Live_Frame.Page_Echo == 2 && Live_Frame.Cursor_Cell == cursor && Live_Frame.Cells_A[cursor] == value; };
    };

    Press(Qt::Key_Up);
    ASSERT_TRUE(until_shown(shows(5, 41))) << "cell 5 never showed 41";
    Press(Qt::Key_Right);
    ASSERT_TRUE(until_shown(shows(6, 50))) << "the cursor never came to cell 6";
    Press(Qt::Key_Down);
    ASSERT_TRUE(until_shown(shows(6, 49))) << "cell 6 never showed 49";
    Press(Qt::Key_Right);
    ASSERT_TRUE(until_shown(shows(7, 60))) << "the cursor never came to cell 7";
    Press(Qt::Key_Up);
    ASSERT_TRUE(until_shown(shows(7, 61))) << "cell 7 never showed 61";
    until_shown([] { return false; }, 2500); // what the ECU still held (nothing)

    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 5), 41);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 6), 49);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 7), 61);
    EXPECT_EQ(ecu.Cursor(), 7);
    for (const QString& text : shown.Texts + seen)
        EXPECT_FALSE(text.contains(QStringLiteral("by itself"))) << text.toStdString();
}
