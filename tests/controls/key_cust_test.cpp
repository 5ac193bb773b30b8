/*
 * Exercises the key_Cust widget inside a small host window. A key or a binding settles the raw
 * value and raises ValChange; the host's handler answers with Set_Value, and the caption is built
 * from that value. Set_Bar loads a byte from the frame, and signal spies count what the editor
 * reports. Several tests depend on call order, since some setters change the raw value without
 * raising ValChange and so leave the old caption standing.
 */
#include <array>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "controls/key_cust.h"
#include "core/debug_log.h"
#include "platform/vb_color.h"
#include "support/debug_log_lines.h"

namespace {

// A host as the configuration screen binds one: the shown value is the raw
// byte times 2.5 with a unit, computed on each ValChange.
class Numeric_Editor_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 100);
        // The host owns both children and deletes them with itself, so the raw pointers need no
        // cleanup.
        editor = new key_Cust(&host);
        editor->setGeometry(10, 10, 160, 21);
        other = new QLineEdit(&host);
        other->setGeometry(10, 50, 100, 20);
        editor->Set_Extention(QStringLiteral(" RPM."));
        // This closes the loop the editor relies on: without a handler calling Set_Value, a new
        // raw value would not change the shown number. Raw 84 becomes 210.
        QObject::connect(editor, &key_Cust::ValChange, editor,
                         [this] { editor->Set_Value(static_cast<float>(editor->var_Raw_value) * 2.5f); });
        host.show();
    }
    // cell must be 0 to 85, the size of the frame. Bytes written by earlier calls stay in place.
    void Bind(int cell, uint8_t byte, int16_t min = 0, int16_t max = 255)
    {
        frame[static_cast<size_t>(cell)] = byte;
        editor->Set_Bar(frame, static_cast<int16_t>(cell), min, max);
    }
    // The key is sent straight to the editor, so the tests that use this need no focus or active
    // window.
    void Press(Qt::Key key) { QTest::keyClick(editor, key); }
    // The label's background where no text is.
    QColor Background() const
    {
        const QImage image = editor->Label()->grab().toImage();
        return image.pixelColor(image.width() - 3, image.height() - 3);
    }

    // The debug log's entries after its header, without the blank lines between seconds.
    static QStringList Entries()
    {
        // Drops the five header lines, so the count covers entries alone.
        QStringList entries = Debug_Log_Lines().mid(5);
        entries.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
        return entries;
    }

    std::array<uint8_t, 86> frame{};
    QWidget host;
    key_Cust* editor = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(Numeric_Editor_Test, BeforeTheFirstBindingTheKeysStayAtZeroAndTheFirstKeyShowsTheValue)
{
    EXPECT_EQ(editor->var_txt(), QStringLiteral("Key_Custom"));
    // With both limits still 0 no key can move the value, but a key press raises ValChange all the
    // same, which replaces the initial caption.
    for (Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Insert})
        Press(key);
    EXPECT_EQ(editor->var_Raw_value, 0);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("0 RPM."));
}

TEST_F(Numeric_Editor_Test, ABoundByteOf84IsShownAndTheKeysStepPastIt)
{
    QSignalSpy changes(editor, &key_Cust::ValChange);
    Bind(70, 84); // cells above 63 read cell 63
    // Cell 70 holds 84, but cell 63 is read and is still 0.
    EXPECT_EQ(editor->var_Raw_value, 0);
    Bind(63, 84);
    EXPECT_EQ(editor->var_Raw_value, 84);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("210 RPM."));
    EXPECT_TRUE(editor->Enabled);
    EXPECT_EQ(changes.count(), 2); // each binding shows its value

    Press(Qt::Key_PageUp);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("212.5 RPM."));
    // 85 steps down onto 84 and on to 83. The bound 84 could be shown, but the keys do not return
    // to it.
    Press(Qt::Key_PageDown);
    EXPECT_EQ(editor->var_Raw_value, 83);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(editor->var_Raw_value, 85);

    Bind(5, 200, 250, 100); // crossed limits: the lower wins
    EXPECT_EQ(editor->var_Raw_value, 250);
}

TEST_F(Numeric_Editor_Test, ASpecialTextReplacesTheValueAndItsUnit)
{
    editor->Set_Special(0.4f, QStringLiteral("OFF")); // rounds to 0
    Bind(3, 0);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("OFF"));
    // Raw 1 has no special text, so the number comes back with its unit: 1 * 2.5 = 2.5.
    Press(Qt::Key_PageUp);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("2.5 RPM."));
    Press(Qt::Key_Home);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("OFF"));
}

TEST_F(Numeric_Editor_Test, TheInvertedItemStepsDownOnPageUpAndLogsTheNewValue)
{
    // Starts the log before the key is pressed, so that the entry counted below is the one from
    // PageUp.
    Debug_Log_Init();
    editor->Set_Neg();
    Bind(0, 10);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(editor->var_Raw_value, 9);
    // Has to stop the test on failure, because last() on an empty list is not allowed.
    ASSERT_EQ(Entries().size(), 1);
    EXPECT_TRUE(Entries().last().endsWith(QStringLiteral(" - 9"))) << Entries().last().toStdString();
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageDown);
    // 9 goes up to 10 and then 11. The log still holds one entry afterwards, as PageDown writes
    // none.
    EXPECT_EQ(editor->var_Raw_value, 11);
    EXPECT_EQ(Entries().size(), 1);
    // Inverted, End goes to the lower limit 0 rather than to 255.
    Press(Qt::Key_End);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("0 RPM."));
}

TEST_F(Numeric_Editor_Test, KeylockStopsTheValueKeysButNotTheExits)
{
    Bind(0, 10);
    // Created after the binding, so the signal raised by Bind is not counted.
    QSignalSpy changes(editor, &key_Cust::ValChange);
    QSignalSpy left(editor, &key_Cust::ExitLeft);
    editor->Disable();
    EXPECT_TRUE(editor->Keylock);
    EXPECT_FALSE(editor->Label()->isEnabled());
    Press(Qt::Key_PageUp);
    // A letter normally raises ValChange to refresh the caption; the lock holds that back too.
    Press(Qt::Key_A);
    EXPECT_EQ(editor->var_Raw_value, 10);
    EXPECT_EQ(changes.count(), 0);
    Press(Qt::Key_Left);
    EXPECT_EQ(left.count(), 1);

    editor->Enable();
    Press(Qt::Key_PageUp);
    EXPECT_EQ(editor->var_Raw_value, 11);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(Numeric_Editor_Test, ArrowsRaiseTheirExitsOnlyAndOtherKeysRefreshTheCaption)
{
    Bind(0, 10);
    QSignalSpy changes(editor, &key_Cust::ValChange);
    QSignalSpy left(editor, &key_Cust::ExitLeft);
    QSignalSpy right(editor, &key_Cust::ExitRight);
    QSignalSpy up(editor, &key_Cust::ExitUp);
    QSignalSpy down(editor, &key_Cust::ExitDown);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        Press(key);
    EXPECT_EQ(left.count() + right.count() + up.count() + down.count(), 4);
    // A total of four with a minimum of one means that each exit was raised exactly once.
    EXPECT_EQ(std::min({left.count(), right.count(), up.count(), down.count()}), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(editor->var_Raw_value, 10);

    // The host's value changed meanwhile: a letter key rebuilds the caption.
    QObject::disconnect(editor, &key_Cust::ValChange, editor, nullptr);
    // Writes var_Val directly instead of calling Set_Value, so the new caption shows that the
    // editor builds it after the signal, from var_Val.
    QObject::connect(editor, &key_Cust::ValChange, editor, [this] { editor->var_Val = 7.25f; });
    Press(Qt::Key_X);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(editor->var_Raw_value, 10);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("7.25 RPM."));
}

TEST_F(Numeric_Editor_Test, AlternatesShowTheirTextsInAlternateMode)
{
    editor->Set_Alternate(5, QStringLiteral("Five"));
    editor->Set_Alternate(10, QStringLiteral("Ten"));
    editor->Set_Alternate(20, QStringLiteral("Twenty"));
    Bind(0, 10);
    EXPECT_EQ(editor->var_Raw_value, 9); // outside alternate mode an alternate steps down
    editor->Show_Alternate();
    // Entering alternate mode moves 9 down to the nearest alternate, 5. The caption keeps 9 * 2.5
    // = 22.5 until a key is pressed.
    EXPECT_EQ(editor->var_Raw_value, 5);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("22.5 RPM.")); // not rebuilt
    Press(Qt::Key_End);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("Twenty"));
    Press(Qt::Key_PageDown);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("Ten"));
    Press(Qt::Key_PageUp);
    // The first PageUp reaches 20; the second finds no later alternate and stays there.
    Press(Qt::Key_PageUp);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("Twenty"));
    Press(Qt::Key_Home);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("Five"));
    editor->Hide_Alternate();
    // Leaving the mode makes 5 a plain alternate again, so the value steps down to 4. The next
    // PageUp passes over 5 to 6, and 6 * 2.5 = 15.
    EXPECT_EQ(editor->var_Raw_value, 4);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("15 RPM.")); // 5 is passed over
}

TEST_F(Numeric_Editor_Test, MappingPairsTranslateTheRawValueBothWays)
{
    editor->Set_Mapping(2.5f, 200); // 2.5 rounds half to even: 2
    Bind(0, 200);
    // The byte 200 is stored as its raw side 2, and reading through var_Raw() maps it back to 200.
    EXPECT_EQ(editor->var_Raw_value, 2);
    EXPECT_EQ(editor->var_Raw(), 200);
    editor->var_Raw(7);
    // 7 is in no pair, so it reads back unchanged. The caption still shows 2 * 2.5 = 5.
    EXPECT_EQ(editor->var_Raw(), 7);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("5 RPM.")); // nothing redrawn

    editor->Set_Mapping(3, 70000); // beyond a 16-bit raw: held at the end
    editor->var_Raw(3);
    EXPECT_EQ(editor->var_Raw(), 32767);
}

TEST_F(Numeric_Editor_Test, TheFocusShowsTheHighlightAndLosingItPutsBackWhite)
{
    // Qt gives a widget keyboard focus only in an active window, so the rest of the test would
    // mean nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // Takes the focus away from the editor first, so that the white background is seen before the
    // highlight.
    other->setFocus();
    QApplication::processEvents();
    Bind(0, 10);
    EXPECT_EQ(Background(), QColor(Qt::white));
    editor->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Background(), System_Highlight_Color());
    EXPECT_EQ(editor->Label()->palette().color(QPalette::WindowText), System_Highlight_Text_Color());

    // The lowest byte of the colour number is red, the reverse of the usual RRGGBB order.
    editor->BackColor(0x0000FFu); // red, until the next change of focus
    EXPECT_EQ(Background(), QColor(255, 0, 0));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Background(), QColor(Qt::white));
    EXPECT_EQ(editor->Label()->palette().color(QPalette::WindowText), QColor(Qt::black));

    QTest::mouseClick(editor, Qt::LeftButton); // the label lets the click through to the editor
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(Numeric_Editor_Test, TheDefaultIsKeptAndTheLabelCoversTheEditor)
{
    editor->Set_Default(12);
    EXPECT_TRUE(editor->Has_Default());
    EXPECT_EQ(editor->Default_Value(), 12);
    // The host is already shown, so the resize event arrives at once and the label's new geometry
    // can be read directly.
    editor->resize(220, 30);
    EXPECT_EQ(editor->Label()->geometry(), QRect(0, 0, 220, 30));
}
