// The Fuel, Ignition and Lambda tabs: the values their rules show for raw
// bytes and the shared values they set, on plain values; then against
// Test_Ecu, what each tab shows, the lambda type reaching the rest of the
// program, and Apply writing exactly the edited bytes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "configuration/config_fake_host.h"
#include "configuration/config_fuel_tab.h"
#include "configuration/config_ignition_tab.h"
#include "configuration/config_lambda_tab.h"
#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "controls/key_lambda.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"
#include "map_screens/afr_targets.h"
#include "configuration/configtune_fixture.h"
#include "map_screens/tuner_fixture.h"

namespace {

// Finds an item of the three tabs by its editor name, case included ("Key_Lamb_Type" but
// "key_Lamb_Preset"). The joined list is built on the first call and kept for the whole run, so
// the returned references stay valid.
const Config_Item& Item(const char* editor)
{
    static const std::vector<Config_Item> items = [] {
        std::vector<Config_Item> all = Fuel_Tab_Items();
        for (auto* more : {&Ignition_Tab_Items, &Lambda_Tab_Items})
            for (Config_Item& item : more())
                all.push_back(std::move(item));
        return all;
    }();
    for (const Config_Item& item : items)
        if (item.Editor == QLatin1String(editor))
            return item;
    // A misspelt editor name ends the calling test with that name as the message, instead of
    // handing back a reference to nothing.
    throw std::runtime_error(editor);
}

// What the item would show for a raw byte, without a screen. An item with no rule of its own shows
// the raw number; an empty result means that its rule has nothing to show.
std::optional<double> Shown(const char* editor, int raw, Fake_Host& host)
{
    const Config_Item& item = Item(editor);
    return item.Shown ? item.Shown(raw, host) : std::optional<double>(raw);
}

// Keeps the shared setup values and the lambda type of the program as the test found them.
class Shared_Values : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "::" is needed: GoogleTest's Test class declares a private member named Setup, to
        // catch a misspelt SetUp, and inside a fixture the plain name would find that one.
        kept_ = ::Setup;
        kept_lambda_ = Current_Lambda;
    }
    // Runs after a failed ASSERT as well, so the globals that a rule changed do not leak into the
    // next test.
    void TearDown() override
    {
        ::Setup = kept_;
        Current_Lambda = kept_lambda_;
    }

private:
    Ecu_Setup kept_;
    Lambda_Type kept_lambda_;
};

using Fuel_Ign_Lambda_Rules = Shared_Values;

} // namespace

TEST_F(Fuel_Ign_Lambda_Rules, ShownValuesForRawBytes)
{
    ::Setup.Cylinder_Count = 4;
    ::Setup.Trigger_Degrees = 40;
    ::Setup.Double_Rpm_Range = false;
    // Worked rows: key_Accel_Sens is a share of 255 (85 gives 33.3), key_Accel_Hrpm raw * 100 / 3,
    // key_Cold_Debur raw * 0.029 * unit (100 with unit 3 gives 8.7). key_Coil_Charge is a fixed 50
    // for 1 and 2, then raw / 35. key_Alt_Retard counts 0 as 1 and steps by 5/12 at four
    // cylinders. key_Lamb_Stop_Load is raw / 8 with halves to the even digit: 0.25 gives 0.2, 0.75
    // gives 0.8.
    const struct {
        const char* Editor;
        int Unit; // raw value of the injection time modifier
        int Raw;
        double Shown;
    } cases[] = {
        {"key_Accel_Sens", 1, 1, 0.4},      {"key_Accel_Sens", 1, 85, 33.3},    {"key_Accel_Sens", 1, 255, 100},
        {"key_Cold_Sens", 1, 0, 0},         {"key_Alt_Cor", 1, 100, 39.2},      {"key_Accel_Hrpm", 1, 1, 33},
        {"key_Accel_Lrpm", 1, 3, 100},      {"key_Accel_Hrpm", 1, 255, 8500},   {"key_Cold_Debur", 1, 100, 2.9},
        {"key_Cold_Debur", 3, 100, 8.7},    {"key_Ign_Factor", 1, 16, 16},      {"key_micro_fuel", 1, 1, 1},
        {"key_Coil_Charge", 1, 1, 50},      {"key_Coil_Charge", 1, 2, 50},      {"key_Coil_Charge", 1, 3, 0.09},
        {"key_Coil_Charge", 1, 35, 1},      {"key_Coil_Charge", 1, 100, 2.86},  {"key_Coil_Charge", 1, 245, 7},
        {"key_Alt_Retard", 1, 0, 0.42},     {"key_Alt_Retard", 1, 1, 0.42},     {"key_Alt_Retard", 1, 12, 5},
        {"key_Rot_Trail", 1, 1, 0.33},      {"key_Rot_Trail", 1, 3, 1},         {"key_Rot_Trail", 1, 245, 81.67},
        {"key_Cold_Ign_Adv", 1, 245, 245},  {"key_Ign_Preset", 1, 40, 40},
        {"key_Lamb_Start_Rpm", 1, 100, 5650}, {"key_Lamb_Start_Rpm", 1, 1, -538},
        {"key_Lamb_Stop_Load", 1, 2, 0.2},  {"key_Lamb_Stop_Load", 1, 6, 0.8},  {"key_Lamb_Stop_Load", 1, 255, 31.9},
        {"key_Lamb_Ramp", 1, 3, 12},        {"key_Lamb_Ramp", 1, 255, 1020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Editor) + " raw " + std::to_string(c.Raw));
        // A fresh host for each row, so that no raw value or flag set by one rule reaches the
        // next.
        Fake_Host host;
        host.Raws[QStringLiteral("key_Inj_Multi")] = c.Unit;
        const std::optional<double> shown = Shown(c.Editor, c.Raw, host);
        ASSERT_TRUE(shown.has_value());
        EXPECT_NEAR(*shown, c.Shown, 1e-6);
    }
    // The modification limit is not rounded: single precision as shown.
    Fake_Host host;
    host.Raws[QStringLiteral("key_Inj_Multi")] = 1;
    // 7 * 0.029 * 1 is 0.203; with unit 3 below, 245 * 0.029 * 3 is 21.315. The cast drops the
    // digits beyond single precision, so that the comparison can be exact.
    EXPECT_EQ(static_cast<float>(*Shown("key_Lamb_ModMax", 7, host)), 0.203f);
    host.Raws[QStringLiteral("key_Inj_Multi")] = 3;
    EXPECT_EQ(static_cast<float>(*Shown("key_Lamb_ModMax", 245, host)), 21.315f);
    // The start rpm follows the range flags; without a count it keeps what it showed.
    ::Setup.Double_Rpm_Range = true;
    EXPECT_EQ(Shown("key_Lamb_Start_Rpm", 100, host), 11300);
    ::Setup.Double_Rpm_Range = false;
    host.Half = true;
    // The half range is asked of the host, while the double range and the cylinder count come from
    // the shared setup, so a test has to set both places.
    EXPECT_EQ(Shown("key_Lamb_Start_Rpm", 100, host), 2825);
    ::Setup.Cylinder_Count = 0;
    EXPECT_FALSE(Shown("key_Lamb_Start_Rpm", 100, host).has_value());
}

// Calls the items' Changed rules directly, as an edit would, and reads what they leave in the
// shared setup and in the host. The steps build on each other: later checks expect values set by
// earlier ones.
TEST_F(Fuel_Ign_Lambda_Rules, SharedValuesFollowTheItems)
{
    Fake_Host host;
    host.Raws[QStringLiteral("key_Inj_Multi")] = 1;
    ::Setup.Cylinder_Count = 4;
    ::Setup.Load_Increment = 4;
    ::Setup.Rotary_Engine = false;

    Item("key_Ign_Factor").Changed(7, host);
    EXPECT_EQ(::Setup.Ignition_Divide, 7);
    Item("key_Coil_Charge").Changed(2, host);
    // The field holds the shown number whatever its unit: for raw 1 and 2 that is the 50 percent
    // duty, not 50 milliseconds.
    EXPECT_EQ(::Setup.Coil_Charge_Ms, 50);
    Item("key_Coil_Charge").Changed(100, host);
    EXPECT_FLOAT_EQ(::Setup.Coil_Charge_Ms, 2.86f);
    Item("key_Lamb_Start_Rpm").Changed(100, host);
    EXPECT_EQ(::Setup.Lambda_Start_Rpm, 5650);
    Item("key_Lamb_Stop_Load").Changed(255, host);
    // The shared load is not the number on the screen: raw 255 shows 31.9 but is shared as 16 with
    // this load increment.
    EXPECT_FLOAT_EQ(::Setup.Lambda_Stop_Load, 16);
    Item("key_Lamb_ModMax").Changed(7, host);
    EXPECT_FLOAT_EQ(::Setup.Lambda_Mod_Limit_Ms, 0.203f);
    // Nothing to scale the load by, nor RPM without cylinders: the last values stay.
    ::Setup.Load_Increment = 0;
    ::Setup.Cylinder_Count = 0;
    Item("key_Lamb_Stop_Load").Changed(8, host);
    Item("key_Lamb_Start_Rpm").Changed(10, host);
    EXPECT_FLOAT_EQ(::Setup.Lambda_Stop_Load, 16);
    EXPECT_EQ(::Setup.Lambda_Start_Rpm, 5650);

    // Trigger degrees: a piston engine takes the byte; a rotary one never less than 21.
    Item("key_Ign_Preset").Changed(40, host);
    EXPECT_EQ(::Setup.Trigger_Degrees, 40);
    // Raw() never inserts into the map, so a missing entry proves that the rule did not write the
    // editor's raw value back.
    EXPECT_EQ(host.Raws.count(QStringLiteral("key_Ign_Preset")), 0u);
    ::Setup.Rotary_Engine = true;
    // Each row is the raw byte, the degrees held and the number shown, which is the degrees held
    // less 20: 15 is raised to 21 and shows 1, 60 stays and shows 40. Only the first row spells
    // the tuple type; the others take theirs from it.
    for (const auto& [raw, held, shown] : {std::tuple{15, 21, 1}, {20, 21, 1}, {21, 21, 1}, {60, 60, 40}}) {
        SCOPED_TRACE(raw);
        // Removes the write-back of the row before, which would otherwise still be there for a row
        // that writes nothing.
        host.Raws.erase(QStringLiteral("key_Ign_Preset"));
        EXPECT_EQ(Item("key_Ign_Preset").Shown(raw, host), shown);
        Item("key_Ign_Preset").Changed(raw, host);
        EXPECT_EQ(::Setup.Trigger_Degrees, held);
        // A raised byte is written back to the editor, so 15 leaves 21 there. A byte already in
        // range is not, and the host then answers 0 for the missing entry.
        EXPECT_EQ(host.Raw(QStringLiteral("key_Ign_Preset")), held == raw ? 0 : held);
    }

    // The altitude items are the user's to change only with the throttle as load input.
    for (int input : {1, 2}) {
        ::Setup.Primary_Input = input;
        // The values passed here do not matter to the check; the calls are made so that the rules
        // tell the host again whether their editors may be used under the new load input.
        Item("key_Alt_Cor").Changed(100, host);
        Item("key_Alt_Retard").Changed(0, host);
        EXPECT_EQ(host.Enabled[QStringLiteral("key_Alt_Cor")], input == 2);
        EXPECT_EQ(host.Enabled[QStringLiteral("key_Alt_Retard")], input == 2);
    }
}

TEST_F(Fuel_Ign_Lambda_Rules, TheLambdaTypeListAndItsChoice)
{
    // Max is the raw value of the last option, so the two have to grow together when a type is
    // added.
    const Config_Item& type = Item("Key_Lamb_Type");
    EXPECT_EQ(type.Byte, 41);
    EXPECT_EQ(type.Max, 5);
    QStringList texts;
    for (const Config_Option& option : type.Options)
        texts << QString::number(option.Raw) + QLatin1Char(' ') + option.Text;
    EXPECT_EQ(texts.join(QLatin1Char('|')),
              QStringLiteral("0 Flat Shift active|1 Standard +1v Narrow band Lambda|2 Innovate +5v Wideband Lambda Unit|"
                             "3 WBo2 2E0 +5v Wideband Lambda Unit|4 LSU4 +1v Wide band Lambda|5 LSU4 +2v Wide band Lambda"));

    Fake_Host host;
    // Choosing a type replaces the program's lambda curve at once, and the tuning screen's scale
    // follows its last index. Type 0 has no curve: its last index is 0 and the preset is disabled.
    type.Changed(1, host);
    EXPECT_EQ(Current_Lambda.Lambda_Index, 1);
    EXPECT_EQ(Current_Lambda.Lambda_Last, 46);
    EXPECT_EQ(Afr_Last_Index(), 46); // the tuning screen's scale
    EXPECT_TRUE(host.Enabled[QStringLiteral("key_Lamb_Preset")]);
    type.Changed(0, host);
    EXPECT_EQ(Current_Lambda.Lambda_Index, 0);
    EXPECT_EQ(Current_Lambda.Lambda_Afr[0], 0);
    EXPECT_EQ(Afr_Last_Index(), 0);
    EXPECT_FALSE(host.Enabled[QStringLiteral("key_Lamb_Preset")]);
    // Each choice redraws the preset on the new curve.
    EXPECT_EQ(host.Resets, QStringList({QStringLiteral("key_Lamb_Preset"), QStringLiteral("key_Lamb_Preset")}));
}

TEST_F(Fuel_Ign_Lambda_Rules, EachTabIsOneFocusRing)
{
    const std::vector<std::vector<const char*>> rings = {
        {"key_Inj_Multi", "key_Ign_Factor", "key_Accel_Sens", "key_Cold_Sens", "key_Cold_Debur", "key_Alt_Cor",
         "key_micro_fuel", "key_Accel_Hrpm", "key_Accel_Lrpm"},
        {"key_Ign_Preset", "key_Coil_Charge", "key_Alt_Retard", "key_Cold_Ign_Adv", "key_Rot_Trail"},
        {"Key_Lamb_Type", "key_Lamb_Preset", "key_Lamb_Start_Rpm", "key_Lamb_Stop_Load", "key_Lamb_Ramp",
         "key_Lamb_ModMax"},
    };
    for (const auto& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            SCOPED_TRACE(ring[i]);
            // The last item's Next is the first one: with five items, (4 + 1) % 5 is 0.
            EXPECT_EQ(Item(ring[i]).Next, QLatin1String(ring[(i + 1) % ring.size()]));
            // The size is added before 1 is taken off because i is unsigned: at i = 0 a plain i -
            // 1 would wrap to a huge number. With five items, (0 + 5 - 1) % 5 is 4, the last one.
            EXPECT_EQ(Item(ring[i]).Previous, QLatin1String(ring[(i + ring.size() - 1) % ring.size()]));
        }
    }
    // Past the preset while it is disabled.
    EXPECT_EQ(Item("Key_Lamb_Type").Next_Else, QStringLiteral("key_Lamb_Start_Rpm"));
    EXPECT_EQ(Item("key_Lamb_Start_Rpm").Previous_Else, QStringLiteral("Key_Lamb_Type"));
}

namespace {

// Configuration byte n stands at address 1984 + n of the fuel chip; the lambda type, byte 41, is
// at 2025.
constexpr int Config_Base = 62 * 32;

// Drives the real screen against Test_Ecu: Open fills the fuel chip and brings the screen up, a
// test edits by keys, and Apply_Expecting compares the chip with the image taken before.
class Fuel_Ign_Lambda_Screen : public Configtune_Fixture {
protected:
    // The fixture's six-cylinder engine with every
    // fuel byte inside its item's range, so that Apply changes only what
    // the test edits.
    void Open(Test_Ecu& ecu, uint8_t lambda_type = 1, uint8_t preset = 40)
    {
        const std::pair<int, uint8_t> bytes[] = {
            // Setup, Load Input and Gpo Control
            {3, 2}, {4, 100}, {5, 64}, {6, 64}, {8, 1}, {10, 1}, {13, 4}, {23, 2}, {26, 100}, {27, 100}, {30, 64},
            {31, 1}, {32, 16}, {33, 100}, {38, 1}, {40, 1}, {42, 1},
            // Fuel
            {28, 2}, {25, 85}, {15, 51}, {18, 100}, {16, 100}, {11, 1}, {24, 3}, {29, 255},
            // Ignition (byte 17 is the Setup tab's "Disabled" traction rate)
            {2, 100}, {44, 12}, {17, 255}, {39, 3},
            // Lambda
            {41, lambda_type}, {7, preset}, {22, 100}, {21, 6}, {19, 3}, {20, 7},
        };
        for (const auto& [byte, value] : bytes)
            ecu.Set_Memory(Ecu_Chip::Fuel, Config_Base + byte, value);
        // Bytes 1 and 47 wait until after this call, as they replace values that the fixture gives
        // its engine.
        Connect(ecu);
        // Over what the fixture's engine holds.
        ecu.Set_Memory(Ecu_Chip::Fuel, Config_Base + 1, 4);
        ecu.Set_Memory(Ecu_Chip::Fuel, Config_Base + 47, 40);
        // From here Received() holds only what the opening of the screen and the test itself cause
        // to be sent.
        ecu.Clear_Received();
        Press_F5();
    }

    static void Expect_Shown(std::initializer_list<std::pair<const char*, const char*>> shown)
    {
        // The text comes from the screen through the one-argument Shown, not from the rule helper
        // above. It is read as UTF-8 because of the degree signs.
        for (const auto& [editor, text] : shown)
            EXPECT_EQ(Shown(editor), QString::fromUtf8(text)) << editor;
    }

    static key_Cust* Numeric(const char* editor) { return Screen().Numeric(QString::fromLatin1(editor)); }
    static Key_Desc* List(const char* editor) { return Screen().List(QString::fromLatin1(editor)); }

    // Apply, then the chip holds the image it had with these bytes set, and
    // "J" came after the last stepping command.
    void Apply_Expecting(Test_Ecu& ecu, const std::string& before, std::initializer_list<std::pair<int, int>> changed)
    {
        ecu.Clear_Received();
        QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
        EXPECT_FALSE(Screen().Is_Loaded());
        // The caller has to take the image before the click. Starting from the whole image means
        // that a byte written without having been edited fails the comparison as well.
        std::string expected = before;
        for (const auto& [byte, value] : changed)
            expected[static_cast<size_t>(Config_Base + byte)] = static_cast<char>(value);
        const std::string image = ecu.Chip_Image(Ecu_Chip::Fuel);
        // Both sides pass through uint8_t so that a failure prints 0 to 255 and not a negative
        // char.
        for (size_t i = 0; i < image.size(); ++i)
            EXPECT_EQ(static_cast<int>(static_cast<uint8_t>(image[i])), static_cast<int>(static_cast<uint8_t>(expected[i])))
                << "address " << i;
        const std::string sent = ecu.Received();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 'J'), 1) << sent;
        // Without a stepping command find_last_of returns npos, the largest size_t, and the check
        // fails, so at least one step must have been sent before the "J".
        EXPECT_LT(sent.find_last_of("IDUB"), sent.find('J')) << sent;
        EXPECT_TRUE(script.Boxes().empty());
    }
};

} // namespace

TEST_F(Fuel_Ign_Lambda_Screen, FuelTabShowsItsItemsAndAppliesAListAndANumber)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    Screen().SSTab->setCurrentIndex(2);
    // The focus sits on a widget inside the list control, so the control is asked whether it
    // contains the focus, not whether it has it.
    EXPECT_TRUE(List("key_Inj_Multi")->isAncestorOf(QApplication::focusWidget()));
    Expect_Shown({{"key_Inj_Multi", "60uS"},
                  {"key_Ign_Factor", "4"},
                  {"key_Accel_Sens", "33.3%"},
                  {"key_Cold_Sens", "20 %"},
                  {"key_Cold_Debur", "5.8 ms."},
                  {"key_Alt_Cor", "39.2%"},
                  {"key_micro_fuel", " 1 Pulse"},
                  {"key_Accel_Hrpm", "100 ms"},
                  {"key_Accel_Lrpm", "8500 ms"}});
    EXPECT_EQ(::Setup.Ignition_Divide, 4);

    // The MAP sensor is the load input: the altitude correction takes no value keys.
    QTest::keyClick(Numeric("key_Alt_Cor"), Qt::Key_PageUp);
    EXPECT_EQ(Numeric("key_Alt_Cor")->var_Raw(), 100);
    // Right on the last item wraps to the first.
    QTest::keyClick(Numeric("key_Accel_Lrpm"), Qt::Key_Right);
    EXPECT_TRUE(List("key_Inj_Multi")->isAncestorOf(QApplication::focusWidget()));

    // The keys run opposite ways in the two kinds of editor: Page Down takes a list to its next
    // option, here raw 2 to 3, while on a number Page Up raises the raw value.
    QTest::keyClick(List("key_Inj_Multi")->List(), Qt::Key_PageDown);
    ASSERT_EQ(List("key_Inj_Multi")->var_Raw(), 3);
    QTest::keyClick(Numeric("key_Ign_Factor"), Qt::Key_PageUp);
    ASSERT_EQ(Numeric("key_Ign_Factor")->var_Raw(), 5);
    EXPECT_EQ(::Setup.Ignition_Divide, 5);
    // Start-up fuelling keeps the old unit until its own next change.
    EXPECT_EQ(Shown("key_Cold_Debur"), QStringLiteral("5.8 ms."));
    // Redraws from the unchanged raw 100 with the new unit: 100 * 0.029 * 3 is 8.7. As the raw
    // value is the same, Apply below does not write this byte.
    Numeric("key_Cold_Debur")->Reset();
    EXPECT_EQ(Shown("key_Cold_Debur"), QStringLiteral("8.7 ms."));

    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    Apply_Expecting(ecu, before, {{28, 3}, {1, 5}});
}

TEST_F(Fuel_Ign_Lambda_Screen, IgnitionTabShowsItsItemsAndSaysTheColdAdvanceIsNeverWritten)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu));
    Screen().SSTab->setCurrentIndex(3);
    EXPECT_TRUE(Numeric("key_Ign_Preset")->hasFocus());
    // Six cylinders: a retard step is 5/18 degree.
    Expect_Shown({{"key_Ign_Preset", "40°"},
                  {"key_Coil_Charge", "2.86 MS."},
                  {"key_Alt_Retard", "3.33°"},
                  {"key_Cold_Ign_Adv", "245°"},
                  {"key_Rot_Trail", "1°"}});
    EXPECT_EQ(::Setup.Trigger_Degrees, 40);
    EXPECT_FLOAT_EQ(::Setup.Coil_Charge_Ms, 2.86f);

    // Down to 2: a duty cycle, then back to a time.
    key_Cust* coil = Numeric("key_Coil_Charge");
    // Sets the raw value just above the duty range, so that one key press crosses the border
    // between 2, a duty cycle, and 3, a time of 3 / 35 = 0.09.
    coil->var_Raw(3);
    QTest::keyClick(coil, Qt::Key_PageDown);
    EXPECT_EQ(Shown("key_Coil_Charge"), QStringLiteral("50 %"));
    EXPECT_EQ(::Setup.Coil_Charge_Ms, 50);
    QTest::keyClick(coil, Qt::Key_PageUp);
    EXPECT_EQ(Shown("key_Coil_Charge"), QStringLiteral("0.09 MS."));
    EXPECT_FLOAT_EQ(::Setup.Coil_Charge_Ms, 0.09f);

    QTest::keyClick(Numeric("key_Cold_Ign_Adv"), Qt::Key_PageDown);
    EXPECT_EQ(Shown("key_Cold_Ign_Adv"), QStringLiteral("244°"));
    QTest::keyClick(Numeric("key_Rot_Trail"), Qt::Key_Right);
    EXPECT_TRUE(Numeric("key_Ign_Preset")->hasFocus());

    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    // Byte 17 is written from the Setup tab: the advance's edit has no way
    // out, and the user is told so before anything is sent.
    ecu.Clear_Received();
    QTest::mouseClick(Screen().com_Apply, Qt::LeftButton);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_TRUE(script.Boxes()[0].Text.contains(QStringLiteral("Cold Accel Mode (Ignition tab)")));
    // The refused Apply leaves the screen open with its edits, so the user can take the advance
    // back and apply again.
    EXPECT_TRUE(Screen().Is_Loaded());
    EXPECT_EQ(ecu.Received(), "");
    // Back to 245, the value it opened with, so that no edit without a way out remains. The noted
    // box is cleared because Apply_Expecting accepts none. Only the coil byte, left at 3, is then
    // written.
    QTest::keyClick(Numeric("key_Cold_Ign_Adv"), Qt::Key_PageUp);
    script.Clear();
    Apply_Expecting(ecu, before, {{2, 3}});
}

TEST_F(Fuel_Ign_Lambda_Screen, LambdaTypeReachesTheProgramAndApplyWritesTypeAndPreset)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu, 1, 60));
    Screen().SSTab->setCurrentIndex(4);
    Key_Desc* type = List("Key_Lamb_Type");
    key_Lambda* preset = Screen().Lambda(QStringLiteral("key_Lamb_Preset"));
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(type->isAncestorOf(QApplication::focusWidget()));
    // Six cylinders and unit 2: raw 100 gives 22600 / 6 = 3767 rpm, and the limit of 7 gives 7 *
    // 0.029 * 2 = 0.406.
    Expect_Shown({{"Key_Lamb_Type", "Standard +1v Narrow band Lambda"},
                  {"key_Lamb_Start_Rpm", "3767 RPM."},
                  {"key_Lamb_Stop_Load", "0.8"},
                  {"key_Lamb_Ramp", "12 ms."},
                  {"key_Lamb_ModMax", "0.406 MS."}});
    // The preset of 60 is beyond this type's table.
    EXPECT_EQ(preset->var_Raw(), 46);
    EXPECT_EQ(preset->Lambda_Type().Lambda_Last, 46);
    EXPECT_TRUE(preset->Enabled);
    EXPECT_EQ(Current_Lambda.Lambda_Index, 1);
    EXPECT_EQ(Afr_Last_Index(), 46);
    EXPECT_EQ(::Setup.Lambda_Start_Rpm, 3767);
    // Raw 6 shows 0.8 on the tab but is shared as 0.4, so the two checks are not interchangeable.
    EXPECT_FLOAT_EQ(::Setup.Lambda_Stop_Load, 0.4f);
    EXPECT_FLOAT_EQ(::Setup.Lambda_Mod_Limit_Ms, 0.406f);

    // No sensor: the program has no scale and the preset is passed over.
    QTest::keyClick(type->List(), Qt::Key_PageUp);
    EXPECT_EQ(type->var_txt(), QStringLiteral("Flat Shift active"));
    EXPECT_EQ(Current_Lambda.Lambda_Index, 0);
    EXPECT_EQ(Afr_Last_Index(), 0);
    EXPECT_FALSE(preset->Enabled);
    EXPECT_EQ(preset->Value_Label()->text(), QStringLiteral("Lambda Preset Disabled"));
    // With the preset disabled, Right follows the type's Next_Else and Left the start rpm's
    // Previous_Else; both jump over it.
    QTest::keyClick(type->List(), Qt::Key_Right);
    EXPECT_TRUE(Numeric("key_Lamb_Start_Rpm")->hasFocus());
    QTest::keyClick(Numeric("key_Lamb_Start_Rpm"), Qt::Key_Left);
    EXPECT_TRUE(type->isAncestorOf(QApplication::focusWidget()));

    // The Innovate sensor: its whole table, read from the far end.
    QTest::keyClick(type->List(), Qt::Key_PageDown);
    QTest::keyClick(type->List(), Qt::Key_PageDown);
    ASSERT_EQ(type->var_Raw(), 2);
    EXPECT_EQ(Afr_Last_Index(), 255);
    EXPECT_TRUE(preset->Enabled);
    QTest::keyClick(type->List(), Qt::Key_Right);
    EXPECT_TRUE(preset->Graph()->hasFocus());
    // Page Up takes the raw preset from the 46 it was cut to at opening down to 45, the other way
    // round from a key_Cust.
    QTest::keyClick(preset->Graph(), Qt::Key_PageUp);
    ASSERT_EQ(preset->var_Raw(), 45);

    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    Apply_Expecting(ecu, before, {{41, 2}, {7, 45}});
    // After Apply the chosen type stays in force once the screen has closed, unlike after the
    // cancel in the next test.
    EXPECT_EQ(Current_Lambda.Lambda_Index, 2);
}

TEST_F(Fuel_Ign_Lambda_Screen, CancelPutsTheLambdaTypeAndTheTabsSharedValuesBack)
{
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Open(ecu, 9)); // beyond the last type: the last one
    Screen().SSTab->setCurrentIndex(4);
    EXPECT_EQ(Shown("Key_Lamb_Type"), QStringLiteral("LSU4 +2v Wide band Lambda"));
    EXPECT_EQ(Current_Lambda.Lambda_Index, 5);
    // Copied after the screen has opened, since opening it already sets shared values from the
    // chip's bytes, and that is the state a cancel has to bring back.
    const Ecu_Setup opened = ::Setup;
    QTest::keyClick(List("Key_Lamb_Type")->List(), Qt::Key_PageUp);
    QTest::keyClick(Numeric("key_Lamb_ModMax"), Qt::Key_PageUp);
    Screen().SSTab->setCurrentIndex(3);
    QTest::keyClick(Numeric("key_Ign_Preset"), Qt::Key_PageUp);
    QTest::keyClick(Numeric("key_Coil_Charge"), Qt::Key_PageUp);
    // The edits reach the shared values at once, before any Apply, which is why closing with
    // Escape has something to undo.
    EXPECT_EQ(Current_Lambda.Lambda_Index, 4);
    EXPECT_NE(::Setup.Trigger_Degrees, opened.Trigger_Degrees);

    QTest::keyClick(Numeric("key_Coil_Charge"), Qt::Key_Escape);
    EXPECT_FALSE(Screen().Is_Loaded());
    EXPECT_EQ(Current_Lambda.Lambda_Index, 5);
    EXPECT_EQ(Afr_Last_Index(), 82);
    EXPECT_EQ(::Setup.Trigger_Degrees, opened.Trigger_Degrees);
    EXPECT_EQ(::Setup.Coil_Charge_Ms, opened.Coil_Charge_Ms);
    EXPECT_EQ(::Setup.Lambda_Mod_Limit_Ms, opened.Lambda_Mod_Limit_Ms);
    // Nothing reached the ECU.
    EXPECT_EQ(ecu.Received().find_first_of("IDUBJ"), std::string::npos) << ecu.Received();
}
