// The tuning screen's text view of the configuration page: the item texts of
// the three chips on plain bytes, then the running screen on Test_Ecu with
// its cursor highlight and the shared flags the view keeps.
#include <array>
#include <gtest/gtest.h>

#include "configuration/config_text_view_items.h"
#include "map_screens/tuner_fixture.h"
#include "platform/vb_color.h"

namespace {

using Page = std::array<uint8_t, 64>;

// A page with the given bytes set, every other byte 0.
Page Page_With(std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    // The braces zero the page first. Positions must be 0 to 63, as the indexing below does no
    // range check.
    Page page{};
    for (const auto& [at, value] : bytes)
        page[static_cast<size_t>(at)] = value;
    return page;
}

QString Deg(const char* text) { return QString::fromUtf8(text); }

} // namespace

TEST(Config_Text_View_Items, TrigTexts)
{
    // The scaled items are pinned at their ends and at a point between. Item 25 runs from 10 to 20
    // over the byte: 51 gives 10 + 51 * 10 / 255 = 12. Item 26 counts 50 a step, so 160 is 8000.
    // Item 29 is centred on 100, so 50 gives -0.5. Listed items answer "Invalid" and the number
    // for a byte without a name.
    const struct {
        int Item;
        uint8_t Value;
        const char* Text;
    } cases[] = {
        {0, 7, "7"},          {2, 0, "0"},       {2, 1, "Trigger"}, {2, 3, "InvTDC + Trigger"},
        {2, 7, "Invalid 7"},  {3, 0, "Trigger Per Event"},          {3, 9, "Nissan RB25/6"},
        {3, 10, "Invalid 10"}, {3, 255, "Invalid 255"},             {19, 200, "200"}, {24, 3, "3"},
        {25, 51, "12"},       {25, 0, "10"},     {25, 255, "20"},   {26, 160, "8000"},
        {26, 255, "12750"},   {27, 5, "2.5"},    {28, 125, "12.5"}, {29, 50, "-0.5"},
        {29, 0, "-1"},        {29, 100, "0"},    {30, 255, "127.5"}, {31, 1, "0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.Item << " value " << int(c.Value));
        const Page page = Page_With({{c.Item, c.Value}});
        EXPECT_EQ(Trig_View_Text(c.Item, page), QString::fromUtf8(c.Text));
    }
    EXPECT_EQ(Trig_View_Caption(0), "Trig Cyl:");
    // An item without a name still gets the colon.
    EXPECT_EQ(Trig_View_Caption(22), ":");
    EXPECT_EQ(Trig_View_Caption(31), "Temp Alarm:");
}

TEST(Config_Text_View_Items, FuelTexts)
{
    // The base case is chip 30 with four cylinders and the normal range. Each variant below copies
    // it and changes one field, so a different text for the same bytes can only come from that
    // field.
    constexpr Fuel_View_Context four{30, 10, 4, false, false};
    Fuel_View_Context doubled = four;
    doubled.Double_Range = true;
    Fuel_View_Context halved = four;
    halved.Half_Range = true;
    Fuel_View_Context no_cylinders = four;
    no_cylinders.Cylinders = 0;
    Fuel_View_Context single_a = four;
    single_a.Chip_Code = 50;
    Fuel_View_Context single_b = four;
    single_b.Chip_Code = 60;

    // The RPM rows fit 62.5 a step less 600 for four cylinders: 160 gives 10000 - 600 = 9400, and
    // byte 0 gives -600, which is shown as it is and not held at 0. The range then doubles it to
    // 18800 or halves it to 4700. The AFR falls as the byte rises: 51 gives 20 - 51 * 10 / 255 =
    // 18.
    const struct {
        int Item;
        // A whole page and not one byte, because some items are read through others: item 10 needs
        // the mode in byte 3, item 16 the choice in byte 8, and item 46 byte 45. With byte 45 at
        // 3, item 46 depends on byte 44 too, giving Kpa for 0 and the bare number for 2.
        Page Bytes;
        // The same byte can mean different things by chip: byte 0 at 7 is "4 Cyl Seq" on chip 50
        // but "7 Cyl" on chip 60, and byte 12 at 2 is a named setting on chip 30 but invalid on
        // chip 50.
        Fuel_View_Context Context;
        // Compared exactly, spaces included: " Double" starts with one and "12 sec " ends with
        // one.
        QString Text;
    } cases[] = {
        {4, Page_With({{4, 160}}), four, "9400 Rpm"},
        {4, Page_With({{4, 160}}), doubled, "18800 Rpm"},
        {35, Page_With({{35, 160}}), halved, "4700 Rpm"},
        {4, Page_With({{4, 0}}), four, "-600 Rpm"},
        {22, Page_With({{22, 160}}), no_cylinders, "160"}, // no RPM without a cylinder count
        {17, Page_With({{17, 16}}), four, "4000 Rpm/Sec"},
        {17, Page_With({{17, 16}}), doubled, "8000 Rpm/Sec"},
        {17, Page_With({{17, 16}}), no_cylinders, "16"},
        {0, Page_With({{0, 13}}), four, "8 Cyl Seq"},
        {0, Page_With({{0, 6}}), four, "6 Cyl"},
        {0, Page_With({{0, 7}}), single_a, "4 Cyl Seq"},
        {0, Page_With({{0, 7}}), single_b, "7 Cyl"},
        {0, Page_With({{0, 9}}), single_b, "Rotary"},
        {2, Page_With({{2, 50}}), four, "1.5 mS"},
        {3, Page_With({{3, 3}}), four, "Batch,SC"},
        {3, Page_With({{3, 4}}), four, "Invalid 4"},
        {3, Page_With({{3, 0}}), single_a, "Invalid 0"},
        {3, Page_With({{3, 7}}), single_a, "12-1 M Coil"},
        {3, Page_With({{3, 5}}), single_b, "MODE 5"},
        {7, Page_With({{7, 0}}), four, "20 AFR"},
        {7, Page_With({{7, 255}}), four, "10 AFR"},
        {7, Page_With({{7, 51}}), four, "18 AFR"},
        {8, Page_With({{8, 6}}), four, "TPS-M MAP-S"},
        {9, Page_With({{9, 3}}), four, "Invalid 3"},
        {10, Page_With({{3, 6}, {10, 10}}), single_a, "15"},
        {10, Page_With({{3, 4}, {10, 10}}), single_a, "18"},
        {10, Page_With({{3, 1}, {10, 10}}), single_a, "Not Used 10"},
        {10, Page_With({{3, 6}, {10, 10}}), four, "Not Used 10"},
        {12, Page_With({{12, 2}}), four, "FBW Fail En"},
        {12, Page_With({{12, 2}}), single_a, "Invalid 2"},
        {14, Page_With({{14, 255}}), four, "60 Hz"},
        {14, Page_With({{14, 0}}), four, "998 Hz"},
        {15, Page_With({{15, 128}}), four, "50 %"},
        {16, Page_With({{8, 2}, {16, 255}}), four, "100 %"},
        {16, Page_With({{8, 1}, {16, 100}}), four, "30 mS"},
        {23, Page_With({{23, 2}}), four, "Rising"},
        {23, Page_With({{23, 0}}), four, "Invalid 0"},
        {24, Page_With({{24, 3}}), four, "100 mS"},
        {26, Page_With({{26, 0}}), four, Deg("103 °c")},
        {27, Page_With({{27, 240}}), four, Deg("0 °c")},
        {31, Page_With({{31, 5}}), four, "V1.05"},
        {31, Page_With({{31, 32}}), four, "Quenta V1.1"},
        {31, Page_With({{31, 30}}), four, "30"},
        {31, Page_With({{31, 45}}), four, "Invalid 45"},
        {33, Page_With({{33, 1}}), four, "Ign Pot RPM"},
        {33, Page_With({{33, 255}}), four, "12 sec "},
        {34, Page_With({{34, 11}}), four, "Invalid 11"},
        {37, Page_With({{37, 10}}), four, "Merc 722.6 Shift Press "},
        {37, Page_With({{37, 12}}), four, "Invalid 12"},
        {38, Page_With({{38, 2}}), four, "En Map 2"},
        {38, Page_With({{38, 0}}), four, "Dis Dual 0"},
        {39, Page_With({{39, 4}}), four, Deg("1.3°")},
        {40, Page_With({{40, 0}}), four, "Invalid 0"},
        {40, Page_With({{40, 5}}), four, "4.5 Bar Opt"},
        {41, Page_With({{41, 6}}), four, "Invalid 6"},
        {42, Page_With({{42, 2}}), four, " Double"},
        {42, Page_With({{42, 0}}), four, "Invalid 0"},
        {44, Page_With({{44, 1}}), four, "Anti Lag TPS"},
        {44, Page_With({{44, 30}}), four, Deg("10°")},
        {45, Page_With({{45, 4}}), four, Deg("Anti Lag 1°")},
        {46, Page_With({{45, 1}, {46, 100}}), four, "105.9 Kpa"},
        {46, Page_With({{45, 2}, {46, 255}}), four, "100 %"},
        {46, Page_With({{45, 3}, {44, 0}, {46, 100}}), four, "105.9 Kpa"},
        {46, Page_With({{45, 3}, {44, 2}, {46, 100}}), four, "100"},
        {46, Page_With({{45, 0}, {46, 100}}), four, "100"},
        {47, Page_With({{47, 10}}), four, Deg("10° BTDC")},
    };
    for (const auto& c : cases) {
        // Names the item's own byte only. For items read through other bytes, look up the row to
        // see the rest of the page.
        SCOPED_TRACE(testing::Message() << "item " << c.Item << " value " << int(c.Bytes[static_cast<size_t>(c.Item)])
                                        << " chip " << c.Context.Chip_Code);
        EXPECT_EQ(Fuel_View_Text(c.Item, c.Bytes, c.Context), c.Text);
    }

    EXPECT_EQ(Fuel_View_Caption(30), "GPO3 Rpm On:");
    EXPECT_EQ(Fuel_View_Caption(42), " RPM Range:");
    // Caption 30 can change while the screen runs, so it has a function of its own. For chip 30 a
    // second argument of 2 gives the fail caption and 0 the GPO one, spelled "Gpo3" here and
    // "GPO3" in the fixed list. Chip 50 gets no value at all.
    EXPECT_EQ(Fuel_View_Caption_30(30, 2), "FBW Fail Rpm:");
    EXPECT_EQ(Fuel_View_Caption_30(30, 0), "Gpo3 Rpm On:");
    EXPECT_FALSE(Fuel_View_Caption_30(50, 2).has_value());

    // Only byte 42 is set on the page, so the flags can come from nowhere else. 2 raises the
    // double flag, 3 the half flag, and 0 and 1 raise neither.
    const auto flags = [](uint8_t range) { return Fuel_View_Range_Flags(Page_With({{42, range}})); };
    EXPECT_TRUE(flags(2).Double_Range);
    EXPECT_FALSE(flags(2).Half_Range);
    EXPECT_TRUE(flags(3).Half_Range);
    EXPECT_FALSE(flags(0).Double_Range || flags(0).Half_Range);
    EXPECT_FALSE(flags(1).Double_Range || flags(1).Half_Range);
}

TEST(Config_Text_View_Items, AuxTextsAndCaptionsFollowTheMode)
{
    // Two bytes of the page steer the others. Byte 30 gives the range: item 4 at 160 reads 9400,
    // but 18800 with a 2 there. Byte 1 gives the mode, which picks the unit: item 20 is a
    // percentage in mode 9 and an RPM in mode 11, while item 21 is an RPM in mode 10 and a
    // percentage in mode 11.
    const struct {
        int Item;
        Page Bytes;
        // Handed in beside the page and not read from its byte 0, which these rows leave at 0.
        // Without a count an RPM item shows the bare byte, as item 5 does with 160.
        int Cylinders;
        QString Text;
    } cases[] = {
        {1, Page_With({{1, 0}}), 4, "GPO Mode"},
        {1, Page_With({{1, 10}}), 4, "VVTi Mode"},
        {1, Page_With({{1, 12}}), 4, "Invalid 12"},
        {4, Page_With({{4, 160}}), 4, "9400 Rpm"},
        {4, Page_With({{4, 160}, {30, 2}}), 4, "18800 Rpm"},
        {28, Page_With({{28, 160}, {30, 3}}), 4, "4700 Rpm"},
        {11, Page_With({{11, 160}, {30, 4}}), 4, "9400 Rpm"},
        {5, Page_With({{5, 160}}), 0, "160"},
        {21, Page_With({{1, 11}, {21, 255}}), 4, "100%"},
        {20, Page_With({{1, 11}, {20, 160}}), 4, "9400 Rpm"},
        {20, Page_With({{1, 9}, {20, 128}}), 4, "50%"},
        {21, Page_With({{1, 10}, {21, 160}}), 4, "9400 Rpm"},
        {26, Page_With({{1, 3}, {26, 128}}), 4, "50%"},
        {27, Page_With({{1, 11}, {27, 128}}), 4, "128"},
        {7, Page_With({{7, 3}}), 4, "10Hz"},
        {7, Page_With({{7, 11}}), 4, "11"},
        {25, Page_With({{25, 41}}), 4, "Version 1.2"},
        {25, Page_With({{25, 40}}), 4, "40"},
        {31, Page_With({{31, 250}}), 4, "250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.Item << " mode " << int(c.Bytes[1]));
        EXPECT_EQ(Aux_View_Text(c.Item, c.Bytes, c.Cylinders), c.Text);
    }

    // The items whose captions follow the mode. The four lists below run in this order and are
    // read with the same index, so an item added here needs an entry in each of them.
    const int items[] = {4, 5, 6, 20, 21, 26, 27};
    const char* shift[] = {"Min Gear RPM:", "RPM Force G_Up:", "RPM Block G_Dwn:", "AUX1 SOL PRESS:",
                           "AUX2 SOL PRESS:", "AUX3 SOL PRESS:", "AUX4 SOL PRESS:"};
    // Differs from the list for other modes only at items 20 and 21.
    const char* fbw[] = {"Shift L Start Rpm:", "GPO5 On RPM:", "GPO5 OFF RPM:", "FBW Rpm Close En:",
                         "FBW An1 Close En:", "FAN 2 ON:", "FAN 2 OFF:"};
    const char* other[] = {"Shift L Start Rpm:", "GPO5 On RPM:", "GPO5 OFF RPM:", "GPO6 ON RPM:",
                           "GPO6 OFF RPM:", "FAN 2 ON:", "FAN 2 OFF:"};
    // The captions before any mode is known. Most are spelled differently from the later ones
    // ("GPO5 Rpm On:" against "GPO5 On RPM:"), so the two lists can't be merged.
    const char* initial[] = {"Shift L Start Rpm:", "GPO5 Rpm On:", "GPO5 Rpm Off:", "GPO6 Rpm On:",
                             "GPO6 Rpm Off:", "Fan 2 On:", "Fan 2 Off:"};
    for (size_t n = 0; n < std::size(items); ++n) {
        SCOPED_TRACE(items[n]);
        // Modes 1 and 9 both take the shift captions, and the modes just past them don't: 10
        // already falls under the other captions and 11 has its own.
        EXPECT_EQ(Aux_View_Caption(items[n], 1), shift[n]);
        EXPECT_EQ(Aux_View_Caption(items[n], 9), shift[n]);
        EXPECT_EQ(Aux_View_Caption(items[n], 11), fbw[n]);
        for (const uint8_t mode : {0, 10, 12, 255})
            EXPECT_EQ(Aux_View_Caption(items[n], mode), other[n]);
        EXPECT_EQ(Aux_View_Initial_Caption(items[n]), initial[n]);
    }
    EXPECT_EQ(Aux_View_Caption(30, 3), "RPM Range:");

    // The flags come from byte 1 alone. 10 raises one and 11 the other, never both, and the values
    // on either side of the pair raise neither.
    const auto flags = [](uint8_t mode) { return Aux_View_Mode_Flags(Page_With({{1, mode}})); };
    EXPECT_TRUE(flags(10).Vvti_Mode);
    EXPECT_FALSE(flags(10).Fbw_Mode);
    EXPECT_TRUE(flags(11).Fbw_Mode);
    EXPECT_FALSE(flags(11).Vvti_Mode);
    for (const uint8_t mode : {0, 9, 12, 255})
        EXPECT_FALSE(flags(mode).Vvti_Mode || flags(mode).Fbw_Mode) << int(mode);
}

// Whatever a byte holds, every item of every chip has a text: no table is
// read past its end or at a gap.
TEST(Config_Text_View_Items, EveryByteOfEveryItemHasAText)
{
    // An int, because a byte counter would wrap from 255 to 0 and the loop would never end.
    for (int v = 0; v < 256; ++v) {
        Page page;
        // With all bytes alike, a mode byte takes on unlisted values together with the items that
        // are read through it.
        page.fill(static_cast<uint8_t>(v));
        for (int i = 0; i < Trig_View_Items; ++i)
            ASSERT_FALSE(Trig_View_Text(i, page).isEmpty()) << "trig item " << i << " value " << v;
        // 0 is none of the chip codes used above, so the texts must also hold up for a chip they
        // don't know.
        for (const int chip : {30, 50, 60, 0}) {
            // A count of 0 leads the RPM items to the bare number, and 4 leads them through the
            // scaling.
            for (const int cylinders : {0, 4}) {
                // The two range flags vary with the value, so all four pairs occur, including both
                // at once when v is a multiple of 6.
                const Fuel_View_Context context{chip, static_cast<uint8_t>(v), cylinders, v % 2 == 0, v % 3 == 0};
                for (int i = 0; i < Fuel_View_Items; ++i)
                    ASSERT_FALSE(Fuel_View_Text(i, page, context).isEmpty()) << "fuel item " << i << " value " << v;
                for (int i = 0; i < Aux_View_Items; ++i)
                    ASSERT_FALSE(Aux_View_Text(i, page, cylinders).isEmpty()) << "aux item " << i << " value " << v;
            }
        }
    }
}

// ---- on the running screen

namespace {

// Visual Basic colours keep blue in the high byte and red in the low one, so 0xFFFF00 is full blue
// and green without red, which is cyan. Read as RGB it would be yellow.
const QColor Cyan = Vb_Color(0xFFFF00);
const QColor White = Vb_Color(0xFFFFFF);
const QColor Black = Vb_Color(0x000000);

// Reads the colours from the label's palette, so no painting is needed.
QColor Back(const QLabel* label) { return label->palette().color(QPalette::Window); }
QColor Text_Colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Only the value label `lit` of the grid is cyan, every other white with a
// black caption; -1 for none.
void Expect_Highlight(const std::span<QLabel* const> values, const std::span<QLabel* const> captions, int lit)
{
    // Values and captions are paired by index, so the captions must be at least as many as the
    // values.
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // The index is cast to int so that -1 matches no label and all of them are held to the
        // unlit colours. For the lit one only the background is checked, not its caption.
        if (static_cast<int>(i) == lit) {
            EXPECT_EQ(Back(values[i]), Cyan);
        } else {
            EXPECT_EQ(Back(values[i]), White);
            EXPECT_EQ(Text_Colour(captions[i]), Black);
        }
    }
}

} // namespace

class Config_Text_View_Screen_Test : public Tuner_Fixture {};

TEST_F(Config_Text_View_Screen_Test, FuelChipTextsFollowTheKeysAndTheCursor)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 4, 160);  // RPM limit
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 7, 51);   // lambda target
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 12, 2);   // FBW fail
    // Page 63 carries on where page 62 ends after 32 cells, so its cell 10 is byte 32 + 10 = 42.
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 10, 2);   // byte 42: double range
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 14, 1);   // byte 46 in KPA,
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 13, 1);   // as byte 45 says
    Connect(ecu); // six cylinders
    frm_Tuner& t = Tuner();
    // The cursor counts through both pages, so 42 is reached while page 62 is shown.
    Show(ecu, 62, 42);
    // Item 4 is the one to wait for because its text needs the cylinder count and the range in
    // byte 42 as well as its own byte.
    ASSERT_TRUE(Run_Until([&] { return t.M1_data[4]->text() == "12550 Rpm"; }, 3000)) << t.M1_data[4]->text().toStdString();
    EXPECT_EQ(t.M1_data[0]->text(), "6 Cyl Seq");
    EXPECT_EQ(t.M1_data[7]->text(), "18 AFR");
    EXPECT_EQ(t.M1_data[42]->text(), " Double");
    // A byte of 1 at about 1.059 Kpa a step. The same scale gives 105.9 for 100 in the plain test.
    EXPECT_EQ(t.M1_data[46]->text(), "1.1 Kpa");
    EXPECT_EQ(t.Config_1[0]->text(), "Cylinders:");
    EXPECT_EQ(t.Config_1[30]->text(), "FBW Fail Rpm:");
    EXPECT_TRUE(::Setup.Double_Rpm_Range);
    Expect_Highlight(t.M1_data, t.Config_1, 42);

    // PgUp steps the byte under the cursor: the half range.
    Press(Qt::Key_PageUp);
    // The step takes byte 42 from 2 to 3. The RPM text is waited for separately, as it must be
    // worked out again from the new range.
    ASSERT_TRUE(Run_Until([&] { return t.M1_data[42]->text() == " Half"; }, 3000));
    // Not quite a quarter of the 12550 above, which would be 3137.5. The expected text has to be
    // worked out for the range itself, not divided from the other one.
    ASSERT_TRUE(Run_Until([&] { return t.M1_data[4]->text() == "3150 Rpm"; }, 3000)) << t.M1_data[4]->text().toStdString();
    EXPECT_TRUE(::Setup.Half_Rpm_Range);
    EXPECT_FALSE(::Setup.Double_Rpm_Range);

    Move_Cursor(ecu, 7);
    Expect_Highlight(t.M1_data, t.Config_1, 7);
    Move_Cursor(ecu, 50); // past the 48 items
    Expect_Highlight(t.M1_data, t.Config_1, -1);
}

TEST_F(Config_Text_View_Screen_Test, TrigChipShowsItsItemsAndAlarms)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Trig, 62, 0, 13);
    ecu.Set_Cell(Ecu_Chip::Trig, 62, 2, 7);
    ecu.Set_Cell(Ecu_Chip::Trig, 62, 3, 9);
    ecu.Set_Cell(Ecu_Chip::Trig, 62, 26, 160);
    ecu.Set_Cell(Ecu_Chip::Trig, 62, 29, 50);
    Connect(ecu);
    frm_Tuner& t = Tuner();
    Switch_Chip(ecu, Ecu_Chip::Trig);
    Show(ecu, 62, 26);
    ASSERT_TRUE(Run_Until([&] { return t.M1_Data_Trig[26]->text() == "8000"; }, 3000));
    // isHidden tells whether the widget itself was hidden, whatever its parents do, so it shows
    // which of the two groups was chosen.
    EXPECT_FALSE(t.Config_Trig[0]->isHidden());
    EXPECT_TRUE(t.Config_Trig[1]->isHidden());
    // The view shows byte 0 as the plain number, while the shared setting checked below turns the
    // same 13 into 8 cylinders.
    EXPECT_EQ(t.M1_Data_Trig[0]->text(), "13");
    EXPECT_EQ(t.M1_Data_Trig[2]->text(), "Invalid 7");
    EXPECT_EQ(t.M1_Data_Trig[3]->text(), "Nissan RB25/6");
    EXPECT_EQ(t.M1_Data_Trig[29]->text(), "-0.5");
    EXPECT_EQ(t.Config_T[26]->text(), "Rpm Alarm:");
    EXPECT_EQ(::Setup.Cylinder_Count, 8);
    // Both chips' items share one array: the trig chip has labels 0 to 31 and the aux chip the
    // next 32. The span keeps the highlight check to this chip's half.
    const std::span<QLabel* const> values(t.M1_Data_Trig.data(), 32);
    const std::span<QLabel* const> captions(t.Config_T.data(), 32);
    Expect_Highlight(values, captions, 26);

    // Past the 32 items of this chip, so nothing may be lit. As a plain index into the shared
    // array, 40 would be an aux label.
    Move_Cursor(ecu, 40);
    Expect_Highlight(values, captions, -1);
}

TEST_F(Config_Text_View_Screen_Test, AuxChipCaptionsAndFlagsFollowItsMode)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 0, 7);   // four cylinders
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, 3);   // a shift mode
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 4, 160);
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 26, 128);
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 30, 2);  // double range
    Connect(ecu);
    frm_Tuner& t = Tuner();
    Switch_Chip(ecu, Ecu_Chip::Aux);
    Show(ecu, 62, 5);
    // Waits on the aux chip's item 4, whose text is right only when its byte, the cylinder count
    // and the double range in byte 30 have all come through.
    ASSERT_TRUE(Run_Until([&] { return t.M1_Data_Trig[32 + 4]->text() == "18800 Rpm"; }, 3000))
        << t.M1_Data_Trig[36]->text().toStdString();
    EXPECT_FALSE(t.Config_Trig[1]->isHidden());
    EXPECT_EQ(t.M1_Data_Trig[32 + 1]->text(), "4LE80 Inv LU");
    EXPECT_EQ(t.M1_Data_Trig[32 + 26]->text(), "50%");
    EXPECT_EQ(t.Config_T[32 + 26]->text(), "AUX3 SOL PRESS:");
    EXPECT_EQ(t.Config_T[32 + 4]->text(), "Min Gear RPM:");
    // A shift mode changes the captions but is neither of the two modes with a flag.
    EXPECT_FALSE(::Setup.Aux_Vvti_Mode || ::Setup.Aux_Fbw_Mode);
    const std::span<QLabel* const> values(t.M1_Data_Trig.data() + 32, 32);
    const std::span<QLabel* const> captions(t.Config_T.data() + 32, 32);
    Expect_Highlight(values, captions, 5);

    // The drive-by-wire mode renames the items and raises its flag.
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, 11);
    ASSERT_TRUE(Run_Until([&] { return t.M1_Data_Trig[32 + 1]->text() == "FBW Mode"; }, 3000));
    // The captions and flags below are checked once and not polled, so two more frames are run
    // after the mode's text has appeared.
    Run_Frames(ecu, 2);
    EXPECT_TRUE(::Setup.Aux_Fbw_Mode);
    EXPECT_FALSE(::Setup.Aux_Vvti_Mode);
    EXPECT_EQ(t.Config_T[32 + 20]->text(), "FBW Rpm Close En:");
    EXPECT_EQ(t.Config_T[32 + 26]->text(), "FAN 2 ON:");
    // The byte is still 128. It read "50%" in the shift mode, and only the change of mode makes it
    // a bare number.
    EXPECT_EQ(t.M1_Data_Trig[32 + 26]->text(), "128");

    ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, 10);
    ASSERT_TRUE(Run_Until([&] { return t.M1_Data_Trig[32 + 1]->text() == "VVTi Mode"; }, 3000));
    // Going straight from 11 to 10 shows that one flag is dropped as the other is raised.
    Run_Frames(ecu, 2);
    EXPECT_TRUE(::Setup.Aux_Vvti_Mode);
    EXPECT_FALSE(::Setup.Aux_Fbw_Mode);

    // One past the last item. It must light nothing, and must not come round to item 1.
    Move_Cursor(ecu, 33);
    Expect_Highlight(values, captions, -1);
}

// ---- as the user sees it, at the window sizes people run

namespace {

// The parameter is the window size, so the layout test is run once for each size listed at the
// end.
class Config_Page_Layout_Test : public Tuner_Sized_Fixture, public ::testing::WithParamInterface<QSize> {};

// Nothing lies over the label (its centre shows it) and it stands clear above
// the round gauges; its text is whole in the font it is drawn with.
void Expect_Seen_Whole_Above_The_Gauges(const frm_Tuner& tuner, const QLabel* label, int gauge_top)
{
    SCOPED_TRACE(label->text().toStdString());
    // The label may sit inside other widgets, so its place is worked out in the window's
    // coordinates, which childAt below expects.
    const QRect place(label->mapTo(&tuner, QPoint(0, 0)), label->size());
    // childAt gives the visible child on top at that point, so a widget lying over the label's
    // centre would be returned in its place.
    const QWidget* seen = tuner.childAt(place.center());
    // Used only for the failure message, to quote the text of a label that is in the way.
    const auto* seen_label = qobject_cast<const QLabel*>(seen);
    EXPECT_EQ(seen, label) << "covered by " << (seen ? seen->metaObject()->className() : "nothing") << " "
                           << (seen_label ? seen_label->text().toStdString() : std::string());
    // QRect's bottom is the last row inside the rectangle, so a label that ends right where the
    // gauge begins still passes.
    EXPECT_LT(place.bottom(), gauge_top);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    // The tight rectangle covers the drawn glyphs only. The font's full line height would count
    // blank space and could fail a text that is seen whole.
    EXPECT_LE(label->fontMetrics().tightBoundingRect(label->text()).height(), label->contentsRect().height());
}

} // namespace

TEST_P(Config_Page_Layout_Test, EachChipsOwnItemsAreSeenWholeAboveTheGauges)
{
    Test_Ecu ecu;
    Set_Up_Engine(ecu);
    // Gives the labels three-digit bytes to show, different in each cell. The highest is 231, so
    // the cast loses nothing. The cells set below must come after this loop, or it would overwrite
    // them.
    for (int i = 0; i < 32; ++i) {
        ecu.Set_Cell(Ecu_Chip::Trig, 62, i, static_cast<uint8_t>(200 + i));
        ecu.Set_Cell(Ecu_Chip::Aux, 62, i, static_cast<uint8_t>(100 + i));
    }
    ecu.Set_Cell(Ecu_Chip::Trig, 62, 2, 3); // "InvTDC + Trigger"
    ecu.Set_Cell(Ecu_Chip::Trig, 62, 3, 0); // "Trigger Per Event"
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 0, 7);
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, 8);  // "MERC 722.6 5SPB", with the shift modes' captions
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 7); // four cylinders
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 5, 10); // byte 37: "Merc 722.6 Shift Press "
    Start_Sized(ecu, GetParam());
    frm_Tuner& t = Tuner();
    // Starts at the window's height, so that the check after the loop fails if no gauge is visible
    // and the limit was never lowered.
    int gauge_top = t.height();
    for (const Picture_Box* gauge : t.Panel->pic_Gauge)
        if (gauge->isVisible())
            gauge_top = std::min(gauge_top, gauge->y());
    ASSERT_LT(gauge_top, t.height());

    const struct {
        Qt::Key Key;
        Ecu_Chip Chip;
        // The spans only point at the form's labels, so they show the texts of the moment and must
        // not outlive the form. The aux chip's start 32 labels into the arrays it shares with the
        // trig chip.
        std::span<QLabel* const> Captions, Values;
        QString Value_0;
    } chips[] = {
        {Qt::Key_6, Ecu_Chip::Fuel, t.Config_1, t.M1_data, QStringLiteral("4 Cyl Seq")},
        {Qt::Key_5, Ecu_Chip::Trig, {t.Config_T.data(), 32}, {t.M1_Data_Trig.data(), 32}, QStringLiteral("200")},
        {Qt::Key_8, Ecu_Chip::Aux, {t.Config_T.data() + 32, 32}, {t.M1_Data_Trig.data() + 32, 32},
         QStringLiteral("7")},
    };
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.Value_0.toStdString());
        Press(chip.Key);
        // This wait looks at the ECU's side only: the chip is selected and the page asked for. The
        // labels follow with a frame, hence the wait for one below.
        ASSERT_TRUE(Run_Until([&] { return ecu.Selected_Chip() == chip.Chip && ecu.Page() == 62; }, 3000));
        Wait_For_Frame(ecu);
        // Stops the test if byte 0 doesn't read as expected for this chip, before the whole grid
        // is measured with the wrong contents.
        ASSERT_EQ(chip.Values[0]->text(), chip.Value_0);
        for (size_t i = 0; i < chip.Values.size(); ++i) {
            SCOPED_TRACE(i);
            Expect_Seen_Whole_Above_The_Gauges(t, chip.Captions[i], gauge_top);
            Expect_Seen_Whole_Above_The_Gauges(t, chip.Values[i], gauge_top);
        }

        // Page Up steps the shown chip's byte under the cursor, in a row near
        // the gauges, and the user sees it change there; no other chip's byte moves.
        constexpr int cell = 28;
        // A page has 32 cells, so this is 62 * 32 + 28 = 2012, the same address in each chip's
        // memory.
        constexpr int address = 62 * 32 + cell;
        // Reads the three memories anew on each call, in the order fuel, trig, aux. The index
        // raised further down relies on that order.
        const auto memory = [&] {
            return std::array{ecu.Memory(Ecu_Chip::Fuel, address), ecu.Memory(Ecu_Chip::Trig, address),
                              ecu.Memory(Ecu_Chip::Aux, address)};
        };
        Move_Cursor(ecu, cell);
        // Taken after the cursor has moved and before the key is pressed, as is the text below, so
        // the only difference allowed is the one the key makes.
        auto expected = memory();
        const QString shown = chip.Values[cell]->text();
        Press(Qt::Key_PageUp);
        // Only the shown chip's entry goes up by one, for example 228 to 229 on the trig chip. The
        // other two stay, so comparing the whole array also catches a step sent to another chip.
        ++expected[static_cast<size_t>(chip.Chip == Ecu_Chip::Fuel ? 0 : chip.Chip == Ecu_Chip::Trig ? 1 : 2)];
        // Both halves are needed: the memory shows that the step arrived once at the right chip,
        // and the text shows that the user sees it.
        ASSERT_TRUE(Run_Until([&] { return memory() == expected && chip.Values[cell]->text() != shown; }, 3000))
            << chip.Values[cell]->text().toStdString() << ", bytes " << int(memory()[0]) << " " << int(memory()[1])
            << " " << int(memory()[2]);
        // The new text may be wider than the old one, so its fit is measured again.
        Expect_Seen_Whole_Above_The_Gauges(t, chip.Values[cell], gauge_top);
    }
    // Confirms that the long texts chosen above really were on the labels. Otherwise the fit
    // checks could have passed on shorter ones.
    EXPECT_EQ(t.M1_Data_Trig[32 + 1]->text(), "MERC 722.6 5SPB");
    EXPECT_EQ(t.Config_T[32 + 6]->text(), "RPM Block G_Dwn:");
    EXPECT_EQ(t.M1_data[37]->text(), "Merc 722.6 Shift Press ");
}

INSTANTIATE_TEST_SUITE_P(Screens, Config_Page_Layout_Test, ::testing::Values(QSize(1024, 768), QSize(1280, 1024)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             // Joined by a letter because gtest takes no dashes or spaces in a
                             // test name, giving for example 1024x768.
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });
