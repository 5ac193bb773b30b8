// What the tuning screen draws from the frames of Test_Ecu: the bars of both
// graphs (read back from their pictures), the captions and the read-out.
#include <QLabel>
#include <QPainter>

#include "core/picture_store.h"
#include "ecu/conversions.h"
#include "map_screens/tuner_fixture.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"

namespace {

class Tuner_Graphs_Test : public Tuner_Fixture {
protected:
    // The selected bar is yellow, the normal one blue (light at their tops).
    enum class Bar { Normal, Selected };
    static bool Is(Bar bar, const QColor& c)
    {
        if (bar == Bar::Selected)
            return c.red() > 200 && c.green() > 200 && c.blue() < 200;
        return c.blue() > 150 && c.red() < 100;
    }
    static int Fuel_Top(int value)
    {
        const int h = Tuner().Graph_Height;
        return h - Round_To<int>(static_cast<float>(h) / 255.0f * value);
    }
    static int Ign_Top(int value)
    {
        const int h = Tuner().Graph_Height;
        return Round_To<int>(static_cast<float>(h) / 100.0f * std::min(value, 100));
    }
    // The colour in the middle of column k, `below` pixels under a row.
    static QColor At(Picture_Box* graph, int column, int row) { return graph->Image().pixelColor(19 * column + 9, row); }
    static QColor Fuel_At(int column, int row) { return At(Tuner().pic_INJ_Graph, column, row); }
    static QColor Ign_At(int column, int row) { return At(Tuner().pic_IGN_Graph, column, row); }

    // A column shows a bar from `top` down, and white above it.
    static void Expect_Bar(Picture_Box* graph, int column, int top, Bar bar)
    {
        EXPECT_TRUE(Is(bar, At(graph, column, top + 2)))
            << "column " << column << " top " << top << " colour " << At(graph, column, top + 2).name().toStdString();
        if (top >= 3) {
            EXPECT_EQ(At(graph, column, top - 2), QColor(Qt::white)) << "column " << column << " top " << top;
        }
    }

    // A column shows exactly the bar picture stretched from `top` down past
    // the baseline, outlined in black at its top and sides, and white above.
    static void Expect_Exact_Bar(Picture_Box* graph, int column, int top, Bar bar)
    {
        const int foot = Tuner().Graph_Height + 150;
        QImage expected(19, foot - top + 1, QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            painter.drawImage(QRectF(0, 0, 19, expected.height()),
                              Stored_Picture(bar == Bar::Selected ? Picture_Id::pic_Sel : Picture_Id::pic_Norm));
        }
        for (int x = 0; x < 19; ++x)
            expected.setPixel(x, 0, qRgb(0, 0, 0));
        for (int y = 0; y < expected.height(); ++y) {
            expected.setPixel(0, y, qRgb(0, 0, 0));
            expected.setPixel(18, y, qRgb(0, 0, 0));
        }
        const QImage shown = graph->Image();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < 19; ++x) {
                const QRgb want = y < top ? qRgb(255, 255, 255) : expected.pixel(x, y - top);
                const QRgb got = shown.pixel(19 * column + x, y) | 0xFF000000u;
                ASSERT_EQ(got, want) << "column " << column << " top " << top << " at " << x << ", " << y;
            }
        }
    }
};

} // namespace

TEST_F(Tuner_Graphs_Test, ABarIsThePictureStretchedOverItsColumnOnBothGraphsAsItGrowsAndShrinks)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 4, 120);
    ecu.Set_Cell(Ecu_Chip::Fuel, 2, 5, 200);
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 4, 30);
    ecu.Set_Cell(Ecu_Chip::Fuel, 3, 5, 70);
    Connect(ecu);
    Show(ecu, 2, 5);
    ASSERT_GT(Tuner().Graph_Height, 50);
    Picture_Box* fuel = Tuner().pic_INJ_Graph;
    Picture_Box* ign = Tuner().pic_IGN_Graph;
    Expect_Exact_Bar(fuel, 4, Fuel_Top(120), Bar::Normal);
    Expect_Exact_Bar(fuel, 5, Fuel_Top(200), Bar::Selected);
    Expect_Exact_Bar(ign, 4, Ign_Top(30), Bar::Normal);
    Expect_Exact_Bar(ign, 5, Ign_Top(70), Bar::Normal);

    // Each bar shrinks (an ignition bar by a larger byte) and grows.
    const std::pair<int, int> steps[] = {{60, 95}, {250, 5}};
    for (const auto& [fuel_value, ign_value] : steps) {
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 4, static_cast<uint8_t>(fuel_value));
        ecu.Set_Cell(Ecu_Chip::Fuel, 3, 4, static_cast<uint8_t>(ign_value));
        ASSERT_TRUE(Run_Until([&] { return Tuner().Ign_Bar_Cache(5) == ign_value; }, 10000));
        Expect_Exact_Bar(fuel, 4, Fuel_Top(fuel_value), Bar::Normal);
        Expect_Exact_Bar(ign, 4, Ign_Top(ign_value), Bar::Normal);
    }
}

TEST_F(Tuner_Graphs_Test, EachStepRedrawsTheChangedFuelBar)
{
    Test_Ecu ecu;
    for (int c = 0; c < 32; ++c)
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, c, static_cast<uint8_t>(100 + c));
    Connect(ecu);
    Show(ecu, 2, 5);
    Picture_Box* graph = Tuner().pic_INJ_Graph;
    ASSERT_GT(Tuner().Graph_Height, 50);
    Expect_Bar(graph, 4, Fuel_Top(104), Bar::Normal);
    Expect_Bar(graph, 5, Fuel_Top(105), Bar::Selected); // the cursor's bar
    Expect_Bar(graph, 31, Fuel_Top(131), Bar::Normal);

    // Insert: eight up; the next frame paints the taller bar.
    Press(Qt::Key_Insert);
    ASSERT_TRUE(ecu.Wait_For_Received("U", 2000));
    Wait_For_Frame(ecu);
    Expect_Bar(graph, 5, Fuel_Top(113), Bar::Selected);

    // Three steps of eight down: the strip above the new top is erased.
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_Delete);
        ASSERT_TRUE(ecu.Wait_For_Received("B", 2000));
        Wait_For_Frame(ecu);
    }
    Expect_Bar(graph, 5, Fuel_Top(89), Bar::Selected);
    EXPECT_EQ(Fuel_At(5, Fuel_Top(113) + 2), QColor(Qt::white));

    // The cursor moves on: the old bar is normal again, the new one selected.
    Press(Qt::Key_Right);
    ASSERT_TRUE(ecu.Wait_For_Received("R", 2000));
    Wait_For_Frame(ecu);
    Expect_Bar(graph, 5, Fuel_Top(89), Bar::Normal);
    Expect_Bar(graph, 6, Fuel_Top(106), Bar::Selected);
}

TEST_F(Tuner_Graphs_Test, IgnitionBarsShrinkTowardsTheLimitAndTheFuelGraphWaits)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 10, 8, 90);
    ecu.Set_Cell(Ecu_Chip::Fuel, 11, 0, 0);    // full
    ecu.Set_Cell(Ecu_Chip::Fuel, 11, 1, 50);
    ecu.Set_Cell(Ecu_Chip::Fuel, 11, 2, 100);  // the limit: empty
    ecu.Set_Cell(Ecu_Chip::Fuel, 11, 3, 180);  // beyond: empty
    ecu.Set_Cell(Ecu_Chip::Fuel, 11, 8, 40);
    Connect(ecu);
    Show(ecu, 10, 3);
    Picture_Box* ign = Tuner().pic_IGN_Graph;
    // Column 0 is where the ignition cursor was last (cell 32 at load): it keeps
    // the selected picture while the cursor is on the fuel half.
    EXPECT_TRUE(Is(Bar::Selected, Ign_At(0, 3)));
    Expect_Bar(ign, 1, Ign_Top(50), Bar::Normal);
    EXPECT_EQ(Ign_At(2, Tuner().Graph_Height - 3), QColor(Qt::white));
    EXPECT_EQ(Ign_At(3, Tuner().Graph_Height - 3), QColor(Qt::white));
    EXPECT_EQ(Tuner().Ign_Bar_Cache(4), 100); // capped

    // Cursor on cell 40: the ignition half is active; the fuel graph keeps its
    // last cursor column and is not drawn while the cursor stays there.
    Show(ecu, 10, 40);
    Expect_Bar(ign, 8, Ign_Top(40), Bar::Selected);
    EXPECT_EQ(Tuner().Active_First_Cell, 32);
    EXPECT_EQ(Tuner().lbl_Inj_Value->text(), QStringLiteral("0mS")); // no injector factor read
    const QImage fuel_before = Tuner().pic_INJ_Graph->Image();
    ecu.Set_Cell(Ecu_Chip::Fuel, 10, 20, 250);
    Wait_For_Frame(ecu);
    EXPECT_EQ(Tuner().pic_INJ_Graph->Image(), fuel_before);
    Expect_Bar(Tuner().pic_INJ_Graph, 3, Fuel_Top(0), Bar::Selected);

    // Up on the ignition half lowers the byte: the bar grows.
    Press(Qt::Key_Insert);
    ASSERT_TRUE(ecu.Wait_For_Received("B", 2000));
    Wait_For_Frame(ecu);
    Expect_Bar(ign, 8, Ign_Top(32), Bar::Selected);
}

TEST_F(Tuner_Graphs_Test, CaptionsNameThePageAndTheRpmSpanOfTheRangeMode)
{
    Test_Ecu ecu;
    Connect(ecu);
    Show(ecu, 2, 5);
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), QStringLiteral("2 - 333.5 - 667"));
    EXPECT_EQ(Tuner().lbl_IGN_Range->text(), QStringLiteral("3 - 333.5 - 667"));

    Show(ecu, 2, 5, '1');
    ASSERT_TRUE(Run_Until([] { return Tuner().lbl_INJ_Range->text() == QStringLiteral("2 - 333 - 8667"); }, 2000))
        << Tuner().lbl_INJ_Range->text().toStdString();
    EXPECT_EQ(Tuner().lbl_IGN_Range->text(), QStringLiteral("3 - 333 - 8667"));

    Show(ecu, 0, 5, '0');
    ASSERT_TRUE(Run_Until([] { return Tuner().lbl_INJ_Range->text() == QStringLiteral("0 - 0 - 333"); }, 2000))
        << Tuner().lbl_INJ_Range->text().toStdString();

    // Past the rows the fuel chip's pages are named; the second graph goes.
    Show(ecu, 54, 20);
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), QStringLiteral("54 Accell Cold % or mS "));
    EXPECT_TRUE(Tuner().pic_IGN_Graph->isHidden());
    EXPECT_EQ(Tuner().lbl_IGN_Range->palette().color(QPalette::Window), QColor(Qt::black));
    Show(ecu, 54, 3);
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), QStringLiteral("54 Individual Inj Trim % "));

    Switch_Chip(ecu, Ecu_Chip::Aux);
    Show(ecu, 16, 3);
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), QStringLiteral("Sport 1-0 Shift Down 16"));
    Show(ecu, 51, 3);
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), QStringLiteral("51 GPO5 AT PWM  "));

    // The trig chip's tooth tables count to 15: a byte of 15 fills the graph.
    Switch_Chip(ecu, Ecu_Chip::Trig);
    ecu.Set_Cell(Ecu_Chip::Trig, 61, 4, 3);
    ecu.Set_Cell(Ecu_Chip::Trig, 61, 9, 15);
    Show(ecu, 61, 4);
    EXPECT_EQ(Tuner().lbl_INJ_Range->text(), QStringLiteral("61 TPS Fuel Trig Tooth"));
    EXPECT_EQ(Tuner().lbl_Inj_Value->text(), QStringLiteral("270 Deg BTDC"));
    EXPECT_TRUE(Is(Bar::Normal, Fuel_At(9, 2)));
    const int h = Tuner().Graph_Height;
    Expect_Bar(Tuner().pic_INJ_Graph, 4, h - Round_To<int>(static_cast<float>(h) / 15.0f * 3), Bar::Selected);
}

TEST_F(Tuner_Graphs_Test, TheReadOutShowsBothCellsOfTheCursorsColumn)
{
    Test_Ecu ecu;
    ecu.Set_Live_Byte(Frame_Byte::Inj_Multiplier, 10); // 0.29 ms a count
    ecu.Set_Cell(Ecu_Chip::Fuel, 10, 8, 100);
    ecu.Set_Cell(Ecu_Chip::Fuel, 11, 8, 60);
    Connect(ecu);
    Show(ecu, 10, 40);
    EXPECT_EQ(Tuner().lbl_Inj_Value->text(), QStringLiteral("29mS"));
    const int degrees = Round_To<int>(Timing_From_Byte(60));
    EXPECT_EQ(Tuner().lbl_Ign_Value->text(), QString::number(degrees) + QStringLiteral("°"));
    // The frame record keeps the ECU's cursor.
    EXPECT_EQ(Live_Frame.Cursor_Cell, 40);

    // A rotary engine reads 20 degrees lower.
    ::Setup.Rotary_Engine = true;
    Tuner().Show_Ign_Value(25.4f);
    EXPECT_EQ(Tuner().lbl_Ign_Value->text(), QStringLiteral("5°"));
    ::Setup.Rotary_Engine = false;
}

TEST_F(Tuner_Graphs_Test, AFramePageBeyondTheChipIsReadAsTheLastPage)
{
    Test_Ecu ecu;
    Connect(ecu);
    ecu.Stop_Streaming();
    Run_For(100);
    Live_Frame.Page_Echo = 70;
    Live_Frame.Cursor_Cell = 63;
    Tuner().Data_Ready();
    EXPECT_EQ(Live_Frame.Page_Echo, 63);
    EXPECT_EQ(Tuner().Caption_Page, 63);

    ecu.Resume_Streaming();
}

TEST_F(Tuner_Graphs_Test, ARotaryEngineShiftsTheIgnitionScale)
{
    Test_Ecu ecu;
    Connect(ecu, 9, 39);
    EXPECT_TRUE(::Setup.Rotary_Engine);
    EXPECT_EQ(Tuner().lbl_IGN_Max->text(), QStringLiteral("19")); // 39 - 20
    EXPECT_EQ(Tuner().lbl_IGN_0->text(), QStringLiteral("-20"));
    EXPECT_FALSE(Tuner().Y_Rot_0->isHidden());
    const int h = Tuner().Graph_Height;
    EXPECT_EQ(Tuner().Y_Rot_0->y(), h - Round_To<int>(20 / 39.0 * h));
    EXPECT_EQ(Tuner().Y_Rot_5->y(), h - Round_To<int>(15 / 39.0 * h));
}
