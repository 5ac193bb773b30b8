// The instrument panel inside the real tuning screen, against Test_Ecu: what
// its rows, column and gauges show for the chip that answers, its refresh
// after the keys, and its clicks with the bytes they put on the wire.
#include <QElapsedTimer>

#include "live_panel/live_panel.h"
#include "live_panel/panel_label.h"
#include "map_screens/tuner_fixture.h"
#include "shell/frm_main.h"

namespace {

const std::string Deg = "\xC2\xB0"; // the degree sign in UTF-8

class Tuner_Panel_Test : public Tuner_Sized_Fixture {
protected:
    // What the user reads (UTF-8): a row's value and caption, an analog-column value.
    static Live_Panel& Panel() { return *Tuner().Panel; }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    static std::string Row(int k) { return Text(Panel().Row_Value[static_cast<size_t>(k)]); }
    static std::string Caption(int k) { return Text(Panel().lbl_Disp[static_cast<size_t>(k)]); }
    static std::string Column(int n) { return Text(Tuner().Analog[static_cast<size_t>(n)]); }

    // Nothing cuts or covers the widget: at its corners and its centre the
    // screen shows it or its own contents.
    static bool Seen_Whole(QWidget* widget)
    {
        if (!widget->isVisible())
            return false;
        const QRect r = widget->rect();
        for (const QPoint at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()}) {
            QWidget* seen = Tuner().childAt(widget->mapTo(&Tuner(), at));
            if (seen != widget && !widget->isAncestorOf(seen))
                return false;
        }
        return true;
    }

    // A four-cylinder engine on a 1400 x 900 main window (the wide arrangement):
    // trigger 40 degrees, ignition divide 2, 3 ms coil charge, traction limit
    // 10, dual map mode 2, 0.029 ms per injection count, the default alarm
    // limits on the trig chip; the fuel chip runs at 2868 rpm on a 12 V battery.
    void Open(Test_Ecu& ecu)
    {
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 7);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 2);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 2, 105);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 17, 10);
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 6, 2);   // byte 38
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40); // byte 47
        const uint8_t alarms[8] = {10, 124, 144, 198, 116, 200, 120, 190};
        for (int k = 0; k < 8; ++k)
            ecu.Set_Cell(Ecu_Chip::Trig, 62, 24 + k, alarms[k]);
        const std::pair<int, uint8_t> live[] = {
            {Frame_Byte::Rpm_Period_Hi, 1},    {Frame_Byte::Rpm_Period_Lo, 100}, {Frame_Byte::Injection_Count, 100},
            {Frame_Byte::Accel_Count, 50},     {Frame_Byte::Ignition_Raw, 50},   {Frame_Byte::Gear_Or_Rate, 3},
            {Frame_Byte::Map_Raw, 100},        {Frame_Byte::Tps_Raw, 128},       {Frame_Byte::Battery_Raw, 196},
            {Frame_Byte::Water_Temp_Raw, 140}, {Frame_Byte::Air_Temp_Raw, 180},  {Frame_Byte::Analog1_Raw, 127},
            {Frame_Byte::Analog2_Raw, 4},      {Frame_Byte::Lambda_Raw, 100},    {Frame_Byte::Inj_Multiplier, 1},
        };
        for (const auto& [position, value] : live)
            ASSERT_TRUE(ecu.Set_Live_Byte(position, value));
        Start_Sized(ecu, QSize(1400, 900));
        ASSERT_GT(Tuner().width() * 15, 18000) << "not the wide arrangement";
    }

    // Serves the program until the panel has ticked `ticks` more times.
    static bool Wait_Ticks(int ticks)
    {
        const int until = Panel().Tick_Runs + ticks;
        return Run_Until([until] { return Panel().Tick_Runs >= until; }, 3000);
    }

    // Below gauge 0's centre cap: its frame's fill, where neither needle nor
    // text goes for a speed on the scale.
    static QColor Gauge_0_Face()
    {
        const QImage image = Panel().pic_Gauge[0]->Composed();
        return image.pixelColor(image.width() / 2, image.height() * 4 / 5);
    }
};

} // namespace

TEST_F(Tuner_Panel_Test, EachChipShowsItsOwnRowsAndTheFuelChipItsAlarmColours)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, 10); // the aux chip in cam mode
    Open(ecu);
    ecu.Set_Live_Byte(Ecu_Chip::Trig, Frame_Byte::Gear_Or_Rate, 0);
    ecu.Set_Live_Byte(Ecu_Chip::Trig, Frame_Byte::Injection_Count, 7);
    ecu.Set_Live_Byte(Ecu_Chip::Aux, Frame_Byte::Gear_Or_Rate, 255);
    ecu.Set_Live_Byte(Ecu_Chip::Aux, Frame_Byte::Accel_Count, 51);
    ecu.Set_Live_Byte(Ecu_Chip::Aux, Frame_Byte::Injection_Count, 1);
    ecu.Set_Live_Byte(Ecu_Chip::Aux, Frame_Byte::Inj_Multiplier, 0);
    Show(ecu, 2, 12);
    ASSERT_TRUE(Wait_Ticks(2));

    EXPECT_EQ(Text(Panel().lbl_Panel_Header), "FUEL CHIP MAP 2");
    const struct {
        int Row;
        std::string Caption;
        std::string Value;
    } fuel[] = {
        {0, "Inj Time:", "2.9mS"}, {1, "Ign Angle:", "20" + Deg}, {5, "Rpm/Sec:", "750"},
        {6, "Load Site:", "12"},   {7, "Chip Select:", "30"},     {8, "Cylinders:", "4"},
        {9, "Inj Multi:", "29uS"}, {11, "Ign Preset:", "40" + Deg},
    };
    for (const auto& r : fuel) {
        EXPECT_EQ(Caption(r.Row), r.Caption) << "row " << r.Row;
        EXPECT_EQ(Row(r.Row), r.Value) << "row " << r.Row;
    }
    EXPECT_EQ(Column(8), "2868");
    EXPECT_EQ(Column(5), "12.1"); // exactly 12 V
    EXPECT_EQ(Text(Panel().Alarm[1]), "7200");
    EXPECT_EQ(Gauge_0_Face(), QColor(0xE0, 0xE0, 0xE0));

    // Past the 7200 rpm of the alarm, and only then, the engine-speed gauge turns red.
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Hi, 0);
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, 141);
    ASSERT_TRUE(Run_Until([] { return Column(8) == "7190"; }, 2000)) << Column(8);
    ASSERT_TRUE(Wait_Ticks(1));
    EXPECT_EQ(Gauge_0_Face(), QColor(0xE0, 0xE0, 0xE0));
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, 140);
    ASSERT_TRUE(Run_Until([] { return Column(8) == "7241"; }, 2000)) << Column(8);
    ASSERT_TRUE(Wait_Ticks(1));
    EXPECT_EQ(Gauge_0_Face(), QColor(255, 0, 0));

    // The trig chip: its header and counts after the two layouts of the chip key.
    int layouts = Panel().Layout_Runs;
    Press(Qt::Key_5);
    ASSERT_TRUE(Run_Until([] { return Text(Panel().lbl_Panel_Header) == "TRIG CHIP"; }, 3000));
    ASSERT_TRUE(Wait_Ticks(3));
    EXPECT_EQ(Panel().Layout_Runs, layouts + 2);
    EXPECT_EQ(Caption(9), "Check Hex:");
    EXPECT_EQ(Row(9), "1");
    EXPECT_EQ(Caption(10), "Trig Hex:");
    EXPECT_EQ(Row(10), "0");
    EXPECT_EQ(Caption(11), "Gap Teeth:");
    EXPECT_EQ(Row(11), "7"); // byte 78 over a trigger rate of 0 taken as 1
    EXPECT_EQ(Text(Tuner().Label26[8]), "Trig Speed");
    // The recorder reads the frame as the ECU sent it.
    EXPECT_FALSE(Run_Until([] { return Live_Frame.Gear_Or_Rate != 0; }, 300));

    // The aux chip in cam mode: set points in degrees, a multiplier of 0 taken as 1.
    Show(ecu, 2, 12); // its chip key from a map page
    layouts = Panel().Layout_Runs;
    Press(Qt::Key_8);
    ASSERT_TRUE(Run_Until([] { return Text(Panel().lbl_Panel_Header) == "AUX CHIP" && Row(2) == "180"; }, 3000));
    ASSERT_TRUE(Wait_Ticks(3));
    EXPECT_EQ(Panel().Layout_Runs, layouts + 2);
    EXPECT_EQ(Caption(2), "CAM1 SetP:");
    EXPECT_EQ(Caption(3), "CAM2 SetP:");
    EXPECT_EQ(Row(3), "36");
    EXPECT_EQ(Caption(0), "Cam1 Deg:");
    EXPECT_EQ(Row(0), "180");
    EXPECT_EQ(Text(Tuner().Label26[1]), "Box Temp");
    EXPECT_EQ(Live_Frame.Inj_Multiplier, 0);
}

TEST_F(Tuner_Panel_Test, TheCommandButtonsAndTheGaugeButtonShowWholeBelowTheRows)
{
    Start_Program();
    for (const QSize size : {QSize(1400, 900), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        Main_Window().resize(size);
        Run_For(50);
        const int layouts = Panel().Layout_Runs;
        Tuner().Show_Window();
        ASSERT_TRUE(Run_Until([&] { return Panel().Layout_Runs > layouts; }, 2000));
        Run_For(50);

        QWidget* frame = Tuner().fra_Com;
        EXPECT_EQ(frame->height(), 169);
        EXPECT_EQ(frame->y() + frame->height(), Tuner().pic_Panel->height()); // at the panel's foot
        EXPECT_LE(Panel().lbl_Val_Trg_Deg->geometry().bottom(), frame->y()); // the last row above it
        Panel_Label* gauge_button = Panel().lbl_Disp[12];
        EXPECT_EQ(Text(gauge_button), "Show Analog Gauge");
        EXPECT_EQ(gauge_button->geometry().bottom(), frame->height() - 1);
        EXPECT_GE(gauge_button->contentsRect().height(), gauge_button->fontMetrics().height());
        // One below the other, each inside the frame and seen whole: the
        // panel holds the frame's whole width, on a small screen as well.
        const bool wide = size.width() * 15 > 18000;
        EXPECT_LE(frame->x() + frame->width(), Tuner().pic_Panel->width());
        QRect above;
        for (QWidget* button : std::initializer_list<QWidget*>{Tuner().com_All_Ranges, Tuner().com_Auto_RPM,
                                                               Tuner().com_Auto_Load, Tuner().com_Ramp, gauge_button}) {
            SCOPED_TRACE(button->y());
            EXPECT_TRUE(frame->rect().contains(button->geometry()));
            EXPECT_FALSE(button->geometry().intersects(above));
            above = button->geometry();
            const QRect seen = button->visibleRegion().boundingRect();
            EXPECT_EQ(seen.top(), 0);
            EXPECT_EQ(seen.height(), button->height());
            EXPECT_TRUE(Seen_Whole(button));
        }

        // Narrow, the view button stands whole beside the panel's top right before any chip answers.
        if (!wide) {
            QWidget* panel = Tuner().pic_Panel;
            EXPECT_EQ(Panel().Label28->pos(), QPoint(panel->x() + panel->width() + 20, panel->y()));
            EXPECT_TRUE(Seen_Whole(Panel().Label28));
        }
        Tuner().Unload();
    }
}

TEST_F(Tuner_Panel_Test, AConfigurationClickStopsTheRampThenJumpsAndTheRampCellsStayPut)
{
    Test_Ecu ecu;
    const uint8_t start[] = {10, 60, 3, 33, 20};
    for (int i = 0; i < 5; ++i)
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 3 + i, start[i]);
    Open(ecu);
    Show(ecu, 2, 3);
    Press(Qt::Key_Space);
    Show(ecu, 2, 7);
    Press(Qt::Key_Space);
    Press(Qt::Key_R);
    ASSERT_TRUE(Tuner().Ramp.Ramp_Active);
    ASSERT_TRUE(Run_Until([&] { return ecu.Received().find_first_of("IDUB") != std::string::npos; }, 5000))
        << "the ramp never stepped";
    const std::string configuration = ecu.Chip_Image(Ecu_Chip::Fuel).substr(62 * 32, 64);

    ASSERT_TRUE(Tuner().Ramp.Ramp_Active) << "the ramp ended before the click";
    ecu.Clear_Received();
    QTest::mouseClick(Panel().lbl_Val_Eng_Cyl, Qt::LeftButton);
    EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
    EXPECT_FALSE(Tuner().com_Ramp->Button_Status);
    Run_For(200);
    const std::string wire = ecu.Received();
    const size_t jump = wire.find(Page_Byte(62));
    ASSERT_NE(jump, std::string::npos) << wire;
    EXPECT_EQ(wire.substr(jump), Page_Byte(62) + Byte(0)); // nothing of the ramp after it
    EXPECT_EQ(ecu.Page(), 62);
    EXPECT_EQ(ecu.Cursor(), 0);

    std::vector<uint8_t> ramp_cells;
    for (int c = 3; c <= 7; ++c)
        ramp_cells.push_back(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + c));
    Run_For(600);
    for (int c = 3; c <= 7; ++c)
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + c), ramp_cells[static_cast<size_t>(c - 3)]) << "cell " << c;
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel).substr(62 * 32, 64), configuration); // no configuration byte stepped
    EXPECT_EQ(ecu.Received(), wire);
}

TEST_F(Tuner_Panel_Test, AValueStepHoldsTheNextTickFor200MsAndPageKeysLayThePanelOutTwice)
{
    Test_Ecu ecu;
    Open(ecu);
    Show(ecu, 4, 5);
    ASSERT_TRUE(Run_Until([] { return Tuner().tmr_Panel->Interval() == 50; }, 2000));

    // Ticks come every 50 ms; after Up the next one waits 200 ms, the rest 50 again.
    const int layouts = Panel().Layout_Runs;
    const int ticks = Panel().Tick_Runs;
    QElapsedTimer clock;
    clock.start();
    Press(Qt::Key_Up);
    // Unless a slow machine already let the held tick run inside the key press.
    EXPECT_TRUE(Tuner().tmr_Panel->Interval() == 200 || Panel().Tick_Runs > ticks);
    ASSERT_TRUE(Run_Until([&] { return Panel().Tick_Runs > ticks; }, 2000));
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(Tuner().tmr_Panel->Interval(), 50);
    ASSERT_TRUE(Wait_Ticks(3));
    EXPECT_EQ(Panel().Layout_Runs, layouts); // a value step lays nothing out

    for (int key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
        Wait_For_Frame(ecu);
        const int before = Panel().Layout_Runs;
        Press(key);
        EXPECT_EQ(Tuner().Panel_Relayout_Count(), 2) << key;
        ASSERT_TRUE(Wait_Ticks(4));
        EXPECT_EQ(Panel().Layout_Runs, before + 2) << key;
        EXPECT_EQ(Tuner().Panel_Relayout_Count(), 0) << key;
    }
}

TEST_F(Tuner_Panel_Test, AClickOnTheAnalogColumnShowsTheBigBoxOverTheScreen)
{
    Test_Ecu ecu;
    Open(ecu);
    Show(ecu, 2, 5);
    ASSERT_TRUE(Run_Until([] { return Column(8) == "2868"; }, 2000));

    QTest::mouseClick(Tuner().Analog[8], Qt::LeftButton);
    QWidget* box = Panel().Pic_Big_Analog;
    EXPECT_TRUE(Seen_Whole(box));
    EXPECT_EQ(Text(Panel().lbl_Big_Analog), "RPM");
    EXPECT_EQ(Text(Panel().Big_Analog), "2868");

    // From then on it follows the engine speed.
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, 0); // 256: 3988 rpm
    ASSERT_TRUE(Run_Until([] { return Text(Panel().Big_Analog) == "3988"; }, 2000)) << Text(Panel().Big_Analog);
    EXPECT_EQ(Column(8), "3988");

    QTest::mouseClick(Panel().Label5, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
}
