// The auxiliary maps screen against Test_Ecu: F8 and the group buttons put
// the aux chip's maps on the line, the paging keys walk each group, the keys
// step cells in the ECU's memory, ramps end on their targets (also with a
// lagging ECU) and stop when the page changes under them, and the drawing
// shows captions, read-outs, bands, ghost marks, markers and lamps.
#include <algorithm>
#include <tuple>
#include <QMouseEvent>

#include "core/link_table.h"
#include "core/picture_store.h"
#include "ecu/conversions.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/tuner_fixture.h"
#include "platform/numeric.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"
#include "support/settle_watch.h"

namespace {

class Aux_Maps_Test : public Tuner_Fixture {
protected:
    void SetUp() override
    {
        Tuner_Fixture::SetUp();
        Aux().Reset_Window_State();
        ::Setup.Aux_Vvti_Mode = false;
        ::Setup.Aux_Fbw_Mode = false;
    }
    void TearDown() override
    {
        Aux().Unload();
        Aux().Reset_Window_State();
        Tuner_Fixture::TearDown();
    }

    static frm_Auxillary_Maps& Aux() { return frm_Auxillary_Maps::Instance(); }

    // Connected, the screen opened with F8 on the aux chip and drawing.
    void Open(Test_Ecu& ecu)
    {
        Connect(ecu);
        ecu.Clear_Received();
        QTest::keyClick(&Main_Window(), Qt::Key_F8);
        ASSERT_TRUE(Run_Until([] { return Aux().Is_Loaded() && Aux().Redraw_Enabled; }, 5000));
        ASSERT_TRUE(Run_Until([] { return Live_Frame.Chip_Code == Chip_Aux; }, 5000));
        ASSERT_TRUE(ecu.Wait_For_Frames(3, 3000));
        Run_For(60);
    }

    static void Key(int key) { QTest::keyClick(&Aux(), static_cast<Qt::Key>(key)); }

    // Waits until the ECU shows `page` and the screen has drawn it.
    void Expect_Page(Test_Ecu& ecu, int page)
    {
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == page; }, 3000))
            << "the ECU shows page " << ecu.Page() << ", not " << page;
        // Commands still on the line (a busy machine delays them) would change
        // the ECU after the state the wait below expects was taken.
        ASSERT_TRUE(ecu.Wait_For_Frames(2, 3000));
        Wait_For_Frame(ecu);
    }

    static int Aux_Cell(const Test_Ecu& ecu, int page, int cell) { return ecu.Memory(Ecu_Chip::Aux, page * 32 + cell); }
    static std::vector<int> Aux_Cells(const Test_Ecu& ecu, int page, int first, int last)
    {
        std::vector<int> out;
        for (int c = first; c <= last; ++c)
            out.push_back(Aux_Cell(ecu, page, c));
        return out;
    }
    // The aux chip's memory without one page.
    static std::string Aux_Except(const Test_Ecu& ecu, int page)
    {
        std::string image = ecu.Chip_Image(Ecu_Chip::Aux);
        image.replace(static_cast<size_t>(page) * 32, 32, 32, '\0');
        return image;
    }
    static int Bar_Top(int value) { return Round_To<int>(310.0f - static_cast<float>(value) * (310.0f / 255.0f)); }
    static QColor Pixel(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }
};

} // namespace

TEST_F(Aux_Maps_Test, F8OpensTheModesGroupAndEveryActivationGoesBackToItsFirstMap)
{
    Test_Ecu ecu;
    Open(ecu);
    // Both mode flags clear: page 33 from the menu command, then the Gear
    // group's first map and the remembered cell.
    const std::string sent = ecu.Received();
    EXPECT_EQ(sent.substr(0, 4), "W" + Page_Byte(33) + Page_Byte(32) + Byte(0)) << sent;
    Expect_Page(ecu, 32);
    EXPECT_EQ(Aux().Map_Group, Aux_Map_Group::Gear);
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("Gear 1 Shift Down 32"));
    EXPECT_EQ(Aux().Group_Button(Aux_Map_Group::Gear)->palette().color(QPalette::Window), Vb_Color(0xC0C0C0));
    EXPECT_EQ(Aux().Group_Button(Aux_Map_Group::Cam)->palette().color(QPalette::Window), Vb_Color(0xE0E0E0));

    // Elsewhere on map 33, cursor on cell 5; another screen takes the focus
    // and gives it back: map 32 again, with the cursor where it was.
    Key(Qt::Key_PageUp);
    Expect_Page(ecu, 33);
    Show(ecu, 33, 5);
    Tuner().Show_Window();
    ASSERT_TRUE(Aux().Stopped);
    Aux().Show_Window();
    EXPECT_FALSE(Aux().Stopped);
    Expect_Page(ecu, 32);
    EXPECT_TRUE(Run_Until([&] { return ecu.Cursor() == 5; }, 3000)) << "the cursor is on cell " << ecu.Cursor();

    // The mode flags pick the group at each activation.
    const struct {
        bool Vvti, Fbw;
        Aux_Map_Group Group;
        int Page;
    } modes[] = {{true, false, Aux_Map_Group::Cam, 0}, {true, true, Aux_Map_Group::Cam, 0},
                 {false, true, Aux_Map_Group::Fbw, 44}, {false, false, Aux_Map_Group::Gear, 32}};
    for (const auto& mode : modes) {
        ::Setup.Aux_Vvti_Mode = mode.Vvti;
        ::Setup.Aux_Fbw_Mode = mode.Fbw;
        const int slot = Set_Link(QStringLiteral("Auto"), QStringLiteral("Run"));
        Aux().Activate_Link_Processing();
        Clear_Link(slot);
        EXPECT_EQ(Aux().Map_Group, mode.Group);
        Expect_Page(ecu, mode.Page);
    }
}

TEST_F(Aux_Maps_Test, PagingKeysWalkEachGroupAndStopAtItsEnds)
{
    Test_Ecu ecu;
    Open(ecu);
    // Each group from its button: the first map, then Page Up to the end and
    // one press past it, then Page Down back past the start.
    const struct {
        Aux_Map_Group Group;
        std::vector<int> Pages;
    } groups[] = {
        {Aux_Map_Group::Fbw, {44, 45, 46, 47, 60, 61, 63}},
        {Aux_Map_Group::Gpo5, {48, 49, 50, 51, 52, 53}},
        {Aux_Map_Group::Gpo6, {54, 55, 56, 57, 58, 59}},
    };
    for (const auto& group : groups) {
        SCOPED_TRACE(Aux_Group(group.Group).Caption);
        QTest::mouseClick(Aux().Group_Button(group.Group), Qt::LeftButton);
        Expect_Page(ecu, group.Pages.front());
        for (size_t i = 1; i < group.Pages.size(); ++i) {
            Key(Qt::Key_PageUp);
            Expect_Page(ecu, group.Pages[i]);
        }
        Key(Qt::Key_PageUp);
        Run_Frames(ecu, 4);
        EXPECT_EQ(ecu.Received(), "");
        for (size_t i = group.Pages.size() - 1; i > 0; --i) {
            Key(Qt::Key_PageDown);
            Expect_Page(ecu, group.Pages[i - 1]);
        }
        Key(Qt::Key_PageDown);
        Run_Frames(ecu, 4);
        EXPECT_EQ(ecu.Received(), "");
    }

    // The other groups' ends; only the page shown counts.
    const struct {
        Aux_Map_Group Group;
        int Page;
        int Up, Down; // -1: the key does nothing
    } ends[] = {
        {Aux_Map_Group::Cam, 15, -1, 14},  {Aux_Map_Group::Cam, 0, 1, -1},    {Aux_Map_Group::Sport, 27, -1, 26},
        {Aux_Map_Group::Sport, 16, 17, -1}, {Aux_Map_Group::Gear, 43, -1, 42}, {Aux_Map_Group::Gear, 5, 6, -1},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.Page);
        QTest::mouseClick(Aux().Group_Button(end.Group), Qt::LeftButton);
        Expect_Page(ecu, Aux_Group(end.Group).First_Map);
        for (const auto& [key, expected] : {std::pair{Qt::Key_PageUp, end.Up}, std::pair{Qt::Key_PageDown, end.Down}}) {
            Show(ecu, end.Page, 0);
            Key(key);
            Run_Frames(ecu, 3);
            EXPECT_EQ(ecu.Received(), expected < 0 ? "" : Page_Byte(expected));
        }
    }
}

TEST_F(Aux_Maps_Test, TheFbwJumpsKeepTheMarksAndTheStepsClearThem)
{
    Test_Ecu ecu;
    Open(ecu);
    QTest::mouseClick(Aux().Group_Button(Aux_Map_Group::Fbw), Qt::LeftButton);
    Show(ecu, 47, 4);
    Key(Qt::Key_Space);
    ASSERT_FALSE(Aux().Ramp_Mark[5]->isHidden());
    Key(Qt::Key_PageUp);
    Expect_Page(ecu, 60);
    Key(Qt::Key_PageDown);
    Expect_Page(ecu, 47);
    EXPECT_FALSE(Aux().Ramp_Mark[5]->isHidden());
    EXPECT_TRUE(Aux().Ramp.Mark(5));
    Key(Qt::Key_PageDown);
    Expect_Page(ecu, 46);
    EXPECT_TRUE(Aux().Ramp_Mark[5]->isHidden());
    EXPECT_FALSE(Aux().Ramp.Mark(5));
}

TEST_F(Aux_Maps_Test, KeysStepTheCursorCellInTheEcusMemory)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Aux, 50, 3, 100);
    Open(ecu);
    Show(ecu, 50, 3);
    // Value steps go out at once, five between two frames.
    ecu.Stop_Streaming();
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Up);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Down);
    ASSERT_TRUE(ecu.Wait_For_Received("IIIIIUD", 2000)) << ecu.Received();
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "IIIIIUD");
    ecu.Resume_Streaming();
    ASSERT_TRUE(Run_Until([&] { return Aux_Cell(ecu, 50, 3) == 112; }, 3000)) << Aux_Cell(ecu, 50, 3);
    Key(Qt::Key_Delete);
    ASSERT_TRUE(Run_Until([&] { return Aux_Cell(ecu, 50, 3) == 104; }, 3000));
    Wait_For_Frame(ecu);
    EXPECT_EQ(Paced_Text(Aux().lbl_Pers), QStringLiteral("40.78%"));

    // One cursor move per frame; none past the last cell.
    ecu.Stop_Streaming();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    ASSERT_TRUE(ecu.Wait_For_Received("R", 2000));
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "R");
    ecu.Resume_Streaming();
    Show(ecu, 50, 31);
    Key(Qt::Key_Right);
    Key(Qt::Key_End);
    Key(Qt::Key_Home);
    Key(Qt::Key_Left); // still pending: no frame since the press on 31
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(31) + Byte(0), 2000)) << ecu.Received();
    Run_For(100);
    EXPECT_EQ(ecu.Received().substr(0, 2), Byte(31) + Byte(0));
    EXPECT_EQ(ecu.Received().find('L'), std::string::npos);
    EXPECT_EQ(ecu.Page(), 50);
}

TEST_F(Aux_Maps_Test, RampsBetweenMarksEndOnTheirTargetsAlsoWithALaggingEcu)
{
    // Marks on cells 3, 7 and 11 holding 0, 80 and 88: no limit to 1..254,
    // only 84 becomes 83.
    Test_Ecu ecu;
    Open(ecu);
    for (int lag : {0, 4}) {
        SCOPED_TRACE(lag);
        const uint8_t start[] = {9, 0, 200, 3, 150, 80, 0, 255, 7, 88, 9};
        for (int i = 0; i < 11; ++i)
            ecu.Set_Cell(Ecu_Chip::Aux, 34, 2 + i, start[i]);
        ecu.Set_Lag_Frames(lag);
        Aux().Clear_Ramp_Marks();
        const std::string others = Aux_Except(ecu, 34);
        for (int cell : {3, 7, 11}) {
            Show(ecu, 34, cell);
            Key(Qt::Key_Space);
        }
        Key(Qt::Key_R);
        ASSERT_TRUE(Aux().Ramp.Ramp_Active);
        EXPECT_EQ(Panel_Text(2), QStringLiteral("Auto Ramping Graph..."));
        ASSERT_TRUE(Run_Until([] { return !Aux().Ramp.Ramp_Active; }, 60000)) << "the ramp never ended";
        Run_For(400); // what a lagging ECU still had queued
        EXPECT_EQ(Aux_Cells(ecu, 34, 2, 12), (std::vector<int>{9, 0, 20, 40, 60, 80, 82, 83, 86, 88, 9}));
        EXPECT_EQ(Aux_Except(ecu, 34), others);
        EXPECT_EQ(Panel_Text(2), QString());
        EXPECT_FALSE(Aux().Ramp_Mark[8]->isHidden()); // the marks stay
    }
}

TEST_F(Aux_Maps_Test, ARunFromOnePointEndsAtTheBoundOrTheLastCell)
{
    Test_Ecu ecu;
    // Page 50: 200, 230 in cells 27, 28 continue to 260: held at 255, and the
    // run ends there. Page 51: 40, 10 fall below 0. Page 52: cursor on cell 0
    // with no mark: flat at cell 0's value to the end.
    ecu.Set_Page(Ecu_Chip::Aux, 50, std::string(27, '\x05') + "\xc8\xe6\x05\x05\x05");
    ecu.Set_Page(Ecu_Chip::Aux, 51, std::string(27, '\x05') + "\x28\x0a\x05\x05\x05");
    std::string map52 = "\x1e";
    for (int c = 1; c < 32; ++c)
        map52 += static_cast<char>(c % 2 == 0 ? 29 : 33);
    ecu.Set_Page(Ecu_Chip::Aux, 52, map52);
    Open(ecu);
    const struct {
        int Page, Cursor;
        std::vector<int> Cells; // 27..31 or 0..31
        int Last;
    } runs[] = {
        {50, 28, {200, 230, 255, 5, 5}, 29},
        {51, 28, {40, 10, 0, 5, 5}, 29},
        {52, 0, std::vector<int>(32, 30), 31},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Page);
        Show(ecu, run.Page, run.Cursor);
        Key(Qt::Key_C);
        ASSERT_TRUE(Aux().Ramp.Ramp_Active);
        ASSERT_TRUE(Run_Until([] { return !Aux().Ramp.Ramp_Active; }, 30000)) << "the ramp never ended";
        EXPECT_EQ(Aux().Ramp.Ramp_First_Cell, run.Cursor);
        EXPECT_EQ(Aux().Ramp.Ramp_Last_Cell, run.Last);
        const int first = run.Cells.size() == 32 ? 0 : 27;
        EXPECT_EQ(Aux_Cells(ecu, run.Page, first, 31), run.Cells);
    }
}

TEST_F(Aux_Maps_Test, ARampWithoutAStartOnThisMapOrOffTheMapsIsRefused)
{
    Test_Ecu ecu;
    for (int address = 0; address < 2048; ++address)
        ecu.Set_Memory(Ecu_Chip::Aux, address, static_cast<uint8_t>(address * 7 % 200 + 20));
    Open(ecu);
    // The cursor on the next map's cells (left there by another window), and
    // the configuration page, which is no map of the screen: the key takes
    // the ECU back to the map the screen shows, and ramps nothing.
    for (const auto& [page, cursor, sent] :
         {std::tuple{36, 40, std::string()}, std::tuple{62, 5, Page_Byte(36)}}) {
        SCOPED_TRACE(page);
        Show(ecu, page, cursor, '0', Sent_By::Another_Window);
        const std::string image = ecu.Chip_Image(Ecu_Chip::Aux);
        Key(Qt::Key_3);
        EXPECT_FALSE(Aux().Ramp.Ramp_Active);
        Run_Frames(ecu, 6);
        EXPECT_EQ(ecu.Received(), sent);
        EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Aux), image);
    }
}

TEST_F(Aux_Maps_Test, ARampStopsWhenThePageChangesUnderItAndAnyKeyOnlyStopsIt)
{
    Test_Ecu ecu;
    ecu.Set_Page(Ecu_Chip::Aux, 40, "\x0a" + std::string(31, '\xf0'));
    ecu.Set_Page(Ecu_Chip::Aux, 9, std::string(32, '\0'));
    Open(ecu);
    ecu.Set_Lag_Frames(3);
    Show(ecu, 40, 0);
    Key(Qt::Key_R);
    ASSERT_TRUE(Aux().Ramp.Ramp_Active);
    ASSERT_TRUE(Run_Until([&] { return ecu.Received().find('B') != std::string::npos; }, 10000));

    // A key during the ramp ends it and does nothing else.
    Key(Qt::Key_PageDown);
    EXPECT_FALSE(Aux().Ramp.Ramp_Active);
    EXPECT_EQ(Panel_Text(2), QString());
    Run_Frames(ecu, 8);
    EXPECT_EQ(ecu.Page(), 40);

    // The ECU turns up on page 9 under a running ramp, which nothing selected
    // (a command garbled on the line could do this). Its frames there are the
    // ECU's truth: the ramp stops and says so, the connection and the screen
    // stay, the status bar says where the ECU went, and no step reaches page
    // 9 or any page but the ramp's own. (Page 9 holds zeros, so a burst
    // already on the line when the page changed steps nothing there.)
    ecu.Set_Lag_Frames(0);
    ecu.Clear_Received();
    Key(Qt::Key_R);
    ASSERT_TRUE(Aux().Ramp.Ramp_Active);
    ASSERT_TRUE(Run_Until([&] { return ecu.Received().find('B') != std::string::npos; }, 10000));
    const std::string others = Aux_Except(ecu, 40);
    ecu.Select_Page(9);
    ASSERT_TRUE(Run_Until([] { return !Aux().Ramp.Ramp_Active; }, 8000));
    EXPECT_TRUE(Aux().Is_Loaded());
    EXPECT_EQ(Connection.Connection_State, State_Connected);
    EXPECT_TRUE(Panel_Text(2).contains(QStringLiteral("The ECU moved by itself: it shows the aux chip, page 9")))
        << Panel_Text(2).toStdString();
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ramp Stopped"));
    ecu.Clear_Received();
    // What was on its way shows or is judged lost, then a stretch of frames
    // with nothing more sent.
    Settle_Watch settled(ecu, 30);
    EXPECT_TRUE(Run_Until([&] { return settled(); }, 20000));
    EXPECT_EQ(ecu.Received().find_first_of("IDUB"), std::string::npos) << ecu.Received();
    EXPECT_EQ(Aux_Except(ecu, 40), others);
    // Page 9 is one of the screen's maps: it shows it, as the status bar
    // says, and the next key acts on the cell it shows there.
    const int address = 9 * 32 + ecu.Cursor() % 32;
    std::string expected = ecu.Chip_Image(Ecu_Chip::Aux);
    expected[static_cast<size_t>(address)] = 1;
    Key(Qt::Key_Up);
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Aux, address) == 1; }, 5000));
    Run_For(300);
    EXPECT_EQ(ecu.Page(), 9);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Aux), expected);
}

TEST_F(Aux_Maps_Test, ALostConnectionDuringARampClosesTheScreenSafely)
{
    Test_Ecu ecu;
    ecu.Set_Page(Ecu_Chip::Aux, 34, std::string(32, '\x28'));
    Open(ecu);
    Show(ecu, 34, 5);
    Key(Qt::Key_Space);
    Show(ecu, 34, 9);
    Key(Qt::Key_Space);
    Key(Qt::Key_R);
    ASSERT_TRUE(Run_Until([] { return Aux().Ramp.Ramp_Arrived; }, 3000));
    ecu.Stop_Streaming();
    Run_For(100);
    ecu.Clear_Received();
    // The ramp step's own frame read fails: nothing is stepped on a frame it never got.
    Connection.Comm_Busy = true;
    Aux().Data_Ready();
    Connection.Comm_Busy = false;
    EXPECT_EQ(ecu.Received().find_first_of("IDUB"), std::string::npos) << ecu.Received();
    // The watchdog ends the dead line, and the screen closes with its ramp.
    ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 8000));
    EXPECT_FALSE(Aux().Is_Loaded());
    EXPECT_FALSE(Aux().Ramp.Ramp_Active);
}

TEST_F(Aux_Maps_Test, EscUnloadsTheScreenFromItsOwnKeyHandler)
{
    Test_Ecu ecu;
    Open(ecu);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Aux().Is_Loaded());
    Run_Frames(ecu, 3);
    // Opened again: the load and activation run on the variables left.
    QTest::keyClick(&Main_Window(), Qt::Key_F8);
    ASSERT_TRUE(Run_Until([] { return Aux().Is_Loaded() && Aux().Redraw_Enabled; }, 5000));
    Expect_Page(ecu, 32);
}

TEST_F(Aux_Maps_Test, ReadOutsAndCaptionsFollowTheMapAndTheRangeMode)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Aux, 20, 2, 120);
    ecu.Set_Cell(Ecu_Chip::Aux, 5, 1, 255);
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, 200);
    Open(ecu);
    ::Setup.Cylinder_Count = 4;
    Show(ecu, 20, 2);
    EXPECT_EQ(Paced_Text(Aux().lbl_Pers), QStringLiteral("120Hex - 7040Rpm"));
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("Sport 3 Shift Down 20"));
    EXPECT_EQ(Paced_Text(Aux().Label3), QStringLiteral("3840"));
    EXPECT_FALSE(Aux().Label4->isHidden());

    // A cursor on the next map's cells: the value and caption stay.
    Show(ecu, 5, 40);
    EXPECT_EQ(Paced_Text(Aux().lbl_Pers), QStringLiteral("120Hex - 7040Rpm"));
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("Sport 3 Shift Down 20"));
    EXPECT_FALSE(Aux().Label6->isHidden()); // the axis strip goes with the page all the same

    Show(ecu, 5, 1);
    EXPECT_EQ(Paced_Text(Aux().lbl_Pers), QStringLiteral(" Deg - 180"));
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("5 Cam 1    63 - 75% Load "));
    EXPECT_EQ(Paced_Text(Aux().Label2), QStringLiteral("180"));
    Show(ecu, 62, 1);
    EXPECT_EQ(Paced_Text(Aux().lbl_Pers), QStringLiteral("200 Sequential Gearbox"));
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("62 Config Aux "));

    // Range mode "2": orange, and the range captions from the next read-out
    // (the screen draws once a paint: the drawing after the one that saw
    // the mode change).
    const auto show_in_mode = [&](int page, int cursor, char mode) {
        Show(ecu, page, cursor, mode);
        ASSERT_TRUE(Wait_For_Next_Drawing());
    };
    show_in_mode(17, 2, '1');
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("Sport 1 Shift Up 17"));
    EXPECT_EQ(Pixel(Aux().lbl_Temp, 4, 4), QColor(255, 0, 0));
    show_in_mode(17, 2, '2');
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("Sport 1 to 4 Shift Up 17"));
    EXPECT_EQ(Pixel(Aux().lbl_Temp, 4, 4), QColor(255, 128, 0));
    show_in_mode(43, 2, '2');
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("Gear 6 Shift Up 43"));
    show_in_mode(17, 2, '0');
    EXPECT_EQ(Paced_Text(Aux().lbl_Temp), QStringLiteral("Sport 1 Shift Up 17"));
    EXPECT_EQ(Pixel(Aux().lbl_Temp, 4, 4), QColor(Qt::white));

    // Another window selects the fuel chip: the next redraw asks for the
    // aux chip again, once, though the frames read next were all sent before
    // it (the program read nothing while ten of them came).
    Send_Command("Y");
    ASSERT_TRUE(ecu.Wait_For_Frames(10, 10000));
    ASSERT_TRUE(Run_Until([&] { return ecu.Selected_Chip() == Ecu_Chip::Aux; }, 10000)) << ecu.Received();
    Run_Frames(ecu, 3);
    const std::string sent = ecu.Received();
    EXPECT_EQ(sent.find("YW"), 0u) << sent;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'W'), 1) << sent;
}

TEST_F(Aux_Maps_Test, ShiftMapsDrawBandsAndTheLastShiftDownMapAsGhostMarks)
{
    Test_Ecu ecu;
    std::string map16, map17, map18;
    for (int c = 0; c < 32; ++c) {
        map16 += static_cast<char>(100 + c);
        map17 += static_cast<char>(c == 4 ? 50 : 120 + c); // cell 4 below map 18's
        map18 += static_cast<char>(c == 6 ? 126 : 60); // cell 6 the same as map 17's
    }
    ecu.Set_Page(Ecu_Chip::Aux, 16, map16);
    ecu.Set_Page(Ecu_Chip::Aux, 17, map17);
    ecu.Set_Page(Ecu_Chip::Aux, 18, map18);
    ecu.Set_Cell(Ecu_Chip::Aux, 5, 0, 77);
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 7);
    ecu.Set_Live_Byte(Frame_Byte::Inj_Multiplier, 155);
    Open(ecu);
    Show(ecu, 16, 3);
    Show(ecu, 17, 3);
    // Band of column 1: from map 18's 60 up to map 17's 120.
    QLabel* bar1 = Aux().Bar[1];
    EXPECT_EQ(bar1->y(), Bar_Top(120));
    EXPECT_EQ(bar1->height(), Round_To<int>(60.0f * (310.0f / 255.0f)));
    EXPECT_EQ(Aux().Bar[5]->y(), Bar_Top(60)); // map 18's cell above this one's
    EXPECT_EQ(Aux().Bar[7]->height(), 0);       // the same value: no band
    // The ghost marks hold map 16 as last drawn.
    for (int i : {1, 17, 32}) {
        QLabel* ghost = Aux().Ghost_Bar[static_cast<size_t>(i)];
        EXPECT_FALSE(ghost->isHidden());
        EXPECT_EQ(ghost->y(), Bar_Top(100 + i - 1)) << i;
        EXPECT_EQ(ghost->height(), 5);
    }
    // The live point and the cursor on an odd shift map.
    EXPECT_TRUE(Aux().Engine_Bar->isHidden());
    EXPECT_FALSE(Aux().Shape1->isHidden());
    EXPECT_EQ(Paced_Position(Aux().Shape1), QPoint(7 * 19, 120));
    EXPECT_EQ(Aux().Shape2->pos(), QPoint(3 * 19 + 5, Round_To<int>((245 - 123) * 1.2)));

    // A cursor on the next map's cells marks its column there, and no ghost
    // mark or bar takes the cursor's picture.
    const QImage gear = Aux().Ghost_Bar[9]->pixmap().toImage();
    Show(ecu, 17, 40);
    EXPECT_EQ(Aux().Shape2->pos(), QPoint(8 * 19 + 5, Round_To<int>((260 - 60) * 1.2)));
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(Aux().Ghost_Bar[static_cast<size_t>(i)]->pixmap().toImage(), gear) << i;
        EXPECT_NE(Aux().Bar_Picture(i), Bar_Graph::Picture::Cursor) << i;
    }

    // Map 5: the ghost row goes and the bars stand full height again.
    Show(ecu, 5, 0);
    EXPECT_TRUE(Aux().Ghost_Bar[1]->isHidden());
    EXPECT_EQ(bar1->y(), Bar_Top(77));
    EXPECT_EQ(bar1->height(), 330);
    EXPECT_FALSE(Aux().Engine_Bar->isHidden());
    EXPECT_TRUE(Aux().Shape1->isHidden());
    EXPECT_TRUE(Aux().Shape2->isHidden());
    EXPECT_EQ(Aux().Bar_Picture(1), Bar_Graph::Picture::Cursor);
    // The live marker over column 8.
    EXPECT_EQ(Paced_Position(Aux().Engine_Bar).x() + Aux().Engine_Bar->width() / 2, Aux().Bar[8]->x() + Aux().Bar[8]->width() / 2);

    // A mark follows its bar as the cell steps.
    Key(Qt::Key_Space);
    ASSERT_FALSE(Aux().Ramp_Mark[1]->isHidden());
    Key(Qt::Key_Insert);
    ASSERT_TRUE(Run_Until([&] { return Aux_Cell(ecu, 5, 0) == 85; }, 3000));
    Wait_For_Frame(ecu);
    EXPECT_EQ(bar1->y(), Bar_Top(85));
    EXPECT_EQ(Aux().Ramp_Mark[1]->y(), Bar_Top(85) + 5);
}

TEST_F(Aux_Maps_Test, LampsSpeedAndGearShowTheLiveValues)
{
    Test_Ecu ecu;
    ecu.Set_Live_Byte(Frame_Byte::Switch_Inputs, 15);
    ecu.Set_Live_Byte(Frame_Byte::Gear_Or_Rate, 3);
    Open(ecu);
    Wait_For_Frame(ecu);
    EXPECT_EQ(Paced_Text(Aux().lbl_Val_Gear), QStringLiteral("Gear:  3"));
    EXPECT_EQ(Paced_Text(Aux().Label9), Number_Text(Calculate_Rpm()));
    for (QLabel* lamp : Aux().Label8)
        EXPECT_EQ(Pixel(lamp, 4, 4), QColor(Qt::white)) << lamp->text().toStdString();
    EXPECT_EQ(Paced_Text(Aux().Label8[2]), QStringLiteral(" Auto "));
    EXPECT_EQ(Paced_Text(Aux().Label8[3]), QStringLiteral("Normal"));

    ecu.Set_Live_Byte(Frame_Byte::Switch_Inputs, 0);
    Wait_For_Frame(ecu);
    EXPECT_EQ(Pixel(Aux().Label8[0], 4, 4), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(Aux().Label8[1], 4, 4), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(Aux().Label8[2], 4, 4), QColor(255, 255, 0));
    EXPECT_EQ(Pixel(Aux().Label8[3], 4, 4), QColor(255, 255, 0));
    EXPECT_EQ(Paced_Text(Aux().Label8[2]), QStringLiteral(" Manual "));
    EXPECT_EQ(Paced_Text(Aux().Label8[3]), QStringLiteral(" Sport "));
}

TEST_F(Aux_Maps_Test, AfterAShiftMapEveryBarStandsFromItsOwnValueToTheBase)
{
    // Map 33 and the next map share most values (bands of no height); the
    // drive-by-wire map 44 has bars whose tops are those of map 33's bands.
    Test_Ecu ecu;
    std::string map33, map34, map44;
    for (int c = 0; c < 32; ++c) {
        const char value = static_cast<char>(c == 1 ? 150 : 100 + 4 * c);
        map33 += value;
        map34 += c == 1 ? static_cast<char>(100) : value;
        map44 += value;
    }
    ecu.Set_Page(Ecu_Chip::Aux, 33, map33);
    ecu.Set_Page(Ecu_Chip::Aux, 34, map34);
    ecu.Set_Page(Ecu_Chip::Aux, 44, map44);
    Open(ecu);
    Show(ecu, 33, 40);
    Show(ecu, 44, 40);

    QWidget* graph = Aux().Bar[1]->parentWidget();
    const QImage image = graph->grab().toImage();
    const int base = Aux().Y_0->y();
    for (int i = 1; i <= 32; ++i) {
        SCOPED_TRACE(i);
        const QLabel* bar = Aux().Bar[static_cast<size_t>(i)];
        const int x = bar->x() + bar->width() / 2;
        const int top = Bar_Top(static_cast<uint8_t>(map44[static_cast<size_t>(i - 1)]));
        const QColor background = image.pixelColor(x, top - 3);
        // Drawn from its top down to the base, over the graph's background.
        int drawn = 0;
        for (int y = top + 1; y < base; ++y)
            drawn += image.pixelColor(x, y) != background ? 1 : 0;
        EXPECT_EQ(drawn, base - top - 1) << "top " << top << " base " << base;
    }
}
