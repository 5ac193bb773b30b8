/*
 * Puts a Key_Desc on a bare host widget and checks how its drop-down list follows the byte it is
 * bound to. The list is filled with text and value pairs, then driven through the editor's own
 * calls or through key, wheel and focus events sent to the inner list. A handler on ValChange
 * appends to one shared record, which is read beside the list's row and var_txt to tell a reported
 * choice from a silent one. Filling has to come before binding, because filling by itself chooses
 * nothing.
 */
#include <array>
#include <gtest/gtest.h>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "controls/key_desc.h"
#include "platform/vb_color.h"

namespace {

struct Choice {
    // Holds the raw value that ValChange sends, not the row: binding 4 is expected as {4, "four"},
    // although that entry sits in row 1.
    int16_t Index;
    QString Text;
    bool operator==(const Choice&) const = default;
};

class List_Editor_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 120);
        editor = new Key_Desc(&host);
        editor->setGeometry(10, 10, 200, 30);
        other = new QLineEdit(&host);
        other->setGeometry(10, 60, 100, 20);
        QObject::connect(editor, &Key_Desc::ValChange, editor,
                         [this](int16_t index, const QString& text) { choices.push_back({index, text}); });
        host.show();
    }
    void Fill(std::initializer_list<std::pair<const char*, int32_t>> entries)
    {
        editor->Clear();
        for (const auto& [text, value] : entries)
            editor->Add_Line(QString::fromLatin1(text), value);
    }
    // Writes the byte into the shared frame and then binds that cell, so bytes from earlier calls
    // stay in place. The index into frame is unchecked and must lie in 0 to 85.
    void Bind(int cell, uint8_t byte, int16_t min = 0, int32_t max = 255)
    {
        frame[static_cast<size_t>(cell)] = byte;
        editor->Set_Bar(frame, static_cast<int16_t>(cell), min, max);
    }
    void Press(Qt::Key key) { QTest::keyClick(editor->List(), key); }
    int Shown() const { return editor->List()->currentIndex(); }

    // frame and choices are declared before host, so host and its child widgets are destroyed
    // first, while the vector the ValChange handler writes to still exists.
    std::array<uint8_t, 86> frame{};
    std::vector<Choice> choices;
    QWidget host;
    Key_Desc* editor = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(List_Editor_Test, FillingAndClearingChooseNothingAndReportNothing)
{
    for (const char* text : {"Falling Edge", "Rising Edge", "Both"})
        editor->Add_Line(QString::fromLatin1(text)); // raw values 0, 1, 2 by position
    // A plain QComboBox makes its first added item current, so -1 shows that the editor keeps the
    // row unset while it is filled.
    EXPECT_EQ(Shown(), -1);
    EXPECT_EQ(editor->var_txt(), QString());
    Bind(0, 2);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("Both"));
    editor->Clear();
    EXPECT_EQ(Shown(), -1);
    EXPECT_EQ(editor->var_txt(), QString());
    EXPECT_EQ(choices, (std::vector<Choice>{{2, QStringLiteral("Both")}}));

    // Refilled, the first entry is not chosen behind the host's back: binding
    // its value reports it.
    Fill({{"Dual Map Disable", 0}, {"Enable Map1 Save", 1}});
    Bind(0, 0);
    EXPECT_EQ(choices.back(), (Choice{0, QStringLiteral("Dual Map Disable")}));
    EXPECT_EQ(choices.size(), 2u);
}

TEST_F(List_Editor_Test, BindingSelectsTheFirstEntryOfTheClampedByteOrKeepsTheFormerChoice)
{
    Fill({{"zero", 0}, {"four", 4}, {"eight", 8}, {"second eight", 8}});
    Bind(70, 8); // cells above 63 read cell 63, which holds 0
    EXPECT_EQ(choices.back(), (Choice{0, QStringLiteral("zero")}));
    Bind(63, 8);
    EXPECT_EQ(Shown(), 2);
    Bind(5, 5); // no entry: the former choice stays on view
    EXPECT_EQ(editor->var_Raw_value, 5);
    EXPECT_EQ(editor->var_txt(), QStringLiteral("eight"));
    EXPECT_EQ(choices.size(), 2u);

    Bind(6, 200, 0, 4); // clamped first
    EXPECT_EQ(choices.back(), (Choice{4, QStringLiteral("four")}));
    Bind(6, 200, 0, 4); // the same entry again is reported again
    EXPECT_EQ(choices.size(), 4u);
    // The lower limit here is the min argument, 8, even though it is the larger number: byte 1
    // becomes 8 and finds the first eight.
    Bind(7, 1, 8, 4); // crossed limits: the lower wins
    EXPECT_EQ(editor->var_txt(), QStringLiteral("eight"));
    // Cut down to 16 bits, 100000 would turn into -31072, and with the lower limit winning the
    // byte would end as 0. The expected 1 rules that out.
    Bind(7, 1, 0, 100000); // a 32-bit maximum is held within 16 bits
    EXPECT_EQ(editor->var_Raw_value, 1);
    EXPECT_TRUE(editor->Enabled);

    editor->Set_Start_Value(0);
    EXPECT_EQ(choices.back(), (Choice{0, QStringLiteral("zero")}));
}

TEST_F(List_Editor_Test, PageKeysStepThroughTheEntriesAndStopAtTheEnds)
{
    // The values fall while the rows rise, so a mix-up of row and raw value shows in the reports.
    Fill({{"Batch, Single Coil", 3}, {"Multi Coil", 2}, {"Single Coil", 1}});
    Press(Qt::Key_PageUp); // nothing chosen: nothing happens
    EXPECT_EQ(Shown(), -1);
    Press(Qt::Key_PageDown); // nothing chosen: the first entry
    EXPECT_EQ(choices.back(), (Choice{3, QStringLiteral("Batch, Single Coil")}));
    Press(Qt::Key_PageUp);
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(choices.back(), (Choice{1, QStringLiteral("Single Coil")}));
    EXPECT_EQ(editor->var_Raw_value, 1);
    const size_t reported = choices.size();
    Press(Qt::Key_PageDown); // the last entry: nothing, and the list never sees the key
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(choices.size(), reported);
    Press(Qt::Key_Home); // the list's own keys still work
    EXPECT_EQ(choices.back(), (Choice{3, QStringLiteral("Batch, Single Coil")}));
    Press(Qt::Key_PageUp);
    EXPECT_EQ(Shown(), 0);
    Press(Qt::Key_End);
    EXPECT_EQ(choices.back(), (Choice{1, QStringLiteral("Single Coil")}));
}

TEST_F(List_Editor_Test, ArrowsRaiseTheirExitsAndNeverChangeTheChoice)
{
    Fill({{"one", 1}, {"two", 2}, {"three", 3}});
    // Value 2 sits in the middle row, so a step in either direction would be seen. The record is
    // emptied afterwards because the binding itself reports.
    Bind(0, 2);
    choices.clear();
    QSignalSpy left(editor, &Key_Desc::ExitLeft);
    QSignalSpy right(editor, &Key_Desc::ExitRight);
    QSignalSpy up(editor, &Key_Desc::ExitUp);
    QSignalSpy down(editor, &Key_Desc::ExitDown);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        Press(key);
    EXPECT_EQ(std::vector<int>({static_cast<int>(left.count()), static_cast<int>(right.count()),
                                static_cast<int>(up.count()), static_cast<int>(down.count())}),
              std::vector<int>({1, 1, 1, 1}));
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(choices.empty());

    // Nor does a wheel turned over the list.
    QWheelEvent wheel(QPointF(20, 10), editor->List()->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // One notch of -120 would move a plain QComboBox to the next row in many styles; here the row
    // has to hold.
    QApplication::sendEvent(editor->List(), &wheel);
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(choices.empty());
}

TEST_F(List_Editor_Test, DisableRestoresTheDefaultAndResetReportsWhatIsBound)
{
    Fill({{"none", 0}, {"one", 1}, {"two", 2}});
    Bind(0, 1);
    editor->Disable(); // no default set: 0
    EXPECT_EQ(choices.back(), (Choice{0, QStringLiteral("none")}));
    EXPECT_FALSE(editor->Enabled);
    EXPECT_FALSE(editor->List()->isEnabled());
    editor->Enable();
    EXPECT_TRUE(editor->Enabled);
    EXPECT_TRUE(editor->List()->isEnabled());

    editor->Set_Default(2);
    editor->Hide();
    EXPECT_EQ(choices.back(), (Choice{2, QStringLiteral("two")}));
    EXPECT_TRUE(editor->List()->isHidden());
    editor->Show();
    EXPECT_FALSE(editor->List()->isHidden());
    EXPECT_TRUE(editor->Enabled);

    editor->Clear();
    // With no entries left, 9 has no text to go with it. The record is emptied before Reset so
    // that the one expected report can come from nothing else.
    editor->var_Raw(9);
    choices.clear();
    editor->Reset(); // nothing chosen: the text is empty
    EXPECT_EQ(choices, (std::vector<Choice>{{9, QString()}}));
}

TEST_F(List_Editor_Test, TheFocusGoesIntoTheListWhichShowsTheHighlight)
{
    // Widgets get the keyboard focus only in the active window, so the test stops here if the host
    // never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    other->setFocus();
    QApplication::processEvents();
    // The colour packs blue in the high byte and red in the low one: 0xC0FFFF is blue 192, green
    // 255, red 255.
    editor->BackColor(0xC0FFFFu);
    EXPECT_EQ(editor->List()->palette().color(QPalette::Button), QColor(255, 255, 192));
    editor->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(editor->List()->hasFocus());
    EXPECT_EQ(editor->List()->palette().color(QPalette::Button), System_Highlight_Color());
    EXPECT_EQ(editor->List()->palette().color(QPalette::ButtonText), System_Highlight_Text_Color());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(editor->List()->palette().color(QPalette::Button), QColor(255, 255, 192));

    editor->resize(240, 40);
    EXPECT_EQ(editor->List()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(editor->List()->width(), 240);
}

TEST_F(List_Editor_Test, EveryEntryIsWholeOpenAndTheChosenOneClosed)
{
    Fill({{"Off", 0}, {"WBo2 2E0 +5v Wideband Lambda Unit and then some more", 1}});
    QComboBox* list = editor->List();
    // Copied before any binding and taken from the popup's view, because the closed box changes
    // its own font to fit while the view's font has to stay as it was.
    const QFont designed = list->view()->font();
    // Open: the list as wide as its widest entry, at the designed size.
    list->showPopup();
    const int widest = QFontMetrics(designed).horizontalAdvance(list->itemText(1));
    EXPECT_GE(list->view()->viewport()->width(), widest);
    list->hidePopup();

    // Closed: the short entry at the designed size, the long one smaller and whole.
    QStyleOptionComboBox option;
    // The style works out the text field from the widget's rectangle and state, so they are copied
    // into the option first; room is then the width in pixels left for the closed text.
    option.initFrom(list);
    const int room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
    Bind(0, 0);
    EXPECT_EQ(list->font(), designed);
    Bind(0, 1);
    ASSERT_EQ(list->currentIndex(), 1);
    EXPECT_LT(list->font().pointSizeF(), designed.pointSizeF());
    EXPECT_LE(list->fontMetrics().horizontalAdvance(list->currentText()), room);
    EXPECT_EQ(list->view()->font(), designed);
}
