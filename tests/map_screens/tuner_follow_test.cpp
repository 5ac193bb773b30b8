// Following the engine and the four command buttons: the cursor on the live
// load column, the page on the live RPM row, the range mode in colours and
// span labels.
#include "ecu/conversions.h"
#include "live_panel/panel_label.h"
#include "map_screens/tuner_fixture.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"
#include "platform/vb_color.h"
#include "support/debug_log_lines.h"

namespace {

class Tuner_Follow_Test : public Tuner_Fixture {
protected:
    // The engine period that gives 6 cylinders the RPM of a row's middle.
    static void Set_Engine_Row(Test_Ecu& ecu, int hi, int lo)
    {
        ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Hi, static_cast<uint8_t>(hi));
        ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, static_cast<uint8_t>(lo));
    }
    static QColor Button_Back(User_com_Button* button) { return button->Image().pixelColor(1, 1); }
    static QString Rpm(int row) { return QString::number(Page_Rpm(static_cast<uint8_t>(row))); }
    // Connected with the engine on load column `load` and the cursor on
    // `cell` of `page`, then following load until the ECU's cursor is on `reached`.
    void Follow_Load_From(Test_Ecu& ecu, int load, int page, int cell, int reached)
    {
        ecu.Set_Live_Byte(Frame_Byte::Load_Site, static_cast<uint8_t>(load));
        ASSERT_NO_FATAL_FAILURE(Connect(ecu));
        ASSERT_NO_FATAL_FAILURE(Show(ecu, page, cell));
        Press(Qt::Key_2);
        ASSERT_TRUE(Run_Until([&] { return ecu.Cursor() == reached; }, 5000));
    }
};

} // namespace

TEST_F(Tuner_Follow_Test, FollowingLoadMovesTheCursorWithinItsHalf)
{
    Test_Ecu ecu;
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 12);
    Connect(ecu);
    Show(ecu, 2, 40);
    // The load bars stand on column 12.
    EXPECT_EQ(Tuner().INJ_Load_Bar->x(), 5 + 19 * 12);
    EXPECT_EQ(Tuner().IGN_Load_Bar->x(), 5 + 19 * 12);
    Press(Qt::Key_2);
    EXPECT_TRUE(Tuner().Auto_Load_On);
    EXPECT_TRUE(Tuner().com_Auto_Load->Button_Status);
    ASSERT_TRUE(Run_Until([&] { return ecu.Cursor() == 44; }, 3000));
    Run_For(300);
    EXPECT_EQ(ecu.Received(), "RRRR");

    // While it follows, the cursor keys send nothing.
    ecu.Clear_Received();
    Press(Qt::Key_Left);
    Press(Qt::Key_Home);
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "");
    Press(Qt::Key_2);
    EXPECT_FALSE(Tuner().Auto_Load_On);
}

TEST_F(Tuner_Follow_Test, FollowingRpmShowsThePageOfTheLiveRow)
{
    Test_Ecu ecu;
    Set_Engine_Row(ecu, 1, 16); // about 2500 rpm: row 7
    Connect(ecu);
    Show(ecu, 14, 3);
    ASSERT_EQ(Round_To<int>(Rpm_Column_Index()), 7);
    Press(Qt::Key_1);
    EXPECT_TRUE(Tuner().Auto_Rpm_On);
    Run_For(300);
    EXPECT_EQ(ecu.Received(), ""); // already there

    // Another page: the screen takes the ECU back to the live row's page.
    Front_Keeper().Send(Page_Byte(12));
    ASSERT_TRUE(Run_Until(
        [&] {
            const std::string sent = ecu.Received();
            const size_t other = sent.find(Page_Byte(12));
            return other != std::string::npos && sent.find(Page_Byte(14), other) != std::string::npos
                   && ecu.Page() == 14;
        },
        3000))
        << "the ECU got " << ecu.Received() << " and shows page " << ecu.Page();

    // The engine speeds up: the page follows.
    Set_Engine_Row(ecu, 0, 194); // about 3490 rpm: row 10
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 20; }, 3000));

    // Page keys send nothing while it follows.
    Wait_For_Frame(ecu);
    Press(Qt::Key_PageUp);
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "");
}

TEST_F(Tuner_Follow_Test, TheRangeModeShowsInTheButtonAndTheSpanLabels)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 6, 3);
    Tuner().tmr_Panel->Set_Enabled(false); // its captions would overwrite the spans
    EXPECT_EQ(Button_Back(Tuner().com_All_Ranges), QColor(Qt::white));

    Show(ecu, 6, 3, '2');
    EXPECT_EQ(Tuner().Shown_Range_Mode, 3);
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), Rpm(3) + QStringLiteral(" - ") + Rpm(7));
    EXPECT_EQ(Tuner().lbl_IGN_Range->text(), Rpm(3) + QStringLiteral(" - ") + Rpm(7));
    EXPECT_EQ(Button_Back(Tuner().com_All_Ranges), Vb_Color(Vb_Rgb(255, 120, 30)));
    EXPECT_EQ(Tuner().lbl_INJ_Range->palette().color(QPalette::Window), Vb_Color(0x80FF));

    // While the mode stays, a page change shows the page's captions only.
    Show(ecu, 8, 3, '2');
    EXPECT_EQ(Tuner().lbl_INJ_Range->text().left(4), QStringLiteral("8 - "));

    Show(ecu, 6, 3, '0');
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), Rpm(3) + QStringLiteral(" - ") + Rpm(4));
    EXPECT_EQ(Button_Back(Tuner().com_All_Ranges), QColor(Qt::white));

    // Beyond page 31 the colours change but no span is written.
    Show(ecu, 40, 3, '0');
    const QString caption = Tuner().lbl_INJ_Range->text();
    Show(ecu, 40, 3, '1');
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), caption);
    EXPECT_EQ(Button_Back(Tuner().com_All_Ranges), Vb_Color(0xFF));
}

TEST_F(Tuner_Follow_Test, TheRangeKeyCyclesTheEcusMode)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 3);
    Press(Qt::Key_A);
    EXPECT_EQ(ecu.Range_Mode(), '2');
    EXPECT_EQ(ecu.Received().substr(0, 1), "Q");
    // In a range mode that changes several rows a second step waits for a frame.
    Wait_For_Frame(ecu);
    ecu.Stop_Streaming();
    Run_For(80);
    ecu.Clear_Received();
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    Run_For(50);
    EXPECT_EQ(ecu.Received(), "I");
    ecu.Resume_Streaming();
}

TEST_F(Tuner_Follow_Test, FollowingRpmHoldsAtTheLastMapRow)
{
    // Rows past 26 are no map rows: their pages are the special maps and the
    // configuration. The setup is read again with the B key for each engine.
    Test_Ecu ecu;
    Connect(ecu);
    const struct {
        const char* Engine;
        uint8_t Cylinders_Byte; // 13: eight cylinders, 7: four
        bool Half_Range;
        uint8_t Period_Lo;      // the period count less one
    } cases[] = {
        {"8 cylinders, 7190 rpm", 13, false, 70},
        {"8 cylinders, 7977 rpm", 13, false, 63},
        {"4 cylinders in the half range, 6762 rpm", 7, true, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Engine);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, c.Cylinders_Byte);
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 10, c.Half_Range ? 3 : 0); // byte 42
        Set_Engine_Row(ecu, 0, c.Period_Lo);
        Show(ecu, 2, 3);
        Press(Qt::Key_B);
        ASSERT_EQ(::Setup.Half_Rpm_Range, c.Half_Range);
        Show(ecu, 2, 3);
        ASSERT_GT(Round_To<int>(Rpm_Column_Index()), 26);

        Press(Qt::Key_1);
        ASSERT_TRUE(Tuner().Auto_Rpm_On);
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 52; }, 3000));
        Run_Frames(ecu, 10);
        EXPECT_EQ(ecu.Page(), 52);
        for (int page = 53; page < 64; ++page)
            EXPECT_EQ(ecu.Command_Count(static_cast<uint8_t>(97 + page)), 0) << page;
        Press(Qt::Key_1);
    }
}

TEST_F(Tuner_Follow_Test, FollowingLoadLeavesTheConfigurationPageAlone)
{
    // A click on the panel's "Ign Preset" value shows configuration item 47;
    // the follow must not walk the cursor to the load column there.
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Follow_Load_From(ecu, 3, 2, 10, 3));

    QTest::mouseClick(Tuner().Panel->lbl_Val_Trg_Deg, Qt::LeftButton);
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 62 && ecu.Cursor() == 47; }, 3000));
    Wait_For_Frame(ecu);
    Run_Frames(ecu, 10);
    EXPECT_EQ(ecu.Cursor(), 47);
    EXPECT_EQ(ecu.Received(), "");

    const uint8_t item_35 = ecu.Memory(Ecu_Chip::Fuel, 62 * 32 + 35);
    Press(Qt::Key_PageUp);
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 62 * 32 + 47) == 26; }, 3000));
    Run_For(200);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 62 * 32 + 35), item_35);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 62 * 32 + 47), 26);
}

TEST_F(Tuner_Follow_Test, FollowingLoadSettlesOnALaggingEcu)
{
    // The ECU shows each move a few frames late. The cursor must go to the
    // load column once, not hunt around it, and a value key pressed while
    // the moves are under way steps the cell of the load column.
    Test_Ecu ecu;
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 12);
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 11, 50);
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 12, 60);
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 13, 70);
    Connect(ecu);
    int stepped = 0;
    for (int lag : {1, 2, 3, 5}) {
        SCOPED_TRACE(lag);
        ecu.Set_Lag_Frames(lag);
        Show(ecu, 2, 40);
        Press(Qt::Key_2);
        ASSERT_TRUE(Tuner().Auto_Load_On);
        ASSERT_TRUE(Run_Until([&] { return ecu.Received() == "RRRR"; }, 3000)) << ecu.Received();
        Press(Qt::Key_Up); // on the ignition half: one count less
        ++stepped;
        ASSERT_TRUE(Run_Until([&] { return ecu.Cursor() == 44; }, 3000));
        Run_Frames(ecu, 3 * Load_Follow::Patience_Frames); // any burst sent twice shows by then
        EXPECT_EQ(ecu.Cursor(), 44);
        EXPECT_EQ(ecu.Received(), "RRRRD");
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 3 * 32 + 12), 60 - stepped);
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 3 * 32 + 11), 50);
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 3 * 32 + 13), 70);
        Press(Qt::Key_2);
        ASSERT_FALSE(Tuner().Auto_Load_On);
    }
}

TEST_F(Tuner_Follow_Test, TheRangeButtonIgnoresAnEnterReleasedOverIt)
{
    // The Enter that closed a message box over the screen comes up over the
    // range button, which has the focus: it never saw the press.
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 0);
    Tuner().com_All_Ranges->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyRelease(Tuner().com_All_Ranges, key);
    Run_Frames(ecu, 5);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_EQ(ecu.Range_Mode(), '0');
    EXPECT_FALSE(Tuner().com_All_Ranges->Button_Status);

    // So the next Up steps this row's cell alone.
    const uint8_t next_row = ecu.Memory(Ecu_Chip::Fuel, 4 * 32);
    const uint8_t cell = ecu.Memory(Ecu_Chip::Fuel, 2 * 32);
    Press(Qt::Key_Up);
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 2 * 32) == cell + 1; }, 3000));
    EXPECT_EQ(ecu.Received(), "I");
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 4 * 32), next_row);
}

TEST_F(Tuner_Follow_Test, AfterAResetTheStatusBarSaysWhereTheFollowTookTheEcu)
{
    // The ECU resets while the cursor follows the load column (25): it comes
    // up on cell 0, as the status bar says, and the follow takes it on to
    // cell 25. The status bar then says where it is, not that it shows cell 0.
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Follow_Load_From(ecu, 25, 0, 3, 25));
    ecu.Power_Cycle(300);
    const QString now = QStringLiteral("The ECU moved by itself to the fuel chip, page 0, cell 0; it shows the fuel "
                                       "chip, page 0, cell 25 now");
    EXPECT_TRUE(Run_Until([&] { return ecu.Power_Cycles() == 1 && Panel_Text(2) == now; }, 10000))
        << Panel_Text(2).toStdString();
    EXPECT_EQ(ecu.Cursor(), 25);
    // (Said on the status bar for a moment, and kept in the debug log.)
    EXPECT_TRUE(Debug_Log_Lines().join(QLatin1Char('\n')).contains(
        QStringLiteral("The ECU moved by itself: it shows the fuel chip, page 0, cell 0")));
}
