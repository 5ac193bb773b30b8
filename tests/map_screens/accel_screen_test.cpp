// The acceleration screen against Test_Ecu: F7 opens it on the acceleration
// fuel map, its buttons and PgUp/PgDn move through the five maps, its keys
// step the ECU's cells inside the map's half page, it reads each map in its
// unit, and its ramps end on their targets in the ECU's own memory without
// touching anything outside the map's window.
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>

#include "core/link_table.h"
#include "map_screens/frm_accel.h"
#include "map_screens/tuner_fixture.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"

namespace {

class Accel_Screen_Test : public Tuner_Fixture {
protected:
    void SetUp() override
    {
        Tuner_Fixture::SetUp();
        Screen().Reset_Window_State();
    }
    void TearDown() override
    {
        Screen().Unload();
        Screen().Reset_Window_State();
        Tuner_Fixture::TearDown();
    }
    static frm_Accel& Screen() { return frm_Accel::Instance(); }

    // F7 from the tuning screen; waits until the ECU shows `page` with its
    // cursor on `cursor` and the screen has drawn it.
    void Open(Test_Ecu& ecu, int page, int cursor)
    {
        QTest::keyClick(&Main_Window(), Qt::Key_F7);
        ASSERT_TRUE(Run_Until([] { return Screen().Is_Loaded() && Screen().Redraw_Enabled; }, 5000));
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == page && ecu.Cursor() == cursor; }, 3000))
            << "page " << ecu.Page() << " cursor " << ecu.Cursor();
        Show(ecu, page, cursor); // and the commands still on the line are through
    }
    // Connected, with the setup values the read-outs use, and the screen
    // opened on the acceleration fuel map.
    void Connect_And_Open(Test_Ecu& ecu)
    {
        Connect(ecu);
        ::Setup.Inj_Ms_Per_Count = 0.1f;
        ::Setup.Inj_Full_Scale_Ms = 25.5f;
        ::Setup.Cold_Accel_Mode = 0;
        ::Setup.Gpo1_Mode = 0;
        Open(ecu, 63, 16);
    }

    static void Press_Key(int key) { QTest::keyClick(&Screen(), static_cast<Qt::Key>(key)); }
    static bool Strip_Shown(const QWidget* strip) { return strip->isVisibleTo(&Screen()); }
    // The colour of the button's face as drawn, beside its text.
    static QColor Button_Colour(int state)
    {
        QPushButton* button = Screen().State_Button[static_cast<size_t>(state - 1)];
        return button->grab().toImage().pixelColor(3, button->height() / 2);
    }
    static std::vector<int> Cells(const Test_Ecu& ecu, int page, int first, int last)
    {
        std::vector<int> out;
        for (int c = first; c <= last; ++c)
            out.push_back(ecu.Memory(Ecu_Chip::Fuel, page * 32 + c));
        return out;
    }
    // The three chips' memories with cells first..last of one fuel page left out.
    static std::string Others(const Test_Ecu& ecu, int page, int first, int last)
    {
        std::string fuel = ecu.Chip_Image(Ecu_Chip::Fuel);
        fuel.erase(static_cast<size_t>(page * 32 + first), static_cast<size_t>(last - first + 1));
        return ecu.Chip_Image(Ecu_Chip::Trig) + fuel + ecu.Chip_Image(Ecu_Chip::Aux);
    }
};

} // namespace

TEST_F(Accel_Screen_Test, F7OpensOnTheAccelerationMapAndAReopeningShowsTheLastMap)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 20, 5);
    Open(ecu, 63, 16);
    EXPECT_FALSE(Tuner().Is_Loaded());
    EXPECT_EQ(Screen().Caption(), QStringLiteral(" Map Misc"));
    EXPECT_EQ(Screen().Accel_State, 1);
    EXPECT_EQ(Screen().Label1->text(), QStringLiteral("Acceleration Fuel Map"));
    EXPECT_EQ(Paced_Text(Screen().Label26), QStringLiteral("Fuel Correction"));
    EXPECT_TRUE(Strip_Shown(Screen().Pic_Load_Bar));
    EXPECT_FALSE(Strip_Shown(Screen().Pic_Temp_16));
    const char* captions[] = {"Accel Map", "Accel Cold", "Lauch Fuel", "Injector Trim", "Rotary Trailing Degrees"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Screen().State_Button[static_cast<size_t>(i)]->text(), QString::fromLatin1(captions[i]));

    // The injector trim button: page 54, cursor on its first cell, highlighted.
    Screen().State_Button[3]->click();
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 54 && ecu.Cursor() == 0; }, 3000));
    EXPECT_EQ(Screen().Label1->text(), QStringLiteral("Injector Trim Map"));
    EXPECT_EQ(Button_Colour(4), QColor(64, 64, 64));
    EXPECT_EQ(Button_Colour(1), System_Button_Face_Color());

    // Closed and opened again: the map shown last, its cursor on the first cell.
    Press_Key(Qt::Key_Escape);
    ASSERT_FALSE(Screen().Is_Loaded());
    Show(ecu, 20, 9);
    Open(ecu, 54, 0);
    EXPECT_EQ(Screen().Accel_State, 4);
    EXPECT_EQ(Screen().Label1->text(), QStringLiteral("Injector Trim Map"));
    EXPECT_TRUE(Strip_Shown(Screen().Pic_Trim));
}

TEST_F(Accel_Screen_Test, PageKeysMoveOneMapAndTitleTheFifthByHowItWasReached)
{
    Test_Ecu ecu;
    Connect_And_Open(ecu);
    Press_Key(Qt::Key_PageUp); // already the first map
    Run_For(300);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_EQ(Screen().Accel_State, 1);

    Screen().State_Button[2]->click(); // launch fuel, highlighted
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 55 && ecu.Cursor() == 16; }, 3000));
    Show(ecu, 55, 16);
    const struct {
        int key, state, page, cursor;
        const char* title;
    } steps[] = {
        {Qt::Key_PageDown, 4, 54, 0, "Injector Trim Map"},
        {Qt::Key_PageDown, 5, 55, 0, "GPO1 PWM Temp/Rpm Map"},
        {Qt::Key_PageUp, 4, 54, 0, "Injector Trim Map"},
        {Qt::Key_PageUp, 3, 55, 16, "Launch Fuel Map"},
        {Qt::Key_PageUp, 2, 54, 16, "Cold Acceleration Fuel Map"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.title);
        Press_Key(step.key);
        EXPECT_EQ(Screen().Accel_State, step.state);
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == step.page && ecu.Cursor() == step.cursor; }, 3000));
        EXPECT_EQ(Screen().Label1->text(), QString::fromLatin1(step.title));
        EXPECT_EQ(Button_Colour(3), QColor(64, 64, 64)) << "the button clicked last stays highlighted";
        Show(ecu, step.page, step.cursor);
    }

    // The fifth map's button titles it by the GPO1 mode; a mode without a
    // title leaves the title as it was.
    ::Setup.Gpo1_Mode = 9;
    Screen().State_Button[4]->click();
    EXPECT_EQ(Screen().Label1->text(), QStringLiteral("Cold Acceleration Fuel Map"));
    EXPECT_EQ(Button_Colour(5), QColor(0, 0, 255));
    EXPECT_EQ(Button_Colour(3), System_Button_Face_Color());
    ::Setup.Gpo1_Mode = 0;
    Screen().State_Button[4]->click();
    EXPECT_EQ(Screen().Label1->text(), QStringLiteral("Trailing Spark Deg"));
    Show(ecu, 55, 0);
    Press_Key(Qt::Key_PageDown); // already the last map
    Run_For(300);
    EXPECT_EQ(ecu.Received(), "");
}

TEST_F(Accel_Screen_Test, ReadOutsCaptionsAndStripsFollowTheMapAndTheCursor)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 54, 4, 128);
    ecu.Set_Cell(Ecu_Chip::Fuel, 54, 5, 37);
    ecu.Set_Cell(Ecu_Chip::Fuel, 54, 20, 128);
    ecu.Set_Cell(Ecu_Chip::Fuel, 55, 3, 128);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 18, 42);
    Connect_And_Open(ecu);
    Show(ecu, 63, 18);
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel), QStringLiteral("4.2 ms"));
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel_Max), QStringLiteral("26")); // 25.5 to even
    EXPECT_EQ(Paced_Text(Screen().Label3), QStringLiteral("0"));
    EXPECT_TRUE(Paced_Text(Screen().Label22).endsWith(QStringLiteral(" Rpm"))) << Paced_Text(Screen().Label22).toStdString();

    // Injector trim: the even cell of a cylinder in per cent, the odd one in ms.
    Screen().State_Button[3]->click();
    Show(ecu, 54, 5);
    EXPECT_EQ(Paced_Text(Screen().Label26), QStringLiteral("Injector Phase3"));
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel), QStringLiteral("3.7 ms"));
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel_Max), QStringLiteral("26"));
    EXPECT_TRUE(Strip_Shown(Screen().Pic_Trim));
    EXPECT_FALSE(Strip_Shown(Screen().Pic_Load_Bar));
    Show(ecu, 54, 4);
    EXPECT_EQ(Paced_Text(Screen().Label26), QStringLiteral("Injector Phase3"));
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel), QStringLiteral("50.2%"));
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel_Max), QStringLiteral("100"));

    // Cold acceleration: milliseconds over load in mode 0, else per cent over temperature.
    Screen().State_Button[1]->click();
    Show(ecu, 54, 20);
    EXPECT_EQ(Paced_Text(Screen().Label26), QStringLiteral("Fuel Correction"));
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel), QStringLiteral("12.8 ms"));
    EXPECT_TRUE(Strip_Shown(Screen().Pic_Load_Bar));
    ::Setup.Cold_Accel_Mode = 2;
    Show(ecu, 54, 20);
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel), QStringLiteral("50.2%"));
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel_Max), QStringLiteral("100"));
    EXPECT_TRUE(Strip_Shown(Screen().Pic_Temp_16));
    EXPECT_FALSE(Strip_Shown(Screen().Pic_Load_Bar));

    Screen().State_Button[4]->click();
    Show(ecu, 55, 3);
    EXPECT_EQ(Paced_Text(Screen().lbl_Fuel), QStringLiteral("50.2 Deg"));
    EXPECT_TRUE(Strip_Shown(Screen().Pic_Load_Bar));
}

TEST_F(Accel_Screen_Test, KeysStepTheEcusCellsInsideTheMapsHalfPage)
{
    Test_Ecu ecu;
    for (int c = 0; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, c, 100);
    Connect_And_Open(ecu);
    Show(ecu, 63, 20);
    for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Insert, Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete})
        Press_Key(key);
    ASSERT_TRUE(ecu.Wait_For_Received("IIUDUB", 3000)) << ecu.Received();
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 63 * 32 + 20) == 109; }, 3000));

    // A cursor outside the window is brought back first: Up acts on cell 31.
    Show(ecu, 63, 40);
    Press_Key(Qt::Key_Up);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(31) + "I", 3000)) << ecu.Received();
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 63 * 32 + 31) == 101; }, 3000));
    Show(ecu, 63, 3);
    Press_Key(Qt::Key_Down);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(16) + "D", 3000)) << ecu.Received();
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 63 * 32 + 16) == 99; }, 3000));
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 63 * 32 + 3), 100);

    // The cursor stops at the window's edges; Home and End go to them.
    Show(ecu, 63, 17);
    Press_Key(Qt::Key_Left);
    ASSERT_TRUE(ecu.Wait_For_Received("L", 3000));
    Show(ecu, 63, 16);
    Press_Key(Qt::Key_Left);
    Show(ecu, 63, 31);
    Press_Key(Qt::Key_Right);
    Press_Key(Qt::Key_Home);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(16), 3000));
    Press_Key(Qt::Key_End);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(16) + Byte(31), 3000));
    EXPECT_EQ(ecu.Received(), Byte(16) + Byte(31));
}

TEST_F(Accel_Screen_Test, BarsShowTheWindowWithTheCursorAndTheLiveColumn)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 255); // outside the window
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 20, 255);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 21, 51);
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 3);
    Connect_And_Open(ecu);
    Show(ecu, 63, 21);
    Run_Frames(ecu, 2);
    EXPECT_EQ(Screen().Bar[1]->y(), 310);
    EXPECT_EQ(Screen().Bar[5]->y(), 0);
    EXPECT_EQ(Screen().Bar[6]->y(), 248); // 310 - 51 x 310/255
    EXPECT_EQ(Screen().Bar_Picture(6), Bar_Graph::Picture::Cursor);
    EXPECT_EQ(Screen().Bar_Picture(4), Bar_Graph::Picture::Live);
    EXPECT_FALSE(Screen().Engine_Bar->isHidden());
    EXPECT_EQ(Paced_Position(Screen().Engine_Bar).x(), 3 * 19 + (19 - Screen().Engine_Bar->width()) / 2);

    // A live column past the 16th has no bar here, and a cursor outside the
    // window none either: no bar shows either picture, the marker hides.
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 20);
    Show(ecu, 63, 40);
    Run_Frames(ecu, 2);
    EXPECT_TRUE(Screen().Engine_Bar->isHidden());
    for (int bar = 1; bar <= 16; ++bar)
        EXPECT_EQ(Screen().Bar_Picture(bar), Bar_Graph::Picture::Normal) << bar;

    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 15);
    Show(ecu, 63, 16);
    Run_Frames(ecu, 2);
    EXPECT_EQ(Screen().Bar_Picture(16), Bar_Graph::Picture::Live);
    EXPECT_EQ(Screen().Bar_Picture(1), Bar_Graph::Picture::Cursor);
    EXPECT_FALSE(Screen().Engine_Bar->isHidden());
}

TEST_F(Accel_Screen_Test, ARampRunsToTheWindowsLastCellAlsoOnALaggingEcu)
{
    for (int lag : {0, 3}) {
        SCOPED_TRACE(lag);
        Test_Ecu ecu;
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 19, 100);
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 20, 110);
        for (int c = 21; c < 32; ++c)
            ecu.Set_Cell(Ecu_Chip::Fuel, 63, c, 150);
        Connect_And_Open(ecu);
        const std::string others = Others(ecu, 63, 20, 31);
        Show(ecu, 63, 20);
        ecu.Set_Lag_Frames(lag);
        Press_Key(Qt::Key_R);
        ASSERT_TRUE(Screen().Ramp.Ramp_Active);
        EXPECT_EQ(Panel_Text(2), QStringLiteral("Auto Ramping Graph..."));
        // The targets by their place in the window: places 4 to 15.
        EXPECT_EQ(Screen().Window_Target(4), 110);
        EXPECT_EQ(Screen().Window_Target(15), 220);
        ASSERT_TRUE(Run_Until([] { return !Screen().Ramp.Ramp_Active; }, 60000)) << "the ramp never ended";
        Run_For(300); // what a lagging ECU still had queued
        std::vector<int> expected;
        for (int c = 20; c <= 31; ++c)
            expected.push_back(110 + (c - 20) * 10);
        EXPECT_EQ(Cells(ecu, 63, 20, 31), expected);
        EXPECT_EQ(Others(ecu, 63, 20, 31), others);
        EXPECT_EQ(Panel_Text(2), QString());
        Screen().Unload();
        Screen().Reset_Window_State();
        Tuner_Fixture::TearDown();
        Tuner_Fixture::SetUp();
    }
}

TEST_F(Accel_Screen_Test, ARampEndsAtTheScaleOrTheWindowAndKeepsToItsHalfPage)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 55, 0, 60);   // a flat run from cell 0 of the GPO1 map
    for (int c = 1; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 55, c, 41);
    ecu.Set_Cell(Ecu_Chip::Fuel, 55, 17, 200); // a run over the top of the launch fuel map
    ecu.Set_Cell(Ecu_Chip::Fuel, 55, 18, 230);
    Connect_And_Open(ecu);

    Screen().State_Button[4]->click();
    Show(ecu, 55, 0);
    std::string others = Others(ecu, 55, 0, 15);
    Press_Key(Qt::Key_C);
    ASSERT_TRUE(Run_Until([] { return !Screen().Ramp.Ramp_Active; }, 40000));
    EXPECT_EQ(Cells(ecu, 55, 0, 15), std::vector<int>(16, 60));
    EXPECT_EQ(Others(ecu, 55, 0, 15), others) << "cells 16-31 are the launch fuel map's";

    Screen().State_Button[2]->click();
    Show(ecu, 55, 18);
    others = Others(ecu, 55, 18, 19);
    Press_Key(Qt::Key_3);
    ASSERT_TRUE(Run_Until([] { return !Screen().Ramp.Ramp_Active; }, 40000));
    EXPECT_EQ(Cells(ecu, 55, 17, 20), (std::vector<int>{200, 230, 255, 41}));
    EXPECT_EQ(Others(ecu, 55, 18, 19), others);
}

TEST_F(Accel_Screen_Test, ARampNeverStartsOutsideTheWindowAndEndsWhenThePageChanges)
{
    Test_Ecu ecu;
    for (int c = 0; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, c, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 16, 0);
    Connect_And_Open(ecu);
    // The cursor left below the window by another window: nothing is sent.
    Show(ecu, 63, 5);
    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    Press_Key(Qt::Key_R);
    Run_For(300);
    EXPECT_FALSE(Screen().Ramp.Ramp_Active);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_EQ(Panel_Text(2), QString());

    // A ramp up the whole window; the page changes under it.
    Show(ecu, 63, 17);
    Press_Key(Qt::Key_R);
    ASSERT_TRUE(Screen().Ramp.Ramp_Active);
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 63 * 32 + 18) != 40; }, 10000));
    // The test changes the page behind the program's back, so a burst sent on
    // a frame that left the ECU just before could land on the new page: from
    // here on the ECU drops value steps, and only the ramp's end is judged.
    // The link takes no frame of a page nothing selected: the ramp ends with
    // the connection, which the watchdog ends after 3 s.
    for (const uint8_t step : {'I', 'D', 'U', 'B'})
        ecu.Ignore_Command(step);
    ecu.Select_Page(54);
    ASSERT_TRUE(Run_Until([] { return !Screen().Ramp.Ramp_Active; }, 8000));
    Run_For(300);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel).substr(54 * 32, 32), before.substr(54 * 32, 32));
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel).substr(0, 63 * 32), before.substr(0, 63 * 32));
}

TEST_F(Accel_Screen_Test, PauseRunAndCloseLinksAndTheConfigurationLink)
{
    Test_Ecu ecu;
    for (int c = 16; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, c, static_cast<uint8_t>(c * 3));
    Connect_And_Open(ecu);
    Show(ecu, 63, 22);
    auto link = [](const char* source, const char* command) {
        const int slot = Set_Link(QString::fromLatin1(source), QString::fromLatin1(command));
        Screen().Activate_Link_Processing();
        if (QLatin1String(source) == QLatin1String("Auto"))
            Clear_Link(slot);
    };
    Press_Key(Qt::Key_R);
    ASSERT_TRUE(Screen().Ramp.Ramp_Active);
    link("Auto", "Pause");
    EXPECT_TRUE(Screen().Stopped);
    EXPECT_FALSE(Screen().Ramp.Ramp_Active);
    EXPECT_EQ(Screen().Saved_Cell, 22);
    Show(ecu, 20, 2, '0', Sent_By::Another_Window);
    Press_Key(Qt::Key_Up);
    Run_For(200);
    EXPECT_EQ(ecu.Received(), "");

    // Back on the map's page, with the cursor where it was.
    link("Auto", "Run");
    EXPECT_FALSE(Screen().Stopped);
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 63 && ecu.Cursor() == 22; }, 3000));

    link("Conf", "Anything");
    EXPECT_EQ(Links_Used, 0);
    const QWidget* area = Main_Window().Mdi_Area()->viewport();
    EXPECT_EQ(Screen().Frame_Widget()->geometry(), QRect(0, 0, area->width(), area->height()));

    link("Auto", "Close");
    EXPECT_FALSE(Screen().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}
