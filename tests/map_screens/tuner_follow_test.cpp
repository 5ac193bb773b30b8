// Following the engine and the four command buttons: the cursor on the live
// load column, the page on the live RPM row, the range mode in colours and
// span labels.
#include "ecu/conversions.h"
#include "map_screens/tuner_fixture.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"
#include "platform/vb_color.h"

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

    Show(ecu, 12, 3);
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 14; }, 3000));
    EXPECT_GE(ecu.Command_Count(97 + 14), 1);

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
