// The tuning screen as a window: it opens after a connection, comes back to
// its page and cell after a pause, and draws only while its display is on.
#include <QLabel>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/window_registry.h"
#include "live_panel/live_panel.h"
#include "map_screens/tuner_fixture.h"
#include "platform/numeric.h"
#include "platform/screen_pace.h"
#include "shell/frm_main.h"
#include "support/label_recorder.h"
#include "support/slow_progress_window.h"
#include "support/window_paints.h"

namespace {

class Tuner_Frame_Test : public Tuner_Fixture {
protected:
    static void Send(const QString& source, const QString& command)
    {
        const int slot = Set_Link(source, command);
        Tuner().Activate_Link_Processing();
        if (source == QLatin1String("Auto"))
            Clear_Link(slot);
    }
};

// Sees each frame after the screens and gives the cell under the cursor a
// new value for the next frames, every frame while it runs.
class Cell_Engine : public Link_Window {
public:
    Cell_Engine(Test_Ecu& ecu, int page, int cell) : ecu_(ecu), page_(page), cell_(cell) {}
    QString Caption() const override { return QStringLiteral("engine"); }
    void Process_Link_Data() override {}
    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool) override
    {
        ++Frames;
        if (!Running)
            return;
        Last = static_cast<uint8_t>(60 + Frames % 150);
        ecu_.Set_Cell(Ecu_Chip::Fuel, page_, cell_, Last);
    }
    int64_t Frames = 0;
    bool Running = true;
    uint8_t Last = 0;

private:
    Test_Ecu& ecu_;
    int page_;
    int cell_;
};

} // namespace

TEST_F(Tuner_Frame_Test, ACellChangingEveryFrameIsDrawnAtTheScreensPaceToItsLastValueAndAStillEngineRepaintsNothing)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 59, 5); // the water temperature correction, in percent
    Cell_Engine engine(ecu, 59, 5);
    Window_Registry::Load(&engine);
    Label_Recorder shown(Tuner().lbl_Inj_Value);
    const int64_t drawn_before = Tuner().Frame_Drawing->Runs();
    ASSERT_TRUE(Run_Until([&] { return engine.Frames >= 150; }, 20000));
    engine.Running = false;
    const int64_t changed = engine.Frames;
    // The frames still on their way carry the last value set; once they are
    // drawn, the read-out and the cell's bar show it.
    ASSERT_TRUE(Run_Until([&] { return engine.Frames >= changed + 10; }, 5000));
    const QString last = Number_Text(Round_Half_Even(engine.Last / 4.25, 1)) + QStringLiteral("%");
    ASSERT_TRUE(Run_Until([&] { return !shown.Texts.isEmpty() && shown.Texts.last() == last; }, 5000))
        << last.toStdString() << ": " << shown.Texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Tuner().lbl_Inj_Value->text(), last);
    EXPECT_EQ(Tuner().Fuel_Graph.Drawn(6), engine.Last);
    // Drawn at the screen's pace, not once a frame.
    EXPECT_LT(Tuner().Frame_Drawing->Runs() - drawn_before, changed / 2);
    EXPECT_LT(shown.Texts.size(), changed / 2) << shown.Texts.join(QStringLiteral(" | ")).toStdString();

    Window_Paints paints(&Main_Window());
    ASSERT_TRUE(Run_Until([&] { return engine.Frames >= changed + 60; }, 10000));
    EXPECT_EQ(Tuner().lbl_Inj_Value->text(), last);
    EXPECT_TRUE(paints.Painted.isEmpty()) << paints.Painted.join(QStringLiteral(", ")).toStdString();
    Window_Registry::Unload(&engine);
}

TEST_F(Tuner_Frame_Test, OpensAfterTheConnectionOnPageZeroAndCellZero)
{
    Test_Ecu ecu;
    ecu.Select_Page(5); // where the ECU happened to be
    Connect(ecu);
    EXPECT_EQ(Tuner().Caption(), QStringLiteral("Fuel and Ignition Management"));
    // The setup read, then the screen's first activation: page 0, then cell 0.
    const std::string wire = ecu.Received();
    const size_t setup = wire.find("XCYCC");
    ASSERT_NE(setup, std::string::npos) << wire;
    EXPECT_EQ(wire.substr(setup + 5, 2), Page_Byte(0) + Byte(0)) << wire;
    EXPECT_EQ(ecu.Page(), 0);
    EXPECT_TRUE(Tuner().Keys_Enabled);
    EXPECT_TRUE(Tuner().tmr_Panel->Enabled());
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Tuner_Frame_Test, PauseStopsTheDrawingAndRunReturnsToThePageAndCell)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 4, 9);
    EXPECT_EQ(Tuner().Caption_Page, 4);

    Send(QStringLiteral("Auto"), QStringLiteral("Pause"));
    EXPECT_TRUE(Tuner().Stopped);
    EXPECT_FALSE(Tuner().Display_On);
    EXPECT_FALSE(Tuner().Keys_Enabled);
    EXPECT_TRUE(Tuner().tmr_Panel->Enabled()); // the panel keeps updating
    EXPECT_EQ(Tuner().Saved_Cursor_Cell, 9);

    // Paused, a frame only clears the pending mark; keys do nothing.
    ASSERT_TRUE(Send_Command(Page_Byte(10)));
    ASSERT_TRUE(Send_Command(Byte(2)));
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 10 && ecu.Cursor() == 2; }, 3000));
    Tuner().Stepper.Move_Pending = true;
    Wait_For_Frame(ecu);
    EXPECT_FALSE(Tuner().Stepper.Move_Pending);
    Press(Qt::Key_Up);
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_EQ(Tuner().Fuel_Cursor_Drawn(), 9);

    Send(QStringLiteral("Auto"), QStringLiteral("Run"));
    EXPECT_FALSE(Tuner().Stopped);
    EXPECT_TRUE(Tuner().Display_On);
    EXPECT_EQ(ecu.Page(), 4);
    Run_For(100);
    EXPECT_EQ(ecu.Cursor(), 9);
    EXPECT_EQ(ecu.Received().substr(0, 1), Page_Byte(4));
    EXPECT_NE(ecu.Received().find(Byte(9)), std::string::npos);

    // A redraw of the present frame keeps the pending mark.
    Tuner().Stepper.Move_Pending = true;
    Connection.Comm_Busy = true;
    Tuner().Data_Ready(true);
    Connection.Comm_Busy = false;
    EXPECT_TRUE(Tuner().Stepper.Move_Pending);
}

TEST_F(Tuner_Frame_Test, LinksFromMainAndCloseFromAuto)
{
    Test_Ecu ecu;
    Connect(ecu);
    Send(QStringLiteral("Main"), QStringLiteral("Start"));
    EXPECT_EQ(Links_Used, 0);
    Send(QStringLiteral("Main"), QStringLiteral("Other"));
    EXPECT_EQ(Links_Used, 1); // not one of its commands: the link stays
    Clear_Link(Get_Current_Link());
    Send(QStringLiteral("Auto"), QStringLiteral("CFReset"));
    Send(QStringLiteral("Auto"), QStringLiteral("LReset"));
    EXPECT_TRUE(Tuner().Is_Loaded());
    EXPECT_TRUE(Tuner().Display_On);

    Send(QStringLiteral("Auto"), QStringLiteral("Close"));
    EXPECT_FALSE(Tuner().Is_Loaded());
    EXPECT_FALSE(Tuner().Display_On);
    EXPECT_FALSE(Tuner().tmr_Panel->Enabled());
    EXPECT_FALSE(Tuner().tmr_m2d->Enabled());
    EXPECT_FALSE(Tuner().tmr_Matrix->Enabled());
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Tuner_Frame_Test, ThePanelTimerRewritesTheCaptionsAndLaysThePanelOutAgain)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 5);
    // 250 ms as laid out until the first tick, then 50.
    EXPECT_TRUE(Run_Until([] { return Tuner().tmr_Panel->Interval() == 50; }, 2000));
    Tuner().lbl_INJ_Range->setText(QStringLiteral("span"));
    const int laid_out = Tuner().Panel->Layout_Runs;
    Press(Qt::Key_0); // a page key: two more layouts
    ASSERT_TRUE(Run_Until([&] { return Tuner().Panel->Layout_Runs >= laid_out + 2; }, 2000));
    EXPECT_EQ(Tuner().Panel_Relayout_Count(), 0);
    ASSERT_TRUE(Run_Until([] { return Tuner().lbl_INJ_Range->text() != QStringLiteral("span"); }, 2000));
    EXPECT_FALSE(Tuner().pic_Panel->isHidden());
    // The command buttons sit at the foot of the panel.
    EXPECT_EQ(Tuner().fra_Com->y() + Tuner().fra_Com->height(), Tuner().pic_Panel->height());
    EXPECT_EQ(Tuner().com_Ramp->Text(), QStringLiteral("(3) Auto Ramp Graph"));
}

TEST_F(Tuner_Frame_Test, TheConfigurationPageShowsItsBoxAndSetsTheSetupItDecodes)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, 10); // VVTi mode
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 0, 13); // eight cylinders
    Connect(ecu);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 10, 2); // byte 42: double range
    Show(ecu, 62, 5);
    EXPECT_TRUE(Tuner().pic_Back->isHidden());
    EXPECT_FALSE(Tuner().Config_Fuel->isHidden());
    EXPECT_TRUE(Tuner().Config_Trig[0]->isHidden());
    EXPECT_TRUE(::Setup.Double_Rpm_Range);
    EXPECT_EQ(::Setup.Cylinder_Count, 6);

    Switch_Chip(ecu, Ecu_Chip::Aux);
    Show(ecu, 62, 5);
    EXPECT_FALSE(Tuner().Config_Trig[1]->isHidden());
    EXPECT_TRUE(::Setup.Aux_Vvti_Mode);
    EXPECT_FALSE(::Setup.Aux_Fbw_Mode);
    EXPECT_EQ(::Setup.Cylinder_Count, 8);

    // A click on an item's value moves the ECU's cursor there.
    QTest::mouseClick(Tuner().M1_Data_Trig[40], Qt::LeftButton);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(8), 2000));
    QTest::mouseClick(Tuner().M1_data[20], Qt::LeftButton);
    ASSERT_TRUE(ecu.Wait_For_Received(Byte(8) + Byte(20), 2000));

    // Back on a map page the graphs return.
    Switch_Chip(ecu, Ecu_Chip::Fuel);
    Show(ecu, 2, 5);
    EXPECT_FALSE(Tuner().pic_Back->isHidden());
    EXPECT_TRUE(Tuner().Config_Fuel->isHidden());
}

TEST_F(Tuner_Frame_Test, TheAnalogColumnIsWiderOnAWideWindow)
{
    Start_Program();
    Main_Window().resize(800, 700);
    Run_For(50);
    Tuner().Show_Window();
    EXPECT_EQ(Tuner().Label42->x(), 5);
    EXPECT_EQ(Tuner().Label42->width(), Tuner().width() / 10);
    Tuner().Unload();

    Main_Window().resize(1400, 900);
    Run_For(50);
    Tuner().Show_Window();
    EXPECT_EQ(Tuner().Label42->x(), 20);
    EXPECT_EQ(Tuner().Label42->width(), Tuner().width() / 8);
    EXPECT_EQ(Tuner().pic_Back->x(), Tuner().Label42->x() + Tuner().Label42->width() + 10);
    EXPECT_EQ(Tuner().pic_Back->width(), 637);
}

TEST_F(Tuner_Frame_Test, AfterConnectWhileConnectedTheScreenIsLiveAgain)
{
    // The connection window pauses the screen and wakes nobody as it closes;
    // the setup read's "Start" brings it back to its page and cell, drawing
    // and taking keys. The window is slow to show, as under a slow window
    // system.
    Test_Ecu ecu;
    Connect(ecu);
    // A value whose next count raises the bar's top by a pixel.
    const int h = Tuner().Graph_Height;
    auto top = [h](int value) { return h - Round_To<int>(static_cast<float>(h) / 255.0f * value); };
    int value = 100;
    while (top(value + 1) == top(value))
        ++value;
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 3, static_cast<uint8_t>(value));
    Show(ecu, 2, 3);

    Slow_Progress_Window slow_show;
    QTest::keyClick(&Main_Window(), Qt::Key_F1);
    ASSERT_EQ(Connection.Connection_State, State_Not_Connected);
    ASSERT_TRUE(Run_Until(
        [] {
            return Connection.Connection_State == State_Connected && !Connection.Comm_Busy
                   && !Main_Window().Scan_Running;
        },
        30000));
    EXPECT_GE(slow_show.Shows, 1);
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 2 && ecu.Cursor() == 3; }, 3000));
    Wait_For_Frame(ecu);
    EXPECT_FALSE(Tuner().Stopped);

    const auto pixel = [&] { return Tuner().pic_INJ_Graph->Image().pixelColor(19 * 3 + 9, top(value + 1)); };
    EXPECT_EQ(pixel(), QColor(Qt::white));
    Press(Qt::Key_Up);
    ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 3) == value + 1; }, 3000));
    EXPECT_EQ(ecu.Received(), "I");
    Wait_For_Frame(ecu);
    EXPECT_NE(pixel(), QColor(Qt::white)); // the bar's top, a pixel higher
}
