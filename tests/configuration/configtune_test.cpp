// The configuration screen against Test_Ecu: opening on the fuel chip's
// Setup tab, the chip switches of the tabs, Apply and the D key writing
// exactly the bytes that reach the edited values, the boxes of a failed
// write, and every way out but Apply putting the shared values back.
#include <optional>
#include <thread>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "controls/key_lambda.h"
#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/window_registry.h"
#include "ecu/ecu_frame.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "configuration/configtune_fixture.h"
#include "map_screens/tuner_fixture.h"
#include "support/label_recorder.h"

namespace {

// A window that notes every link it is handed.
class Recording_Window : public Link_Window {
public:
    QString Caption() const override { return QStringLiteral("Recorder"); }
    void Process_Link_Data() override
    {
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        Received << link.Link_Source + QLatin1Char('/') + link.Link_Command;
    }
    QStringList Received;
};

class Configtune_Test : public Configtune_Fixture {
protected:
    void TearDown() override
    {
        Window_Registry::Unload(&recorder);
        Configtune_Fixture::TearDown();
    }

    // One more cylinder step (PageDown) and an RPM limit of 245 chosen on the
    // Setup tab; `expected`: the fuel chip as Apply must leave it.
    static void Choose_Cylinders_And_Rpm_Limit(Test_Ecu& ecu, std::string& expected)
    {
        Key_Desc* cylinders = Screen().List(QStringLiteral("key_Cylinders"));
        QTest::keyClick(cylinders->List(), Qt::Key_PageDown);
        const int chosen_cylinders = cylinders->var_Raw();
        ASSERT_NE(chosen_cylinders, 11);
        Screen().Numeric(QStringLiteral("key_Max_Rpm"))->var_Raw(245);
        expected = ecu.Chip_Image(Ecu_Chip::Fuel);
        expected[62 * 32] = static_cast<char>(chosen_cylinders);
        expected[62 * 32 + 4] = static_cast<char>(245);
    }

    // A six-cylinder engine (the fixture's) whose Setup tab holds a value of each kind.
    static void Sound_Setup(Test_Ecu& ecu)
    {
        const std::pair<int, uint8_t> bytes[] = {{3, 2},   {4, 100}, {10, 1},  {17, 10},
                                                 {23, 2}, {31, 1},  {32, 16}, {33, 100}, {38, 1},
                                                 // and every other fuel item inside its range
                                                 {2, 100}, {5, 64}, {6, 64}, {8, 1}, {13, 4}, {20, 7},
                                                 {22, 100}, {25, 85}, {28, 2}, {30, 64}, {40, 1}, {41, 1},
                                                 {42, 1}};
        for (const auto& [byte, value] : bytes)
            ecu.Set_Memory(Ecu_Chip::Fuel, 62 * 32 + byte, value);
    }

    // F5 on a connected ECU; waits for the tabs.
    void Open(Test_Ecu& ecu)
    {
        Sound_Setup(ecu);
        Connect(ecu);
        ecu.Clear_Received();
        Press_F5();
    }


    // Where two chip images differ: "address: found, not wanted" for each byte.
    static std::string Bytes_Differing(const std::string& found, const std::string& wanted)
    {
        std::string differ;
        for (size_t at = 0; at < std::min(found.size(), wanted.size()); ++at)
            if (found[at] != wanted[at])
                differ += std::to_string(at) + ": " + std::to_string(uint8_t(found[at])) + ", not "
                          + std::to_string(uint8_t(wanted[at])) + "; ";
        return found.size() == wanted.size() ? differ : differ + "sizes differ";
    }

    static std::string Wire_After(const std::string& sent, char first)
    {
        const size_t at = sent.find(first);
        return at == std::string::npos ? std::string() : sent.substr(at);
    }

    Recording_Window recorder;
};

} // namespace

TEST_F(Configtune_Test, F5OpensTheFuelChipsSetupTabWithItsValues)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    EXPECT_EQ(ecu.Received().substr(0, 2), "YC");
    EXPECT_EQ(Screen().Caption(), QStringLiteral(" Setup Z"));
    auto* frame = qobject_cast<QMdiSubWindow*>(Screen().Frame_Widget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" Setup Z"));
    EXPECT_EQ(Screen().lbl_prog_title->text(), QStringLiteral("Zelt(Version 1.0)"));

    QStringList tabs;
    for (int i = 0; i < Screen().SSTab->count(); ++i)
        tabs << Screen().SSTab->tabText(i);
    EXPECT_EQ(tabs.join(QLatin1Char('|')),
              QStringLiteral("Setup|Trigger|Fuel|Ignition|Lambda|Load Input|Gpo Control|Auxillary"));
    EXPECT_TRUE(Screen().List(QStringLiteral("key_Cylinders"))->isAncestorOf(QApplication::focusWidget()));

    const struct {
        const char* Editor;
        const char* Text;
    } shown[] = {
        {"key_Cylinders", "6 Cyl Seq INJ and Phased IGN"},
        {"Key_Engine_Setup", "Multi Coil"},
        {"key_Max_Rpm", "3767 RPM."}, // 3766.67
        {"key_Sense_Tooth", "1"},
        {"key_Cold_Mode", "1667 Rpm/Sec"},
        {"Key_Trig_Edge", "Rising Edge"},
        {"Key_Noise_Filter", "Disabled"},
        {"key_Launch_Rpm_Limit", "267 RPM."},
        {"key_Launch_Timer", "4.71 SEC."},
        {"key_GPO1_PWM_On", "Enable Map1 Save"},
    };
    for (const auto& s : shown)
        EXPECT_EQ(Shown(s.Editor), QString::fromUtf8(s.Text)) << s.Editor;
    // The fuel chip of this model: its captions.
    EXPECT_EQ(Screen().Label(QStringLiteral("Label44"))->text(), QStringLiteral("Spare:"));
    EXPECT_EQ(Screen().Label(QStringLiteral("Label21"))->text(), QStringLiteral("Pots FBW on:"));
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Configtune_Test, TabsSwitchTheChipWithTheirOwnSequences)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    const struct {
        int Tab;
        const char* Wire;
        Ecu_Chip Chip;
    } steps[] = {
        {1, "JCXC", Ecu_Chip::Trig}, // the chip in use is saved first
        {0, "CYC", Ecu_Chip::Fuel},
        {7, "JCWC", Ecu_Chip::Aux},
        {5, "CYC", Ecu_Chip::Fuel},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Tab);
        ecu.Clear_Received();
        Screen().SSTab->setCurrentIndex(step.Tab);
        EXPECT_EQ(ecu.Received(), step.Wire);
        EXPECT_EQ(ecu.Selected_Chip(), step.Chip);
        EXPECT_EQ(ecu.Page(), 62);
    }
    EXPECT_TRUE(Screen().Chip_Read(Config_Chip::Trig));
    EXPECT_TRUE(Screen().Chip_Read(Config_Chip::Aux));
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Configtune_Test, AnEcuThatNeverSwitchesChipsGivesOneBoxAndAnUnreadTab)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    ecu.Ignore_Command('X');
    QElapsedTimer timer;
    timer.start();
    Screen().SSTab->setCurrentIndex(1);
    // It gives up within a few of the line's settle times (the round trip
    // measured on a busy machine may lengthen them).
    EXPECT_LT(timer.elapsed(), std::max<int64_t>(5000, 3 * Command_Settle_Ms() + 2000));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Configuration"));
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith(QStringLiteral("The Engine Control Unit did not switch chips.")));
    EXPECT_FALSE(Screen().Chip_Read(Config_Chip::Trig));
    EXPECT_TRUE(Screen().Is_Loaded());
}

TEST_F(Configtune_Test, ASingleChipEcuHasNoTriggerOrAuxillaryTab)
{
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Single_Chip;
    Test_Ecu ecu(options);
    Sound_Setup(ecu);
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Connected(20000));
    Press_F5();
    for (int tab : {1, 7}) {
        ecu.Clear_Received();
        Screen().SSTab->setCurrentIndex(tab);
        EXPECT_EQ(Screen().SSTab->tabText(tab), QStringLiteral("Not Avail"));
        EXPECT_EQ(ecu.Received(), "");
    }
}

TEST_F(Configtune_Test, ApplyWritesExactlyTheChangedByteThenSavesAndCloses)
{
    for (int lag : {0, 5}) {
        SCOPED_TRACE(lag);
        Test_Ecu ecu;
        ASSERT_NO_FATAL_FAILURE(Open(ecu));
        ecu.Set_Lag_Frames(lag);
        Key_Desc* cylinders = Screen().List(QStringLiteral("key_Cylinders"));
        QTest::keyClick(cylinders->List(), Qt::Key_PageDown);
        const int chosen = cylinders->var_Raw();
        ASSERT_NE(chosen, 11);
        const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
        Window_Registry::Load(&recorder);
        Label_Recorder percent(Screen().lbl_Pro_Val, false);
        Label_Recorder item(Screen().lbl_Setting, false);
        ecu.Clear_Received();

        QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
        EXPECT_FALSE(Screen().Is_Loaded());
        // That byte, and not one other of the chip.
        std::string expected = before;
        expected[62 * 32] = static_cast<char>(chosen);
        EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), expected);
        const std::string sent = ecu.Received();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 'J'), 1) << sent;
        EXPECT_LT(sent.find_last_of("IDUB"), sent.find('J')) << sent;
        // Every fuel byte has its item: 100 / 63 of the byte, up to 75 at byte 47.
        EXPECT_EQ(percent.Texts.join(QLatin1Char(' ')),
                  QStringLiteral("0% 2% 3% 5% 6% 8% 10% 11% 13% 14% 16% 17% 19% 21% 22% 24% 25% 27% 29% 30% 32% 33% "
                                 "35% 37% 38% 40% 41% 43% 44% 46% 48% 49% 51% 52% 54% 56% 57% 59% 60% 62% 63% 65% "
                                 "67% 68% 70% 71% 73% 75%"));
        EXPECT_EQ(item.Texts.first(), QStringLiteral("Applying Cylinders"));
        EXPECT_TRUE(item.Texts.contains(QStringLiteral("Applying Launch Retard Timer")));
        EXPECT_EQ(item.Texts.last(), QStringLiteral("Saving Please wait..."));
        EXPECT_TRUE(recorder.Received.contains(QStringLiteral("Auto/CFReset")));
        EXPECT_TRUE(script.Boxes().empty());
        TearDown();
        script.Clear();
    }
}

TEST_F(Configtune_Test, TheDKeyWritesSavesAndStaysOpen)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    Key_Desc* edge = Screen().List(QStringLiteral("Key_Trig_Edge"));
    edge->List()->setFocus();
    QTest::keyClick(edge->List(), Qt::Key_PageUp);
    const int chosen = edge->var_Raw();
    ASSERT_EQ(chosen, 1);
    ecu.Clear_Received();
    QTest::keyClick(edge->List(), Qt::Key_D);
    EXPECT_TRUE(Screen().Is_Loaded());
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 62 * 32 + 23), 1);
    const std::string sent = ecu.Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'J'), 1) << sent;
    EXPECT_EQ(edge->var_Raw(), 1); // the editor did not take the letter
    EXPECT_TRUE(script.Boxes().empty());

    // The keys stay with the screen through the write: Esc still leaves.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && Screen().isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "no widget");
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(Run_Until([] { return !Screen().Is_Loaded(); }, 3000));
}

namespace {

// A key to whatever has the keyboard, which must be inside the screen.
void Type_On_Screen(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && frm_Configtune::Instance().isAncestorOf(focus)) << "the keys left the screen";
    QTest::keyClick(focus, key, modifiers);
}

// The widget of an editor that takes its keys: a list editor's list.
QWidget* Key_Target(const QString& editor)
{
    if (key_Cust* numeric = frm_Configtune::Instance().Numeric(editor))
        return numeric;
    if (Key_Desc* list = frm_Configtune::Instance().List(editor))
        return list->List();
    if (key_Lambda* curve = frm_Configtune::Instance().Lambda(editor))
        return curve->Graph();
    return nullptr;
}

std::string Focus_Name()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return "no widget";
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            return std::string(focus->metaObject()->className()) + " in " + w->objectName().toStdString();
    return focus->metaObject()->className();
}

// What became of the first D's write.
enum class First_Write { Written, Failed, Refused };

struct Focus_Case {
    const char* Name;
    int Tab;
    const char* Editor;
    Ecu_Chip Chip;
    int Byte;
    First_Write First;
    int Lag_Frames;
};

void PrintTo(const Focus_Case& c, std::ostream* out) { *out << c.Name; }

class Configtune_Focus_Test : public Configtune_Test, public ::testing::WithParamInterface<Focus_Case> {};

} // namespace

TEST_P(Configtune_Focus_Test, AfterDTheEditorTheUserWasOnKeepsTheFocus)
{
    // D, then PgUp and D again on the same editor, with no click between:
    // the second step reaches the ECU whatever became of the first write.
    const Focus_Case& c = GetParam();
    const QString name = QString::fromLatin1(c.Editor);
    Test_Ecu ecu;
    for (int byte : {0, 4, 12, 13, 14, 19}) // trig items inside their editors' ranges
        ecu.Set_Memory(Ecu_Chip::Trig, 62 * 32 + byte, 1);
    ecu.Set_Memory(Ecu_Chip::Trig, 62 * 32 + 2, 4); // the trigger type, two entries from the first
    ecu.Set_Memory(Ecu_Chip::Fuel, 62 * 32 + 7, 20); // the lambda preset, inside the curve
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    if (c.Tab != 0)
        Screen().SSTab->setCurrentIndex(c.Tab);
    QWidget* editor = Key_Target(name);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor) << Focus_Name();
    const int at_start = ecu.Memory(c.Chip, 62 * 32 + c.Byte);
    Type_On_Screen(Qt::Key_PageUp);
    const int first = Screen().Raw(name);
    ASSERT_NE(first, at_start);
    ecu.Set_Lag_Frames(c.Lag_Frames);
    if (c.First == First_Write::Failed)
        for (uint8_t step : {'I', 'D', 'U', 'B'})
            ecu.Ignore_Command(step);
    std::optional<Line_Hold> elsewhere;
    if (c.First == First_Write::Refused) {
        ASSERT_TRUE(elsewhere.emplace().Take(QStringLiteral("another exchange")));
    }
    ecu.Clear_Received();

    Type_On_Screen(Qt::Key_D);
    switch (c.First) {
    case First_Write::Written:
        EXPECT_EQ(ecu.Memory(c.Chip, 62 * 32 + c.Byte), first);
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        break;
    case First_Write::Failed:
        // The box names the item and the value it was put back to.
        ASSERT_FALSE(script.Boxes().empty());
        EXPECT_TRUE(script.Boxes().back().Text.startsWith(
            QStringLiteral("The Engine Control Unit did not take every item of this chip:\r\n  ")))
            << script.Box_Texts();
        EXPECT_TRUE(script.Boxes().back().Text.contains(QStringLiteral(": it was put back to ")
                                                        + QString::number(at_start) + QStringLiteral("\r\n")))
            << script.Box_Texts();
        EXPECT_EQ(ecu.Memory(c.Chip, 62 * 32 + c.Byte), at_start);
        for (uint8_t step : {'I', 'D', 'U', 'B'})
            ecu.Ignore_Command(step, false);
        break;
    case First_Write::Refused:
        EXPECT_GE(script.Beeps(), 1);
        EXPECT_EQ(ecu.Received().find_first_of("IDUBJ"), std::string::npos) << ecu.Received();
        elsewhere.reset();
        break;
    }
    EXPECT_FALSE(Screen().Writing());
    EXPECT_EQ(QApplication::focusWidget(), editor) << Focus_Name();
    // And there it stays while the program takes what came after the write.
    const int64_t later = ecu.Frames_Sent() + 3;
    ASSERT_TRUE(Run_Until([&] { return ecu.Frames_Sent() >= later; }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), editor) << Focus_Name();

    script.Clear();
    Type_On_Screen(Qt::Key_PageUp);
    const int second = Screen().Raw(name);
    EXPECT_NE(second, first);
    Type_On_Screen(Qt::Key_D);
    EXPECT_EQ(ecu.Memory(c.Chip, 62 * 32 + c.Byte), second);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(QApplication::focusWidget(), editor) << Focus_Name();
}

INSTANTIATE_TEST_SUITE_P(
    Editors, Configtune_Focus_Test,
    ::testing::Values(
        Focus_Case{"AListEditor", 0, "key_Cylinders", Ecu_Chip::Fuel, 0, First_Write::Written, 0},
        Focus_Case{"ANumericEditor", 0, "key_Max_Rpm", Ecu_Chip::Fuel, 4, First_Write::Written, 0},
        Focus_Case{"AnEditorOfTheTrigChip", 1, "Key_Config_T2", Ecu_Chip::Trig, 2, First_Write::Written, 0},
        Focus_Case{"TheLambdaCurve", 4, "key_Lamb_Preset", Ecu_Chip::Fuel, 7, First_Write::Written, 0},
        Focus_Case{"AnEcuThatCarriesCommandsOutLate", 0, "key_Max_Rpm", Ecu_Chip::Fuel, 4, First_Write::Written, 5},
        Focus_Case{"AFirstWriteTheEcuNeverTakes", 0, "key_Max_Rpm", Ecu_Chip::Fuel, 4, First_Write::Failed, 0},
        Focus_Case{"AFirstWriteRefusedWhileTheLineIsHeld", 0, "key_Max_Rpm", Ecu_Chip::Fuel, 4, First_Write::Refused,
                   0}),
    [](const ::testing::TestParamInfo<Focus_Case>& info) { return std::string(info.param.Name); });

TEST_F(Configtune_Test, CtrlTabAndCtrlShiftTabChangeTabs)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    QTabWidget* tabs = Screen().SSTab;
    Type_On_Screen(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    ASSERT_TRUE(Run_Until([&] { return ecu.Selected_Chip() == Ecu_Chip::Trig; }, 5000)); // the Trigger tab's chip
    Type_On_Screen(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    Type_On_Screen(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1); // round from the first to the last
}

TEST_F(Configtune_Test, TheArrowsSkipHiddenEditors)
{
    // The Gpo Control tab with the anti-lag panel hidden: no arrow leads
    // into it, and the keys never leave the editors shown.
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    QTabWidget* tabs = Screen().SSTab;
    int gpo = 0;
    while (gpo < tabs->count() && tabs->tabText(gpo) != QStringLiteral("Gpo Control"))
        ++gpo;
    tabs->setCurrentIndex(gpo);
    ASSERT_TRUE(Run_Until([&] { return Screen().Chip_Read(Config_Chip::Fuel) && ecu.Selected_Chip() == Ecu_Chip::Fuel; }, 5000));
    Run_For(100);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
        for (int step = 0; step < 24; ++step) {
            Type_On_Screen(key);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && focus->isVisible()) << "step " << step;
        }
    }
}

TEST_F(Configtune_Test, AFailedWriteSaysSoAndSavesNothing)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    // The ECU goes to another page and no longer answers "C".
    ecu.Ignore_Command('C');
    ASSERT_TRUE(Send_Command(Page_Byte(2)));
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 2; }, 3000));
    ecu.Wait_For_Frames(3, 3000);
    const Settings_Snapshot before = Screen().Snapshot;
    ecu.Clear_Received();

    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Unable to Load Map, Comm Error, Loading Next Step"));
    EXPECT_EQ(script.Boxes()[1].Title, QStringLiteral("Write Error"));
    EXPECT_EQ(script.Boxes()[1].Icon, Box_Icon::Critical);
    EXPECT_EQ(script.Boxes()[1].Text, QStringLiteral("There was a problem writing to the Engine Control Unit.\r\n"
                                                     "Please try Saving again or Cancel to abort.\r\n"
                                                     "We apologize for the inconvenience."));
    EXPECT_TRUE(Screen().Is_Loaded());
    EXPECT_TRUE(Screen().pic_Back->isVisible());

    script.Clear();
    ::Setup.Map_Sensor_High_Range = !::Setup.Map_Sensor_High_Range;
    QTest::keyClick(Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_D);
    // The page still does not come: its own box before and after the write's.
    ASSERT_EQ(script.Boxes().size(), 3u);
    EXPECT_EQ(script.Boxes()[1].Text,
              QStringLiteral("There was a problem writing to the Engine Control Unit.\r\nPlease try again."));
    EXPECT_EQ(script.Boxes()[1].Icon, Box_Icon::Critical);
    EXPECT_EQ(ecu.Received().find('J'), std::string::npos) << ecu.Received();
    // The snapshot is still the one from the opening.
    EXPECT_EQ(Screen().Snapshot.Map_Sensor_High_Range, before.Map_Sensor_High_Range);
    ::Setup.Map_Sensor_High_Range = !::Setup.Map_Sensor_High_Range;
}

TEST_F(Configtune_Test, EveryWayOutButApplyPutsTheSharedValuesBack)
{
    const struct {
        const char* Way;
        std::function<void()> Leave;
    } ways[] = {
        {"Esc", [] { QTest::keyClick(Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_Escape); }},
        {"Cancel", [] { QTest::mouseClick(Screen().com_Close, Qt::LeftButton); }},
        {"the close box", [] { Screen().Frame_Widget()->close(); }},
        {"a Close link", [] {
             const int slot = Set_Link(QStringLiteral("Auto"), QStringLiteral("Close"));
             Screen().Activate_Link_Processing();
             Clear_Link(slot);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        Test_Ecu ecu;
        ASSERT_NO_FATAL_FAILURE(Open(ecu));
        Window_Registry::Load(&recorder);
        recorder.Received.clear();
        const Ecu_Setup before = ::Setup;
        ::Setup.Cylinder_Count = 6;
        ::Setup.Map_Sensor_High_Range = !before.Map_Sensor_High_Range;
        ::Setup.Double_Rpm_Range = !before.Double_Rpm_Range;
        ::Setup.Primary_Input = before.Primary_Input + 1;
        way.Leave();
        EXPECT_FALSE(Screen().Is_Loaded());
        EXPECT_EQ(::Setup.Cylinder_Count, before.Cylinder_Count);
        EXPECT_EQ(::Setup.Map_Sensor_High_Range, before.Map_Sensor_High_Range);
        EXPECT_EQ(::Setup.Double_Rpm_Range, before.Double_Rpm_Range);
        EXPECT_EQ(::Setup.Primary_Input, before.Primary_Input);
        EXPECT_EQ(recorder.Received.count(QStringLiteral("Auto/CFReset")), 1);
        TearDown();
    }
}

TEST_F(Configtune_Test, NothingInterruptsAWriteAndACloseWaitsForItsEnd)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    ecu.Set_Lag_Frames(5);
    Key_Desc* cylinders = Screen().List(QStringLiteral("key_Cylinders"));
    QTest::keyClick(cylinders->List(), Qt::Key_PageDown);
    const int chosen = cylinders->var_Raw();
    // While the write steps the cell: Esc, a second D and a Close link.
    QTimer::singleShot(150, [&] {
        QTest::keyClick(cylinders->List(), Qt::Key_Escape);
        QTest::keyClick(cylinders->List(), Qt::Key_D);
        EXPECT_TRUE(Screen().Is_Loaded());
        EXPECT_TRUE(Screen().Writing());
        const int slot = Set_Link(QStringLiteral("Auto"), QStringLiteral("Close"));
        Screen().Activate_Link_Processing();
        Clear_Link(slot);
        EXPECT_TRUE(Screen().Is_Loaded());
    });
    ecu.Clear_Received();
    QTest::keyClick(cylinders->List(), Qt::Key_D);
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 62 * 32), chosen);
    const std::string sent = ecu.Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'J'), 1) << sent;
    EXPECT_FALSE(Screen().Is_Loaded()); // the Close, once the write ended
}

TEST_F(Configtune_Test, AWriteHoldsTheLineAndKeysOfTheMainWindowAreRefusedWithABeep)
{
    // F5 and F on the main window while a write steps its items: they would
    // switch chips and pages under the write. Refused, with a beep each.
    const struct {
        const char* Name;
        int Tab;
        const char* Editor;
        int Byte;
        size_t Chip; // of Images(): trig, fuel, aux
        Qt::Key Key;
        bool Quick; // the D key, else Apply
    } cases[] = {
        {"F5 during Apply on the Trigger tab", 1, "Key_Config_T2", 2, 0, Qt::Key_F5, false},
        {"F5 during D on the Trigger tab", 1, "Key_Config_T2", 2, 0, Qt::Key_F5, true},
        {"F during Apply on the Setup tab", 0, "key_Cylinders", 0, 1, Qt::Key_F, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Test_Ecu ecu;
        for (int byte : {0, 4, 12, 13, 14, 19}) // trig items inside their editors' ranges
            ecu.Set_Memory(Ecu_Chip::Trig, 62 * 32 + byte, 1);
        ASSERT_NO_FATAL_FAILURE(Open(ecu));
        if (c.Tab != 0)
            Screen().SSTab->setCurrentIndex(c.Tab);
        Key_Desc* editor = Screen().List(QString::fromLatin1(c.Editor));
        ASSERT_NE(editor, nullptr);
        editor->List()->setFocus();
        QTest::keyClick(editor->List(), Qt::Key_PageDown);
        const int chosen = editor->var_Raw();
        ecu.Set_Lag_Frames(5);
        const std::vector<std::string> before = Images(ecu);
        ecu.Clear_Received();
        script.Clear();
        int pressed = 0;
        QTimer keys;
        keys.setInterval(40);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            if (ecu.Received().find_first_of("IDUB") != std::string::npos && pressed < 5) {
                QTest::keyClick(&Main_Window(), c.Key);
                ++pressed;
            }
        });
        keys.start();
        if (c.Quick)
            QTest::keyClick(editor->List(), Qt::Key_D);
        else
            QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
        keys.stop();

        EXPECT_GT(pressed, 0);
        EXPECT_GE(script.Beeps(), pressed);
        std::vector<std::string> expected = before;
        expected[c.Chip][static_cast<size_t>(62 * 32 + c.Byte)] = static_cast<char>(chosen);
        EXPECT_EQ(Changes(expected, Images(ecu)), "");
        // Between its first step and its "J" the write sent steps and cells only.
        const std::string sent = ecu.Received();
        const size_t first = sent.find_first_of("IDUB");
        const size_t keep = sent.find('J');
        ASSERT_NE(keep, std::string::npos) << sent;
        for (const char command : sent.substr(first, keep - first))
            EXPECT_TRUE(std::string("IDUB").find(command) != std::string::npos || static_cast<uint8_t>(command) <= 64)
                << static_cast<int>(static_cast<uint8_t>(command));
        EXPECT_EQ(Screen().Is_Loaded(), c.Quick);
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        TearDown();
    }
}

TEST_F(Configtune_Test, ApplyAndDWriteTheEditsOfEveryChipAndNothingTheUserLeftAlone)
{
    // A fuel edit on the Setup tab, then a trig edit on the Trigger tab: both
    // chips get exactly their edit. Bytes the user never touched keep what the
    // ECU holds, also where it lies outside the editor's range (fuel byte 10
    // of 2, trig bytes of 0 that their editors show as 1).
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "D" : "Apply");
        Test_Ecu ecu;
        ecu.Set_Memory(Ecu_Chip::Fuel, 62 * 32 + 10, 2);
        ASSERT_NO_FATAL_FAILURE(Open(ecu));
        Key_Desc* cylinders = Screen().List(QStringLiteral("key_Cylinders"));
        QTest::keyClick(cylinders->List(), Qt::Key_PageDown);
        const int fuel_chosen = cylinders->var_Raw();
        Screen().SSTab->setCurrentIndex(1);
        Key_Desc* trig_item = Screen().List(QStringLiteral("Key_Config_T2"));
        trig_item->List()->setFocus();
        QTest::keyClick(trig_item->List(), Qt::Key_PageDown);
        const int trig_chosen = trig_item->var_Raw();
        std::vector<std::string> expected = Images(ecu);
        ASSERT_NE(static_cast<uint8_t>(expected[1][62 * 32]), fuel_chosen);
        ASSERT_NE(static_cast<uint8_t>(expected[0][62 * 32 + 2]), trig_chosen);
        expected[1][62 * 32] = static_cast<char>(fuel_chosen);
        expected[0][62 * 32 + 2] = static_cast<char>(trig_chosen);
        ecu.Clear_Received();

        if (quick)
            QTest::keyClick(trig_item->List(), Qt::Key_D);
        else
            QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
        EXPECT_EQ(Changes(expected, Images(ecu)), "");
        const std::string sent = ecu.Received();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 'J'), 2) << sent; // each chip keeps its own
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        EXPECT_EQ(Screen().Is_Loaded(), quick);
        if (quick) {
            // D leaves the ECU on the chip of the tab shown, and a second D has nothing to write.
            EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Trig);
            EXPECT_EQ(ecu.Page(), 62);
            ecu.Clear_Received();
            QTest::keyClick(trig_item->List(), Qt::Key_D);
            EXPECT_EQ(ecu.Received().find_first_of("IDUB"), std::string::npos) << ecu.Received();
            EXPECT_EQ(Changes(expected, Images(ecu)), "");
        }
        TearDown();
        script.Clear();
    }
}

TEST_F(Configtune_Test, AnEditNoWriteCarriesIsNamedBeforeAnythingIsSent)
{
    // The Ignition tab's cold advance shows byte 17, which the Setup tab's
    // cold accel mode writes: its edit would be lost without a word.
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    QTest::keyClick(Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_PageDown);
    Screen().SSTab->setCurrentIndex(3);
    key_Cust* advance = Screen().Numeric(QStringLiteral("key_Cold_Ign_Adv"));
    QTest::keyClick(advance, Qt::Key_PageDown);
    const std::vector<std::string> before = Images(ecu);
    ecu.Clear_Received();

    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Write Error"));
    EXPECT_TRUE(script.Boxes()[0].Text.contains(QStringLiteral("Cold Accel Mode (Ignition tab)")))
        << script.Boxes()[0].Text.toStdString();
    EXPECT_TRUE(Screen().Is_Loaded());
    EXPECT_TRUE(Screen().pic_Back->isVisible());
    Run_For(200);
    EXPECT_EQ(ecu.Received(), "");
    EXPECT_EQ(Changes(before, Images(ecu)), "");

    // Put back, the other edit goes out.
    QTest::keyClick(advance, Qt::Key_PageUp);
    script.Clear();
    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_FALSE(Screen().Is_Loaded());
    EXPECT_NE(ecu.Memory(Ecu_Chip::Fuel, 62 * 32), static_cast<uint8_t>(before[1][62 * 32]));
}

TEST_F(Configtune_Test, LinksPauseRunAndBringItToTheFront)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    auto send = [](const char* source, const char* command) {
        const int slot = Set_Link(QString::fromLatin1(source), QString::fromLatin1(command));
        Screen().Activate_Link_Processing();
        return slot;
    };
    Clear_Link(send("Auto", "Pause"));
    EXPECT_TRUE(Screen().Stopped);
    EXPECT_FALSE(Screen().com_Apply->isEnabled());
    EXPECT_FALSE(Screen().com_Close->isEnabled());
    for (const char* command : {"LReset", "CFReset"}) {
        Clear_Link(send("Auto", command));
        EXPECT_TRUE(Screen().Stopped) << command;
    }
    send("Main", "Start");
    EXPECT_EQ(Links_Used, 0); // released here
    Clear_Link(send("Auto", "Run"));
    EXPECT_FALSE(Screen().Stopped);
    EXPECT_TRUE(Screen().com_Apply->isEnabled());
    EXPECT_TRUE(Screen().Is_Loaded());
}

TEST_F(Configtune_Test, AnEcuThatStaysOnAnotherChipClosesTheScreenWithAMessage)
{
    Test_Ecu ecu;
    Sound_Setup(ecu);
    Connect(ecu);
    Switch_Chip(ecu, Ecu_Chip::Trig);
    ecu.Ignore_Command('Y');
    QTest::keyClick(&Main_Window(), Qt::Key_F5);
    ASSERT_EQ(script.Boxes().size(), 1u) << "connection " << Connection.Connection_State << ", status \""
                                         << Panel_Text(1).toStdString() << "\", sent " << ecu.Received().size()
                                         << " bytes, chip " << int(Live_Frame.Chip_Code) << ", page "
                                         << int(Live_Frame.Page_Echo);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("The Engine Control Unit did not show its fuel chip's "
                                                     "configuration.\r\nThe configuration cannot be read now."));
    EXPECT_FALSE(Screen().Is_Loaded());
    // Nothing was read from the trig chip into the fuel chip's items, nor written.
    EXPECT_EQ(ecu.Received().find_first_of("IDUBJ"), std::string::npos) << ecu.Received();
}

TEST_F(Configtune_Test, AnItemTheEcuNeverTakesEndsTheWriteWithBothBoxes)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    for (uint8_t step : {'I', 'D', 'U', 'B'})
        ecu.Ignore_Command(step);
    QTest::keyClick(Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_PageDown);
    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Error setting Bar Value"));
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Time-Out Error"));
    EXPECT_EQ(script.Boxes()[1].Title, QStringLiteral("Write Error"));
    // The progress shows where it stopped; nothing was saved.
    EXPECT_EQ(Screen().lbl_Setting->text(), QStringLiteral("Applying Cylinders"));
    EXPECT_EQ(ecu.Received().find('J'), std::string::npos);
    EXPECT_TRUE(Screen().Is_Loaded());
}

TEST_F(Configtune_Test, AHangUpMidWriteSavesNothingSaysSoOnceAndTheProgramReconnects)
{
    const struct {
        const char* Way;
        std::function<void()> Write;
    } ways[] = {
        {"Apply", [] { QTest::mouseClick(Screen().com_Apply, Qt::LeftButton); }},
        {"the D key", [] { QTest::keyClick(Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_D); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        Test_Ecu ecu;
        ASSERT_NO_FATAL_FAILURE(Open(ecu));
        ecu.Set_Lag_Frames(5);
        QTest::keyClick(Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_PageDown);
        const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
        ecu.Clear_Received();
        std::thread hang([&] {
            ecu.Wait_For_Received([](const std::string& r) { return r.find_first_of("IDUB") != std::string::npos; },
                                  20000);
            ecu.Hang_Up();
        });

        QElapsedTimer took;
        took.start();
        way.Write();
        hang.join();
        // It ends with the line (the port goes with the device), not with
        // the time-out of the item being stepped; back in the event loop the
        // connection is lost and the screen closes.
        EXPECT_LT(took.elapsed(), 8000);
        EXPECT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 3000));
        EXPECT_FALSE(Screen().Is_Loaded());

        // Nothing was kept: no "J" went out, and no byte changed but the one
        // being stepped, which may have taken the step that reached the ECU.
        EXPECT_EQ(ecu.Received().find('J'), std::string::npos) << ecu.Received();
        EXPECT_EQ(ecu.Keep_Config_Count(), 0);
        std::string now = ecu.Chip_Image(Ecu_Chip::Fuel);
        EXPECT_LE(std::abs(now[62 * 32] - before[62 * 32]), 1);
        now[62 * 32] = before[62 * 32];
        EXPECT_EQ(now, before);
        EXPECT_FALSE(Screen().Writing());
        // One box, and it says where the write stopped and what it left
        // there, without asking to save again from a screen now closed.
        ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
        EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
        // The step on its way when the line went is no value the frames showed.
        EXPECT_TRUE(script.Boxes()[0].Text.startsWith(
            QStringLiteral("The connection to the Engine Control Unit was lost while writing Engine Cylinders (Setup "
                           "tab): the last frames showed it at 11, with 1 step of +1 still unconfirmed (")))
            << script.Boxes()[0].Text.toStdString();
        EXPECT_TRUE(script.Boxes()[0].Text.endsWith(QStringLiteral(" was chosen). The configuration was not saved.")))
            << script.Boxes()[0].Text.toStdString();

        // Plugged in again: a sound setup, so the setup read repairs nothing and says nothing.
        Test_Ecu again;
        Sound_Setup(again);
        Set_Up_Engine(again);
        Point_Port(1, again.Slave_Path());
        EXPECT_TRUE(Connected(20000));
        EXPECT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
        EXPECT_TRUE(Main_Window().menuBar()->isEnabled());
        TearDown();
        script.Clear();
    }
}

namespace {

// A line speed and how late the ECU carries commands out: after some frames,
// or by time (a radio link's round trip).
struct Lagging_Line {
    int Baud;
    int Frames;
    int Ms;
};

class Configtune_Lag_Test : public Configtune_Test, public ::testing::WithParamInterface<Lagging_Line> {};

std::vector<Lagging_Line> Lagging_Lines()
{
    std::vector<Lagging_Line> lines;
    for (const int baud : {57600, 115200, 230400}) {
        for (const int frames : {0, 5, 17, 25, 40})
            lines.push_back({baud, frames, 0});
        for (const int ms : {120, 300})
            lines.push_back({baud, 0, ms});
    }
    return lines;
}

} // namespace

TEST_P(Configtune_Lag_Test, AWriteEndsWithExactlyTheChosenValuesOrSavesNothing)
{
    // The cylinders one entry on, the RPM limit at the top of its range: a
    // step past either is a value no one chose (and no entry, or out of range).
    const Lagging_Line line = GetParam();
    Test_Ecu_Options options;
    options.Baud = line.Baud;
    Test_Ecu ecu(options);
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    ecu.Set_Lag_Frames(line.Frames);
    ecu.Set_Lag_Ms(line.Ms);
    std::string expected;
    ASSERT_NO_FATAL_FAILURE(Choose_Cylinders_And_Rpm_Limit(ecu, expected));
    ecu.Clear_Received();

    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    const std::string sent = ecu.Received();
    if (ecu.Keep_Config_Count() == 0) {
        // Failed: its box, and nothing kept.
        EXPECT_EQ(sent.find('J'), std::string::npos) << sent;
        ASSERT_FALSE(script.Boxes().empty());
        EXPECT_EQ(script.Boxes().back().Title, QStringLiteral("Write Error"));
        ADD_FAILURE() << "the write failed: " << script.Box_Texts(); // a settling ECU must be written
        return;
    }
    // "J" shows in no frame, but the setup read after it waits for its chip
    // command, which the ECU carries out after "J": Apply returns once it was kept.
    EXPECT_EQ(ecu.Keep_Config_Count(), 1) << sent;
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), expected);
    // Neither the write nor the setup read after it said anything: the setup
    // read waits for each chip as long as the line's commands take to show.
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts() << " | sent " << sent;
}

INSTANTIATE_TEST_SUITE_P(Lagging, Configtune_Lag_Test, ::testing::ValuesIn(Lagging_Lines()),
                         [](const ::testing::TestParamInfo<Lagging_Line>& info) {
                             const Lagging_Line& line = info.param;
                             return std::to_string(line.Baud) + "_"
                                    + (line.Ms > 0 ? std::to_string(line.Ms) + "ms" : std::to_string(line.Frames) + "frames");
                         });

namespace {

// An ECU that carries every command out this late (ms), from before F5 on:
// a second is as long as a command may take before the link first judges it
// lost, so the write must measure the line before its steps are judged, and
// the setup read after "J" must wait as long as the measured line asks.
class Configtune_Late_Test : public Configtune_Test, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(Configtune_Late_Test, F5ReadsAndApplyWritesExactlyOnAnEcuThatIsLate)
{
    Test_Ecu ecu;
    Sound_Setup(ecu);
    Connect(ecu);
    ecu.Set_Lag_Ms(GetParam());
    QTest::keyClick(&Main_Window(), Qt::Key_F5);
    ASSERT_TRUE(Run_Until([] { return !Screen().Is_Loaded() || Screen().SSTab->isVisible(); }, 120000));
    ASSERT_TRUE(Screen().Is_Loaded()) << script.Box_Texts();
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_TRUE(Shown("key_Cylinders").startsWith(QStringLiteral("6 "))) << Shown("key_Cylinders").toStdString();

    std::string expected;
    ASSERT_NO_FATAL_FAILURE(Choose_Cylinders_And_Rpm_Limit(ecu, expected));
    ecu.Clear_Received();
    const float rpm_limit_before = ::Setup.Max_Rpm;

    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts() << " | sent " << ecu.Received();
    EXPECT_FALSE(Screen().Is_Loaded());
    EXPECT_EQ(ecu.Keep_Config_Count(), 1) << ecu.Received();
    // The setup read after "J" found the fuel chip's new configuration.
    EXPECT_EQ(::Setup.Cylinder_Count, Cylinders_Of_Setting(static_cast<uint8_t>(expected[62 * 32])));
    EXPECT_GT(::Setup.Max_Rpm, rpm_limit_before);
    Run_For(GetParam() + 500); // what the ECU still held
    EXPECT_EQ(Bytes_Differing(ecu.Chip_Image(Ecu_Chip::Fuel), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Late, Configtune_Late_Test, ::testing::Values(400, 1000, 1200, 1500),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

TEST_F(Configtune_Test, AnItemTheEcuStopsTakingHalfWayIsPutBackWithTheOthersAndNothingIsKept)
{
    // Cylinders one entry on, then the RPM limit stepped up from 100: the
    // ECU stops taking steps after the first of eight (a broken command), or
    // resets on the second (power), after which it shows page 0. The steps
    // no frame showed before the reset may have landed where it came up.
    const QString may_have_reached = QStringLiteral(" of \\+8 sent before the ECU moved by itself may have reached the "
                                                    "fuel chip, page 0, cell 0: it holds 0\\.\r\n");
    const struct {
        const char* Way;
        int Lag_Ms;
        std::function<std::thread(Test_Ecu&)> Arm;
        QString Stray; // a pattern
    } ways[] = {
        {"ignored", 0,
         [](Test_Ecu& ecu) {
             return std::thread([&ecu] {
                 ecu.Wait_For_Received([](const std::string& r) { return r.find('U') != std::string::npos; }, 20000);
                 ecu.Ignore_Command('U');
             });
         },
         QString()},
        {"power cycle", 0,
         [](Test_Ecu& ecu) {
             ecu.Power_Cycle_On_Received('U', 2, 300);
             return std::thread();
         },
         QStringLiteral("1 step") + may_have_reached},
        // The first step may still be on its way too.
        {"power cycle, late", 300,
         [](Test_Ecu& ecu) {
             ecu.Power_Cycle_On_Received('U', 2, 300);
             return std::thread();
         },
         QStringLiteral("(1 step|2 steps)") + may_have_reached},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        Test_Ecu ecu;
        ASSERT_NO_FATAL_FAILURE(Open(ecu));
        ecu.Set_Lag_Ms(way.Lag_Ms);
        QTest::keyClick(Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_PageDown);
        Screen().Numeric(QStringLiteral("key_Max_Rpm"))->var_Raw(245);
        const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
        ecu.Clear_Received();
        std::thread armed = way.Arm(ecu);

        QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
        if (armed.joinable())
            armed.join();
        Run_For(way.Lag_Ms + 300); // what the ECU still held
        // Both items stand where they stood, and nothing was kept.
        EXPECT_EQ(ecu.Keep_Config_Count(), 0);
        EXPECT_EQ(ecu.Received().find('J'), std::string::npos) << ecu.Received();
        EXPECT_EQ(Bytes_Differing(ecu.Chip_Image(Ecu_Chip::Fuel), before), "");
        EXPECT_TRUE(Screen().Is_Loaded());
        ASSERT_FALSE(script.Boxes().empty());
        EXPECT_EQ(script.Boxes().back().Title, QStringLiteral("Write Error"));
        const QRegularExpression told(
            QStringLiteral("^")
            + QRegularExpression::escape(
                QStringLiteral("The Engine Control Unit did not take every item of this chip:\r\n"
                               "  Engine Cylinders (Setup tab) was set to 13: it was put back to 11\r\n"
                               "  Engine RPM Limit (Setup tab) could not be set to 245: it was put back to 100\r\n"))
            + way.Stray + QStringLiteral("The configuration was not saved\\.$"));
        EXPECT_TRUE(told.match(script.Boxes().back().Text).hasMatch()) << script.Boxes().back().Text.toStdString();
        ecu.Ignore_Command('U', false);
        TearDown();
        script.Clear();
    }
}

TEST_F(Configtune_Test, ADisconnectDuringApplyIsToldAsTheUsersOwn)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    ecu.Set_Lag_Frames(5);
    Screen().Numeric(QStringLiteral("key_Max_Rpm"))->var_Raw(245);
    ecu.Clear_Received();
    // F2 once the first step reached the ECU.
    std::thread disconnect([&ecu] {
        ecu.Wait_For_Received([](const std::string& r) { return r.find('U') != std::string::npos; }, 20000);
        QMetaObject::invokeMethod(qApp, [] { QTest::keyClick(&Main_Window(), Qt::Key_F2); }, Qt::QueuedConnection);
    });
    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    disconnect.join();
    Run_For(100);

    EXPECT_EQ(Connection.Connection_State, State_Disconnected);
    EXPECT_FALSE(Screen().Is_Loaded());
    EXPECT_EQ(ecu.Received().find('J'), std::string::npos) << ecu.Received();
    // The step on its way still lands: the box says what the last frames
    // showed and how many steps were unconfirmed, which make what it holds.
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    const QString text = script.Boxes()[0].Text;
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^Disconnected from Control Unit while writing Engine RPM Limit \\(Setup "
                                          "tab\\): the last frames showed it at (\\d+), with (\\d+) steps? of \\+8 "
                                          "still unconfirmed \\(245 was chosen\\)\\. The configuration was not "
                                          "saved\\.$"))
            .match(text);
    ASSERT_TRUE(told.hasMatch()) << text.toStdString();
    const int holds = told.captured(1).toInt() + 8 * told.captured(2).toInt();
    EXPECT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 62 * 32 + 4) == holds; }, 5000))
        << "the ECU holds " << int(ecu.Memory(Ecu_Chip::Fuel, 62 * 32 + 4)) << ", not " << holds;
}

TEST_F(Configtune_Test, AStepTheEcusOwnMoveSentElsewhereIsPutBackAndNamed)
{
    // The ECU moves its cursor to byte 20 by itself right after the fourth
    // step of the RPM limit; the steps still on their way land there. The
    // frame before the move showed byte 20, so it is stepped back, and the
    // box names it with the item put back. Nothing is kept.
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    ecu.Set_Lag_Frames(5);
    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    Screen().Numeric(QStringLiteral("key_Max_Rpm"))->var_Raw(245);
    ecu.Move_Cursor_After('U', 4, 20);
    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    ASSERT_TRUE(Run_Until([] { return !Screen().Writing(); }, 60000));
    Run_Frames(ecu, 10);

    EXPECT_EQ(Bytes_Differing(ecu.Chip_Image(Ecu_Chip::Fuel), before), "");
    EXPECT_EQ(ecu.Keep_Config_Count(), 0);
    ASSERT_EQ(script.Boxes().size(), 2u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Finalize Error"));
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^The Engine Control Unit did not take every item of this chip:\r\n"
                                          "  Engine RPM Limit \\(Setup tab\\) could not be set to 245: it was put "
                                          "back to 100\r\n"
                                          "(\\d+) steps? of \\+8 sent before the ECU moved by itself changed "
                                          "Lambda/Flat Shift Modification Limit \\(Lambda tab\\), byte 20 of the fuel "
                                          "chip's configuration from 7 to (\\d+): it was put back to 7\\.\r\n"
                                          "The configuration was not saved\\.$"))
            .match(script.Boxes()[1].Text);
    ASSERT_TRUE(told.hasMatch()) << script.Boxes()[1].Text.toStdString();
    EXPECT_EQ(told.captured(2).toInt(), 7 + 8 * told.captured(1).toInt());
}
