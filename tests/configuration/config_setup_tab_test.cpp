// The Setup tab's rules on plain values: lists, ranges and captions by chip
// code, switch inputs and model, and the values shown for raw bytes.
#include <gtest/gtest.h>
#include <map>

#include "config_fake_host.h"
#include "configuration/config_setup_tab.h"
#include "ecu/setup_read.h"

namespace {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. An unknown name throws, which fails the test with that name instead of handing back
// a wrong item.
const Config_Item& Item(const char* editor)
{
    static const std::vector<Config_Item> items = Setup_Tab_Items();
    for (const Config_Item& item : items)
        if (item.Editor == QLatin1String(editor))
            return item;
    throw std::runtime_error(editor);
}

// The host is taken by reference because Prepare also writes to it: the caption tests read Labels
// after this call.
Item_Setup Prepared(const char* editor, Fake_Host& host)
{
    const Config_Item& item = Item(editor);
    // Starts from the item's fixed range and options, with no alternate. An item without a Prepare
    // step keeps exactly these.
    Item_Setup setup{item.Min, item.Max, item.Options, std::nullopt};
    if (item.Prepare)
        item.Prepare(setup, host);
    return setup;
}

} // namespace

TEST(Setup_Tab, OutputAndTriggerModesFollowTheChip)
{
    // The two rows for chip 60 differ only in the switch inputs: 4 adds "& GPO2" to the texts,
    // while range and caption stay the same.
    const struct {
        int Chip, Switches;
        int Min, Max;
        const char* Entry_1;
        const char* Entry_3;
        const char* Caption;
    } cases[] = {
        {30, 0, 1, 3, "Single Coil", "Batch, Single Coil", "Output Mode:"},
        {60, 4, 0, 5, "PHASE SEQ / 1 COIL & GPO2", "BATCH / WST SPARK & GPO2", "Output Mode:"},
        {60, 0, 0, 5, "PHASE SEQ / 1 COIL", "BATCH / WST SPARK", "Output Mode:"},
        {50, 0, 1, 7, "Distributor ", "12/24 + TDC Wheel", "Trigger Mode:"},
    };
    for (const auto& c : cases) {
        Fake_Host host;
        host.Chip = c.Chip;
        host.Switches = c.Switches;
        const Item_Setup setup = Prepared("Key_Engine_Setup", host);
        EXPECT_EQ(setup.Min, c.Min) << c.Chip;
        EXPECT_EQ(setup.Max, c.Max) << c.Chip;
        // Keyed by raw value, so the order of the options and gaps between them don't matter. A
        // missing entry reads as an empty string and fails the comparison.
        std::map<int, QString> text;
        for (const Config_Option& option : setup.Options)
            text[option.Raw] = option.Text;
        EXPECT_EQ(text[1], c.Entry_1) << c.Chip;
        EXPECT_EQ(text[3], c.Entry_3) << c.Chip;
        EXPECT_EQ(host.Labels[QStringLiteral("Label44")], c.Caption) << c.Chip;
    }
}

TEST(Setup_Tab, TriggerTeethRangeValueAndCaptionsByModelAndMode)
{
    // The mode sets the range as well as the value: on chip 50 with the same model, mode 4 allows
    // teeth up to 16 and shows raw 5 as 13, while mode 6 stops at 8 and shows raw 3 as 8.
    const struct {
        int Chip;
        const char* Model;
        int Mode, Raw;
        int Max;
        bool Alternate;
        double Shown;
        const char* Tooth_Caption;
    } cases[] = {
        {50, "Renu V1.2", 4, 5, 16, true, 13, "Trigger Tooth Sensing:"},
        {50, "Renu V1.2", 6, 3, 8, true, 8, "Trigger Tooth Sensing:"},
        {50, "Renu V1.2", 6, 8, 8, true, 12, "Trigger Tooth Sensing:"},
        {50, "Ozmira V6", 7, 5, 8, true, 7, "Trigger Tooth Sensing:"},
        {50, "Renu V1.2", 2, 1, 1, true, 1, "Trigger Tooth Sensing:"},
        {30, "Zelt V1.2", 4, 1, 1, false, 1, "Pots FBW on:"},
        {60, "Other", 1, 1, 1, true, 1, "Spare:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Model) + " mode " + std::to_string(c.Mode));
        Fake_Host host;
        host.Chip = c.Chip;
        host.Model = QString::fromLatin1(c.Model);
        // The mode belongs to another item, so the tooth item has to get it through the host. It
        // must be in place before Prepared runs.
        host.Raws[QStringLiteral("Key_Engine_Setup")] = c.Mode;
        const Item_Setup setup = Prepared("key_Sense_Tooth", host);
        EXPECT_EQ(setup.Min, 0);
        EXPECT_EQ(setup.Max, c.Max);
        EXPECT_EQ(setup.Alternate.has_value(), c.Alternate);
        const Config_Item& tooth = Item("key_Sense_Tooth");
        EXPECT_EQ(tooth.Shown(c.Raw, host), c.Shown);
        tooth.Changed(c.Raw, host);
        EXPECT_EQ(host.Labels[QStringLiteral("Label21")], c.Tooth_Caption);
    }
}

TEST(Setup_Tab, RpmItemsUseTheSharedCountAndTheScreensHalfRange)
{
    Fake_Host host;
    // Setup is shared by the whole process, so it is copied here and put back at the end. The
    // checks are EXPECTs, which let a failing run still reach that last line.
    const Ecu_Setup kept = ::Setup;
    ::Setup.Cylinder_Count = 4;
    ::Setup.Double_Rpm_Range = false;
    // The figures fit 62.5 RPM a step less 600 for four cylinders: 100 gives 6250 - 600 = 5650,
    // and 16 gives 1000 - 600 = 400.
    EXPECT_EQ(Item("key_Max_Rpm").Shown(100, host), 5650);
    EXPECT_EQ(Item("key_Launch_Rpm_Limit").Shown(16, host), 400);
    EXPECT_EQ(Item("key_Cold_Mode").Shown(10, host), 2500);
    // The half range comes from the host here, not from Setup. It halves the finished figure: 5650
    // becomes 2825, and the cold mode's 11 steps of 250 become 1375 instead of 2750.
    host.Half = true;
    EXPECT_EQ(Item("key_Max_Rpm").Shown(100, host), 2825);
    EXPECT_EQ(Item("key_Cold_Mode").Shown(11, host), 1375);
    // No count yet: nothing to show, and no division by it.
    ::Setup.Cylinder_Count = 0;
    EXPECT_FALSE(Item("key_Max_Rpm").Shown(100, host).has_value());
    // A time doesn't depend on the cylinders, so it is still shown with a count of 0.
    EXPECT_EQ(Item("key_Launch_Timer").Shown(1, host), 0.05);
    ::Setup = kept;
}
