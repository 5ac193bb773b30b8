// One tick of the real panel per frame, chip by chip: what the rows, dials,
// gauges and the analog column show, and that the frame record is left alone.
#include <cstring>
#include <gtest/gtest.h>

#include "ecu/connection.h"
#include "ecu/setup_read.h"
#include "live_panel/panel_label.h"
#include "live_panel/panel_rows.h"
#include "live_panel/round_gauge.h"
#include "panel_fixture.h"

namespace {

// Built from the code point, so the degree sign doesn't depend on how the source file is encoded.
// Because it is a QString, "20" + Deg is a string join and not pointer arithmetic.
const QString Deg = QString(QChar(0x00B0));

// Row k: caption and value; an empty caption is not checked.
struct Row_Text {
    // Indexes both lbl_Disp (the captions) and Row_Value (the values), so one number names the
    // same row in both arrays. The tests use 0 to 11.
    int Row;
    const char* Caption;
    QString Value;
};

// Compares only the rows listed, so a test can leave out rows whose text it doesn't define. The
// checks are EXPECTs: one wrong row doesn't hide the others.
void Expect_Rows(const Live_Panel& panel, const std::vector<Row_Text>& rows)
{
    for (const Row_Text& r : rows) {
        // Looks at the first character, so "no caption check" is written as an empty string. A
        // null pointer here would be dereferenced.
        if (*r.Caption) {
            EXPECT_EQ(panel.lbl_Disp[static_cast<size_t>(r.Row)]->text(), QString::fromUtf8(r.Caption)) << "row " << r.Row;
        }
        EXPECT_EQ(panel.Row_Value[static_cast<size_t>(r.Row)]->text(), r.Value) << "row " << r.Row;
    }
}

// Each pair is a dial number and its angle in degrees, where 90 is straight up. The tolerance of
// 0.001 allows for expected angles written with three decimals, such as 47.647.
void Expect_Dials(const Live_Panel& panel, const std::vector<std::pair<int, double>>& needles)
{
    for (const auto& [n, angle] : needles)
        EXPECT_NEAR(panel.Dial_Angle(n), angle, 0.001) << "Dial_Ign_Angle(" << n << ")";
}

// A four-cylinder fuel chip at 2868 rpm.
Frame_Builder Fuel_Frame()
{
    // The period counts as hi x 255 + lo + 1, so 1 and 100 give 356, and 4084000 / 356 / 4
    // cylinders is 2868 rpm. The builder is returned by value, so a test can change single bytes
    // without touching the frame another test starts from.
    Frame_Builder f;
    f.Set_Chip_Code(Chip_Fuel)
        .Set_Page_Echo(2)
        .Set_Rpm_Period_Hi(1)
        .Set_Rpm_Period_Lo(100)
        .Set_Injection_Count(100)
        .Set_Accel_Count(50)
        .Set_Ignition_Raw(50)
        .Set_Gear_Or_Rate(3)
        .Set_Cursor_Cell(12)
        .Set_Map_Raw(100)
        .Set_Tps_Raw(128)
        .Set_Battery_Raw(196)
        .Set_Water_Temp_Raw(140)
        .Set_Air_Temp_Raw(180)
        .Set_Analog1_Raw(127)
        .Set_Analog2_Raw(4)
        .Set_Lambda_Raw(100)
        .Set_Inj_Multiplier(9);
    return f;
}

} // namespace

TEST_F(Panel_Test, FuelChipRowsDialsGaugesAndColumn)
{
    Tick(Fuel_Frame());
    Expect_Rows(*panel, {
                            {0, "Inj Time:", "2.9mS"},
                            {1, "Ign Angle:", "20" + Deg},
                            {2, "Accell Time:", "1.5mS"}, // 1.45 in single precision is a hair above
                            {3, "Inj Duty:", "14 %"},
                            {4, "Coil Duty:", "29 %"},
                            {5, "Rpm/Sec:", "750"},
                            {6, "Load Site:", "12"},
                            {7, "Chip Select:", "30"},
                            {8, "Cylinders:", "4"},
                            {9, "Inj Multi:", "29uS"},
                            {10, "Inj Divide:", "2"},
                            {11, "Ign Preset:", "40" + Deg},
                        });
    // lbl_M1 carries the 750 of the Rpm/Sec row. White with dark orange is its look below the
    // limit; the traction test covers the red one.
    EXPECT_EQ(panel->lbl_M1->Back_Color(), Row_Colour::White);
    EXPECT_EQ(panel->lbl_M1->Fore_Color(), Row_Colour::Dark_Orange);
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "FUEL CHIP MAP 2");
    // isVisibleTo asks whether the label would show if the graph did, so the answer holds even
    // when the window itself was never shown. isVisible would be false in that case whatever the
    // panel had done.
    EXPECT_FALSE(panel->lbl_Isp_Api->isVisibleTo(screen->Ignition_Graph));

    const QStringList column{"2000", "-2", "0", "26", "43", "12.1", "50", "106", "2868"};
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(screen->Analog[static_cast<size_t>(n)]->text(), column[n]) << "Analog(" << n << ")";
    EXPECT_EQ(screen->Label26[8]->text(), "RPM");
    EXPECT_EQ(screen->Label26[2]->text(), "POT F");
    EXPECT_EQ(screen->Label26[1]->text(), "POT I");

    // Gauges read the column: the air-fuel gauge is red (3100 inverted millivolts
    // above 124 x 20), the volts gauge reads 12.1 and stays light yellow.
    using namespace Gauge_Colour;
    // Gauge 2 is red because the inverted reading is (255 - 100) x 20 = 3100, against a limit of
    // 124 x 20 = 2480.
    const uint32_t colours[8] = {Grey, Grey, Red, Grey, Grey, Light_Yellow, Grey, Grey};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(panel->Gauge_Frame_Colour(k), colours[k]) << "gauge " << k;
    // The gauge sweeps 270 degrees from -45, with 11000 rpm at full scale: 2868 rpm stands at
    // about 25.4 degrees.
    EXPECT_NEAR(panel->Gauge_Angle(0), 2868 * 270.0 / 11000 - 45, 1e-9);
    // The same sweep over 20 volts: 12.1 x 270 / 20 - 45 = 118.35. It starts from the rounded 12.1
    // of the column.
    EXPECT_NEAR(panel->Gauge_Angle(5), 118.35, 1e-9);
    EXPECT_NEAR(panel->Gauge_Angle(7), -37.8, 1e-9); // 187.5 / 50 = 3.75 rounds to 4 steps

    EXPECT_EQ(panel->Label26[31]->text(), "Ignition Angle");
    // Dials 0 and 3 turn back from 90 by 270 / 255 per degree of ignition: 20 degrees gives about
    // 68.8 and the preset of 40 gives 47.647. Dial 1 is 2.9 ms x 9, and dial 2 is 1.45 ms x 22.5,
    // so it uses the time before rounding to 1.5. The duty dials take 1.8 degrees per percent.
    Expect_Dials(*panel, {{0, 90 - 270.0 / 255 * 20}, {3, 47.647}, {1, 26.1}, {2, 32.625}, {4, 14 * 1.8}, {5, 29 * 1.8}});
}

TEST_F(Panel_Test, FuelNeedleEndsStandWhereTheirAnglesPoint)
{
    // Ignition angle 0 (41 - 98 x 1.68 / 4 rounds to 0): the live needle straight
    // up; 10 ms of injection: dial 1 straight up.
    ::Setup.Inj_Ms_Per_Count = 0.1f;
    Frame_Builder f = Fuel_Frame();
    // 100 counts at 0.1 ms are 10 ms, and at 9 degrees per ms the needle stands at 90.
    f.Set_Ignition_Raw(98).Set_Injection_Count(100);
    Tick(f);
    EXPECT_EQ(panel->Disp_Ign->text(), "0" + Deg);
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(panel->Dial_Angle(n), 90, 1e-9);
        EXPECT_NEAR(panel->Dial_Needle_End(n).x(), panel->Dial_Needle_Start(n).x(), 0.01);
        // The scale's y runs downwards from the top edge, so a needle pointing straight up ends at
        // y = 0.
        EXPECT_NEAR(panel->Dial_Needle_End(n).y(), 0, 0.01);
    }

    // Coil duty 100 %: the right half's needle points right, to the dial's right edge.
    ::Setup.Coil_Charge_Ms = 100;
    Tick(f);
    // The duty stops at 100 percent although the charge time set here is far longer than a turn of
    // the engine: 100 x 1.8 = 180 degrees.
    EXPECT_NEAR(panel->Dial_Angle(5), 180, 1e-9);
    EXPECT_NEAR(panel->Dial_Needle_End(5).x(), panel->pic_Ign_Angle[3]->Scale_Width(), 0.05);

    // The gauge needle at about 5500 rpm points straight up from the centre.
    ::Setup.Cylinder_Count = 1;
    f.Set_Rpm_Period_Hi(2).Set_Rpm_Period_Lo(232); // 4084000 / 743 -> 5497 rpm
    Tick(f);
    const double w = panel->pic_Gauge[0]->Scale_Width();
    EXPECT_NEAR(panel->Pointer_Start(0).x(), w / 2 - 2.5, 1e-9);
    // 5497 rpm gives 89.93 degrees and not exactly 90, so the tip lies slightly off the middle.
    // The tolerance scales with the gauge's width to cover that.
    EXPECT_NEAR(panel->Pointer_End(0).x(), w / 2, w * 0.002);
    EXPECT_NEAR(panel->Pointer_End(0).y(), 0, 1);
}

TEST_F(Panel_Test, TheReflashWarningEscalatesOnPage0AndItsLastCell)
{
    struct Case {
        int page;
        int cursor;
        const char* warning;
    };
    ::Setup.Cylinder_Count = 15;
    // The four cases run on one panel, so each must replace the text of the one before. The last
    // shows that cell 63 matters only together with page 0: on page 70 the first warning returns.
    for (const Case& c : {Case{2, 12, "Reflash Sequence Activated, Set Cylinders"},
                          Case{0, 12, "Reflash Sequence 2 Warning Set Cyl "},
                          Case{0, 63, "Reflash Sequence 3 Last Warning Set Cyl"},
                          Case{70, 63, "Reflash Sequence Activated, Set Cylinders"}}) {
        Frame_Builder f = Fuel_Frame();
        f.Set_Page_Echo(static_cast<uint8_t>(c.page)).Set_Cursor_Cell(static_cast<uint8_t>(c.cursor));
        Tick(f);
        SCOPED_TRACE(testing::Message() << "page " << c.page << " cell " << c.cursor);
        EXPECT_EQ(panel->lbl_Isp_Api->text(), QString::fromLatin1(c.warning));
        EXPECT_TRUE(panel->lbl_Isp_Api->isVisibleTo(screen->Ignition_Graph));
        Expect_Rows(*panel, {{8, "Set Cyl:", "ISP On"}});
        EXPECT_EQ(panel->lbl_Disp[8]->Back_Color(), Row_Colour::Red);
    }
    // Back to four cylinders: the warning goes, the caption's red stays.
    ::Setup.Cylinder_Count = 4;
    Tick(Fuel_Frame());
    EXPECT_FALSE(panel->lbl_Isp_Api->isVisibleTo(screen->Ignition_Graph));
    Expect_Rows(*panel, {{8, "Cylinders:", "4"}});
    // The row's text is rewritten but its background isn't, so a caption that was once red remains
    // red after the count is valid again.
    EXPECT_EQ(panel->lbl_Disp[8]->Back_Color(), Row_Colour::Red);
}

TEST_F(Panel_Test, CylinderSettingsWithTheirOwnNamesAndTheRotaryEngine)
{
    // The settings 5 and 10 both stand for five cylinders and differ only in the word after the
    // number; 6 shows the plain form.
    for (const auto& [cylinders, text] : {std::pair{5, "5 Seq"}, std::pair{10, "5 Semi"}, std::pair{6, "6"}}) {
        ::Setup.Cylinder_Count = static_cast<uint8_t>(cylinders);
        Tick(Fuel_Frame());
        Expect_Rows(*panel, {{8, "Cylinders:", QString::fromLatin1(text)}});
    }

    // Rotary: 20 degrees lower; rows 8 and 11 keep their captions.
    ::Setup.Cylinder_Count = 4;
    ::Setup.Rotary_Engine = true;
    // A text the panel would not write itself, so that an overwritten caption can't go unnoticed.
    // In rotary mode the words "Trigger Preset:" go into the value of row 11 instead.
    panel->lbl_Disp[11]->setText(QStringLiteral("kept"));
    Frame_Builder f = Fuel_Frame();
    f.Set_Ignition_Raw(38); // 40 - 38 x 1.68 / 4 + 1 = 25.04 -> 25 degrees
    Tick(f);
    // The 20 degrees come off after rounding gives 25, leaving 5; the preset falls from 40 to 20
    // in the same way.
    Expect_Rows(*panel, {{1, "Ign Angle:", "5" + Deg}, {8, "Cylinders:", "Rotary"},
                         {11, "kept", "Trigger Preset: 20" + Deg}});
}

TEST_F(Panel_Test, TractionRowFollowsTheRpmRangeAndTurnsRedAboveItsLimit)
{
    struct Case {
        int rate;
        int cylinders;
        bool double_range;
        bool half_range;
        const char* text;
        bool red;
    };
    // The rate counts 1000 / cylinders rpm per second, doubled or halved by the range: 3 x 1000 /
    // 4 = 750. One count with eight cylinders at half range is 62.5 and shows as 62. The last two
    // cases stand on either side of the limit: 2500 is still white, 2750 is red.
    const Case cases[] = {
        {3, 4, false, false, "750", false}, {3, 4, true, false, "1500", false}, {3, 4, false, true, "375", false},
        {1, 8, false, true, "62", false},   {10, 4, false, false, "2500", false}, {11, 4, false, false, "2750", true},
    };
    for (const Case& c : cases) {
        ::Setup.Cylinder_Count = static_cast<uint8_t>(c.cylinders);
        ::Setup.Double_Rpm_Range = c.double_range;
        ::Setup.Half_Rpm_Range = c.half_range;
        Frame_Builder f = Fuel_Frame();
        f.Set_Gear_Or_Rate(static_cast<uint8_t>(c.rate));
        Tick(f);
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " cylinders " << c.cylinders);
        EXPECT_EQ(panel->lbl_M1->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(panel->lbl_M1->Back_Color(), c.red ? Row_Colour::Red : Row_Colour::White);
        EXPECT_EQ(panel->lbl_M1->Fore_Color(), c.red ? Row_Colour::Black : Row_Colour::Dark_Orange);
        // The label and the frame of gauge 7 must change colour together, so both are checked for
        // each case.
        EXPECT_EQ(panel->Gauge_Frame_Colour(7), c.red ? Gauge_Colour::Red : Gauge_Colour::Grey);
    }
}

TEST_F(Panel_Test, SingleChipVariantsAndAnUnknownChipCode)
{
    ::Setup.Dual_Map_Mode = 0;
    Frame_Builder f = Fuel_Frame();
    Tick(f.Set_Chip_Code(50));
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "RENU_V1 MAP 0");
    // The single-chip ECUs are fuel chips to the rows and the dials.
    Expect_Rows(*panel, {{0, "Inj Time:", "2.9mS"}, {3, "Inj Duty:", "14 %"}, {7, "Chip Select:", "50"}});
    Expect_Dials(*panel, {{0, 90 - 270.0 / 255 * 20}, {1, 26.1}, {5, 29 * 1.8}});
    EXPECT_EQ(panel->Label26[31]->text(), "Ignition Angle");
    Tick(f.Set_Chip_Code(60));
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "TAVI_V1 MAP 0");
    const double live_needle = panel->Dial_Angle(0);

    // Code 20 (the map-file dialogs' marker): the fuel rows are written, the
    // dials and the header stay as they were.
    f.Set_Chip_Code(20).Set_Ignition_Raw(10).Set_Injection_Count(50);
    // An ignition byte of 10 would mean about 37 degrees instead of 20, so a dial that did follow
    // this frame would differ from live_needle.
    Tick(f);
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "TAVI_V1 MAP 0");
    EXPECT_EQ(panel->Dial_Angle(0), live_needle);
    Expect_Rows(*panel, {{0, "Inj Time:", "1.5mS"}, {7, "Chip Select:", "20"}});
}

TEST_F(Panel_Test, AuxChipRowsAndDialsOutsideCamMode)
{
    // The chip family is held apart from the chip code in the frame: the code picks the rows, the
    // family steers the conversions. Both have to be set for an aux frame to read as one.
    Connection.Chip_Family = Chip_Aux; // the conversions give the raw bytes
    Frame_Builder f;
    f.Set_Chip_Code(Chip_Aux)
        .Set_Injection_Count(7)
        .Set_Ignition_Raw(33)
        .Set_Inj_Multiplier(0)
        .Set_Gear_Or_Rate(4)
        .Set_Switch_Inputs(5)
        .Set_Tps_Raw(255)
        .Set_Analog1_Raw(204)
        .Set_Analog2_Raw(100);
    Tick(f);
    Expect_Rows(*panel, {
                            {0, "Gear DwnH:", "7"},
                            {1, "Gear UpH:", "33"},
                            {2, "Accel Time:", " 2.00"}, // not written outside cam mode
                            {3, " :", "0"},
                            {4, " :", "0"},
                            {5, "Rpm/Sec:", "1000"},
                            {8, "Man Inputs:", "5"},
                            {9, "RPM (H):", "0"},
                            {10, "GEAR:", "4"},
                            {11, "  :", " 00"},
                        });
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "AUX CHIP");
    EXPECT_EQ(screen->Label26[2]->text(), "Fbw1/An1 Input");
    EXPECT_EQ(screen->Label26[1]->text(), "Box Temp");
    EXPECT_EQ(screen->Analog[1]->text(), "60");
    EXPECT_EQ(panel->Label26[31]->text(), " TPS & FBW % ");
    EXPECT_EQ(panel->Label26[32]->text(), " Gear Hex ");
    EXPECT_EQ(panel->Label26[73]->text(), " Analog1 % x10");
    // The dials' new captions stand whole, centred under the dial as before.
    for (const int index : {31, 32, 73}) {
        const QLabel* caption = panel->Label26[static_cast<size_t>(index)];
        // Measured with the label's own font, so the check holds whichever font the machine
        // supplies.
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text())) << index;
        EXPECT_NEAR(caption->geometry().center().x(), caption->parentWidget()->width() / 2, 1) << index;
    }
    // Byte 82 of 0 puts the gear needle straight up; dial 3 is not touched.
    Expect_Dials(*panel, {{0, 180}, {3, 144}, {1, 90}, {2, 180}, {4, 0}, {5, 0}});
}

TEST_F(Panel_Test, AuxChipInCamModeCountsAZeroCamUnitAsOneAndLeavesTheFrameByte)
{
    Connection.Chip_Family = Chip_Aux;
    ::Setup.Aux_Vvti_Mode = true;
    struct Case {
        int set_point_1; // byte 70
        const char* row_2;
        double needle_3;
    };
    // A set point is scaled by 180 / 255, so 255 gives 180 and 51 gives 36.
    for (const Case& c : {Case{255, "180", 180}, Case{51, "36", 36}}) {
        Frame_Builder f;
        f.Set_Chip_Code(Chip_Aux)
            .Set_Injection_Count(2)
            .Set_Ignition_Raw(1)
            .Set_Inj_Multiplier(0)
            .Set_Gear_Or_Rate(static_cast<uint8_t>(c.set_point_1))
            .Set_Switch_Inputs(51)
            .Set_Accel_Count(51);
        panel->lbl_Disp[8]->setText(QStringLiteral("before"));
        Tick(f);
        SCOPED_TRACE(c.set_point_1);
        // Only the divisor counts as one: 2 x 180 / 1 = 360 and 1 x 180 / 1 = 180 degrees. The
        // zero byte in the record must survive, since the panel reads the shared Live_Frame and
        // doesn't own it.
        EXPECT_EQ(Live_Frame.Inj_Multiplier, 0);
        Expect_Rows(*panel, {
                                {0, "Cam1 Deg:", "360"},
                                {1, "Cam2 Deg:", "180"},
                                {2, "CAM1 SetP:", QString::fromLatin1(c.row_2)},
                                {3, "CAM2 SetP:", "36"},
                                {4, " :", "0"},
                                {9, "RPM (H):", "0"},
                                {11, "  :", " 00"},
                            });
        EXPECT_EQ(panel->lbl_Disp[8]->text(), "before"); // rows 8 and 10 are not written in cam mode
        EXPECT_EQ(panel->Label26[31]->text(), " Cam1 Deg/Set:");
        EXPECT_EQ(panel->Label26[32]->text(), " Cam2 Deg:");
        EXPECT_EQ(panel->Label26[73]->text(), " Cam2 Set:");
        Expect_Dials(*panel, {{0, 360}, {3, c.needle_3}, {1, 180}, {2, 36}});
    }
}

TEST_F(Panel_Test, TrigChipRowsCountAZeroGapAsOneAndLeaveTheFrameByte)
{
    Connection.Chip_Family = Chip_Trig;
    struct Case {
        int gap; // byte 70
        const char* teeth;
    };
    // Gap Teeth is the injection count of 7 divided by the gap: 7 / 1 for a zero gap, 7 / 2 = 3.5,
    // and 7 / 4 = 1.75 shown as 1.8. Row 10 still shows the gap byte as received, zero included.
    for (const Case& c : {Case{0, "7"}, Case{2, "3.5"}, Case{4, "1.8"}}) {
        Frame_Builder f;
        f.Set_Chip_Code(Chip_Trig)
            .Set_Inj_Multiplier(9)
            .Set_Accel_Count(12)
            .Set_Analog2_Raw(3)
            .Set_Switch_Inputs(2)
            .Set_Gear_Or_Rate(static_cast<uint8_t>(c.gap))
            .Set_Injection_Count(7)
            .Set_Ignition_Raw(36);
        panel->lbl_Disp[8]->setText(QStringLiteral("before"));
        Tick(f);
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(Live_Frame.Gear_Or_Rate, c.gap);
        Expect_Rows(*panel, {
                                {0, "Gap Hex:", "7"},
                                {1, "Sync Teeth:", "36"},
                                {2, "Tdc Teeth Count", "12"},
                                {3, "Gap to Tdc Count", "3"},
                                {4, "Mopar Gap", "2"},
                                {9, "Check Hex:", "9"},
                                {10, "Trig Hex:", QString::number(c.gap)},
                                {11, "Gap Teeth:", QString::fromLatin1(c.teeth)},
                            });
        EXPECT_EQ(panel->lbl_Disp[8]->text(), "before");
    }
    EXPECT_EQ(panel->lbl_Panel_Header->text(), "TRIG CHIP");
    EXPECT_EQ(screen->Label26[8]->text(), "Trig Speed");
    EXPECT_EQ(panel->Label26[31]->text(), " Sync Count ");
    // The ignition needle's formula is reused with raw counts: 36 sync teeth on dial 0 and 12 on
    // dial 3.
    Expect_Dials(*panel, {{0, 90 - 270.0 / 255 * 36}, {3, 90 - 270.0 / 255 * 12}});
}

TEST_F(Panel_Test, ATickNeverWritesTheFrameRecordAndRepairsANoughtCylinderCount)
{
    struct Case {
        const char* name;
        Frame_Builder frame;
        bool vvti;
    };
    // Each frame holds a zero where its chip's rows would divide by it or show it, which is where
    // a repair might be written back into the record.
    Frame_Builder trig;
    trig.Set_Chip_Code(Chip_Trig).Set_Gear_Or_Rate(0).Set_Injection_Count(7);
    Frame_Builder aux;
    aux.Set_Chip_Code(Chip_Aux).Set_Inj_Multiplier(0).Set_Injection_Count(3);
    Frame_Builder fuel = Fuel_Frame();
    fuel.Set_Page_Echo(70).Set_Inj_Multiplier(0).Set_Gear_Or_Rate(0);
    // The fuel frame has to come last: Ignition_Divide is set to 0 again on each pass, and the
    // check after the loop sees only what the final tick left.
    for (const Case& c : {Case{"trig", trig, false}, Case{"aux cam", aux, true}, Case{"fuel", fuel, false}}) {
        ::Setup.Aux_Vvti_Mode = c.vvti;
        ::Setup.Cylinder_Count = 0;
        ::Setup.Ignition_Divide = 0;
        const Ecu_Frame before = c.frame.Frame();
        // The record is filled directly and compared with its copy byte for byte, so a change to a
        // field no row displays would show as well.
        Live_Frame = before;
        panel->Tick();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::memcmp(&Live_Frame, &before, sizeof before), 0);
        EXPECT_EQ(::Setup.Cylinder_Count, 1);
    }
    EXPECT_EQ(::Setup.Ignition_Divide, 1); // the duty conversion's own repair, on the fuel chip
}

TEST_F(Panel_Test, TheGaugeFrameShowsItsAlarmColourInItsPixels)
{
    ::Setup.Cylinder_Count = 1;
    Frame_Builder f = Fuel_Frame();
    // Composes the gauge picture afresh on each call, so the same point can be read after each
    // tick.
    const auto inside = [this] {
        const QImage image = panel->pic_Gauge[0]->Composed();
        // Below the centre cap, where neither needle nor text goes for a speed on the scale.
        return image.pixelColor(image.width() / 2, image.height() * 4 / 5);
    };
    Tick(f.Set_Rpm_Period_Hi(2).Set_Rpm_Period_Lo(56)); // 4084000 / 567 -> 7203 rpm
    EXPECT_EQ(screen->Analog[8]->text(), "7203");
    EXPECT_EQ(inside(), QColor(255, 0, 0));
    // Hi is still 2 from the tick before, so only the low byte moves: 4084000 / 568 gives 7190.
    // One count of the period is enough to cross the limit of 144 x 50 = 7200, and the frame must
    // turn grey again.
    Tick(f.Set_Rpm_Period_Lo(57)); // 7190 rpm: below the 7200 of Alarm_Limits(2) = 144
    EXPECT_EQ(screen->Analog[8]->text(), "7190");
    EXPECT_EQ(inside(), QColor(0xE0, 0xE0, 0xE0));
}
