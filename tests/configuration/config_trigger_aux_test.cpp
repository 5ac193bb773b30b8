// The Trigger and Auxillary tabs: the texts their items show for raw bytes,
// the shared values the aux items set, their focus rings, and against
// Test_Ecu the reading of each tab at its switch and the write of exactly
// the changed bytes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "config_fake_host.h"
#include "configuration/config_aux_tab.h"
#include "configuration/config_trigger_tab.h"
#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_cust_rules.h"
#include "controls/key_desc.h"
#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "configuration/configtune_fixture.h"
#include "map_screens/tuner_fixture.h"

namespace {

const Config_Item& Item(const std::vector<Config_Item>& items, const QString& editor)
{
    for (const Config_Item& item : items)
        if (item.Editor == editor)
            return item;
    throw std::runtime_error(editor.toStdString());
}

const std::vector<Config_Item>& Trigger_Items()
{
    static const std::vector<Config_Item> items = Trigger_Tab_Items();
    return items;
}

const std::vector<Config_Item>& Aux_Items()
{
    static const std::vector<Config_Item> items = Aux_Tab_Items();
    return items;
}

// What an item shows for a stored byte: clamped into its range, then the
// option's text, or the value with the unit the item has by then.
QString Shown_Text(const Config_Item& item, int byte, Fake_Host& host)
{
    Cust_Rules rules;
    rules.Lower = static_cast<int16_t>(item.Min);
    rules.Upper = static_cast<int16_t>(item.Max);
    const int16_t raw = Bind_Raw(rules, byte);
    if (item.Kind == Editor_Kind::List) {
        for (const Config_Option& option : item.Options)
            if (option.Raw == raw)
                return option.Text;
        return QString();
    }
    const std::optional<double> shown = item.Shown ? item.Shown(raw, host) : std::optional<double>(raw);
    if (item.Changed)
        item.Changed(raw, host);
    std::vector<Cust_Entry> specials;
    for (const Config_Option& special : item.Specials)
        specials.push_back({special.Raw, special.Text, false});
    const auto units = host.Units.find(item.Editor);
    return Cust_Caption(rules, specials, raw, static_cast<float>(shown.value_or(-99999)),
                        units == host.Units.end() ? item.Units : units->second);
}

QString Trig(const char* editor) { return QString::fromLatin1(editor); }

// The ring from the first editor on, by Next; and whether Previous runs it backwards.
QStringList Ring_Of(const std::vector<Config_Item>& items, const QString& first, bool& previous_inverse)
{
    QStringList ring;
    previous_inverse = true;
    QString at = first;
    do {
        ring << at;
        const Config_Item& item = Item(items, at);
        previous_inverse = previous_inverse && Item(items, item.Next).Previous == at;
        at = item.Next;
    } while (at != first && ring.size() <= static_cast<int>(items.size()));
    return ring;
}

} // namespace

TEST(Trigger_Tab, RawBytesShowTheirTexts)
{
    // Each case on a fresh screen: the wheel (byte 3) and the fuel/ignition tooth (byte 10) it is read with.
    const struct {
        int Wheel, Fuel_Tooth;
        const char* Editor;
        int Byte;
        const char* Text;
    } cases[] = {
        {4, 12, "key_Config_T10", 12, "20 Teeth"},
        {4, 12, "key_Config_T5", 0, "8 Teeth"},
        {4, 12, "key_Config_T12", 21, "6 °ATDC"},
        {4, 12, "key_Config_T12", 19, "-6 °BTDC"},
        {4, 12, "key_Config_T12", 1, "Set By RPM and Load Maps"},
        {5, 3, "key_Config_T10", 3, "5 Teeth"},
        {5, 3, "key_Config_T12", 10, "150 °ATDC"},
        {6, 0, "key_Config_T5", 1, "6 Teeth"},
        {7, 0, "key_Config_T12", 3, "0 °TDC"},
        {0, 0, "key_Config_T5", 7, "7 Teeth"},
        {0, 0, "key_Config_T10", 7, "7 Teeth"},
        {0, 0, "key_Config_T12", 7, "7 °ATDC"},
        {8, 0, "key_Config_T12", 30, "25 °ATDC"}, // read as 25; a wheel without a gap
        {200, 0, "key_Config_T5", 4, "4 Teeth"},  // no such wheel
        {0, 0, "key_Config_T11", 9, "9 Teeth"},
        {0, 0, "key_Config_T19", 1, "Disabled"},
        {0, 0, "key_Config_T19", 2, "2"},
        {0, 0, "key_Config_T19", 0, "Disabled"},
        {0, 0, "key_Cylinders_T", 0, "1 Cylinder"},
        {0, 0, "key_Cylinders_T", 20, "16 Cylinder"},
        {0, 0, "key_Config_T1", 255, "255"},
        {0, 0, "key_Config_T4", 0, "1 Hz/Minutes"},
        {0, 0, "key_Config_T6", 3, "3 Pulses"},
        {0, 0, "key_Config_T13", 0, "1"},
        {0, 0, "key_Config_T14", 200, "200"},
        {0, 0, "key_Config_T17", 45, "45"},
        {0, 0, "Key_Config_T2", 8, "Trigger Normal + Invert Mag TDC"},
        {0, 0, "Key_Config_T2", 0, "Trigger Normal"},
        {0, 0, "Key_Config_T3", 9, "Nissan RB25/6"},
        {0, 0, "Key_Config_T3", 40, "Nissan RB25/6"},
        {0, 0, "Key_Config_T3", 8, "36 -2 + 2 Mopar"},
        {0, 0, "Key_Config_T7", 1, "Software Trigger"},
        {0, 0, "Key_Config_T8", 1, "Show Ram Log"},
        {0, 0, "Key_Config_T9", 2, "3rd Signal Log"},
        {0, 0, "Key_Config_T15", 0, "Falling Edge"},
        {0, 0, "Key_Config_T15", 7, "Rising Edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Editor) + " byte " + std::to_string(c.Byte) + " wheel " + std::to_string(c.Wheel));
        Fake_Host host;
        host.Raws[Trig("Key_Config_T3")] = c.Wheel;
        host.Raws[Trig("key_Config_T10")] = c.Fuel_Tooth;
        const QString editor = Trig(c.Editor);
        EXPECT_EQ(Shown_Text(Item(Trigger_Items(), editor), c.Byte, host), QString::fromUtf8(c.Text));
    }
}

TEST(Trigger_Tab, AnAngleOfZeroKeepsTheSideLastShownAndTheFuelToothReshowsIt)
{
    Fake_Host host;
    host.Raws[Trig("Key_Config_T3")] = 7; // 24 - 1
    const Config_Item& angle = Item(Trigger_Items(), Trig("key_Config_T12"));
    EXPECT_EQ(Shown_Text(angle, 3, host), QString::fromUtf8("0 °TDC"));
    EXPECT_EQ(Shown_Text(angle, 4, host), QString::fromUtf8("15 °ATDC"));
    EXPECT_EQ(Shown_Text(angle, 3, host), QString::fromUtf8("0 °ATDC"));
    EXPECT_EQ(Shown_Text(angle, 2, host), QString::fromUtf8("-15 °BTDC"));
    EXPECT_EQ(Shown_Text(angle, 3, host), QString::fromUtf8("0 °BTDC"));

    // The angle counts from the fuel/ignition tooth: a new one re-shows bytes 11 and 12.
    Item(Trigger_Items(), Trig("key_Config_T10")).Changed(5, host);
    EXPECT_EQ(host.Resets, QStringList({Trig("key_Config_T11"), Trig("key_Config_T12")}));
}

TEST(Trigger_Tab, EveryItemIsInOneFocusRingInReadingOrder)
{
    bool previous_inverse = false;
    const QStringList ring = Ring_Of(Trigger_Items(), Trig("key_Cylinders_T"), previous_inverse);
    EXPECT_EQ(ring.join(QLatin1Char(' ')),
              QStringLiteral("key_Cylinders_T key_Config_T1 Key_Config_T2 Key_Config_T3 Key_Config_T15 "
                             "key_Config_T4 Key_Config_T7 Key_Config_T8 Key_Config_T9 key_Config_T5 key_Config_T6 "
                             "key_Config_T10 key_Config_T11 key_Config_T12 key_Config_T16 key_Config_T17 "
                             "key_Config_T18 key_Config_T19 key_Config_T13 key_Config_T14"));
    EXPECT_TRUE(previous_inverse);
    // One item a byte, 0 to 19, numeric ones named "key_" and lists "Key_".
    ASSERT_EQ(Trigger_Items().size(), 20u);
    for (int byte = 0; byte < 20; ++byte) {
        const Config_Item& item = Trigger_Items()[static_cast<size_t>(byte)];
        EXPECT_EQ(item.Byte, byte);
        EXPECT_EQ(item.Editor.startsWith(QLatin1String("Key_")), item.Kind == Editor_Kind::List) << byte;
    }
}

TEST(Aux_Tab, RawBytesShowTheirTexts)
{
    const struct {
        int Cylinders;
        bool Double, Half;
        const char* Editor;
        int Byte;
        const char* Text;
    } cases[] = {
        {4, false, false, "key_Config_A5", 50, "2400 RPM."},
        {4, true, false, "key_Config_A5", 50, "4800 RPM."},
        {4, false, true, "key_Config_A5", 50, "1200 RPM."},
        {4, true, true, "key_Config_A5", 50, "4800 RPM."}, // the double range wins
        {6, false, false, "key_Config_A5", 50, "1600 RPM."},
        {4, false, false, "key_Config_A5", 0, "-600 RPM."},
        {4, false, false, "key_Config_A4", 100, "5400 RPM."},
        {4, false, false, "key_Config_A6", 40, "1800 RPM."},
        {4, false, false, "key_Config_A20", 60, "3000 RPM."},
        {4, false, false, "key_Config_A21", 30, "1200 RPM."},
        {4, false, false, "key_Config_A11", 2, "120 RPM"},
        {4, false, false, "key_Config_A11", 10, "600 RPM"},
        {4, false, false, "key_Config_A11", 0, "120 RPM"},
        {4, false, false, "key_Config_A11", 11, "600 RPM"},
        {4, false, true, "key_Config_A11", 10, "300 RPM"},
        {0, false, false, "key_Config_A26", 240, "0°c"},
        {0, false, false, "key_Config_A26", 0, "103°c"},
        {0, false, false, "key_Config_A26", 100, "60.1°c"},
        {0, false, false, "key_Config_A27", 250, "0°c"},
        {0, false, false, "key_Config_A31", 1, "Disabled"},
        {0, false, false, "key_Config_A31", 0, "Disabled"},
        {0, false, false, "key_Config_A31", 2, "2"},
        {0, false, false, "key_Config_A31", 250, "245"},
        {0, false, false, "key_Config_A10", 255, "2.04 Seconds"},
        {0, false, false, "key_Config_A29", 255, "10 Seconds"},
        {0, false, false, "key_Config_A24", 51, "2 Seconds"},
        {0, false, false, "key_Config_A9", 255, "100 %"},
        {0, false, false, "key_Config_A9", 0, "0.4 %"},
        {0, false, false, "key_Config_A25", 128, "50.2 %"},
        {0, false, false, "key_Config_A28", 51, "20 %"},
        {0, false, false, "key_Config_A2", 9, "7"},
        {0, false, false, "key_Config_A3", 255, "254"},
        {0, false, false, "key_Config_A12", 200, "128"},
        {0, false, false, "key_Config_A14", 100, "100 Hz"},
        {0, false, false, "key_Config_A15", 3, "3 "},
        {0, false, false, "key_Cylinders_A", 0, "1 Cylinder"},
        {0, false, false, "key_Cylinders_A", 20, "16 Cylinder"},
        {0, false, false, "Key_Config_A1", 11, "FBW Mode"},
        {0, false, false, "Key_Config_A1", 3, "4LE80 Gearbox Inv LU"},
        {0, false, false, "Key_Config_A7", 3, ""},
        {0, false, false, "Key_Config_A7", 0, "10 Hz, 3 min"},
        {0, false, false, "Key_Config_A7", 10, "1 Hz, 30 min"},
        {0, false, false, "Key_Config_A8", 6, "TPS Main & Map Staged"},
        {0, false, false, "Key_Config_A17", 4, "Honda K20/K24"},
        {0, false, false, "Key_Config_A18", 9, "4.5 Bar Map setup (Optional)"},
        {0, false, false, "Key_Config_A19", 0, "On - Off Mode"},
        {0, false, false, "Key_Config_A19", 3, "FBW Mode"},
        {0, false, false, "Key_Config_A22", 2, "XXXXXX Mode"},
        {0, false, false, "Key_Config_A23", 0, "Not Installed"},
        {0, false, false, "Key_Config_A30", 2, "Double Rpm Range"},
    };
    const Ecu_Setup kept = ::Setup;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Editor) + " byte " + std::to_string(c.Byte));
        ::Setup.Aux_Cylinder_Count = static_cast<uint8_t>(c.Cylinders);
        ::Setup.Double_Rpm_Range = c.Double;
        Fake_Host host;
        host.Half = c.Half;
        EXPECT_EQ(Shown_Text(Item(Aux_Items(), QString::fromLatin1(c.Editor)), c.Byte, host),
                  QString::fromUtf8(c.Text));
    }
    ::Setup = kept;
}

TEST(Aux_Tab, CylindersAndLoadIncrementSetTheSharedValuesOnceRead)
{
    const Ecu_Setup kept = ::Setup;
    Fake_Host host;
    const Config_Item& cylinders = Item(Aux_Items(), QStringLiteral("key_Cylinders_A"));
    ::Setup.Rotary_Engine = true;
    cylinders.Changed(8, host);
    EXPECT_EQ(::Setup.Aux_Cylinder_Count, 8);
    EXPECT_FALSE(::Setup.Rotary_Engine);
    // The RPM items follow the new count at once.
    EXPECT_EQ(host.Resets.join(QLatin1Char(' ')),
              QStringLiteral("key_Config_A4 key_Config_A5 key_Config_A6 key_Config_A20 key_Config_A11 key_Config_A21"));
    const Config_Item& increment = Item(Aux_Items(), QStringLiteral("key_Config_A13"));
    increment.Changed(3, host);
    EXPECT_EQ(::Setup.Load_Increment, 3);

    // An editor not read yet holds 0: a key on it changes no shared value.
    ::Setup.Rotary_Engine = true;
    cylinders.Changed(0, host);
    increment.Changed(0, host);
    EXPECT_EQ(::Setup.Aux_Cylinder_Count, 8);
    EXPECT_TRUE(::Setup.Rotary_Engine);
    EXPECT_EQ(::Setup.Load_Increment, 3);

    // No count yet: the RPM items have nothing to show, and nothing divides by 0.
    ::Setup.Aux_Cylinder_Count = 0;
    EXPECT_FALSE(Item(Aux_Items(), QStringLiteral("key_Config_A5")).Shown(50, host).has_value());
    EXPECT_FALSE(Item(Aux_Items(), QStringLiteral("key_Config_A11")).Shown(5, host).has_value());
    ::Setup = kept;
}

TEST(Aux_Tab, EveryItemIsInOneFocusRingDownEachColumn)
{
    bool previous_inverse = false;
    const QStringList ring = Ring_Of(Aux_Items(), QStringLiteral("key_Cylinders_A"), previous_inverse);
    EXPECT_EQ(ring.join(QLatin1Char(' ')),
              QStringLiteral("key_Cylinders_A key_Config_A3 Key_Config_A1 key_Config_A2 key_Config_A29 "
                             "key_Config_A24 Key_Config_A23 Key_Config_A18 Key_Config_A8 key_Config_A12 "
                             "key_Config_A13 key_Config_A26 key_Config_A27 Key_Config_A17 key_Config_A15 "
                             "key_Config_A16 Key_Config_A22 key_Config_A5 key_Config_A6 Key_Config_A19 "
                             "key_Config_A20 key_Config_A21 key_Config_A14 key_Config_A4 key_Config_A11 "
                             "Key_Config_A7 key_Config_A9 key_Config_A10 key_Config_A25 key_Config_A28 "
                             "Key_Config_A30 key_Config_A31"));
    EXPECT_TRUE(previous_inverse);
    ASSERT_EQ(Aux_Items().size(), 32u);
    for (int byte = 0; byte < 32; ++byte) {
        const Config_Item& item = Aux_Items()[static_cast<size_t>(byte)];
        EXPECT_EQ(item.Byte, byte);
        EXPECT_EQ(item.Editor.startsWith(QLatin1String("Key_")), item.Kind == Editor_Kind::List) << byte;
    }
}

namespace {

class Trigger_Aux_Screen_Test : public Configtune_Fixture {
protected:
    void Open(Test_Ecu& ecu)
    {
        Connect(ecu);
        Press_F5();
    }

    // Every item's text on the tab, in byte order.
    static void Expect_Shown(const std::vector<Config_Item>& items, const std::vector<const char*>& texts)
    {
        ASSERT_EQ(items.size(), texts.size());
        for (size_t byte = 0; byte < items.size(); ++byte)
            EXPECT_EQ(Shown(items[byte].Editor), QString::fromUtf8(texts[byte])) << items[byte].Editor.toStdString();
    }

    static void Expect_Written(const std::string& sent)
    {
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 'J'), 1) << sent;
        EXPECT_NE(sent.find_first_of("IDUB"), std::string::npos) << sent;
        EXPECT_LT(sent.find_last_of("IDUB"), sent.find('J')) << sent;
    }
};

} // namespace

TEST_F(Trigger_Aux_Screen_Test, TheTriggerTabReadsTheTrigChipAndApplyWritesExactlyItsChangedBytes)
{
    Test_Ecu ecu;
    const uint8_t page[20] = {4, 7, 8, 4, 30, 0, 3, 2, 1, 0, 12, 9, 21, 100, 120, 1, 2, 45, 20, 1};
    for (int byte = 0; byte < 20; ++byte)
        ecu.Set_Memory(Ecu_Chip::Trig, 62 * 32 + byte, page[byte]);
    ASSERT_NO_FATAL_FAILURE(Open(ecu));

    Screen().SSTab->setCurrentIndex(1);
    ASSERT_TRUE(Screen().Chip_Read(Config_Chip::Trig));
    EXPECT_TRUE(Screen().Numeric(QStringLiteral("key_Cylinders_T"))->isAncestorOf(QApplication::focusWidget()));
    Expect_Shown(Trigger_Items(),
                 {"4 Cylinder", "7", "Trigger Normal + Invert Mag TDC", "60 - 2 Trigger", "30 Hz/Minutes", "8 Teeth",
                  "3 Pulses", "Hardware Trigger", "Show Ram Log", "1st Signal Log", "20 Teeth", "9 Teeth",
                  "6 °ATDC", "100", "120", "Rising Edge", "2", "45", "20", "Disabled"});

    // A numeric item: the fuel/ignition tooth one up, and the injection angle follows at once.
    key_Cust* fuel_tooth = Screen().Numeric(QStringLiteral("key_Config_T10"));
    fuel_tooth->setFocus();
    QTest::keyClick(fuel_tooth, Qt::Key_PageUp);
    EXPECT_EQ(Shown(QStringLiteral("key_Config_T10")), QStringLiteral("21 Teeth"));
    EXPECT_EQ(Shown(QStringLiteral("key_Config_T12")), QString::fromUtf8("0 °ATDC"));
    // A list item: the next wheel; the teeth shown wait for their next change.
    Key_Desc* wheel = Screen().List(QStringLiteral("Key_Config_T3"));
    QTest::keyClick(wheel->List(), Qt::Key_PageDown);
    ASSERT_EQ(wheel->var_Raw(), 5);
    EXPECT_EQ(Shown(QStringLiteral("key_Config_T5")), QStringLiteral("8 Teeth"));
    // The arrows follow the ring.
    key_Cust* last = Screen().Numeric(QStringLiteral("key_Config_T14"));
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Right);
    EXPECT_TRUE(Screen().Numeric(QStringLiteral("key_Cylinders_T"))->hasFocus());

    const std::string before = ecu.Chip_Image(Ecu_Chip::Trig);
    const std::string fuel_before = ecu.Chip_Image(Ecu_Chip::Fuel);
    ecu.Clear_Received();
    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    EXPECT_FALSE(Screen().Is_Loaded());
    std::string expected = before;
    expected[62 * 32 + 3] = 5;
    expected[62 * 32 + 10] = 13;
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Trig), expected);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), fuel_before);
    Expect_Written(ecu.Received());
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Trigger_Aux_Screen_Test, TheAuxillaryTabReadsTheAuxChipAndTheDKeyWritesExactlyItsChangedBytes)
{
    Test_Ecu ecu;
    const uint8_t page[32] = {4,  2, 5, 100, 50,  50,  40,  3,   3,  255, 255, 2,  10, 4, 100, 3,
                              5,  2, 1, 2,   60,  30,  1,   2,   255, 128, 100, 240, 51, 51, 1, 2};
    for (int byte = 0; byte < 32; ++byte)
        ecu.Set_Memory(Ecu_Chip::Aux, 62 * 32 + byte, page[byte]);
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    ASSERT_FALSE(::Setup.Double_Rpm_Range);
    ASSERT_FALSE(Screen().Config_Half_Range);
    ::Setup.Rotary_Engine = true;
    ::Setup.Load_Increment = 1;

    Screen().SSTab->setCurrentIndex(7);
    ASSERT_TRUE(Screen().Chip_Read(Config_Chip::Aux));
    EXPECT_TRUE(Screen().Numeric(QStringLiteral("key_Cylinders_A"))->isAncestorOf(QApplication::focusWidget()));
    Expect_Shown(Aux_Items(),
                 {"4 Cylinder", "4LE80 Gearbox", "5", "100", "2400 RPM.", "2400 RPM.", "1800 RPM.", "",
                  "Mixture between MAP & TPS", "100 %", "2.04 Seconds", "120 RPM", "10", "4", "100 Hz", "3 ", "5 ",
                  "BMW M3 E46", "2.5 Bar Map Sensor (Standard)", "PWM Maps Mode", "3000 RPM.", "1200 RPM.",
                  "PWM Mode", "5 - 0 Volts", "10 Seconds", "50.2 %", "60.1°c", "0°c", "20 %", "2 Seconds",
                  "Standard Rpm Range", "2"});
    EXPECT_EQ(::Setup.Aux_Cylinder_Count, 4);
    EXPECT_FALSE(::Setup.Rotary_Engine);
    EXPECT_EQ(::Setup.Load_Increment, 4);

    // The cylinders one up: the RPM items follow without a key of their own.
    key_Cust* cylinders = Screen().Numeric(QStringLiteral("key_Cylinders_A"));
    QTest::keyClick(cylinders, Qt::Key_PageUp);
    EXPECT_EQ(::Setup.Aux_Cylinder_Count, 5);
    EXPECT_EQ(Shown(QStringLiteral("key_Config_A5")), QStringLiteral("1920 RPM."));
    // The fan's raising key lowers the byte.
    key_Cust* fan = Screen().Numeric(QStringLiteral("key_Config_A26"));
    fan->setFocus();
    QTest::keyClick(fan, Qt::Key_PageUp);
    EXPECT_EQ(Shown(QStringLiteral("key_Config_A26")), QString::fromUtf8("60.5°c"));
    Key_Desc* mode = Screen().List(QStringLiteral("Key_Config_A1"));
    QTest::keyClick(mode->List(), Qt::Key_PageDown);
    ASSERT_EQ(mode->var_Raw(), 3);
    // The Data Log Hz byte matches no option: it is written back as it was.
    ASSERT_EQ(Screen().List(QStringLiteral("Key_Config_A7"))->var_Raw(), 3);

    const std::string before = ecu.Chip_Image(Ecu_Chip::Aux);
    ecu.Clear_Received();
    QTest::keyClick(mode->List(), Qt::Key_D);
    EXPECT_TRUE(Screen().Is_Loaded());
    std::string expected = before;
    expected[62 * 32 + 0] = 5;
    expected[62 * 32 + 1] = 3;
    expected[62 * 32 + 26] = 99;
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Aux), expected);
    Expect_Written(ecu.Received());
    EXPECT_EQ(mode->var_Raw(), 3); // the editor did not take the letter
    EXPECT_TRUE(script.Boxes().empty());
}
