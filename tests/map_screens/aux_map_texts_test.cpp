// The auxiliary maps screen's plain rules: group paging and the read-out of
// a map, on plain values.
#include <gtest/gtest.h>

#include "map_screens/aux_map_texts.h"

namespace {

using G = Aux_Map_Group;

// One key press and its result, used for both directions.
struct Page_Case {
    G Group;
    int Page;
    int Expected; // -1: the key does nothing
    // Compared only when a page is expected; in the rows with -1 it has no effect.
    bool Jump;
};

// Being a function of its own, it lets an ASSERT end just this case: the caller's loop goes on
// with the next row.
void Expect_Step(const std::optional<Aux_Page_Step>& step, const Page_Case& c)
{
    if (c.Expected < 0) {
        // The message reads step->Page only when the check fails, which is when the step does hold
        // a value.
        EXPECT_FALSE(step.has_value()) << "page " << c.Page << " gave " << step->Page;
        return;
    }
    ASSERT_TRUE(step.has_value()) << "page " << c.Page;
    EXPECT_EQ(step->Page, c.Expected) << "page " << c.Page;
    EXPECT_EQ(step->Jump, c.Jump) << "page " << c.Page;
}

} // namespace

// The Fbw maps are not in one run: 44 to 47 go by ones, then come 60, 61 and 63, with 62 left out.
// Jump is set on every step from 47 upwards, even from 60 to the adjacent 61.
TEST(Aux_Map_Texts_Test, PageUpStepsWithinTheGroupAndJumpsThroughTheFbwMaps)
{
    // The last pages of the other groups are 15, 27, 43, 53 and 59. Pages 50 and 62 are in the
    // gaps of the Fbw maps, so the key does nothing there.
    const Page_Case cases[] = {
        {G::Cam, 0, 1, false},     {G::Cam, 14, 15, false},   {G::Cam, 15, -1, false},
        {G::Sport, 26, 27, false}, {G::Sport, 27, -1, false}, {G::Gear, 42, 43, false},
        {G::Gear, 43, -1, false},  {G::Gpo5, 53, -1, false},  {G::Gpo6, 58, 59, false},
        {G::Gpo6, 59, -1, false},  {G::Fbw, 44, 45, false},   {G::Fbw, 46, 47, false},
        {G::Fbw, 47, 60, true},    {G::Fbw, 60, 61, true},    {G::Fbw, 61, 63, true},
        {G::Fbw, 63, -1, false},   {G::Fbw, 62, -1, false},   {G::Fbw, 50, -1, false},
        // Only the upper bound is tested: a page another window left below
        // the group still steps up.
        {G::Gear, 5, 6, false},    {G::Fbw, 10, 11, false},
    };
    for (const Page_Case& c : cases)
        Expect_Step(Aux_Next_Page(c.Group, c.Page), c);
}

// Going down, Jump marks the steps that leave 63, 61 and 60. The step from 47 to 46 is a plain
// one, while the step up from 47 is a jump.
TEST(Aux_Map_Texts_Test, PageDownStepsWithinTheGroupAndJumpsBackThroughTheFbwMaps)
{
    // For Fbw, page 50 gives nothing although it is above the first map, since only 60, 61 and 63
    // lead back into the group. Page 20 is below 44 and gives nothing either.
    const Page_Case cases[] = {
        {G::Cam, 0, -1, false},    {G::Cam, 1, 0, false},     {G::Sport, 16, -1, false},
        {G::Sport, 17, 16, false}, {G::Gear, 32, -1, false},  {G::Gear, 43, 42, false},
        {G::Gpo5, 48, -1, false},  {G::Gpo5, 53, 52, false},  {G::Gpo6, 54, -1, false},
        {G::Fbw, 63, 61, true},    {G::Fbw, 61, 60, true},    {G::Fbw, 60, 47, true},
        {G::Fbw, 47, 46, false},   {G::Fbw, 45, 44, false},   {G::Fbw, 44, -1, false},
        {G::Fbw, 62, -1, false},   {G::Fbw, 50, -1, false},   {G::Fbw, 20, -1, false},
        // Only the lower bound is tested: a page above the group steps down.
        {G::Gear, 5, -1, false},   {G::Cam, 40, 39, false},
    };
    for (const Page_Case& c : cases)
        Expect_Step(Aux_Previous_Page(c.Group, c.Page), c);
}

// The first map of a group is also where paging down stops in the test above, so the two have to
// change together.
TEST(Aux_Map_Texts_Test, GroupsAndTheActivationGroup)
{
    EXPECT_STREQ(Aux_Group(G::Cam).Caption, "Cam Maps");
    EXPECT_STREQ(Aux_Group(G::Fbw).Button, "Label17");
    EXPECT_EQ(Aux_Group(G::Sport).First_Map, 16);
    EXPECT_EQ(Aux_Group(G::Gear).First_Map, 32);
    EXPECT_EQ(Aux_Group(G::Fbw).First_Map, 44);
    EXPECT_EQ(Aux_Group(G::Gpo5).First_Map, 48);
    EXPECT_EQ(Aux_Group(G::Gpo6).First_Map, 54);
    // With neither flag set the Gear group is chosen. When both are set, the first one wins and
    // gives Cam.
    EXPECT_EQ(Aux_Activation_Group(false, false), G::Gear);
    EXPECT_EQ(Aux_Activation_Group(true, true), G::Cam);
    EXPECT_EQ(Aux_Activation_Group(false, true), G::Fbw);
}

// The axis goes by the single page and not by its group: 47 runs over engine speed while 46, also
// an Fbw map, shows cell numbers, and the GPO5 pages 48, 49 and 50 use all three strips.
TEST(Aux_Map_Texts_Test, AxisStripByPage)
{
    for (int page : {0, 15, 47, 48, 54})
        EXPECT_EQ(Aux_Axis_Of_Page(page), Aux_Axis::Engine_Speed) << page;
    for (int page : {49, 51, 55, 57})
        EXPECT_EQ(Aux_Axis_Of_Page(page), Aux_Axis::Temperature) << page;
    for (int page : {16, 30, 46, 50, 52, 53, 56, 58, 62, 63})
        EXPECT_EQ(Aux_Axis_Of_Page(page), Aux_Axis::Cell_Number) << page;
}

// For Sport and Gear the number is (page - first map) / 2 + 1, with even pages for down and odd
// ones for up: 37 gives (37 - 32) / 2 + 1 = 3, Shift Up.
TEST(Aux_Map_Texts_Test, MapCaptions)
{
    struct Case {
        int Page;
        bool Range;
        const char* Caption;
    };
    // With Range set, the caption names the run of gears up to the end of its block, as in 1 to 4
    // or 5 and 6; the last gear, having none after it, keeps its plain caption. Pages 28 and 30
    // have no gear and show just a space and the number.
    const Case cases[] = {
        {0, false, "0 Cam 1    0 - 12% Load "},
        {15, false, "15 Cam 2    88 - 100% Load "},
        {16, false, "Sport 1 Shift Down 16"},
        {17, false, "Sport 1 Shift Up 17"},
        {17, true, "Sport 1 to 4 Shift Up 17"},
        {20, false, "Sport 3 Shift Down 20"},
        {24, true, "Sport 5 and 6 Shift Down 24"},
        {27, true, "Sport 6 Shift Up 27"},
        {28, true, " 28"},
        {30, false, " 30"},
        {37, false, "Gear 3 Shift Up 37"},
        {38, true, "Gear 4 to 6 Shift Down 38"},
        {43, false, "Gear 6 Shift Up 43"},
        {43, true, "Gear 6 Shift Up 43"},
        {46, true, "FBW Cold Idle 46"},
        {51, false, "51 GPO5 AT PWM  "},
        {52, false, "52 GPO5 MAP PWM"},
        {58, false, "58 GPO6 P3 PWM"},
        {62, false, "62 Config Aux "},
        {63, false, "63 FBW ACCEL MAP"},
    };
    // Leading and trailing spaces count in this comparison, so they must stay in the captions.
    for (const Case& c : cases)
        EXPECT_EQ(Aux_Map_Caption(c.Page, c.Range), QString::fromLatin1(c.Caption)) << c.Page;
}

// Cam pages scale 0 to 255 onto 180 degrees: 128 gives 90.35, shown as 90. Speed pages use (V -
// 10) * 256 / Cylinders: 120 with 4 cylinders is 110 * 64 = 7040.
TEST(Aux_Map_Texts_Test, ValueAndVerticalAxisByPage)
{
    struct Case {
        int Page;
        int V;
        int Cylinders;
        const char* Value;
        const char* Middle;
        const char* Top;
    };
    // Values below 10 give a negative speed, which is shown as it is: 5 becomes -5 * 64 = -320.
    // The axis texts stay 3840 and 7650 whatever the cylinder count. Pages in per cent don't need
    // the count, so 0 is accepted there.
    const Case cases[] = {
        {5, 255, 4, " Deg - 180", "90", "180"},
        {5, 0, 4, " Deg - 0", "90", "180"},
        {3, 128, 4, " Deg - 90", "90", "180"},
        {20, 120, 4, "120Hex - 7040Rpm", "3840", "7650"},
        {20, 5, 4, "5Hex - -320Rpm", "3840", "7650"},
        {30, 10, 6, "10Hex - 0Rpm", "3840", "7650"},
        {47, 255, 1, "255Hex - 62720Rpm", "3840", "7650"},
        {50, 128, 4, "50.2%", "50", "100"},
        {63, 255, 0, "100%", "50", "100"},
        {48, 0, 0, "0%", "50", "100"},
    };
    for (const Case& c : cases) {
        // Cell 3 belongs to every page tried here; a cell outside the map would give no result.
        const auto out = Aux_Page_Read_Out(c.Page, 3, c.V, c.Cylinders, false);
        ASSERT_TRUE(out.has_value()) << c.Page;
        EXPECT_EQ(out->Value, QString::fromLatin1(c.Value)) << c.Page;
        EXPECT_EQ(out->Axis_Bottom, QStringLiteral("0"));
        EXPECT_EQ(out->Axis_Middle, QString::fromLatin1(c.Middle)) << c.Page;
        EXPECT_EQ(out->Axis_Top, QString::fromLatin1(c.Top)) << c.Page;
        // The caption must agree with the function tested above, so the wording is kept in one
        // place.
        EXPECT_EQ(out->Caption, Aux_Map_Caption(c.Page, false));
    }
    // Every value of a cam map gives a result.
    for (int v = 0; v <= 255; ++v)
        EXPECT_TRUE(Aux_Page_Read_Out(5, 0, v, 4, false).has_value());
}

// Two kinds of empty are told apart: no result at all means that no label changes, while a result
// without a Value still sets the axis and the caption.
TEST(Aux_Map_Texts_Test, ReadOutLeavesTheLabelsWhereNoValueCanBeRead)
{
    // The next map's cells are not this map's: nothing changes.
    EXPECT_FALSE(Aux_Page_Read_Out(5, 32, 0, 4, false).has_value());
    // These pages have 32 cells, 0 to 31, so 63 is refused just like 32.
    EXPECT_FALSE(Aux_Page_Read_Out(20, 63, 0, 4, false).has_value());
    // No cylinder count: the speed cannot be worked out.
    EXPECT_FALSE(Aux_Page_Read_Out(20, 0, 100, 0, false).has_value());
    // On the configuration page only the value stays.
    const auto config = Aux_Page_Read_Out(62, 40, 7, 0, true);
    // Cell 40 is accepted here although the map pages above refuse it, and the missing cylinder
    // count does no harm.
    ASSERT_TRUE(config.has_value());
    EXPECT_FALSE(config->Value.has_value());
    // The configuration page shows raw bytes, so its axis runs to 255 without any scaling.
    EXPECT_EQ(config->Axis_Middle, QStringLiteral("128"));
    EXPECT_EQ(config->Axis_Top, QStringLiteral("255"));
    EXPECT_EQ(config->Caption, QStringLiteral("62 Config Aux "));
}

// Speed items are the raw value times 60, so 100 gives 6000 and 255 gives 15300. The frequency of
// item 14 is shown unscaled.
TEST(Aux_Map_Texts_Test, ConfigurationItemTexts)
{
    struct Case {
        int Item;
        int V;
        const char* Text;
    };
    // Items with named choices also have a text for values without a name, such as 255 for item 8
    // or 9 for item 22. The spacing differs from text to text and is compared exactly.
    const Case cases[] = {
        {0, 4, "4 Cylinders"},
        {1, 0, "0 Shift Led mode"},
        {1, 1, "1 Shift Led mode"},
        {1, 2, "2 Lexus Gearbox"},
        {1, 200, "200 Sequential Gearbox"},
        {4, 100, "6000 Rpm SL START"},
        {7, 2, "120 Rpm IDLE *** CCAP4"},
        {8, 6, "6 Tps-main :Map-staged"},
        {8, 255, "255 Map Unknown"},
        {11, 1, "60 Rpm Gap Led"},
        {14, 50, "50Hz GPO6 FREQ"},
        {18, 1, "1 2.5Kpa Map sensor "},
        {18, 7, "7 Map Unknown"},
        {19, 4, "4 GPO6 FBW-FAULT MODE"},
        {19, 5, "5 GPO6 XXX MODE"},
        {20, 255, "15300 Rpm GPO6 ON"},
        {21, 3, "180 Rpm GPO6 OFF"},
        {22, 0, "0 GPO5 ON-OFF MODE "},
        {22, 1, "1 GPO5 PWM MAP MODE "},
        {22, 9, "9 GPO5 XXX MODE"},
        {23, 3, "3Lamda Type"},
        {30, 0, "0 Half Rpm Range On"},
        {30, 2, "2 Double Rpm Range On"},
        {30, 3, "3 Rpm Range Std"},
        {31, 8, "8 Noise Filter"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Aux_Config_Item_Text(c.Item, c.V), QString::fromLatin1(c.Text)) << c.Item << " " << c.V;
        // On page 62 the cell number is the item number, so the same row can test the read-out as
        // well.
        const auto out = Aux_Page_Read_Out(62, c.Item, c.V, 4, false);
        ASSERT_TRUE(out.has_value());
        // The read-out has to pass the item's text on unchanged, with nothing added before or
        // after it.
        EXPECT_EQ(out->Value, QString::fromLatin1(c.Text));
    }
}
