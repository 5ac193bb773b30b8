/*
 * Runs key_Text, a list of selectable lines, through start values, keys, clicks, disabled lines,
 * scrolling and focus colours. A handler on ValChange copies the list's position and raw value as
 * they stand at that moment, so the record also shows whether a report comes before or after the
 * selection moves. Keys go to the inner panel and clicks to a line's own label. Message boxes are
 * read back from the script object, and the record is often emptied after the setup so that it
 * holds just the reports of interest.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "controls/key_text.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"
#include "support/dialog_script.h"

namespace {

// What the host saw at each ValChange: the selected position and the raw value.
struct Report {
    int32_t Position;
    int32_t Raw;
    bool operator==(const Report&) const = default;
};

// googletest finds this through the type's namespace and prints both numbers when a comparison
// fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Report& r) { return out << "{" << r.Position << ", " << r.Raw << "}"; }

class Option_List_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(320, 260);
        list = new key_Text(&host);
        list->setGeometry(10, 10, 200, 120);
        other = new QLineEdit(&host);
        other->setGeometry(10, 200, 100, 20);
        QObject::connect(list, &key_Text::ValChange, list,
                         [this] { reports.push_back({list->var_Val, list->var_Raw_value}); });
        host.show();
    }
    // Captions restart at Option 0 on each call, but lines are appended, so Add(3) and then Add(7)
    // leave ten.
    void Add(int count)
    {
        for (int i = 0; i < count; ++i)
            list->Add_Line(QStringLiteral("Option %1").arg(i));
    }
    void Press(Qt::Key key) { QTest::keyClick(list->Panel(), key); }
    void Click(int position) { QTest::mouseClick(list->Line_Box(position), Qt::LeftButton, {}, QPoint(5, 5)); }
    // The selected line's colours as painted: text, background.
    static std::pair<QColor, QColor> Colors(const QLabel* line)
    {
        // The Active group is read by name, because the current group depends on whether the
        // window is active.
        const QPalette& p = line->palette();
        return {p.color(QPalette::Active, QPalette::WindowText), p.color(QPalette::Active, QPalette::Window)};
    }

    // Declared before host so that it outlives the widgets whose handler writes to it.
    std::vector<Report> reports;
    QWidget host;
    key_Text* list = nullptr;
    QLineEdit* other = nullptr;
    Dialog_Script script;
};

} // namespace

TEST_F(Option_List_Test, LinesWithoutValuesCountFromZeroAndTheStartValueIsClampedBeforeItIsReported)
{
    Add(3);
    // 7 is outside 0 to 2 and becomes 2. The report pairs it with position 0, and var_Val follows
    // once the handlers have run.
    list->Set_Start_Pos(7, 0, 2);
    // Reported before the selection moves, with the clamped value.
    EXPECT_EQ(reports, (std::vector<Report>{{0, 2}}));
    EXPECT_EQ(list->var_Val, 2);
    EXPECT_EQ(list->var_Raw(), 2);

    reports.clear();
    list->Set_Start_Pos(-4, 1, 2);
    EXPECT_EQ(reports, (std::vector<Report>{{2, 1}}));
    EXPECT_EQ(list->var_Val, 1);

    // A value no line carries leaves the selection where it was.
    list->Set_Start_Pos(200);
    EXPECT_EQ(list->var_Raw_value, 200);
    EXPECT_EQ(list->var_Val, 1);

    // The property sets the raw value alone.
    reports.clear();
    list->var_Raw(0);
    EXPECT_EQ(list->var_Raw_value, 0);
    EXPECT_EQ(list->var_Val, 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Option_List_Test, GivenRawValuesAreKeptAndTheFirstLineCarryingTheValueIsChosen)
{
    list->Add_Line(QStringLiteral("Low"), QString(), 10);
    list->Add_Line(QStringLiteral("High"), QString(), 20);
    list->Add_Line(QStringLiteral("Also high"), QString(), 20);
    list->Set_Start_Pos(20);
    EXPECT_EQ(list->var_Val, 1);
    // The step goes by position, so the raw value stays 20 while the line changes from 1 to 2.
    // Unlike a start value, a key reports after the selection has moved.
    Press(Qt::Key_PageDown);
    EXPECT_EQ(reports.back(), (Report{2, 20}));
}

TEST_F(Option_List_Test, CaptionSetsSwapOnceEachWayAfterTheStartPosition)
{
    list->Add_Line(QStringLiteral("Off"));
    list->Add_Line(QStringLiteral("Rising"), QStringLiteral("Falling"));
    EXPECT_EQ(list->Line_Shade(0)->text(), "Off"); // an empty second caption repeats the first
    list->Set_Start_Pos(0);

    // The second call has to do nothing: if each call simply swapped the captions, two calls would
    // put Rising back in front.
    list->Activate_Secondary_Lines();
    list->Activate_Secondary_Lines();
    EXPECT_EQ(list->Line_Box(0)->text(), "Off");
    EXPECT_EQ(list->Line_Box(1)->text(), "Falling");
    EXPECT_EQ(list->Line_Shade(1)->text(), "Rising");

    list->Activate_Primary_Lines();
    list->Activate_Primary_Lines();
    EXPECT_EQ(list->Line_Box(1)->text(), "Rising");
    EXPECT_EQ(list->Line_Shade(1)->text(), "Falling");
    EXPECT_TRUE(reports.size() == 1u); // only the start position reported
}

TEST_F(Option_List_Test, PageKeysSkipDisabledLinesAndAlwaysReport)
{
    Add(5);
    list->Set_Start_Pos(0);
    list->Disable_Line(1);
    list->Disable_Line(3);
    reports.clear();

    // From 0 the keys pass over 1 and 3: first 2, then 4, then 4 again for want of a line below,
    // then back to 2.
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageDown);
    Press(Qt::Key_PageDown); // nothing enabled below: stays, still reported
    Press(Qt::Key_PageUp);
    EXPECT_EQ(reports, (std::vector<Report>{{2, 2}, {4, 4}, {4, 4}, {2, 2}}));

    // Lines 0 and 2 disabled around a selected line 1: both keys keep it.
    list->Enable_Line(1);
    for (int line : {0, 2, 3, 4})
        list->Disable_Line(line);
    list->Set_Start_Pos(1);
    reports.clear();
    Press(Qt::Key_PageUp);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(reports, (std::vector<Report>{{1, 1}, {1, 1}}));
}

TEST_F(Option_List_Test, ArrowKeysRaiseExitEventsAndLeaveTheSelection)
{
    Add(3);
    list->Set_Start_Pos(1);
    reports.clear();
    std::vector<QString> exits;
    QObject::connect(list, &key_Text::ExitUp, list, [&] { exits.push_back("Up"); });
    QObject::connect(list, &key_Text::ExitDown, list, [&] { exits.push_back("Down"); });
    QObject::connect(list, &key_Text::ExitLeft, list, [&] { exits.push_back("Left"); });
    QObject::connect(list, &key_Text::ExitRight, list, [&] { exits.push_back("Right"); });
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_A})
        Press(key);
    EXPECT_EQ(exits, (std::vector<QString>{"Up", "Down", "Left", "Right"}));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(list->var_Val, 1);
}

TEST_F(Option_List_Test, ClickingChoosesEnabledLinesOnly)
{
    list->Add_Line(QStringLiteral("A"), QString(), 5);
    list->Add_Line(QStringLiteral("B"), QString(), 6);
    list->Add_Line(QStringLiteral("C"), QString(), 7);
    list->Set_Start_Pos(5);
    list->Disable_Line(1);
    reports.clear();

    Click(1);
    EXPECT_TRUE(reports.empty());
    Click(2);
    EXPECT_EQ(reports, (std::vector<Report>{{2, 7}}));
    EXPECT_EQ(list->var_Raw(), 7);
}

TEST_F(Option_List_Test, RefreshMovesOffADisabledLineAboveFirstThenBelow)
{
    Add(4);
    list->Set_Start_Pos(2);
    list->Disable_Line(2);
    EXPECT_EQ(list->var_Val, 2); // disabling alone does not move it
    list->Refresh();
    EXPECT_EQ(list->var_Val, 1);

    list->Disable_Line(0);
    list->Disable_Line(1);
    list->Set_Start_Pos(0);
    reports.clear();
    list->Refresh(); // the first enabled line below
    EXPECT_EQ(reports, (std::vector<Report>{{3, 3}}));
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Option_List_Test, RefreshWithEveryLineDisabledSaysSoOnceAndReportsTheDisabledLine)
{
    Add(3);
    list->Set_Start_Pos(1);
    for (int i = 0; i < 3; ++i)
        list->Disable_Line(i);
    reports.clear();
    list->Refresh();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, "This Happens if NO option position is enabled.");
    EXPECT_EQ(script.Boxes()[0].Title, "Ostrevane");
    EXPECT_EQ(script.Boxes()[0].Buttons, Box_Buttons::Ok);
    EXPECT_EQ(reports, (std::vector<Report>{{1, 1}}));
}

TEST_F(Option_List_Test, AnEmptyListAndLinesThatDoNotExistAreRefused)
{
    list->Enable_Line(0);
    list->Disable_Line(-1);
    list->Disable_Line(5);
    // Without lines the key reports nothing. The one report comes from Set_Start_Pos, which takes
    // 3 as the raw value although no line carries it.
    Press(Qt::Key_PageDown);
    list->Set_Start_Pos(3);
    EXPECT_EQ(reports, (std::vector<Report>{{0, 3}}));
    list->Refresh();
    EXPECT_EQ(script.Boxes().size(), 1u); // no line is enabled: said, nothing reported
    EXPECT_EQ(reports.size(), 1u);

    // The host may empty the list from inside its ValChange.
    Add(3);
    list->Set_Start_Pos(2);
    // Qt runs handlers in the order they were connected, so the fixture records {1, 1} before this
    // one clears the list. The click's own code then resumes with the clicked line gone, so it
    // must not touch that line after the signal.
    QObject::connect(list, &key_Text::ValChange, list, [this] { list->Clear(); });
    Click(1);
    EXPECT_EQ(list->Line_Count(), 0);
    EXPECT_EQ(list->var_Val, 0);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(reports.back(), (Report{1, 1}));
}

TEST_F(Option_List_Test, LinesAreStackedAndALongListScrollsTheChosenLineIntoView)
{
    Add(3);
    const QRect first = list->Line_Box(0)->geometry();
    const QRect second = list->Line_Box(1)->geometry();
    EXPECT_EQ(first.topLeft(), QPoint(4, 4));
    EXPECT_EQ(first.width(), list->Panel()->width() - 12);
    EXPECT_EQ(second.top(), first.top() + first.height() + 5);
    EXPECT_EQ(list->Line_Shade(0)->geometry(), first.translated(2, 2));
    EXPECT_FALSE(list->Scroll_Bar()->isVisible());
    EXPECT_EQ(list->Panel()->height(), list->Viewport()->height());
    // The bar's width is kept free even while the bar is hidden, so the viewport stays equally
    // wide when it appears.
    EXPECT_EQ(list->Viewport()->width(), list->width() - list->Scroll_Bar()->width());

    Add(7);
    const int view = list->Viewport()->height();
    const QRect last = list->Line_Box(9)->geometry();
    ASSERT_GT(last.bottom(), view);
    EXPECT_TRUE(list->Scroll_Bar()->isVisible());
    // Ten lines end 4 pixels above the panel's lower edge, the same margin as at the top; the
    // scroll range is the part of the panel that does not fit.
    EXPECT_EQ(list->Panel()->height(), last.top() + last.height() + 4);
    EXPECT_EQ(list->Scroll_Bar()->maximum(), list->Panel()->height() - view);
    EXPECT_EQ(list->Scroll_Bar()->singleStep(), last.height());

    list->Set_Start_Pos(8);
    reports.clear();
    Press(Qt::Key_PageDown);
    const QRect target = list->Line_Box(9)->geometry();
    EXPECT_EQ(target.top() + target.height() + list->Panel()->y(), view - 4);
    EXPECT_EQ(list->Panel()->y(), -list->Scroll_Bar()->value());

    // Back to the top: the first line's top comes 4 pixels below the edge.
    list->Set_Start_Pos(0);
    EXPECT_EQ(list->Panel()->y(), 0);
    EXPECT_EQ(list->Scroll_Bar()->value(), 0);
}

TEST_F(Option_List_Test, TheSelectedLineShowsTheHighlightWhileThePanelHasTheFocus)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    other->setFocus();
    Add(3);
    const auto grey = QColor(192, 192, 192);
    EXPECT_EQ(Colors(list->Line_Box(0)), std::make_pair(QColor(Qt::black), grey)); // not yet painted
    list->Disable_Line(2);
    list->Set_Start_Pos(1);
    EXPECT_EQ(Colors(list->Line_Box(0)), std::make_pair(QColor(Qt::black), QColor(Qt::white)));
    EXPECT_EQ(Colors(list->Line_Box(1)), std::make_pair(QColor(Qt::black), grey));
    EXPECT_EQ(list->Line_Box(2)->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(128, 128, 128));

    list->Panel()->setFocus();
    ASSERT_TRUE(list->Panel()->hasFocus());
    // Three backgrounds are told apart: white for an enabled line not selected, grey for the
    // selected one, and the highlight for the selected one while the panel has the focus.
    EXPECT_EQ(Colors(list->Line_Box(1)), std::make_pair(QColor(Qt::white), System_Highlight_Color()));
    other->setFocus();
    EXPECT_EQ(Colors(list->Line_Box(1)), std::make_pair(QColor(Qt::black), grey));
    EXPECT_EQ(Colors(list->Line_Box(0)), std::make_pair(QColor(Qt::black), QColor(Qt::white)));
}
