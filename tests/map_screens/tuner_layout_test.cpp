// The tuning screen's instruments as the user sees them at the window sizes
// people run: whole numbers and captions in the panel and the analog column,
// the command buttons at their full width whatever size the screen had
// before, and the reflash warning clear of the ignition pane's caption row.
#include <QFontMetricsF>
#include <QImage>

#include "live_panel/live_panel.h"
#include "live_panel/panel_label.h"
#include "map_screens/tuner_fixture.h"
#include "shell/frm_main.h"

namespace {

class Tuner_Layout_Test : public Tuner_Sized_Fixture {
protected:
    static Live_Panel& Panel() { return *Tuner().Panel; }
    static QString Row(int k) { return Panel().Row_Value[static_cast<size_t>(k)]->text(); }
    static QString Column(int n) { return Tuner().Analog[static_cast<size_t>(n)]->text(); }

    // A four-cylinder engine at 10010 rpm injecting 12.5 ms (0.087 ms a
    // count), dual map mode 2, on a main window of `size`.
    void Open(Test_Ecu& ecu, QSize size, uint8_t cylinders_byte = 7)
    {
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, cylinders_byte);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 2);
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 6, 2);   // byte 38
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40); // byte 47
        const std::pair<int, uint8_t> live[] = {
            {Frame_Byte::Rpm_Period_Hi, 0},       {Frame_Byte::Rpm_Period_Lo, 101}, {Frame_Byte::Inj_Multiplier, 3},
            {Frame_Byte::Injection_Count, 144},   {Frame_Byte::Accel_Count, 144},   {Frame_Byte::Ignition_Raw, 50},
            {Frame_Byte::Gear_Or_Rate, 3},        {Frame_Byte::Map_Raw, 250},       {Frame_Byte::Tps_Raw, 255},
            {Frame_Byte::Battery_Raw, 196},       {Frame_Byte::Water_Temp_Raw, 10}, {Frame_Byte::Air_Temp_Raw, 10},
            {Frame_Byte::Analog1_Raw, 255},       {Frame_Byte::Analog2_Raw, 255},   {Frame_Byte::Lambda_Raw, 250},
        };
        for (const auto& [position, value] : live)
            ASSERT_TRUE(ecu.Set_Live_Byte(position, value));
        Start_Sized(ecu, size);
    }

    // Opens the screen without an ECU on a main window of `size` and waits for its panel's layout.
    static void Open_Offline(QSize size)
    {
        Main_Window().resize(size);
        Run_For(50);
        const int layouts = Panel().Layout_Runs;
        Tuner().Show_Window();
        ASSERT_TRUE(Run_Until([&] { return Panel().Layout_Runs > layouts; }, 2000));
        Run_For(50);
    }

    // The text stands whole on the screen: its font needs no more than the
    // label's inside across, and the columns that its strokes colour on the
    // screen span the whole width of its strokes.
    static void Expect_Drawn_Whole(const QImage& screen, const QLabel* label)
    {
        SCOPED_TRACE(label->text().toStdString());
        ASSERT_TRUE(label->isVisible());
        const QString text = label->text();
        const QFontMetricsF metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(text), label->contentsRect().width())
            << label->font().pointSizeF() << " pt in " << label->contentsRect().width() << " pixels";

        const QRect inside(label->mapTo(&Tuner(), label->contentsRect().topLeft()), label->contentsRect().size());
        const QColor back = screen.pixelColor(inside.topLeft());
        int first = -1;
        int last = -1;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                const QColor c = screen.pixelColor(x, y);
                const int distance =
                    std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue());
                if (distance > 120) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        ASSERT_GE(first, 0) << "nothing drawn";
        EXPECT_GE(last - first + 1, metrics.tightBoundingRect(text).width() - 3)
            << "strokes from " << first - inside.left() << " to " << last - inside.left() << " of " << inside.width();
    }
};

} // namespace

TEST_F(Tuner_Layout_Test, At1024x768EveryDigitAndEveryCaptionOfThePanelAndTheAnalogColumnIsDrawnWhole)
{
    Test_Ecu ecu;
    Open(ecu, QSize(1024, 768));
    Show(ecu, 2, 12);
    ASSERT_TRUE(Run_Until([] { return Row(0) == "12.5mS" && Row(2) == "12.5mS" && Column(8) == "10010"; }, 3000))
        << Row(0).toStdString() << " " << Column(8).toStdString();
    ASSERT_TRUE(Run_Until([] { return Panel().lbl_Panel_Header->text() == "FUEL CHIP MAP 2"; }, 3000));
    ASSERT_EQ(Panel().lbl_Disp[2]->text(), "Accell Time:");
    Run_For(100);

    const QImage screen = Tuner().grab().toImage();
    Expect_Drawn_Whole(screen, Panel().lbl_Panel_Header);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        Expect_Drawn_Whole(screen, Panel().lbl_Disp[static_cast<size_t>(k)]);
        Expect_Drawn_Whole(screen, Panel().Row_Value[static_cast<size_t>(k)]);
    }
    Expect_Drawn_Whole(screen, Panel().lbl_Disp[12]);
    for (int n = 0; n < 9; ++n) {
        SCOPED_TRACE(n);
        Expect_Drawn_Whole(screen, Tuner().Label26[static_cast<size_t>(n)]);
        Expect_Drawn_Whole(screen, Tuner().Analog[static_cast<size_t>(n)]);
    }
    // Where the room allows, a text keeps the size it was designed with.
    EXPECT_EQ(Panel().lbl_Val_Eng_Cyl->font().pointSizeF(), 12);
    EXPECT_EQ(Panel().lbl_Disp[1]->font().pointSizeF(), 12); // "Ign Angle:"
}

TEST_F(Tuner_Layout_Test, ReopenedOnALargerWindowTheCommandButtonsTakeTheirFullWidthAgain)
{
    Start_Program();
    struct Layout {
        QRect Frame;
        std::vector<QRect> Buttons;
        double Gauge_Button_Size = 0;
    };
    const auto take = [] {
        Layout layout;
        layout.Frame = Tuner().fra_Com->geometry();
        for (QWidget* button : std::initializer_list<QWidget*>{Tuner().com_All_Ranges, Tuner().com_Auto_RPM,
                                                               Tuner().com_Auto_Load, Tuner().com_Ramp,
                                                               Panel().lbl_Disp[12]})
            layout.Buttons.push_back(button->geometry());
        layout.Gauge_Button_Size = Panel().lbl_Disp[12]->font().pointSizeF();
        return layout;
    };

    Open_Offline(QSize(1280, 1024));
    const Layout first = take();
    Tuner().Unload();
    Open_Offline(QSize(800, 600));
    EXPECT_LT(Tuner().fra_Com->width(), first.Frame.width()); // the small window's narrower frame
    Tuner().Unload();
    Open_Offline(QSize(1280, 1024));

    const Layout again = take();
    EXPECT_EQ(again.Frame, first.Frame);
    EXPECT_EQ(again.Buttons, first.Buttons);
    // The full width: as far as the value column reaches.
    const QLabel* value = Panel().Disp_Inj;
    EXPECT_EQ(Tuner().fra_Com->x() + Tuner().fra_Com->width(), value->x() + value->width() + 10);
    for (User_com_Button* button : {Tuner().com_All_Ranges, Tuner().com_Auto_RPM, Tuner().com_Auto_Load, Tuner().com_Ramp}) {
        SCOPED_TRACE(button->Text().toStdString());
        EXPECT_EQ(button->width(), Tuner().fra_Com->width());
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->Text()), button->width());
    }
    const QLabel* gauge_button = Panel().lbl_Disp[12];
    EXPECT_EQ(gauge_button->text(), "Show Analog Gauge");
    EXPECT_EQ(gauge_button->font().pointSizeF(), 12); // room for it at its designed size
    EXPECT_EQ(again.Gauge_Button_Size, first.Gauge_Button_Size);
    Expect_Drawn_Whole(Tuner().grab().toImage(), gauge_button);
}

TEST_F(Tuner_Layout_Test, TheReflashWarningStandsOnTheIgnitionGraphBelowItsCaptionRow)
{
    Test_Ecu ecu;
    Open(ecu, QSize(1024, 768), 15); // fifteen cylinders: the reflash sequence
    Show(ecu, 2, 12);
    QLabel* warning = Panel().lbl_Isp_Api;
    // The panel's tick follows the page within its interval: until then it may
    // still show the warning of the page before.
    ASSERT_TRUE(Run_Until([&] { return warning->isVisible() && warning->text() == "Reflash Sequence Activated, Set Cylinders"; }, 3000))
        << warning->text().toStdString();
    Run_For(100);

    QWidget* pane = Tuner().pic_IGN_Back;
    const QRect placed(warning->mapTo(pane, QPoint(0, 0)), warning->size());
    QRect caption_row;
    for (QWidget* caption : std::initializer_list<QWidget*>{Tuner().lbl_IGN_Header, Tuner().lbl_IGN_Range, Tuner().lbl_Ign_Value}) {
        EXPECT_FALSE(placed.intersects(caption->geometry())) << caption->geometry().x();
        caption_row |= caption->geometry();
    }
    EXPECT_TRUE(Tuner().pic_IGN_Graph->geometry().contains(placed));

    // The screen: the warning's red on the graph, none in the caption row.
    const QImage image = pane->grab().toImage();
    const auto red_in = [&image](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == QColor(255, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(red_in(placed));
    EXPECT_FALSE(red_in(QRect(0, 0, pane->width(), caption_row.bottom() + 1)));
}

TEST_F(Tuner_Layout_Test, TheScalesZeroStandsLevelWithTheBarsBase)
{
    Start_Program();
    for (const QSize size : {QSize(1024, 768), QSize(1280, 1024)}) {
        SCOPED_TRACE(size.width());
        Open_Offline(size);
        for (const auto& [zero, graph] : {std::pair{Tuner().lbl_INJ_0, Tuner().pic_INJ_Graph},
                                          std::pair{Tuner().lbl_IGN_0, Tuner().pic_IGN_Graph}}) {
            const int base = graph->mapTo(zero->parentWidget(), QPoint(0, graph->contentsRect().top() + Tuner().Graph_Height)).y();
            EXPECT_LE(std::abs(zero->geometry().center().y() - base), 1) << zero->y() << " base " << base;
        }
        Tuner().Unload();
    }
}
