// The Load Input and Gpo Control tabs: their rules on plain values with a
// fake host, then the screen against Test_Ecu (shown texts, the shared values
// and other items they change at once, and Apply writing just the changed
// bytes, byte 45 as the GPO3 mode chosen).
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <set>

#include "config_fake_host.h"
#include "configuration/config_gpo_tab.h"
#include "configuration/config_load_tab.h"
#include "configuration/config_write_table.h"
#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "ecu/conversions.h"
#include "configuration/configtune_fixture.h"
#include "map_screens/tuner_fixture.h"
#include "platform/numeric.h"

namespace {

// Notes what the rules show, hide, enable and set up again.
class Recording_Host : public Fake_Host {
public:
    void Show_Editor(const QString& editor, bool shown) override { Editor_Shown[editor] = shown; }
    void Show_Label(const QString& label, bool shown) override { Label_Shown[label] = shown; }
    void Enable_Editor(const QString& editor, bool enabled) override { Enabled[editor] = enabled; }
    void Setup_Editor(const QString& editor) override { Setups << editor; }

    std::map<QString, bool> Editor_Shown;
    std::map<QString, bool> Label_Shown;
    std::map<QString, bool> Enabled;
    QStringList Setups;
};

const Config_Item& Item(const char* editor)
{
    static const std::vector<Config_Item> load = Load_Input_Tab_Items();
    static const std::vector<Config_Item> gpo = Gpo_Control_Tab_Items();
    for (const auto* items : {&load, &gpo})
        for (const Config_Item& item : *items)
            if (item.Editor == QLatin1String(editor))
                return item;
    throw std::runtime_error(editor);
}

// The text a numeric item shows for a raw value, its unit as the rules leave it.
QString Shown_Text(const char* editor, int raw, Recording_Host& host)
{
    const Config_Item& item = Item(editor);
    const std::optional<double> value = item.Shown ? item.Shown(raw, host) : std::optional<double>(raw);
    if (item.Changed)
        item.Changed(raw, host);
    const auto unit = host.Units.find(item.Editor);
    return value ? QString::number(*value) + (unit != host.Units.end() ? unit->second : item.Units)
                 : QStringLiteral("(none)");
}

class Shared_Values : public ::testing::Test {
protected:
    void SetUp() override { kept_ = ::Setup; }
    void TearDown() override { ::Setup = kept_; }

private:
    Ecu_Setup kept_;
};

using Load_Input_Tab = Shared_Values;
using Gpo_Control_Tab = Shared_Values;

} // namespace

TEST_F(Load_Input_Tab, ItemsSetTheSharedValuesAndCallOnTheirDependents)
{
    Recording_Host host;
    Item("Key_Primary_input").Changed(2, host);
    EXPECT_EQ(::Setup.Primary_Input, 2);
    EXPECT_EQ(host.Setups, QStringList{QStringLiteral("Key_GPO3_Mode")});

    const struct {
        int Raw;
        bool High;
    } sensors[] = {{1, false}, {2, true}, {3, true}, {5, true}};
    for (const auto& s : sensors) {
        Recording_Host sensor_host;
        Item("Key_Maptype").Changed(s.Raw, sensor_host);
        EXPECT_EQ(::Setup.Map_Sensor_High_Range, s.High) << s.Raw;
        EXPECT_EQ(sensor_host.Setups, QStringList{QStringLiteral("key_Load_Incr")});
        // The load increment is locked after its byte is read, while the range is high.
        Item("key_Load_Incr").After_Setup(sensor_host);
        EXPECT_EQ(sensor_host.Enabled[QStringLiteral("key_Load_Incr")], !s.High) << s.Raw;
    }

    Item("key_Load_Incr").Changed(8, host);
    EXPECT_EQ(::Setup.Load_Increment, 8);
    EXPECT_EQ(Item("key_Load_Incr").Min, 1);
}

TEST_F(Load_Input_Tab, TheRpmRangeSetsBothFlagsAndShowsEveryRpmItemAgain)
{
    const struct {
        int Raw;
        bool Double, Half;
    } ranges[] = {{1, false, false}, {2, true, false}, {3, false, true}};
    for (const auto& r : ranges) {
        Recording_Host host;
        host.Half = !r.Half;
        ::Setup.Half_Rpm_Range = false;
        Item("Key_Double_Range").Changed(r.Raw, host);
        EXPECT_EQ(::Setup.Double_Rpm_Range, r.Double) << r.Raw;
        EXPECT_EQ(host.Half, r.Half) << r.Raw;
        EXPECT_FALSE(::Setup.Half_Rpm_Range); // the shared flag is not the screen's
        EXPECT_EQ(host.Resets.join(QLatin1Char(' ')),
                  QStringLiteral("key_Max_Rpm key_Light_On_Rpm key_Lamb_Start_Rpm key_Launch_Rpm_Limit "
                                 "key_GPO1_RPM_On key_GPO1_RPM_Off key_GPO2_Off key_GPO2_On"));
    }
}

TEST_F(Gpo_Control_Tab, NumericItemsShowTheirValuesAndUnits)
{
    ::Setup.Cylinder_Count = 4;
    ::Setup.Double_Rpm_Range = false;
    const struct {
        const char* Editor;
        int Raw;
        const char* Text;
    } cases[] = {
        {"key_GPO1_RPM_On", 10, "25 RPM"},     {"key_GPO1_RPM_On", 100, "5650 RPM"},
        {"key_GPO1_RPM_Off", 64, "3400 RPM"},  {"key_GPO2_On", 0, "-600 RPM"},
        {"key_GPO2_Off", 100, "5650 RPM"},     {"key_Light_On_Rpm", 100, "5650 RPM."},
        {"key_GPO2_Hz", 0, "1000 Hz"},         {"key_GPO2_Hz", 128, "528.2 Hz"},
        {"key_GPO2_Hz", 127, "531.8 Hz"},      {"key_GPO2_Hz", 255, "60 Hz"},
        {"key_Fan_On", 0, "103\u00B0c"},       {"key_Fan_Off", 100, "60.1\u00B0c"},
        {"key_Fan_On", 240, "0\u00B0c"},       {"key_Anti_Deg", 2, "0.67\u00B0"},
        {"key_Anti_Deg", 12, "4\u00B0"},       {"key_Anti_Deg", 255, "85\u00B0"},
    };
    for (const auto& c : cases) {
        Recording_Host host;
        EXPECT_EQ(Shown_Text(c.Editor, c.Raw, host), QString::fromUtf8(c.Text)) << c.Editor << " " << c.Raw;
    }
    // The frequency and the temperatures rise with the up keys.
    for (const char* editor : {"key_GPO2_Hz", "key_Fan_On", "key_Fan_Off"})
        EXPECT_TRUE(Item(editor).Inverted) << editor;
    EXPECT_EQ(Item("key_Fan_On").Max, 240);

    Recording_Host host;
    host.Half = true;
    EXPECT_EQ(Shown_Text("key_GPO1_RPM_On", 100, host), QStringLiteral("2825 RPM"));
    host.Half = false;
    ::Setup.Double_Rpm_Range = true;
    EXPECT_EQ(Shown_Text("key_GPO1_RPM_On", 100, host), QStringLiteral("11300 RPM"));
    // No cylinder count yet: nothing is worked out, nothing divides by it.
    ::Setup.Cylinder_Count = 0;
    EXPECT_EQ(Shown_Text("key_GPO2_On", 100, host), QStringLiteral("(none)"));

    for (const auto& [unit, value] : {std::pair{1, "2.9 ms"}, std::pair{3, "8.7 ms"}}) {
        host.Raws[QStringLiteral("key_Inj_Multi")] = unit;
        EXPECT_EQ(Shown_Text("key_Anti_mS", 100, host), QString::fromLatin1(value));
    }
}

TEST_F(Gpo_Control_Tab, TheTriggerValueIsAPressureOrAThrottlePercentageByModeAndMethod)
{
    const struct {
        int Mode, Method;
        const char* Text;
    } cases[] = {
        {0, 0, "106 kpa"}, {1, 1, "106 kpa"}, {2, 0, "39.2 %"}, {3, 0, "106 kpa"}, {3, 1, "39.2 %"},
        {3, 7, "39.2 %"}, // a method byte of no option still counts as not the MAP sensor
    };
    for (const auto& c : cases) {
        Recording_Host host;
        host.Raws[QStringLiteral("Key_GPO3_Mode")] = c.Mode;
        host.Raws[QStringLiteral("Key_Anti_Method")] = c.Method;
        EXPECT_EQ(Shown_Text("key_TPS_Trig", 100, host), QString::fromLatin1(c.Text)) << c.Mode << "/" << c.Method;
    }
    // A new method shows the trigger value again at once.
    Recording_Host host;
    Item("Key_Anti_Method").Changed(1, host);
    EXPECT_EQ(host.Resets, QStringList{QStringLiteral("key_TPS_Trig")});
}

TEST_F(Gpo_Control_Tab, TheGpo3ModeOffersAntiLagOnlyWithoutThrottleLoadAndLaysOutItsSection)
{
    for (int primary : {1, 2, 6}) {
        SCOPED_TRACE(primary);
        ::Setup.Primary_Input = primary;
        Recording_Host host;
        const Config_Item& mode = Item("Key_GPO3_Mode");
        Item_Setup setup{mode.Min, mode.Max, mode.Options, std::nullopt};
        mode.Prepare(setup, host);
        const bool throttle = primary == 2;
        EXPECT_EQ(setup.Max, throttle ? 2 : 3);
        ASSERT_EQ(setup.Options.size(), throttle ? 3u : 4u);
        EXPECT_EQ(setup.Options.back().Text, throttle ? "TPS Switch Control" : "Anti Lag Control");
        // The mode's change runs first and hides the warning; the setup's end shows it.
        mode.Changed(2, host);
        EXPECT_FALSE(host.Label_Shown[QStringLiteral("lbl_Antilag_Warning")]);
        mode.After_Setup(host);
        EXPECT_EQ(host.Label_Shown[QStringLiteral("lbl_Antilag_Warning")], throttle);
        EXPECT_EQ(host.Enabled[QStringLiteral("key_Alt_Cor")], throttle);
        EXPECT_EQ(host.Enabled[QStringLiteral("key_Alt_Retard")], throttle);
    }

    const struct {
        int Mode;
        bool Trigger, Antilag;
    } layouts[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, true}};
    for (const auto& l : layouts) {
        Recording_Host host;
        host.Label_Shown[QStringLiteral("lbl_Antilag_Warning")] = true;
        Item("Key_GPO3_Mode").Changed(l.Mode, host);
        EXPECT_TRUE(host.Editor_Shown[QStringLiteral("key_Light_On_Rpm")]) << l.Mode;
        EXPECT_TRUE(host.Label_Shown[QStringLiteral("lbl_Light_On_Rpm")]) << l.Mode;
        EXPECT_EQ(host.Editor_Shown[QStringLiteral("key_TPS_Trig")], l.Trigger) << l.Mode;
        EXPECT_EQ(host.Label_Shown[QStringLiteral("lbl_Trigger_Value_Header")], l.Trigger) << l.Mode;
        EXPECT_EQ(host.Label_Shown[QStringLiteral("lbl_Antilag_Header")], l.Antilag) << l.Mode;
        EXPECT_EQ(host.Label_Shown[QStringLiteral("lbl_Anti_Deg")], l.Antilag) << l.Mode;
        EXPECT_FALSE(host.Label_Shown[QStringLiteral("lbl_Antilag_Warning")]) << l.Mode;
        EXPECT_TRUE(host.Resets.contains(QStringLiteral("key_TPS_Trig"))) << l.Mode;
    }
}

TEST_F(Gpo_Control_Tab, Gpo1ModesZeroToThreeSetTheCaptionsAndTheRestLeaveThem)
{
    Recording_Host host;
    const auto captions = [&host] {
        return QString::number(host.Label_Shown[QStringLiteral("Label45")]) +
               QString::number(host.Label_Shown[QStringLiteral("lbl_GPO1_RPM_On")]) +
               QString::number(host.Label_Shown[QStringLiteral("lbl_GPO1_RPM_Off")]);
    };
    const struct {
        int Mode;
        const char* Captions; // Label45, RPM ON, RPM OFF
    } steps[] = {{0, "111"}, {1, "000"}, {4, "000"}, {8, "000"}, {2, "011"}, {7, "011"}, {3, "011"}, {0, "111"}};
    for (const auto& s : steps) {
        Item("Key_GPO1_Mode").Changed(s.Mode, host);
        EXPECT_EQ(captions(), s.Captions) << s.Mode;
    }
    // The GPO2 mode reads the GPO1 mode again from the ECU.
    Item("Key_GPO2_Mode").Changed(5, host);
    EXPECT_EQ(host.Setups, QStringList{QStringLiteral("Key_GPO1_Mode")});
}

TEST(Config_Write_Table, Byte45IsTheGpo3ModeChosen)
{
    const struct {
        int Primary, Mode, Retard, Stored;
        const char* Editor;
        const char* Name;
    } cases[] = {
        {1, 0, 2, 12, "Key_GPO3_Mode", "GPO3 Mode"},
        {1, 1, 2, 0, "Key_GPO3_Mode", "GPO3 Mode"},
        // "TPS Switch Control" writes 2, whatever retard the ECU held.
        {1, 2, 12, 12, "Key_GPO3_Mode", "Antilag Retard for Ignition"},
        {2, 2, 2, 0, "Key_GPO3_Mode", "Antilag Retard for Ignition"},
        // Anti-lag writes its retard, but never below 3 (then the mode's own 3).
        {1, 3, 12, 12, "key_Anti_Deg", "Antilag Retard for Ignition"},
        {1, 3, 2, 0, "Key_GPO3_Mode", "Antilag Retard for Ignition"},
        // A retard held under throttle load shows as "TPS Switch Control" and stays.
        {2, 2, 12, 12, "key_Anti_Deg", "Antilag Retard for Ignition"},
    };
    for (const auto& c : cases) {
        const auto fuel = Config_Write_Table(30, {c.Primary, c.Mode, c.Retard, c.Stored});
        ASSERT_TRUE(fuel.has_value());
        EXPECT_EQ((*fuel)[45].Editor, c.Editor) << c.Primary << " " << c.Mode << " " << c.Retard << " " << c.Stored;
        EXPECT_EQ((*fuel)[45].Name, c.Name) << c.Mode;
    }
}

// End to end: the screen against Test_Ecu.
namespace {

constexpr int Load_Tab = 5;
constexpr int Gpo_Tab = 6;
constexpr int Fuel_Config = 62 * 32; // bytes 0-47 run on into page 63

class Load_Gpo_Screen : public Configtune_Fixture {
protected:
    // A fuel configuration that every item of the screen takes as it stands,
    // so that a write changes only what the test changes: the bytes given,
    // and for every other byte a value inside all its items' ranges.
    static void Sound_Config(Test_Ecu& ecu, const std::map<int, int>& bytes)
    {
        std::map<int, int> value{{3, 2}, {4, 100}, {10, 1}, {17, 10}, {23, 2}, {31, 1}, {32, 16}, {33, 100}, {38, 1}};
        for (const auto& [byte, raw] : bytes)
            value[byte] = raw;
        for (int byte = 1; byte < 48; ++byte) {
            if (value.count(byte))
                continue;
            int low = 0;
            int high = 255;
            std::optional<std::set<int>> options;
            for (const Config_Tab& tab : Config_Tabs())
                for (const Config_Item& item : tab.Items)
                    if (tab.Chip == Config_Chip::Fuel && item.Byte == byte) {
                        low = std::max(low, item.Min);
                        high = std::min(high, item.Max);
                        if (item.Kind == Editor_Kind::List && !item.Options.empty()) {
                            std::set<int> raws;
                            for (const Config_Option& option : item.Options)
                                if (!options || options->count(option.Raw))
                                    raws.insert(option.Raw);
                            options = raws;
                        }
                    }
            value[byte] = low;
            if (options)
                for (int raw : *options)
                    if (raw >= low && raw <= high) {
                        value[byte] = raw;
                        break;
                    }
        }
        for (const auto& [byte, raw] : value)
            if (byte > 0)
                ecu.Set_Memory(Ecu_Chip::Fuel, Fuel_Config + byte, static_cast<uint8_t>(raw));
    }

    // F5 on a connected six-cylinder engine, then the tab.
    void Open(Test_Ecu& ecu, const std::map<int, int>& bytes, int tab)
    {
        Sound_Config(ecu, bytes);
        Connect(ecu);
        Press_F5();
        Screen().SSTab->setCurrentIndex(tab);
        Run_For(50);
    }

    static void Press_On(const char* editor, Qt::Key key, int times = 1)
    {
        QWidget* target = Screen().List(QString::fromLatin1(editor))
                              ? static_cast<QWidget*>(Screen().List(QString::fromLatin1(editor))->List())
                              : Screen().Numeric(QString::fromLatin1(editor));
        ASSERT_NE(target, nullptr) << editor;
        target->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(target, key);
    }

    static bool Label_Hidden(const char* label)
    {
        QLabel* found = Screen().Label(QString::fromLatin1(label));
        return !found || found->isHidden();
    }

    // Apply, and the fuel chip as it must then be: the image before with
    // just these bytes changed, and "J" after the last step.
    static void Apply_Expecting(Test_Ecu& ecu, const std::map<int, int>& changed)
    {
        std::string expected = ecu.Chip_Image(Ecu_Chip::Fuel);
        for (const auto& [byte, raw] : changed)
            expected[static_cast<size_t>(Fuel_Config + byte)] = static_cast<char>(raw);
        ecu.Clear_Received();
        QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
        EXPECT_FALSE(Screen().Is_Loaded());
        const std::string image = ecu.Chip_Image(Ecu_Chip::Fuel);
        for (int byte = 0; byte < 48; ++byte)
            EXPECT_EQ(static_cast<int>(static_cast<uint8_t>(image[static_cast<size_t>(Fuel_Config + byte)])),
                      static_cast<int>(static_cast<uint8_t>(expected[static_cast<size_t>(Fuel_Config + byte)])))
                << "byte " << byte;
        EXPECT_TRUE(image == expected) << "a byte outside the configuration changed";
        const std::string sent = ecu.Received();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 'J'), 1) << sent;
        EXPECT_LT(sent.find_last_of("IDUB"), sent.find('J')) << sent;
    }
};

} // namespace

TEST_F(Load_Gpo_Screen, LoadInputShowsItsBytesAndItsChoicesActAtOnceOnTheWholeScreen)
{
    Test_Ecu ecu;
    // Byte 5, GPO1 RPM On, to see the range on another tab.
    ASSERT_NO_FATAL_FAILURE(Open(ecu, {{8, 1}, {9, 2}, {43, 1}, {40, 1}, {12, 0}, {13, 9}, {42, 1}, {5, 100}, {45, 12}}, Load_Tab));
    const struct {
        const char* Editor;
        const char* Text;
    } shown[] = {
        {"Key_Primary_input", "Manifold Air Pressure Sensor"},
        {"Key_Interpolation", "Enable +/- Interpolation "},
        {"Key_Tps_Inv", "5 - 0v (Inverted)"},
        {"Key_Maptype", "2.5 Bar Map Sensor (Standard)"},
        {"key_Load_Start", "Pots Enable"},
        {"key_Load_Incr", "8"}, // a byte of 9 loads as 8
        {"Key_Double_Range", "Standard "},
    };
    for (const auto& s : shown)
        EXPECT_EQ(Shown(s.Editor), QString::fromLatin1(s.Text)) << s.Editor;
    EXPECT_EQ(::Setup.Load_Increment, 8);
    EXPECT_EQ(::Setup.Primary_Input, 1);
    EXPECT_EQ(Screen().List(QStringLiteral("Key_Interpolation"))->List()->count(), 3);
    EXPECT_TRUE(Screen().List(QStringLiteral("Key_Primary_input"))->isAncestorOf(QApplication::focusWidget()));

    // The RPM range: the Setup and Gpo Control tabs' RPM items follow at once.
    const struct {
        int Presses;
        const char* Max_Rpm;
        const char* Gpo1_On;
        bool Double, Half;
    } ranges[] = {{1, "7533 RPM.", "7533 RPM", true, false}, {1, "1883 RPM.", "1883 RPM", false, true},
                  {-2, "3767 RPM.", "3767 RPM", false, false}};
    for (const auto& r : ranges) {
        Press_On("Key_Double_Range", r.Presses > 0 ? Qt::Key_PageDown : Qt::Key_PageUp, std::abs(r.Presses));
        EXPECT_EQ(Shown("key_Max_Rpm"), QString::fromLatin1(r.Max_Rpm));
        EXPECT_EQ(Shown("key_GPO1_RPM_On"), QString::fromLatin1(r.Gpo1_On));
        EXPECT_EQ(::Setup.Double_Rpm_Range, r.Double);
        EXPECT_EQ(Screen().Config_Half_Range, r.Half);
    }

    // A 3 bar sensor: the whole program's MAP reading and a locked increment.
    Press_On("Key_Maptype", Qt::Key_PageDown);
    EXPECT_TRUE(::Setup.Map_Sensor_High_Range);
    ecu.Set_Live_Byte(Ecu_Chip::Fuel, Frame_Byte::Map_Raw, 141);
    ASSERT_TRUE(Run_Until([] { return Live_Frame.Map_Raw == 141; }, 3000));
    EXPECT_FLOAT_EQ(Map_Kpa(), 255.0f);
    Press_On("key_Load_Incr", Qt::Key_PageDown);
    EXPECT_EQ(Screen().Numeric(QStringLiteral("key_Load_Incr"))->var_Raw(), 8);
    Press_On("Key_Maptype", Qt::Key_PageUp);
    EXPECT_FALSE(::Setup.Map_Sensor_High_Range);
    EXPECT_NEAR(Map_Kpa(), 149.3, 0.01);

    // Throttle load: no anti-lag on the Gpo Control tab, and the warning.
    Key_Desc* gpo3 = Screen().List(QStringLiteral("Key_GPO3_Mode"));
    EXPECT_EQ(gpo3->List()->count(), 4);
    Press_On("Key_Primary_input", Qt::Key_PageDown);
    EXPECT_EQ(::Setup.Primary_Input, 2);
    EXPECT_EQ(gpo3->List()->count(), 3);
    EXPECT_EQ(gpo3->var_txt(), QStringLiteral("TPS Switch Control"));
    EXPECT_FALSE(Label_Hidden("lbl_Antilag_Warning"));
    Press_On("Key_Primary_input", Qt::Key_PageUp);
    EXPECT_EQ(gpo3->var_txt(), QStringLiteral("Anti Lag Control"));
    EXPECT_TRUE(Label_Hidden("lbl_Antilag_Warning"));
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Load_Gpo_Screen, ApplyWritesTheChangedLoadInputBytesAndNothingElse)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu, {{8, 1}, {40, 1}, {13, 3}, {42, 1}}, Load_Tab));
    Press_On("key_Load_Incr", Qt::Key_PageUp);
    ASSERT_EQ(Shown("key_Load_Incr"), QStringLiteral("4"));
    Press_On("Key_Double_Range", Qt::Key_PageDown, 2);
    ASSERT_EQ(Shown("Key_Double_Range"), QStringLiteral("Half "));
    Apply_Expecting(ecu, {{13, 4}, {42, 3}});
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Load_Gpo_Screen, GpoControlShowsItsBytesAndWritesTheChosenModeOfByte45)
{
    Test_Ecu ecu;
    Open(ecu,
         {{37, 2}, {5, 100}, {6, 64}, {14, 128}, {34, 0}, {35, 0}, {36, 100}, {26, 100}, {27, 240}, {45, 12},
          {30, 100}, {46, 100}, {44, 0}, {16, 100}, {8, 1}},
         Gpo_Tab);
    const int unit = Screen().Raw(QStringLiteral("key_Inj_Multi"));
    const struct {
        const char* Editor;
        QString Text;
    } shown[] = {
        {"Key_GPO1_Mode", "GPO1 Rpm Map"},
        {"key_GPO1_RPM_On", "3767 RPM"},
        {"key_GPO1_RPM_Off", "2267 RPM"},
        {"key_GPO2_Hz", "528.2 Hz"},
        {"Key_GPO2_Mode", "Temp and Map Mode"},
        {"key_GPO2_On", "-400 RPM"},
        {"key_GPO2_Off", "3767 RPM"},
        {"key_Fan_On", QStringLiteral(u"60.1\u00B0c")},
        {"key_Fan_Off", QStringLiteral(u"0\u00B0c")},
        {"Key_GPO3_Mode", "Anti Lag Control"},
        {"key_Light_On_Rpm", "3767 RPM."},
        {"key_TPS_Trig", "106 kpa"},
        {"Key_Anti_Method", "Use MAP Sensor"},
        {"key_Anti_Deg", QStringLiteral(u"4\u00B0")},
        {"key_Anti_mS", QString::number(Round_Half_Even(unit * 0.029 * 100, 2)) + QStringLiteral(" ms")},
    };
    for (const auto& s : shown)
        EXPECT_EQ(Shown(s.Editor), s.Text) << s.Editor;
    EXPECT_TRUE(Screen().List(QStringLiteral("Key_GPO1_Mode"))->isAncestorOf(QApplication::focusWidget()));
    // GPO1 RPM map: the Setup tab's dual-map caption reads from behind.
    EXPECT_TRUE(Label_Hidden("Label45"));
    EXPECT_FALSE(Label_Hidden("Label98"));
    EXPECT_EQ(Screen().Label(QStringLiteral("Label98"))->text(), QStringLiteral("Enable Dual Map Mode:"));
    EXPECT_EQ(Screen().Label(QStringLiteral("lbl_GPO2_On"))->text(), QStringLiteral("Rpm On"));
    EXPECT_FALSE(Label_Hidden("lbl_Antilag_Header"));

    // The mode chosen is the mode the ECU gets: "TPS Switch Control" is 2,
    // not the anti-lag retard of 12 that the byte held.
    Press_On("Key_GPO3_Mode", Qt::Key_PageUp);
    ASSERT_EQ(Shown("Key_GPO3_Mode"), QStringLiteral("TPS Switch Control"));
    EXPECT_EQ(Shown("key_TPS_Trig"), QStringLiteral("39.2 %"));
    EXPECT_TRUE(Label_Hidden("lbl_Antilag_Header"));
    Press_On("key_GPO2_Hz", Qt::Key_PageUp);
    ASSERT_EQ(Shown("key_GPO2_Hz"), QStringLiteral("531.8 Hz"));
    Apply_Expecting(ecu, {{14, 127}, {45, 2}});
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Load_Gpo_Screen, Byte45KeepsItsRetardOrTakesTheAntiLagModeChosen)
{
    const struct {
        const char* Case;
        int Primary, Stored;
        int Presses; // PageDown on the GPO3 mode
        const char* Mode;
        int Written;
    } cases[] = {
        // From shift light to anti-lag: at least 3, not the retard editor's 2.
        {"anti-lag chosen", 1, 0, 3, "Anti Lag Control", 3},
        // Under throttle load a held retard shows as the throttle switch and stays.
        {"untouched retard", 2, 12, 0, "TPS Switch Control", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Test_Ecu ecu;
        ASSERT_NO_FATAL_FAILURE(Open(ecu, {{8, c.Primary}, {45, c.Stored}, {14, 128}}, Gpo_Tab));
        if (c.Stored == 0) {
            // Shift light: the trigger value and the anti-lag panel are
            // hidden, and the arrows pass them by to the next editor shown.
            Press_On("key_Light_On_Rpm", Qt::Key_Down);
            QWidget* list = Screen().List(QStringLiteral("Key_GPO1_Mode"))->List();
            EXPECT_EQ(QApplication::focusWidget(), list);
            QTest::keyClick(list, Qt::Key_Up);
            EXPECT_EQ(QApplication::focusWidget(), Screen().Numeric(QStringLiteral("key_Light_On_Rpm")));
        }
        Press_On("Key_GPO3_Mode", Qt::Key_PageDown, c.Presses);
        ASSERT_EQ(Shown("Key_GPO3_Mode"), QString::fromLatin1(c.Mode));
        Press_On("key_GPO2_Hz", Qt::Key_PageDown);
        std::map<int, int> changed{{14, 129}};
        if (c.Written != c.Stored)
            changed[45] = c.Written;
        Apply_Expecting(ecu, changed);
        EXPECT_TRUE(script.Boxes().empty());
        TearDown();
        script.Clear();
    }
}
