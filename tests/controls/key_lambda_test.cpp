/*
 * Checks the curve arithmetic by itself and then the key_Lambda widget that draws the curve, using
 * two tables built here: one in the normal layout with 47 entries, one in the reversed layout with
 * 256. The fixture hands over a type, binds a frame byte and enables the editor, then sends keys
 * and mouse events to the graph and reads back pixels, readout and raw value. Expected cursor
 * positions come from Curve_Geometry and Curve_Point, the same functions the arithmetic test pins
 * to fixed numbers, so a failure there can explain failures in the drawing tests.
 */
#include <array>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "controls/key_lambda.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// The narrow-band sensor: index 0 at the bottom of the graph.
Lambda_Curve Narrow_Band()
{
    // The ratio falls as the index rises, from 30.0001 to 1.0. The array length and the copy loop
    // count 47 entries, while Lambda_Last is the last index, 46; the three have to change
    // together.
    static const float table[47] = {
        30.0001f, 18.7425f, 16.3905f, 15.3615f, 15.0381f, 14.9205f, 14.8617f, 14.8029f, 14.77277f, 14.77002f,
        14.76728f, 14.76453f, 14.76178f, 14.75904f, 14.75629f, 14.75355f, 14.7508f, 14.74805f, 14.74531f, 14.74256f,
        14.73982f, 14.73707f, 14.73432f, 14.73158f, 14.72883f, 14.72609f, 14.72334f, 14.72059f, 14.71785f, 14.7151f,
        14.71236f, 14.7103f, 14.70755f, 14.70481f, 14.70206f, 14.69265f, 14.6706f, 14.6412f, 14.59976f, 14.54631f,
        14.49286f, 14.259f, 13.965f, 13.4505f, 12.789f, 10.437f, 1.0f};
    Lambda_Curve curve;
    curve.Lambda_Index = 1;
    curve.Lambda_Last = 46;
    for (int i = 0; i < 47; ++i)
        curve.Lambda_Afr[static_cast<size_t>(i)] = table[i];
    return curve;
}

// The 5 V wideband sensor whose ratio rises with the byte: the reversed layout.
Lambda_Curve Wideband()
{
    Lambda_Curve curve;
    curve.Lambda_Index = 2;
    curve.Lambda_Last = 255;
    curve.Lambda_Inverted = true;
    // At 20 mV a step, index 117 gives 2340 mV, or 2.34 V; times 10 / 5 plus 10 that is 14.68.
    // From index 250 on, the 5000 mV cap holds the ratio at 20.
    for (int i = 0; i < 256; ++i)
        curve.Lambda_Afr[static_cast<size_t>(i)] =
            static_cast<float>(Round_Half_Even(std::min(i * 20, 5000) / 1000.0 * 10 / 5 + 10, 2));
    return curve;
}

// Pixels are compared with these for exact equality, so they have to match the editor's drawing
// colours to the last unit.
const QColor Grid(100, 100, 100);
const QColor Yellow(255, 255, 0);
const QColor Cursor_Green(0, 192, 0);

class Lambda_Editor_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(400, 400);
        editor = new key_Lambda(&host);
        editor->setGeometry(10, 10, 280, 320); // a graph 274 pixels wide inside its border
        other = new QLineEdit(&host);
        other->setGeometry(10, 350, 100, 20);
        host.show();
        // The grid test asks for lines at width 274. A failed assertion in SetUp makes googletest
        // skip the test body, so a border of another size is noticed here first.
        ASSERT_EQ(Graph()->contentsRect().width(), 274);
    }
    Picture_Box* Graph() const { return editor->Graph(); }
    int Graph_Height() const { return Graph()->contentsRect().height(); }
    // Stores the byte in cell 7 and binds that cell. A later call replaces both type and byte,
    // which lets one test switch from the normal to the reversed layout.
    void Use(const Lambda_Curve& type, uint8_t index)
    {
        editor->Set_Lambda_Type(type);
        frame[7] = index;
        editor->Set_Bar(frame, 7);
        editor->Enable();
    }
    QString Readout() const { return editor->Value_Label()->text(); }
    // The centre of the green cursor as shown, or (-1, -1) when none shows.
    QPoint Cursor() const
    {
        const QImage image = Graph()->Composed();
        // Starts null, and uniting a null rectangle with a pixel yields that pixel, so the box
        // grows to enclose all green found. A second use of this green in the graph would stretch
        // it and shift the centre.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == Cursor_Green)
                    box = box.united(QRect(x, y, 1, 1));
        return box.isNull() ? QPoint(-1, -1) : box.center();
    }
    int Count(const QColor& colour) const
    {
        const QImage image = Graph()->Composed();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }
    // y counts from the top of the graph's contents and may lie outside them; x stays at 50
    // because Index_At takes no horizontal position. A move names no changed button, so the held
    // one is passed in buttons alone.
    void Mouse(QEvent::Type type, int y, Qt::MouseButtons buttons)
    {
        const QPointF at(50, Graph()->contentsRect().top() + y);
        QMouseEvent event(type, at, Graph()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(Graph(), &event);
    }
    Curve_Frame Drawn() const
    {
        return Curve_Geometry(editor->Lambda_Type(), Graph()->contentsRect().width(), Graph_Height());
    }

    std::array<uint8_t, 86> frame{};
    QWidget host;
    key_Lambda* editor = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST(Lambda_Curve_Rules, GridScalesAndReadouts)
{
    EXPECT_EQ(Grid_Lines(274), (std::vector<int>{0, 39, 78, 117, 156, 195, 234, 273, 312}));
    EXPECT_EQ(Curve_Mv(1), 20);
    EXPECT_EQ(Curve_Mv(250), 5000);
    EXPECT_EQ(Curve_Mv(255), 5000);

    const Lambda_Curve narrow = Narrow_Band();
    EXPECT_FLOAT_EQ(Curve_Afr(narrow, 8), 14.77f);   // rounded to two decimals
    EXPECT_FLOAT_EQ(Curve_Afr(narrow, 200), 1.0f);   // clamped to the last index
    EXPECT_EQ(Readout_Line(Wideband(), 117), QStringLiteral("Air/Fuel Ratio: 14.68:1   Lambda mv.: 2340"));
    EXPECT_EQ(Readout_Short(Wideband(), 117), QStringLiteral("14.68:1 mv.: 2340"));

    // Normal layout: index 0 at the bottom; reversed: at the top, ratio 15 on the left margin.
    const Curve_Frame normal = Curve_Geometry(narrow, 274, 220);
    EXPECT_EQ(Curve_Point(narrow, normal, 0).y(), 10 + 200);
    EXPECT_EQ(Curve_Point(narrow, normal, 46).y(), 10);
    const Lambda_Curve wide = Wideband();
    const Curve_Frame reversed = Curve_Geometry(wide, 270, 220);
    EXPECT_EQ(Curve_Point(wide, reversed, 0).y(), 10);
    EXPECT_EQ(Curve_Point(wide, reversed, 125), QPoint(112, 10 + 98)); // 15:1, 125 × 200 / 255 = 98.04

    EXPECT_EQ(Index_At(narrow, 0, 200), std::optional<uint8_t>(46));
    EXPECT_EQ(Index_At(wide, 0, 200), std::optional<uint8_t>(0));
    // The height is shared out evenly over the indices: 100 of 200 is half of 46, or 23. At -30
    // the share is 52.9, which still fits a byte and is held at 46; at 250 it is -11.5 and gives
    // no index.
    EXPECT_EQ(Index_At(narrow, 100, 200), std::optional<uint8_t>(23));
    EXPECT_EQ(Index_At(narrow, -30, 200), std::optional<uint8_t>(46)); // just above: the last index
    EXPECT_EQ(Index_At(narrow, -1e9, 200), std::nullopt);             // beyond 255
    EXPECT_EQ(Index_At(narrow, 250, 200), std::nullopt);              // below 0
    EXPECT_EQ(Index_At(Lambda_Curve{}, 0, 200), std::nullopt);        // no type
    EXPECT_EQ(Index_At(narrow, 0, 0), std::nullopt);                  // no graph
}

TEST_F(Lambda_Editor_Test, WithoutATypeOnlyTheBackgroundAndGridAreDrawn)
{
    editor->Reset();
    EXPECT_EQ(Readout(), QStringLiteral("Value"));
    const QImage image = Graph()->Composed();
    const int mid = 17; // between two horizontal lines
    for (int x : Grid_Lines(274)) {
        if (x < image.width()) {
            EXPECT_EQ(image.pixelColor(x, mid), Grid) << x;
        }
    }
    // Column 20 lies between the lines at 0 and 39, so this fails if the grid colour fills the
    // whole background.
    EXPECT_NE(image.pixelColor(20, mid), Grid);
    EXPECT_EQ(Count(Yellow), 0);
    EXPECT_EQ(Cursor(), QPoint(-1, -1));

    editor->Disable();
    editor->Reset();
    EXPECT_EQ(Readout(), QStringLiteral("Lambda Preset Disabled"));
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_FALSE(editor->Enabled);
}

TEST_F(Lambda_Editor_Test, AByteAboveTheLastIndexSitsAtTheTopEndOfTheNormalCurve)
{
    Use(Narrow_Band(), 100);
    EXPECT_EQ(editor->var_Raw_value, 46);
    const Curve_Frame drawn = Drawn();
    // The cursor's centre is expected 1 pixel right of its curve point in the normal layout and 3
    // pixels right in the reversed one.
    EXPECT_EQ(Cursor(), Curve_Point(editor->Lambda_Type(), drawn, 46) + QPoint(1, 0));
    EXPECT_EQ(Cursor().y(), 10);
    EXPECT_EQ(Readout(), QStringLiteral("Air/Fuel Ratio: 1:1   Lambda mv.: 920"));
    EXPECT_EQ(editor->var_txt, QStringLiteral("1:1 mv.: 920"));
    // The curve runs through its points in yellow.
    const QPoint middle = Curve_Point(editor->Lambda_Type(), drawn, 23);
    EXPECT_EQ(Graph()->Image().pixelColor(middle.x() - 1, middle.y()), Yellow);
}

TEST_F(Lambda_Editor_Test, TheReadoutCapsTheMillivoltsAt5000)
{
    Use(Wideband(), 250);
    EXPECT_EQ(Readout(), QStringLiteral("Air/Fuel Ratio: 20:1   Lambda mv.: 5000"));
    EXPECT_EQ(Cursor(), Curve_Point(editor->Lambda_Type(), Drawn(), 250) + QPoint(3, 0));
}

TEST_F(Lambda_Editor_Test, PageKeysMoveTheIndexAndReportEvenAtTheEnds)
{
    Use(Narrow_Band(), 45);
    QStringList seen; // what the host reads during ValChange
    QObject::connect(editor, &key_Lambda::ValChange, editor,
                     [&] { seen << QString::number(editor->var_Raw_value) + QStringLiteral(" ") + editor->var_txt; });
    QTest::keyClick(Graph(), Qt::Key_PageUp);
    QTest::keyClick(Graph(), Qt::Key_PageUp); // at the last index: stays, still reported
    // During ValChange the raw value is already the new one, while var_txt still belongs to the
    // index before the key: 46 comes with 45 × 20 = 900. The second press stays on 46, so both
    // agree at 920. A host that needs matching text has to read it after the signal.
    EXPECT_EQ(seen, QStringList({QStringLiteral("46 10.44:1 mv.: 900"), QStringLiteral("46 1:1 mv.: 920")}));
    EXPECT_EQ(editor->var_Raw_value, 46);
    QTest::keyClick(Graph(), Qt::Key_PageDown);
    EXPECT_EQ(editor->var_txt, QStringLiteral("10.44:1 mv.: 900"));
    EXPECT_EQ(Cursor(), Curve_Point(editor->Lambda_Type(), Drawn(), 45) + QPoint(1, 0));

    QSignalSpy left(editor, &key_Lambda::ExitLeft);
    QSignalSpy right(editor, &key_Lambda::ExitRight);
    QSignalSpy up(editor, &key_Lambda::ExitUp);
    QSignalSpy down(editor, &key_Lambda::ExitDown);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(Graph(), key);
    EXPECT_EQ(std::vector<int>({static_cast<int>(left.count()), static_cast<int>(right.count()),
                                static_cast<int>(up.count()), static_cast<int>(down.count())}),
              std::vector<int>({1, 1, 1, 1}));
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(editor->var_Raw_value, 45);
}

TEST_F(Lambda_Editor_Test, InTheReversedLayoutPageUpMovesTheIndexDown)
{
    Use(Wideband(), 0);
    QSignalSpy changes(editor, &key_Lambda::ValChange);
    // Index 0 is at the top here, so PageUp has nowhere to go, yet the press still reports.
    QTest::keyClick(Graph(), Qt::Key_PageUp);
    EXPECT_EQ(editor->var_Raw_value, 0);
    EXPECT_EQ(changes.count(), 1);
    const int top = Cursor().y();
    QTest::keyClick(Graph(), Qt::Key_PageDown);
    QTest::keyClick(Graph(), Qt::Key_PageDown);
    EXPECT_EQ(editor->var_Raw_value, 2);
    EXPECT_GT(Cursor().y(), top); // PageDown moves the cursor down
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(Lambda_Editor_Test, TheMousePicksAnIndexSilently)
{
    Use(Narrow_Band(), 10);
    QSignalSpy changes(editor, &key_Lambda::ValChange);
    Mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton); // the top edge
    EXPECT_EQ(editor->var_Raw_value, 46);
    Mouse(QEvent::MouseMove, Graph_Height() / 2, Qt::LeftButton);
    EXPECT_EQ(editor->var_Raw_value, 23);
    EXPECT_EQ(Readout(), QStringLiteral("Air/Fuel Ratio: 14.73:1   Lambda mv.: 460"));
    Mouse(QEvent::MouseMove, -20, Qt::LeftButton); // just above: the last index
    EXPECT_EQ(editor->var_Raw_value, 46);
    // Back to 23 first: from 46, a far move wrongly held at the last index would look the same as
    // one ignored.
    Mouse(QEvent::MouseMove, Graph_Height() / 2, Qt::LeftButton);
    Mouse(QEvent::MouseMove, -2000, Qt::LeftButton); // far above: beyond 255, unchanged
    Mouse(QEvent::MouseMove, Graph_Height() + 40, Qt::LeftButton); // below: negative, unchanged
    EXPECT_EQ(editor->var_Raw_value, 23);
    // At height 0 a drag would pick 46, so the unchanged 23 shows that the held button decides.
    Mouse(QEvent::MouseMove, 0, Qt::NoButton); // no button held: nothing
    EXPECT_EQ(editor->var_Raw_value, 23);
    EXPECT_EQ(changes.count(), 0);

    Use(Wideband(), 200);
    Mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    EXPECT_EQ(editor->var_Raw_value, 0);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(Lambda_Editor_Test, TheFocusShowsTheHighlightBehindTheReadout)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    Use(Narrow_Band(), 10);
    editor->Set_Focus();
    QApplication::processEvents();
    EXPECT_TRUE(Graph()->hasFocus());
    EXPECT_EQ(editor->Back()->Back_Color(), System_Highlight_Color());
    const auto margin = [this] { return editor->grab().toImage().pixelColor(0, editor->height() / 2); };
    EXPECT_EQ(margin(), System_Highlight_Color()); // the back shows left of the graph
    EXPECT_EQ(editor->Value_Label()->palette().color(QPalette::WindowText), System_Highlight_Text_Color());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(margin(), QColor(Qt::white));
    EXPECT_EQ(editor->Value_Label()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(Lambda_Editor_Test, DisableHidesTheCursorAndEnableShowsItAgain)
{
    Use(Narrow_Band(), 10);
    const QPoint at = Cursor();
    ASSERT_NE(at, QPoint(-1, -1));
    // Disable hides the cursor but keeps the index, which is why Enable can put it back at the
    // same point without a new binding.
    editor->Disable();
    EXPECT_EQ(Cursor(), QPoint(-1, -1));
    EXPECT_EQ(Readout(), QStringLiteral("Lambda Preset Disabled"));
    editor->Enable();
    EXPECT_EQ(Cursor(), at);
    EXPECT_TRUE(editor->isEnabled());
}

TEST_F(Lambda_Editor_Test, BadPositionsAndTablesDrawNoCurveAndNeverCrash)
{
    Use(Narrow_Band(), 10);
    editor->Set_Bar(frame, 86); // beyond the frame record: the index stays
    editor->Set_Bar(frame, -1);
    EXPECT_EQ(editor->var_Raw_value, 10);
    // var_Raw limits to the byte range 0 to 255 and not to the type's last index, 46 here, unlike
    // the path through Use.
    editor->var_Raw(300);
    EXPECT_EQ(editor->var_Raw_value, 255);
    editor->var_Raw(-4);
    EXPECT_EQ(editor->var_Raw_value, 0);

    // A type with no second entry has no scale: grid only, and keys and mouse place nothing.
    Lambda_Curve flat = Narrow_Band();
    flat.Lambda_Last = 0;
    editor->Set_Lambda_Type(flat);
    editor->Reset();
    EXPECT_EQ(Count(Yellow), 0);
    QTest::keyClick(Graph(), Qt::Key_PageUp);
    Mouse(QEvent::MouseButtonPress, 5, Qt::LeftButton);
    // Still the 0 left by var_Raw(-4): neither the key nor the click found an index to place.
    EXPECT_EQ(editor->var_Raw_value, 0);
    flat.Lambda_Last = 100000; // beyond the table
    editor->Set_Lambda_Type(flat);
    editor->Reset();
    EXPECT_EQ(Count(Yellow), 0);

    // A graph squeezed to nothing.
    editor->Set_Lambda_Type(Narrow_Band());
    // No expectation follows: the test passes when drawing and picking get through with no room
    // left.
    editor->resize(20, 20);
    editor->Reset();
    Mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton);
}
