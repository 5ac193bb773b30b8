// The channel tables and list names of the log viewer, and the texts built
// from them, checked against the rows and examples the viewer must show.
#include <gtest/gtest.h>
#include <QLocale>

#include "logging/log_channels.h"
#include "platform/vb_color.h"

namespace {

// Checks the channel tables in two ways: sample rows are compared field by field with the table
// and list name found for their code, and the properties shared by the six known codes are checked
// in a loop. Codes without a table are then shown to leave an earlier table alone. The remaining
// tests feed table entries to the functions that build axis labels, titles and read-outs, and
// finish with the graph size. Expected texts are UTF-8 literals turned into QString before
// comparing, so a degree sign counts as one character. The tests share constant data only, except
// that one changes the process-wide locale and puts it back.
struct Row_Case {
    int code;
    int channel;
    const char* list_name;
    const char* title;
    const char* unit;
    float full_scale;
    int r, g, b;
};

// Rows of every table, the odd ones above all: leading blanks, case
// differences between tables, the empty load unit, the degree sign.
const Row_Case Rows[] = {
    {10, 0, "RPM TRIG", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {10, 1, "Lambda HTR Hex", "GRAPH OF LOGGED LAMBDA HTR HEX DATA", " Hex", 255, 100, 100, 50},
    {10, 2, "Mag mV", "GRAPH OF LOGGED MAGNETIC LEVEL DATA", "mv", 3000, 100, 100, 50},
    {10, 3, "Trig mV", "GRAPH OF LOGGED TRIG LEVEL DATA", "mV", 3000, 50, 100, 50},
    {10, 7, "Chip Select", "GRAPH OF LOGGED CHIP SELECT", "1X", 50, 50, 50, 100},
    {10, 11, "Auxillary Temperature", "GRAPH OF LOGGED AUXILLARY TEMPERATURE DATA", "°c", 145, 100, 100, 50},
    {10, 12, "Auxillary Pressure", "GRAPH OF LOGGED AUX PRESSURE DATA", "Kpa", 10, 100, 0, 100},
    {10, 14, "spare", "GRAPH OF LOGGED SPARE DATA", " SP", 255, 50, 50, 100},
    {20, 0, "RPM IGNITION", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {20, 1, "Box Temperature", "GRAPH OF LOGGED BOX TEMPRATURE DATA", "°c", 145, 100, 0, 100},
    {20, 6, "Rotary Trail Angle", "GRAPH OF LOGGED INJECTOR TIMES DATA", "°", 55, 50, 50, 100},
    {20, 7, "Chip Select", "GRAPH OF LOGGED CHIP SELECT", "2X", 50, 50, 50, 100},
    {20, 14, "Spare", "GRAPH OF SPARE DATA", "mS", 30, 100, 100, 150},
    {30, 0, "RPM FUEL", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {30, 4, "Pot 4", "GRAPH OF LOGGED POT 4 DATA", "%", 100, 100, 100, 150},
    {30, 5, "Ignition Angle", "GRAPH OF LOGGED IGNITION ANGLE DATA", "°", 55, 100, 100, 150},
    {30, 6, "Injector Millisec", "GRAPH OF LOGGED INJECTOR TIMES DATA", "mS", 15, 50, 50, 100},
    {30, 7, "Chip Select", "GRAPH OF LOGGED CHIP SELECT", "3X", 50, 50, 50, 100},
    {30, 13, "Spare", "GRAPH OF SPARE DATA", "°", 55, 100, 100, 150},
    {30, 14, "Injector Duty Cycle", "GRAPH OF LOGGED INJECTOR DUTY CYCLE DATA", "%", 100, 50, 50, 100},
    {40, 0, "RPM AUX", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {40, 1, "FBW1 Pedal", "GRAPH OF LOGGED FBW1 POSITION DATA", "%", 100, 100, 100, 50},
    {40, 5, "Gear Up Hex", "GRAPH OF LOGGED GEAR UP HEX DATA", "", 255, 100, 100, 150},
    {40, 7, "Chip Select", "GRAPH OF LOGGED CHIP SELECT", "4X", 50, 50, 50, 100},
    {40, 13, "Spare", "GRAPH OF LOGGED SPARE DATA", "%", 100, 0, 100, 50},
    {50, 0, "RPM", "GRAPH OF LOGGED RPM DATA", "rpm", 13000, 200, 100, 100},
    {50, 6, "Injector Millisec", "GRAPH OF LOGGED INJECTOR TIMES DATA", "ms", 15, 50, 50, 100},
    {50, 7, "Accel Millisec", "GRAPH OF LOGGED ACCEL TIMES DATA", "ms", 15, 50, 50, 100},
    {50, 8, "Manifold Pressure", "GRAPH OF LOGGED MANIFOLD PRESSURE DATA", "kpa", 250, 50, 50, 150},
    {50, 9, "Engine Load Value", "GRAPH OF LOGGED ENGINE LOAD DATA", "", 32, 0, 150, 150},
    {50, 10, "Throttle Position", "GRAPH OF LOGGED THROTTLE POSITION DATA", "%", 100, 100, 100, 100},
    {50, 12, "Air Temperature", "GRAPH OF LOGGED AIR TEMPERATURE DATA", "°c", 145, 100, 0, 100},
    {50, 13, "Coil Duty Cycle", "GRAPH OF LOGGED COIL DUTY CYCLE DATA", "%", 100, 0, 100, 50},
    {60, 3, "Voltage Level", "GRAPH OF LOGGED VOLTAGE LEVEL DATA", "v", 24, 50, 100, 50},
};

// A code listed here must have a table, because the loop below dereferences the optional without
// stopping when it is empty.
const int Known_Codes[] = {10, 20, 30, 40, 50, 60};

} // namespace

TEST(Log_Channels, EachRowCarriesItsNameTitleUnitScaleAndColour)
{
    // Each row goes through both lookups, the table and the list of names, with the same channel
    // number. That ties the order of the list to the order of the table: moving an entry in just
    // one of them makes a sampled row fail.
    for (const Row_Case& c : Rows) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " channel " << c.channel);
        const std::optional<Log_Channel_Table> table = Channel_Table_For(c.code);
        // Has to be an ASSERT, since the next line dereferences the optional. A missing table
        // therefore ends the whole test at that row, and the trace names the code and channel.
        ASSERT_TRUE(table.has_value());
        const Log_Channel& entry = (*table)[c.channel];
        EXPECT_EQ(entry.Channel_Title, QString::fromUtf8(c.title));
        EXPECT_EQ(entry.Channel_Unit, QString::fromUtf8(c.unit));
        // Exact comparison is fine here: the scales are whole numbers such as 13000 or 255, which
        // a float holds without rounding.
        EXPECT_EQ(entry.Channel_Full_Scale, c.full_scale);
        EXPECT_EQ(entry.Channel_Colour, Vb_Rgb(c.r, c.g, c.b));
        EXPECT_EQ(Channel_List_Names(c.code).at(c.channel), QString::fromUtf8(c.list_name));
    }
}

TEST(Log_Channels, EveryTableHasFifteenChannelsRpmFirstAndAUnitlessLoad)
{
    for (int code : Known_Codes) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(Is_Known_Log_Chip_Code(code));
        const Log_Channel_Table table = *Channel_Table_For(code);
        EXPECT_EQ(table[0].Channel_Title, QStringLiteral("GRAPH OF LOGGED RPM DATA"));
        EXPECT_EQ(table[0].Channel_Unit, QStringLiteral("rpm"));
        EXPECT_EQ(table[0].Channel_Full_Scale, 13000.0F);
        EXPECT_TRUE(table[9].Channel_Unit.isEmpty());
        EXPECT_EQ(table[9].Channel_Full_Scale, 32.0F);
        for (const Log_Channel& entry : table)
            EXPECT_GT(entry.Channel_Full_Scale, 0.0F); // the drawing divides by it
        // The list must be as long as the table, so that a position in the list is also a valid
        // channel index.
        EXPECT_EQ(Channel_List_Names(code).size(), Log_Channel_Count);
    }
    // The degree sign is one character, not its UTF-8 bytes.
    EXPECT_EQ((*Channel_Table_For(30))[11].Channel_Unit.size(), 2);
}

TEST(Log_Channels, CodeSixtySharesTheTableAndListOfFifty)
{
    // Both sides are compared by content, entry by entry, so a change made to one code and not the
    // other shows up here.
    EXPECT_EQ(*Channel_Table_For(60), *Channel_Table_For(50));
    EXPECT_EQ(Channel_List_Names(60), Channel_List_Names(50));
    EXPECT_EQ(Channel_List_Names(50).last(), QStringLiteral("Injector Duty Cycle"));
    EXPECT_EQ(Channel_List_Names(10).first(), QStringLiteral("RPM TRIG"));
}

TEST(Log_Channels, AnUnknownCodeKeepsThePreviousTableAndListsTheSingleChipNames)
{
    // The values sit where a loose test would slip: 15 and 21 lie between known codes and would
    // pass a range check or a rounding to tens, and -30 would pass if the sign were dropped.
    for (int code : {0, 1, 15, 20 + 1, 70, 255, -30}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(Is_Known_Log_Chip_Code(code));
        EXPECT_FALSE(Channel_Table_For(code).has_value());
        EXPECT_EQ(Channel_List_Names(code), Channel_List_Names(50));
    }

    // Before any known code the table stays empty; afterwards it keeps the last one.
    Log_Channel_Table table;
    // One table is passed through the whole sequence, because what is tested is what a call leaves
    // behind. Code 0 leaves it empty, 10 fills it, 99 leaves the table of 10 in place and 40
    // replaces it. Reordering the calls changes what each comparison proves.
    Build_Channel_Table(0, table);
    EXPECT_EQ(table, Log_Channel_Table{});
    Build_Channel_Table(10, table);
    EXPECT_EQ(table, *Channel_Table_For(10));
    Build_Channel_Table(99, table);
    EXPECT_EQ(table, *Channel_Table_For(10));
    // An unknown code must not block later ones: after 99 a known code still overwrites the table
    // completely.
    Build_Channel_Table(40, table);
    EXPECT_EQ(table, *Channel_Table_For(40));
}

TEST(Log_Channels, ValueAxisLabelsRoundEighthsOfTheScaleAndAppendTheUnit)
{
    struct Case {
        int code;
        int channel;
        std::array<const char*, Value_Axis_Label_Count> labels;
    };
    const Case cases[] = {
        {50, 0, {"0rpm", "1625rpm", "3250rpm", "4875rpm", "6500rpm", "8125rpm", "9750rpm", "11375rpm", "13000rpm"}},
        {10, 1, {"0 Hex", "32 Hex", "64 Hex", "96 Hex", "128 Hex", "159 Hex", "191 Hex", "223 Hex", "255 Hex"}},
        {30, 3, {"0v", "3v", "6v", "9v", "12v", "15v", "18v", "21v", "24v"}},
        // 145 / 8 = 18.125: 36.25, 54.375, 72.5 (to the even 72), 90.625, ...
        {30, 11, {"0°c", "18°c", "36°c", "54°c", "72°c", "91°c", "109°c", "127°c", "145°c"}},
        // 10 / 8 = 1.25: 2.5 goes to 2, 3.75 to 4, 6.25 to 6, 7.5 to 8.
        {10, 12, {"0Kpa", "1Kpa", "2Kpa", "4Kpa", "5Kpa", "6Kpa", "8Kpa", "9Kpa", "10Kpa"}},
        {40, 9, {"0", "4", "8", "12", "16", "20", "24", "28", "32"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " channel " << c.channel);
        // The second argument is the number of checked channels. With 1 the entry's own scale and
        // unit are used.
        const auto labels = Value_Axis_Labels((*Channel_Table_For(c.code))[c.channel], 1);
        for (int i = 0; i < Value_Axis_Label_Count; ++i)
            EXPECT_EQ(labels[i], QString::fromUtf8(c.labels[i])) << "label " << i;
    }

    // No channel checked counts as one; an empty entry labels every line 0.
    EXPECT_EQ(Value_Axis_Labels((*Channel_Table_For(50))[0], 0)[8], QStringLiteral("13000rpm"));
    for (const QString& label : Value_Axis_Labels(Log_Channel{}, 1))
        EXPECT_EQ(label, QStringLiteral("0"));
    // From two checked channels on, the entry passed in no longer matters to the axis: the RPM
    // scale and unit must not appear on any line.
    for (const QString& label : Value_Axis_Labels((*Channel_Table_For(50))[0], 2))
        EXPECT_EQ(label, QStringLiteral("N/A"));
}

TEST(Log_Channels, TitleAndTitleColourFollowTheOneCheckedChannelOrTheCombinedGraph)
{
    // The same entry is passed throughout, so the differences come from the count alone. With one
    // channel checked its own title and colour are used; with 2 or 15 the fixed title and colour
    // of the combined graph replace them.
    const Log_Channel rpm = (*Channel_Table_For(30))[0];
    EXPECT_EQ(Graph_Title(rpm, 1), QStringLiteral("GRAPH OF LOGGED RPM DATA"));
    EXPECT_EQ(Graph_Title_Colour(rpm, 1), Vb_Rgb(200, 100, 100));
    EXPECT_EQ(Graph_Title(rpm, 2), QStringLiteral("COMBINED GRAPH OF LOGGED DATA"));
    EXPECT_EQ(Graph_Title_Colour(rpm, 15), Vb_Rgb(200, 50, 50));
}

TEST(Log_Channels, ReadOutShowsTheShortestSingleTextAndTheUnit)
{
    const Log_Channel_Table table = *Channel_Table_For(50);
    // The number is written with no trailing zeros, so 2500.0 becomes 2500 and 12.5 keeps its one
    // decimal.
    EXPECT_EQ(Channel_Value_Text(2500.0F, table[0]), QStringLiteral("2500rpm"));
    EXPECT_EQ(Channel_Value_Text(12.5F, table[3]), QStringLiteral("12.5v"));
    EXPECT_EQ(Channel_Value_Text(0.1F, table[6]), QStringLiteral("0.1ms")); // not 0.100000001
    EXPECT_EQ(Channel_Value_Text(-6.0F, table[4]), QStringLiteral("-6%"));
    EXPECT_EQ(Channel_Value_Text(17.0F, table[9]), QStringLiteral("17"));
    // Number and unit are joined with nothing between them. The gap in this text comes from the
    // unit itself, which starts with a blank, so trimming units would change the read-out.
    EXPECT_EQ(Channel_Value_Text(255.0F, (*Channel_Table_For(10))[5]), QStringLiteral("255 Hex"));

    // The user's decimal separator.
    const QLocale before;
    // The default locale belongs to the whole process. The checks up to here expect a decimal
    // point, so the switch to a comma has to come after them.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Channel_Value_Text(12.5F, table[3]), QStringLiteral("12,5v"));
    // Restored so that later tests in the same process do not get a comma. The check before it is
    // an EXPECT, which carries on after a failure, so this line is still reached.
    QLocale::setDefault(before);
}

TEST(Log_Channels, TheGraphSizeIsTheScaleSizeLessOneRounded)
{
    // One is taken off each side: 451 by 319 gives 450 by 318. The subtraction comes before the
    // rounding, as the half values below show.
    const Log_Graph_Size laid_out = Graph_Size_Of(451, 319);
    EXPECT_EQ(laid_out.Graph_Width, 450);
    EXPECT_EQ(laid_out.Graph_Height, 318);
    EXPECT_EQ(laid_out.Zoom_Factor, 4);
    EXPECT_EQ(Graph_Size_Of(451.5, 320.5).Graph_Width, 450); // 450.5 to the even 450
    EXPECT_EQ(Graph_Size_Of(451.5, 320.5).Graph_Height, 320); // 319.5 to the even 320
    // A scale size of zero is not raised to zero or one: 0 - 1 stays -1, so a caller has to expect
    // a negative width.
    EXPECT_EQ(Graph_Size_Of(0, 1e9).Graph_Width, -1);
    EXPECT_EQ(Graph_Size_Of(0, 1e9).Graph_Height, INT16_MAX); // saturates, never wraps
}
