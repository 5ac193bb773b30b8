// The fuel correction screen against Test_Ecu: F6 opens it on the water
// temperature map, its keys step the ECU's cells and page through the six
// maps, it reads each map in its unit, and its ramps end on the targets in
// the ECU's own memory, also when the ECU lags behind.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/link_window.h"
#include "core/picture_store.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "map_screens/correction_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "platform/screen_pace.h"
#include "shell/frm_main.h"
#include "support/label_recorder.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"
#include "support/window_paints.h"

namespace {

class Correct_Fuel_Test : public Program_Fixture {
protected:
    void TearDown() override
    {
        Screen().Unload();
        Screen().Reset_Window_State();
        Program_Fixture::TearDown();
    }
    static frm_Correct_Fuel& Screen() { return frm_Correct_Fuel::Instance(); }

    // Connected to the ECU with the fuel correction screen opened by F6.
    void Open(Test_Ecu& ecu)
    {
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 11); // six cylinders
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 25);
        Start_Program({{1, ecu.Slave_Path()}});
        ASSERT_TRUE(Connected(20000));
        ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 5000));
        // Through the tuning screen's keeper, as its own page commands go, so
        // that it does not take its old page back.
        frm_Tuner::Instance().Keeper.Send(std::string(1, static_cast<char>(97 + 20)));
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 20; }, 3000));
        ASSERT_TRUE(ecu.Wait_For_Frames(3, 3000));
        Run_For(60);
        ecu.Clear_Received();
        QTest::keyClick(&Main_Window(), Qt::Key_F6);
        ASSERT_TRUE(Run_Until([] { return Screen().Is_Loaded() && Screen().Redraw_Enabled; }, 5000));
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 59; }, 3000)) << "page " << ecu.Page();
        Wait_For_Frame(ecu);
    }

    // Shows a page and a cursor with the program's own commands, and waits
    // until the screen drew them.
    void Show(Test_Ecu& ecu, int page, int cursor, char range_mode = '0')
    {
        ASSERT_TRUE(ecu.Wait_For_Frames(2, 3000));
        ecu.Set_Range_Mode(range_mode);
        Screen().Keeper.Send(std::string(1, static_cast<char>(97 + page))); // as the screen's own go
        ASSERT_TRUE(Send_Command(std::string(1, static_cast<char>(cursor))));
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == page && ecu.Cursor() == cursor; }, 3000));
        Wait_For_Frame(ecu);
    }

    // What the ECU shows is asked afresh each time (see the tuner fixture's wait).
    void Wait_For_Frame(Test_Ecu& ecu)
    {
        ASSERT_TRUE(Run_Until(
            [&] {
                const std::string expected = ecu.Current_Frame();
                return std::string(reinterpret_cast<const char*>(Live_Frame.Bytes()), 65) == expected.substr(0, 65)
                       && Live_Frame.Page_Echo == static_cast<uint8_t>(expected[65])
                       && Live_Frame.Cursor_Cell == static_cast<uint8_t>(expected[80])
                       && Live_Frame.Chip_Code == static_cast<uint8_t>(expected[84]);
            },
            5000));
        ecu.Wait_For_Frames(2, 2000);
        Run_For(60);
        // The screen draws at its beat, late on a busy machine.
        if (Screen().isVisible() && Screen().Frame_Drawing->Pending()) {
            const int64_t drawings = Screen().Frame_Drawing->Runs();
            ASSERT_TRUE(Run_Until([&] { return Screen().Frame_Drawing->Runs() > drawings; }, 3000));
        }
        ecu.Clear_Received();
    }

    static void Press(int key) { QTest::keyClick(&Screen(), static_cast<Qt::Key>(key)); }
    static std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

    static std::vector<int> Cells(const Test_Ecu& ecu, int page, int first, int last)
    {
        std::vector<int> out;
        for (int c = first; c <= last; ++c)
            out.push_back(ecu.Memory(Ecu_Chip::Fuel, page * 32 + c));
        return out;
    }
    // The three chips' memories with one page of the fuel chip left out.
    static std::string Others(const Test_Ecu& ecu, int fuel_page)
    {
        std::string fuel = ecu.Chip_Image(Ecu_Chip::Fuel);
        fuel.erase(static_cast<size_t>(fuel_page) * 32, 32);
        return ecu.Chip_Image(Ecu_Chip::Trig) + fuel + ecu.Chip_Image(Ecu_Chip::Aux);
    }
};

} // namespace

TEST(Correction_Maps_Test, EachMapReadsInItsUnit)
{
    ::Setup = {};
    ::Setup.Inj_Full_Scale_Ms = 25.4f;
    ::Setup.Trigger_Degrees = 25;
    struct Case {
        int page, raw;
        const char *value, *bottom, *middle, *top;
        bool zero_line;
    } const cases[] = {
        {56, 128, "50.2%", "0", "50", "100", false},
        {59, 255, "60%", "0", "30", "60", false},
        {59, 0, "0%", "0", "30", "60", false},
        {60, 0, "-10%", "-10", "0", "10", true},
        {60, 126, "0%", "-10", "0", "10", true},
        {60, 255, "10.2%", "-10", "0", "10", true},
        {58, 0, "0mS", "0", "12.5", "25", false},
        {61, 0, "0mS", "0", "12.5", "25", false},
        {20, 0, "0mS", "0", "12.5", "25", false}, // a row page reads as the second stage map
    };
    for (const Case& c : cases) {
        const auto read_out = Correction_Read_Out_For(c.page, c.raw);
        ASSERT_TRUE(read_out) << c.page;
        EXPECT_EQ(read_out->Value, QString::fromUtf8(c.value)) << c.page << " raw " << c.raw;
        EXPECT_EQ(read_out->Bottom + "/" + read_out->Middle + "/" + read_out->Top,
                  QString::fromUtf8(c.bottom) + "/" + c.middle + "/" + c.top)
            << c.page;
        EXPECT_EQ(read_out->Zero_Line, c.zero_line) << c.page;
    }
    // The launch retard map reads in degrees before top dead centre, 20 more on a rotary engine.
    const QString piston = Correction_Read_Out_For(57, 40)->Value;
    ::Setup.Rotary_Engine = true;
    const QString rotary = Correction_Read_Out_For(57, 40)->Value;
    EXPECT_TRUE(piston.startsWith('-') && piston.endsWith(QString::fromUtf8("\u00b0"))) << piston.toStdString();
    EXPECT_EQ(rotary.chopped(1).toInt(), piston.chopped(1).toInt() + 20);
    EXPECT_EQ(Correction_Read_Out_For(57, 40)->Middle, QStringLiteral("12")); // 12.5 to even
    for (int page : {54, 55, 62, 63})
        EXPECT_FALSE(Correction_Read_Out_For(page, 10)) << page << " leaves the read-out as it was";
    EXPECT_EQ(*Correction_Title(56), QStringLiteral("56 3rd Stage Inj Map mS  "));
    EXPECT_EQ(*Correction_Title(57), QString::fromUtf8("57 Launch Retard Map \u00b0 "));
    EXPECT_FALSE(Correction_Title(55));
    ::Setup = {};
}

TEST_F(Correct_Fuel_Test, F6OpensOnTheWaterMapAndTheKeysStepTheEcusCells)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 59, 4, 100);
    Open(ecu);
    EXPECT_EQ(Paced_Text(Screen().lbl_Temp), QStringLiteral("59 Water Temp Correction % "));
    EXPECT_TRUE(Screen().Label14->isVisibleTo(&Screen())) << "the temperature strip";
    EXPECT_FALSE(Screen().Label4->isVisibleTo(&Screen()));

    Show(ecu, 59, 4);
    EXPECT_EQ(Paced_Text(Screen().lbl_Pers), QStringLiteral("23.5%")); // 100 / 4.25
    EXPECT_EQ(Screen().Bar_Picture(5), Bar_Graph::Picture::Cursor);
    EXPECT_EQ(Screen().Bar[5]->y(), 312 - 122);                     // 312 - 100 x 312/255
    for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Insert, Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete})
        Press(key);
    ASSERT_TRUE(ecu.Wait_For_Received("IIUDUB", 3000)) << ecu.Received();
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 59 * 32 + 4) == 109; }, 3000))
        << int(ecu.Memory(Ecu_Chip::Fuel, 59 * 32 + 4));
    Wait_For_Frame(ecu);
    EXPECT_EQ(Paced_Text(Screen().lbl_Pers), QStringLiteral("25.6%"));
    EXPECT_EQ(Screen().Bar[5]->y(), Screen().Graph.Top(109));

    // Two moves before a frame send one; at the last cell nothing goes out.
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    ASSERT_TRUE(ecu.Wait_For_Received("R", 2000));
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "R");
    Show(ecu, 59, 31);
    Press(Qt::Key_Right);
    Press(Qt::Key_End);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(31), 2000));
    EXPECT_EQ(ecu.Received().find('R'), std::string::npos) << ecu.Received();
}

TEST_F(Correct_Fuel_Test, EachBarShowsItsPictureStretchedOverItAsAScaledLabelDraws)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 59, 4, 100);
    Open(ecu);
    Show(ecu, 59, 4);
    const std::pair<Bar_Graph::Picture, Picture_Id> pictures[] = {{Bar_Graph::Picture::Normal, Picture_Id::pic_Norm},
                                                                   {Bar_Graph::Picture::Cursor, Picture_Id::pic_Sel}};
    for (const auto& [picture, id] : pictures) {
        int bar = 1;
        while (bar <= 32 && Screen().Bar_Picture(bar) != picture)
            ++bar;
        ASSERT_LE(bar, 32) << "no bar shows picture " << static_cast<int>(picture);
        QLabel* shown = Screen().Bar[static_cast<size_t>(bar)];
        QLabel reference;
        reference.setScaledContents(true);
        reference.setPixmap(QPixmap::fromImage(Stored_Picture(id)));
        reference.resize(shown->size());
        EXPECT_EQ(shown->grab().toImage().convertToFormat(QImage::Format_RGB32),
                  reference.grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "bar " << bar;
    }
}

TEST_F(Correct_Fuel_Test, PagingMovesOneMapWithinTheSixAndTheTitlesFollow)
{
    Test_Ecu ecu;
    Open(ecu);
    const struct {
        int from;
        int key;
        int to; // -1: nothing sent
    } steps[] = {{59, Qt::Key_PageUp, 58}, {58, Qt::Key_PageUp, 57}, {57, Qt::Key_PageUp, 56},
                 {56, Qt::Key_PageUp, -1}, {56, Qt::Key_PageDown, 57}, {60, Qt::Key_PageDown, 61},
                 {61, Qt::Key_PageDown, -1}};
    for (const auto& step : steps) {
        Show(ecu, step.from, 3);
        Press(step.key);
        Run_For(150);
        EXPECT_EQ(ecu.Received(), step.to < 0 ? std::string() : Byte(97 + step.to)) << "from " << step.from;
    }
    Show(ecu, 60, 3);
    EXPECT_EQ(Paced_Text(Screen().lbl_Temp), QStringLiteral("60 Air Temp Correction % "));
    EXPECT_TRUE(Screen().Y_Zero->isVisibleTo(&Screen()));
    Screen().Map_Button[0]->click();
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(97 + 56), 2000));
    Wait_For_Frame(ecu);
    EXPECT_EQ(Paced_Text(Screen().lbl_Temp), QStringLiteral("56 3rd Stage Inj Map mS  "));
    EXPECT_FALSE(Screen().Y_Zero->isVisibleTo(&Screen()));
}

TEST_F(Correct_Fuel_Test, AnotherChipIsAskedBackAndTheReadOutStays)
{
    Test_Ecu ecu;
    Open(ecu);
    Show(ecu, 59, 2);
    const QString before = Paced_Text(Screen().lbl_Pers);
    ecu.Set_Cell(Ecu_Chip::Aux, 59, 2, 200);
    Send_Command("W"); // as another screen would
    // Wait_For_Received would hold the program's thread: the frames must be served.
    ASSERT_TRUE(Run_Until([&] { return ecu.Received().find("WY") != std::string::npos; }, 3000)) << ecu.Received();
    ASSERT_TRUE(Run_Until([&] { return ecu.Selected_Chip() == Ecu_Chip::Fuel; }, 3000));
    EXPECT_EQ(Paced_Text(Screen().lbl_Pers), before);
}

TEST_F(Correct_Fuel_Test, RampsEndOnTheLineBetweenMarksAlsoOnALaggingEcu)
{
    for (int lag : {0, 3}) {
        Test_Ecu ecu;
        const uint8_t start[] = {10, 90, 3, 33, 20};
        for (int i = 0; i < 5; ++i)
            ecu.Set_Cell(Ecu_Chip::Fuel, 58, 2 + i, start[i]);
        ecu.Set_Cell(Ecu_Chip::Fuel, 58, 7, 77);
        Open(ecu);
        const std::string others = Others(ecu, 58);
        Show(ecu, 58, 2);
        Press(Qt::Key_Space);
        Show(ecu, 58, 6);
        Press(Qt::Key_Space);
        EXPECT_FALSE(Screen().Ramp_Mark[3]->isHidden());
        ecu.Set_Lag_Frames(lag);
        Press(Qt::Key_R);
        EXPECT_TRUE(Screen().Ramp.Ramp_Active);
        EXPECT_EQ(Panel_Text(2), QStringLiteral("Auto Ramping Graph..."));
        ASSERT_TRUE(Run_Until([] { return !Screen().Ramp.Ramp_Active; }, 30000)) << "lag " << lag;
        EXPECT_EQ(Cells(ecu, 58, 1, 7), (std::vector<int>{0, 10, 12, 15, 18, 20, 77})) << "lag " << lag;
        EXPECT_EQ(Others(ecu, 58), others) << "lag " << lag;
        EXPECT_EQ(Panel_Text(2), QString());
        Screen().Unload();
        Program_Fixture::TearDown();
        Program_Fixture::SetUp();
    }
}

TEST_F(Correct_Fuel_Test, AOnePointRampRunsOnToTheLastCellOrTheEndOfTheScale)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 60, 9, 100);
    ecu.Set_Cell(Ecu_Chip::Fuel, 60, 10, 110);
    for (int c = 11; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 60, c, 5);
    Open(ecu);
    const std::string others = Others(ecu, 60);
    Show(ecu, 60, 10);
    Press(Qt::Key_C);
    ASSERT_TRUE(Run_Until([] { return !Screen().Ramp.Ramp_Active; }, 40000));
    std::vector<int> expected;
    for (int c = 10; c <= 24; ++c)
        expected.push_back(110 + (c - 10) * 10);
    expected.push_back(255);
    for (int c = 26; c < 32; ++c)
        expected.push_back(5);
    EXPECT_EQ(Cells(ecu, 60, 10, 31), expected);
    EXPECT_EQ(Others(ecu, 60), others);
}

TEST_F(Correct_Fuel_Test, ARampKeepsItsPageAgainstOtherCommandsAndNeverStartsOffItsMaps)
{
    Test_Ecu ecu;
    for (int c = 0; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 57, c, 40);
    ecu.Set_Cell(Ecu_Chip::Fuel, 57, 0, 0);
    Open(ecu);
    Show(ecu, 57, 1); // the step 40 runs up the whole map
    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    Press(Qt::Key_R);
    ASSERT_TRUE(Screen().Ramp.Ramp_Active);
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 57 * 32 + 2) != 40; }, 10000));
    // Another window's page command while the ramp holds the line is refused:
    // the ramp ends on its own page, and nothing of it lands on page 58.
    EXPECT_FALSE(Send_Command(std::string(1, static_cast<char>(97 + 58))));
    ASSERT_TRUE(Run_Until([] { return !Screen().Ramp.Ramp_Active; }, 20000));
    Run_For(300);
    EXPECT_EQ(ecu.Page(), 57);
    const std::string after = ecu.Chip_Image(Ecu_Chip::Fuel);
    EXPECT_EQ(after.substr(58 * 32, 32), before.substr(58 * 32, 32)) << "nothing of the ramp lands on page 58";

    // The cursor on the next page, no mark: the ramp has no cell of this map.
    Show(ecu, 59, 40);
    Press(Qt::Key_R);
    Run_For(300);
    EXPECT_FALSE(Screen().Ramp.Ramp_Active);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_EQ(Panel_Text(2), QString());
}

TEST_F(Correct_Fuel_Test, AnyKeyStopsARampAndEscapeClosesTheScreen)
{
    Test_Ecu ecu;
    Open(ecu);
    Show(ecu, 59, 0);
    ecu.Set_Lag_Frames(50); // the ramp cannot get anywhere
    Press(Qt::Key_3);
    ASSERT_TRUE(Screen().Ramp.Ramp_Active);
    Press(Qt::Key_PageDown); // only stops it
    EXPECT_FALSE(Screen().Ramp.Ramp_Active);
    ecu.Set_Lag_Frames(0);
    Run_For(200);
    EXPECT_EQ(ecu.Received().find(Byte(97 + 60)), std::string::npos);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Screen().Is_Loaded());
    Run_For(200); // frames after the close reach no screen
}

namespace {

// Sees each frame after the screens and sets the battery the next frames
// show, a new voltage every frame while it runs.
class Battery_Engine : public Link_Window {
public:
    explicit Battery_Engine(Test_Ecu& ecu) : ecu_(ecu) {}
    QString Caption() const override { return QStringLiteral("engine"); }
    void Process_Link_Data() override {}
    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool) override
    {
        ++Frames;
        if (Running)
            ecu_.Set_Live_Byte(Frame_Byte::Battery_Raw, static_cast<uint8_t>(150 + Frames % 100));
    }
    int64_t Frames = 0;
    bool Running = true;

private:
    Test_Ecu& ecu_;
};

} // namespace

TEST_F(Correct_Fuel_Test, AReadOutChangingEveryFrameIsShownAtTheScreensPaceToItsLastValueAndAStillEngineRepaintsNothing)
{
    Test_Ecu ecu;
    Open(ecu);
    Battery_Engine engine(ecu);
    Window_Registry::Load(&engine);
    Label_Recorder shown(Screen().Label11);
    ASSERT_TRUE(Run_Until([&] { return engine.Frames >= 150; }, 20000));
    engine.Running = false;
    const int64_t changed = engine.Frames;
    // The frames still on their way carry the last voltage set; once they
    // are drawn, the screen shows it with no other change to come.
    ASSERT_TRUE(Run_Until([&] { return engine.Frames >= changed + 10; }, 5000));
    const QString last = Paced_Text(Screen().Label11);
    ASSERT_TRUE(Run_Until([&] { return shown.Texts.last() == last; }, 5000)) << last.toStdString();
    EXPECT_LT(shown.Texts.size(), changed / 2) << shown.Texts.join(QStringLiteral(" | ")).toStdString();

    Window_Paints paints(&Main_Window());
    ASSERT_TRUE(Run_Until([&] { return engine.Frames >= changed + 60; }, 10000));
    EXPECT_EQ(Paced_Text(Screen().Label11), last);
    EXPECT_TRUE(paints.Painted.isEmpty()) << paints.Painted.join(QStringLiteral(", ")).toStdString();
    Window_Registry::Unload(&engine);
}
