// The setup read against Test_Ecu over a real pseudo-terminal: the commands
// on the wire, the values decoded, the repairs and the boxes the user sees.
#include <cstring>
#include <ostream>
#include <string>
#include <gtest/gtest.h>
#include <QApplication>

#include "core/debug_log.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "ecu/tables.h"
#include "map_screens/frm_tuner.h"
#include "shell/frm_main.h"
#include "support/debug_log_lines.h"
#include "support/serial_fixture.h"

namespace {

constexpr int Config_Address = 62 * 32;

class Setup_Read_Test : public Serial_Fixture {
protected:
    explicit Setup_Read_Test(Test_Ecu_Options options = {}) : Serial_Fixture(options) {}

    void SetUp() override
    {
        // A sound configuration: nothing to repair. Before the port opens:
        // every frame the program reads of these pages shows it.
        Config(Ecu_Chip::Fuel, 1, 1);
        Config(Ecu_Chip::Fuel, 47, 40);
        for (int k = 0; k < 8; ++k)
            Config(Ecu_Chip::Trig, 24 + k, static_cast<uint8_t>(50 + k));

        Serial_Fixture::SetUp();
        ::Setup = Ecu_Setup{};
        Current_Lambda = Lambda_Type{};
        Reset_Link_State();
        // As the scan leaves things when it reads the setup.
        Serial.Default_Wait = 30;
        Connection.Connection_State = State_Connected;
        Connection.Ecu_Variant_Name = Variant_Long_Frames;
        Connection.Comm_Busy = true;
        Connection.Tuner_Opened = true; // only the test of the tuning screen opens it
    }
    void TearDown() override
    {
        frm_Tuner::Instance().Unload();
        Serial_Fixture::TearDown();
        ::Setup = Ecu_Setup{};
        Current_Lambda = Lambda_Type{};
        Reset_Link_State();
        Window_Registry::Reset();
    }

    void Config(Ecu_Chip chip, int k, uint8_t value) { ecu.Set_Memory(chip, Config_Address + k, value); }
    uint8_t Config(Ecu_Chip chip, int k) const { return ecu.Memory(chip, Config_Address + k); }

    QStringList Box_Texts() const
    {
        QStringList texts;
        for (const Box_Request& box : script.Boxes())
            texts << box.Text;
        return texts;
    }
    // Values a read must leave alone when it decodes nothing.
    static void Set_Previous_Values()
    {
        ::Setup.Cylinder_Count = 6;
        ::Setup.Trigger_Degrees = 30;
        ::Setup.Ignition_Divide = 2;
        ::Setup.Max_Rpm = 7000;
        ::Setup.Load_Increment = 3;
        Current_Lambda = Get_Lambda_Type(4);
    }
    static void Expect_Previous_Values()
    {
        EXPECT_EQ(::Setup.Cylinder_Count, 6);
        EXPECT_EQ(::Setup.Trigger_Degrees, 30.0f);
        EXPECT_EQ(::Setup.Ignition_Divide, 2);
        EXPECT_EQ(::Setup.Max_Rpm, 7000.0f);
        EXPECT_EQ(::Setup.Load_Increment, 3);
        EXPECT_EQ(Current_Lambda.Lambda_Index, 4);
    }

};

Test_Ecu_Options On_Fuel_Page(int page)
{
    Test_Ecu_Options options;
    options.Start_Page = page;
    return options;
}

Test_Ecu_Options Single_Chip(int code)
{
    Test_Ecu_Options options;
    options.Kind = Ecu_Kind::Single_Chip;
    options.Single_Chip_Code = code;
    return options;
}

class Single_Chip_Setup : public Setup_Read_Test, public ::testing::WithParamInterface<int> {
protected:
    Single_Chip_Setup() : Setup_Read_Test(Single_Chip(GetParam())) {}
};

class Single_Chip_50 : public Setup_Read_Test {
protected:
    Single_Chip_50() : Setup_Read_Test(Single_Chip(Chip_Single_A)) {}
};

} // namespace

// The ECU on a page of its fuel chip from its first frame on.
class Setup_Read_On_Page_5 : public Setup_Read_Test {
protected:
    Setup_Read_On_Page_5() : Setup_Read_Test(On_Fuel_Page(5)) {}
};

TEST_F(Setup_Read_On_Page_5, ReadsTheAlarmsFromTheTrigChipAndTheConfigurationFromTheFuelChip)
{
    Load_ECU_Setup();
    EXPECT_EQ(Wire(5), "XCYCC");
    EXPECT_EQ(::Setup.Alarm_Limits, (std::array<int32_t, 8>{50, 51, 52, 53, 54, 55, 56, 57}));
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_FALSE(::Setup.Setup_Repaired);
    // The ECU is left on the fuel chip's configuration page.
    EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Fuel);
    EXPECT_EQ(ecu.Page(), 62);
}

// The ECU carries commands out later than the shortest settle time, and no
// round trip was measured on the line yet, as at a connection; it stands on a
// page of its fuel chip, or already on the fuel chip's configuration page,
// where a "C" judged without its chip command would show at once. Where it
// moved there in frames the program had not read yet (from page 0), those
// frames overtake the first chip command, which goes again.
struct Late_Setup_Case {
    int Lag_Ms;
    int Page;
    bool Moved_Unread;
    const char* Wire;
};
void PrintTo(const Late_Setup_Case& c, std::ostream* out)
{
    *out << c.Lag_Ms << " ms late, page " << c.Page << (c.Moved_Unread ? ", moved in unread frames" : "");
}

class Late_Setup_Read : public Setup_Read_Test, public ::testing::WithParamInterface<Late_Setup_Case> {
protected:
    Late_Setup_Read() : Setup_Read_Test(On_Fuel_Page(GetParam().Moved_Unread ? 0 : GetParam().Page))
    {
        Config(Ecu_Chip::Fuel, 0, 13); // before the port opens
    }
};

TEST_P(Late_Setup_Read, ReadsTheAlarmsAndTheConfigurationOnALineNotMeasuredYet)
{
    const Late_Setup_Case& c = GetParam();
    if (c.Moved_Unread) {
        ASSERT_TRUE(ecu.Wait_For_Frames(5, 3000));
        ecu.Select_Page(c.Page);
    }
    ASSERT_TRUE(ecu.Wait_For_Frames(3, 3000));
    ASSERT_EQ(Link_Model().Round_Trip_Ms(), 0);
    ecu.Set_Lag_Ms(c.Lag_Ms);
    Load_ECU_Setup();
    EXPECT_EQ(Wire(strlen(c.Wire)), c.Wire);
    EXPECT_EQ(::Setup.Alarm_Limits, (std::array<int32_t, 8>{50, 51, 52, 53, 54, 55, 56, 57}));
    EXPECT_EQ(::Setup.Cylinder_Count, 8);
    EXPECT_FALSE(::Setup.Setup_Repaired);
    EXPECT_TRUE(script.Boxes().empty()) << Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lagging, Late_Setup_Read,
                         ::testing::Values(Late_Setup_Case{1200, 5, false, "XCYCC"}, Late_Setup_Case{1200, 62, false, "XCYCC"},
                                           Late_Setup_Case{1500, 5, false, "XCYCC"}, Late_Setup_Case{1500, 62, false, "XCYCC"},
                                           Late_Setup_Case{1500, 5, true, "XXCYCC"}, Late_Setup_Case{1500, 62, true, "XXCYCC"}),
                         [](const ::testing::TestParamInfo<Late_Setup_Case>& info) {
                             return std::to_string(info.param.Lag_Ms) + "ms_page" + std::to_string(info.param.Page)
                                    + (info.param.Moved_Unread ? "_moved_unread" : "");
                         });

TEST_F(Setup_Read_Test, DecodesTheConfiguration)
{
    Config(Ecu_Chip::Fuel, 0, 9);    // rotary
    Config(Ecu_Chip::Fuel, 2, 70);   // coil charge
    Config(Ecu_Chip::Fuel, 3, 2);
    Config(Ecu_Chip::Fuel, 4, 180);  // maximum RPM
    Config(Ecu_Chip::Fuel, 6, 14);
    Config(Ecu_Chip::Fuel, 8, 3);
    Config(Ecu_Chip::Fuel, 12, 99);
    Config(Ecu_Chip::Fuel, 13, 0);   // load increment: 0 is read as 1
    Config(Ecu_Chip::Fuel, 17, 2);
    Config(Ecu_Chip::Fuel, 20, 100); // lambda modification limit
    Config(Ecu_Chip::Fuel, 21, 64);  // lambda stop load
    Config(Ecu_Chip::Fuel, 22, 50);  // lambda start RPM
    Config(Ecu_Chip::Fuel, 33, 100); // launch retard time
    Config(Ecu_Chip::Fuel, 37, 5);
    Config(Ecu_Chip::Fuel, 38, 1);
    Config(Ecu_Chip::Fuel, 40, 3);
    Config(Ecu_Chip::Fuel, 42, 2);
    ecu.Set_Live_Byte(Frame_Byte::Inj_Multiplier, 100);
    Load_ECU_Setup();

    EXPECT_EQ(::Setup.Cylinder_Count, 4);
    EXPECT_TRUE(::Setup.Rotary_Engine);
    EXPECT_EQ(::Setup.Ignition_Divide, 1);
    EXPECT_EQ(::Setup.Coil_Charge_Ms, 2.0f);
    EXPECT_EQ(::Setup.Engine_Setup, 2);
    EXPECT_EQ(::Setup.Max_Rpm, 10400.0f); // 100 x Round(10200 / 98)
    EXPECT_EQ(::Setup.Lambda_Preset, 14.0f);
    EXPECT_EQ(::Setup.Primary_Input, 3);
    EXPECT_EQ(::Setup.Pot_Setting, 99.0f);
    EXPECT_EQ(::Setup.Load_Increment, 1);
    EXPECT_EQ(::Setup.Cold_Accel_Mode, 2);
    EXPECT_FLOAT_EQ(::Setup.Lambda_Mod_Limit_Ms, 2.8f);
    EXPECT_FLOAT_EQ(::Setup.Lambda_Stop_Load, 32.0f / 255.0f * 8.0f);
    EXPECT_EQ(::Setup.Lambda_Start_Rpm, 2400.0f); // 100 x Round(2400 / 98)
    EXPECT_EQ(::Setup.Launch_Retard_Time.Hour, 0);
    EXPECT_EQ(::Setup.Launch_Retard_Time.Minute, 0);
    EXPECT_EQ(::Setup.Launch_Retard_Time.Second, 4); // t = 4.71
    EXPECT_EQ(::Setup.Launch_Retard_Time.Milliseconds, 710);
    EXPECT_EQ(::Setup.Gpo1_Mode, 5);
    EXPECT_EQ(::Setup.Dual_Map_Mode, 1);
    EXPECT_TRUE(::Setup.Map_Sensor_High_Range);
    EXPECT_TRUE(::Setup.Double_Rpm_Range);
    EXPECT_FALSE(::Setup.Half_Rpm_Range);
    EXPECT_EQ(::Setup.Trigger_Degrees, 40.0f);
    EXPECT_FLOAT_EQ(::Setup.Inj_Ms_Per_Count, 2.9f);
    EXPECT_FLOAT_EQ(::Setup.Inj_Full_Scale_Ms, 2.9f * 255);
    // The load increment as read, an empty line, byte 21.
    const QStringList log = Debug_Log_Lines();
    ASSERT_GE(log.size(), 3);
    EXPECT_TRUE(log.last().endsWith(QStringLiteral(" - 64")));
    EXPECT_TRUE(log.mid(log.size() - 4).contains(QString()));
    EXPECT_TRUE(log[log.size() - 3].endsWith(QStringLiteral(" - 0")) || log[log.size() - 4].endsWith(QStringLiteral(" - 0")));

    // Later reads: 7 after 9 keeps the rotary flag, a Gpo1 mode above 8 is
    // not taken, 3 halves the RPM range.
    Config(Ecu_Chip::Fuel, 0, 7);
    Config(Ecu_Chip::Fuel, 37, 9);
    Config(Ecu_Chip::Fuel, 42, 3);
    Config(Ecu_Chip::Fuel, 13, 4);
    Load_ECU_Setup();
    EXPECT_EQ(::Setup.Cylinder_Count, 4);
    EXPECT_TRUE(::Setup.Rotary_Engine);
    EXPECT_EQ(::Setup.Gpo1_Mode, 5);
    EXPECT_FALSE(::Setup.Double_Rpm_Range);
    EXPECT_TRUE(::Setup.Half_Rpm_Range);
    EXPECT_FLOAT_EQ(::Setup.Lambda_Stop_Load, 32.0f / (255.0f / 4.0f) * 8.0f);

    Config(Ecu_Chip::Fuel, 0, 6);
    Load_ECU_Setup();
    EXPECT_EQ(::Setup.Cylinder_Count, 6);
    EXPECT_FALSE(::Setup.Rotary_Engine);

    Config(Ecu_Chip::Fuel, 0, 5);
    Config(Ecu_Chip::Fuel, 3, 4);
    Load_ECU_Setup();
    EXPECT_EQ(::Setup.Cylinder_Count, 10);
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Setup_Read_Test, TakesTheLambdaTypeByte41NamesAndNoneForAValueNoTypeHas)
{
    const struct {
        uint8_t Byte;
        int32_t Index;
    } cases[] = {{3, 3}, {0, 0}, {5, 5}, {6, 0}, {1, 1}, {255, 0}, {2, 2}};
    for (const auto& c : cases) {
        Config(Ecu_Chip::Fuel, 41, c.Byte);
        Load_ECU_Setup();
        EXPECT_EQ(Current_Lambda.Lambda_Index, c.Index) << int(c.Byte);
        EXPECT_EQ(Current_Lambda.Lambda_Afr, Get_Lambda_Type(c.Index).Lambda_Afr) << int(c.Byte);
    }
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Setup_Read_Test, WritesBackZeroTriggerDegreesAndIgnitionDivide)
{
    Config(Ecu_Chip::Fuel, 47, 0);
    Config(Ecu_Chip::Fuel, 1, 0);
    Load_ECU_Setup();

    const std::string expected = "XCYCC" + Byte(47) + "UUUUU" + Byte(1) + "I";
    EXPECT_EQ(Wire(expected.size()), expected);
    EXPECT_EQ(Config(Ecu_Chip::Fuel, 47), 40);
    EXPECT_EQ(Config(Ecu_Chip::Fuel, 1), 1);
    EXPECT_EQ(::Setup.Trigger_Degrees, 40.0f);
    EXPECT_EQ(::Setup.Ignition_Divide, 1);
    EXPECT_TRUE(::Setup.Setup_Repaired);
    EXPECT_EQ(::Setup.Repaired_Settings_Text, QStringLiteral("- Trigger degrees\n- Ignition Divide\n"));
    ASSERT_EQ(script.Boxes().size(), 1u);
    // The box names what it repaired.
    EXPECT_EQ(script.Boxes()[0].Text.toStdString(), "Boot Error \nThe ECU's setup held 0 for:\n"
                                                    "- Trigger degrees (written back as 40)\n"
                                                    "- Ignition Divide (written back as 1)");
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Information);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ostrevane"));

    // A later read names only its own repair.
    script.Clear();
    Config(Ecu_Chip::Fuel, 1, 0);
    Load_ECU_Setup();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text.toStdString(),
              "Boot Error \nThe ECU's setup held 0 for:\n- Ignition Divide (written back as 1)");
}

TEST_F(Setup_Read_Test, OtherDevicesGetNoRepairCommands)
{
    Config(Ecu_Chip::Fuel, 47, 0);
    Config(Ecu_Chip::Fuel, 1, 0);
    for (const QString& variant : {Variant_Short_Frames, Variant_Unknown}) {
        ecu.Clear_Received();
        Connection.Ecu_Variant_Name = variant;
        ::Setup.Trigger_Degrees = 0;
        ::Setup.Ignition_Divide = 0;
        Load_ECU_Setup();
        ecu.Wait_For_Frames(3, 2000);
        EXPECT_EQ(ecu.Received(), "XCYCC") << variant.toStdString();
        // Repaired in memory only.
        EXPECT_EQ(::Setup.Trigger_Degrees, 40.0f);
        EXPECT_EQ(::Setup.Ignition_Divide, 1);
        EXPECT_FALSE(::Setup.Setup_Repaired);
    }
    EXPECT_EQ(Config(Ecu_Chip::Fuel, 47), 0);
    EXPECT_EQ(Config(Ecu_Chip::Fuel, 1), 0);
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_P(Single_Chip_Setup, SkipsTheChipSwitchesAndUsesTheDefaultAlarms)
{
    Config(Ecu_Chip::Fuel, 0, 11);
    ::Setup.Alarm_Limits.fill(1);
    Load_ECU_Setup();
    ecu.Wait_For_Frames(3, 2000);
    EXPECT_EQ(ecu.Received(), "C");
    EXPECT_EQ(::Setup.Alarm_Limits, Default_Alarm_Limits);
    EXPECT_EQ(::Setup.Cylinder_Count, 6);
    EXPECT_TRUE(script.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, Single_Chip_Setup, ::testing::Values(Chip_Single_A, Chip_Single_B));

TEST_F(Single_Chip_50, AConfigurationPageNeverShownIsNeitherDecodedNorRepaired)
{
    // The page shown instead is all zeros: decoded, it would be "repaired".
    ecu.Ignore_Command('C');
    Set_Previous_Values();
    Load_ECU_Setup();

    EXPECT_EQ(Wire(2), "CC");
    EXPECT_EQ(Box_Texts(), (QStringList{QStringLiteral("Unable to Load Map, Comm Error, Loading Next Step"),
                                        QStringLiteral("Press (B) to Load Boot Program")}));
    EXPECT_EQ(script.Boxes()[1].Icon, Box_Icon::Critical);
    Expect_Previous_Values();
    EXPECT_FALSE(::Setup.Setup_Repaired);
    ecu.Wait_For_Frames(3, 2000);
    EXPECT_EQ(ecu.Received(), "CC");
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 47), 0);
}

TEST_F(Setup_Read_Test, AMissingTrigChipGivesTheDefaultAlarms)
{
    ecu.Ignore_Command('X');
    Config(Ecu_Chip::Fuel, 0, 13);
    Load_ECU_Setup();
    EXPECT_EQ(Wire(5), "XCYCC");
    EXPECT_EQ(::Setup.Alarm_Limits, Default_Alarm_Limits);
    EXPECT_EQ(Box_Texts(), QStringList{QStringLiteral("No Alarm Values Found, Load Defaults")});
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    EXPECT_EQ(::Setup.Cylinder_Count, 8); // the configuration is still read
}

TEST_F(Setup_Read_Test, AMissingFuelChipLeavesTheEcuOnTheAuxChip)
{
    ecu.Ignore_Command('Y');
    Set_Previous_Values();
    Load_ECU_Setup();
    EXPECT_EQ(Wire(5), "XCYCW");
    EXPECT_EQ(Box_Texts(), QStringList{QStringLiteral("No FI Chip Found, Loading Aux")});
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    Expect_Previous_Values();
    ecu.Wait_For_Frames(2, 2000);
    EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Aux);
}

TEST_F(Setup_Read_Test, OpensTheTuningScreenOncePerIdentification)
{
    Serial.Default_Wait = 0;
    Connection.Tuner_Opened = false;
    Set_Status_Text(QStringLiteral("Reading"), 2, 0);
    frm_Main::Instance().Calculate_Timing();
    EXPECT_EQ(Serial.Default_Wait, 30);
    EXPECT_EQ(Serial.Repeat_Wait, 2);
    EXPECT_EQ(Status_Text(2), QStringLiteral("  ")); // panel 2 cleared
    frm_Tuner& tuner = frm_Tuner::Instance();
    EXPECT_TRUE(Connection.Tuner_Opened);
    EXPECT_TRUE(tuner.Is_Loaded());
    EXPECT_FALSE(tuner.isHidden());
    EXPECT_EQ(Count_Links(), 0); // the "Start" link was handled and released

    // A later read in the same connection leaves it closed.
    tuner.Unload();
    Load_ECU_Setup();
    EXPECT_FALSE(tuner.Is_Loaded());
    // The tuning screen's first activation showed page 0 and cell 0 in between.
    EXPECT_EQ(Wire(12), std::string("XCYCCa\0XCYCC", 12));
}

TEST_F(Setup_Read_Test, TheNextOpeningActivatesTheTuningScreenAfterTheMainWindowShowedAgain)
{
    // Showing the main window again re-activates the closed screen's hidden
    // frame; the next opening must still run its first activation.
    frm_Main& main_window = frm_Main::Instance();
    const auto show_main = [&main_window] {
        main_window.show();
        QApplication::setActiveWindow(&main_window);
        QApplication::processEvents();
    };
    show_main();
    frm_Tuner& tuner = frm_Tuner::Instance();
    tuner.Show_Window();
    tuner.Unload();
    main_window.hide();
    show_main();
    main_window.hide();
    QApplication::processEvents();
    ecu.Wait_For_Frames(3, 2000);
    ecu.Clear_Received();

    Connection.Tuner_Opened = false;
    main_window.Read_ECU_Setup();
    EXPECT_TRUE(tuner.Is_Loaded());
    EXPECT_EQ(Wire(7), std::string("XCYCCa\0", 7));
}

TEST_F(Setup_Read_Test, ReloadReadsOnlyWhileConnected)
{
    Connection.Connection_State = State_Lost;
    Reload_ECU_Setup();
    Connection.Connection_State = State_Connected;
    ecu.Wait_For_Frames(3, 2000);
    EXPECT_EQ(ecu.Received(), "");
    Reload_ECU_Setup();
    EXPECT_EQ(Wire(5), "XCYCC");
}
