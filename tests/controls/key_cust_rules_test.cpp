/*
 * Checks the numeric editor's rules as plain functions, without a widget. Tables of cases pair a
 * Cust_Rules value with a raw value, and the small builders fill in just the fields a case is
 * about. Apply_Value_Key turns a key into a new raw value, Bind_Raw fits a loaded byte to the
 * rules, and Cust_Caption picks the text to show. The raw value 84 is special to the keys, which
 * step off it, but not to binding.
 */
#include <gtest/gtest.h>

#include "controls/key_cust_rules.h"

namespace {

using K = Cust_Key;

// Fields other than the limits keep their defaults, so a case built from this has no inversion,
// alternates, skips or mapping.
Cust_Rules Range(int16_t lower, int16_t upper)
{
    Cust_Rules rules;
    rules.Lower = lower;
    rules.Upper = upper;
    return rules;
}

Cust_Rules Inverted(int16_t lower, int16_t upper)
{
    Cust_Rules rules = Range(lower, upper);
    rules.Inverted = true;
    return rules;
}

// Each alternate gets its own number as text. The limits stay 0 to 255, so a result at the first
// or last alternate cannot come from clamping.
Cust_Rules With_Alternates(std::initializer_list<int32_t> values, bool mode)
{
    Cust_Rules rules = Range(0, 255);
    for (int32_t v : values)
        rules.Alternates.push_back({v, QString::number(v), false});
    rules.Alternate_Mode = mode;
    return rules;
}

// A table row: `what` is printed on failure to tell which row broke, as the loop keeps going after
// a mismatch.
struct Key_Case {
    const char* what;
    Cust_Rules rules;
    int16_t raw;
    Cust_Key key;
    int16_t expected;
};

} // namespace

TEST(Numeric_Editor_Rules, ValueKeysStepClampAndNeverLeave84)
{
    Cust_Rules skip_5_6 = Range(0, 255);
    skip_5_6.Skip = {5, 6};
    // Skips the lower limit itself, so a step down from 2 finds nothing allowed and ends on the
    // limit 0 all the same.
    Cust_Rules skip_bottom = Range(0, 255);
    skip_bottom.Skip = {0, 1};
    Cust_Rules hidden_16 = Range(0, 20);
    hidden_16.Alternates.push_back({16, QString(), false});
    // Taken as a copy, so marking 16 as shared and skipped leaves hidden_16 as it was. The skip
    // entry proves that shared outranks the skip list.
    Cust_Rules shared_16 = hidden_16;
    shared_16.Alternates[0].isShared = true;
    shared_16.Skip = {16};

    // The step by ten moves only when more than ten remain before the limit: 244 goes to 254,
    // while 245 stays although 255 would fit. Landing on 84 moves one further in the direction of
    // travel, so 74 + 10 gives 85 and 94 - 10 gives 83. End and Home both fall to 83 instead.
    // Leaving 84 comes after the limits, so a result can lie one outside them: 85 with an upper
    // limit of 84, or 83 with a lower limit of 84. Inversion swaps the keys' directions, and End
    // and Home trade limits.
    const Key_Case cases[] = {
        {"no limits yet: up", Range(0, 0), 0, K::Page_Up, 0},
        {"no limits yet: down", Range(0, 0), 0, K::Page_Down, 0},
        {"no limits yet: end", Range(0, 0), 0, K::End, 0},
        {"no limits yet: home", Range(0, 0), 0, K::Home, 0},
        {"up onto 84", Range(0, 255), 83, K::Page_Up, 85},
        {"down onto 84", Range(0, 255), 85, K::Page_Down, 83},
        {"up from 84", Range(0, 255), 84, K::Page_Up, 85},
        {"down from 84", Range(0, 255), 84, K::Page_Down, 83},
        {"up at the top", Range(0, 255), 255, K::Page_Up, 255},
        {"down at the bottom", Range(0, 255), 0, K::Page_Down, 0},
        {"up at a top of 84 still leaves 84", Range(0, 84), 84, K::Page_Up, 85},
        {"up 10 within 10 of the top", Range(0, 255), 250, K::Insert, 250},
        {"up 10 at exactly 10 below", Range(0, 255), 245, K::Insert, 245},
        {"up 10", Range(0, 255), 244, K::Insert, 254},
        {"up 10 onto 84", Range(0, 255), 74, K::Insert, 85},
        {"down 10 within 10 of the bottom", Range(0, 255), 5, K::Delete, 5},
        {"down 10", Range(0, 255), 11, K::Delete, 1},
        {"down 10 onto 84", Range(0, 255), 94, K::Delete, 83},
        {"end", Range(10, 200), 50, K::End, 200},
        {"home", Range(10, 200), 50, K::Home, 10},
        {"end onto 84 goes down", Range(0, 84), 50, K::End, 83},
        {"home onto 84 goes down", Range(84, 90), 88, K::Home, 83},
        {"inverted: PageUp steps down", Inverted(0, 255), 10, K::Page_Up, 9},
        {"inverted: PageUp at the bottom", Inverted(0, 255), 0, K::Page_Up, 0},
        {"inverted: PageDown steps up", Inverted(0, 255), 10, K::Page_Down, 11},
        {"inverted: PageUp onto 84", Inverted(0, 255), 85, K::Page_Up, 83},
        {"inverted: PageDown onto 84", Inverted(0, 255), 83, K::Page_Down, 85},
        {"inverted: Insert", Inverted(0, 255), 20, K::Insert, 10},
        {"inverted: Delete", Inverted(0, 255), 20, K::Delete, 30},
        {"inverted: End", Inverted(3, 250), 20, K::End, 3},
        {"inverted: Home", Inverted(3, 250), 20, K::Home, 250},
        {"skips up over the list", skip_5_6, 4, K::Page_Up, 7},
        {"skips down over the list", skip_5_6, 7, K::Page_Down, 4},
        {"down from a skipped value", skip_5_6, 5, K::Page_Down, 4},
        {"nothing allowed below: the limit", skip_bottom, 2, K::Page_Down, 0},
        {"a plain alternate is passed over", hidden_16, 15, K::Page_Up, 17},
        {"a shared alternate stays allowed, skipped or not", shared_16, 15, K::Page_Up, 16},
    };
    for (const Key_Case& c : cases)
        EXPECT_EQ(Apply_Value_Key(c.rules, c.raw, c.key).Raw, c.expected) << c.what;
}

TEST(Numeric_Editor_Rules, AlternateModeStepsThroughTheAlternatesOnly)
{
    Cust_Rules skipped_10 = With_Alternates({5, 10, 20}, true);
    skipped_10.Skip = {10};
    // The list is in the order of adding, not of size. PageUp at 20 must not come round to the 5
    // stored after it.
    Cust_Rules added_top_first = With_Alternates({20, 5}, true);
    added_top_first.Upper = 20;
    // End and Home go to the alternates 20 and 5, not to the limits 255 and 0, and Insert moves
    // one alternate instead of ten. The rule for 84 still applies last: from 80 the next alternate
    // is 84, which becomes 85 although 85 is no alternate. An empty list leaves the value alone.
    const Key_Case cases[] = {
        {"end: the last alternate", With_Alternates({5, 10, 20}, true), 10, K::End, 20},
        {"home: the first alternate", With_Alternates({5, 10, 20}, true), 10, K::Home, 5},
        {"up", With_Alternates({5, 10, 20}, true), 10, K::Page_Up, 20},
        {"up from the last", With_Alternates({5, 10, 20}, true), 20, K::Page_Up, 20},
        {"down", With_Alternates({5, 10, 20}, true), 10, K::Page_Down, 5},
        {"down from the first", With_Alternates({5, 10, 20}, true), 5, K::Page_Down, 5},
        {"up 10 moves one alternate", With_Alternates({5, 10, 20}, true), 5, K::Insert, 10},
        {"a skipped alternate is passed over", skipped_10, 5, K::Page_Up, 20},
        {"an alternate of 84 still leaves 84", With_Alternates({80, 84, 90}, true), 80, K::Page_Up, 85},
        {"PageUp at the top does not wrap to an earlier alternate", added_top_first, 20, K::Page_Up, 20},
        {"no alternates: the value stays", With_Alternates({}, true), 7, K::Page_Up, 7},
        {"no alternates: end keeps the value", With_Alternates({}, true), 7, K::End, 7},
    };
    for (const Key_Case& c : cases)
        EXPECT_EQ(Apply_Value_Key(c.rules, c.raw, c.key).Raw, c.expected) << c.what;
}

TEST(Numeric_Editor_Rules, OnlyTheInvertedPageUpThatStepsAsksForALogLine)
{
    EXPECT_TRUE(Apply_Value_Key(Inverted(0, 255), 10, K::Page_Up).Log_Line);
    // At the lower limit the inverted PageUp has nowhere to go, so there is no new value to log.
    EXPECT_FALSE(Apply_Value_Key(Inverted(0, 255), 0, K::Page_Up).Log_Line);
    EXPECT_FALSE(Apply_Value_Key(Inverted(0, 255), 10, K::Page_Down).Log_Line);
    EXPECT_FALSE(Apply_Value_Key(Range(0, 255), 10, K::Page_Up).Log_Line);
    Cust_Rules alternate = With_Alternates({5, 10}, true);
    // Inversion and PageUp together are not enough: alternate mode suppresses the log line.
    alternate.Inverted = true;
    EXPECT_FALSE(Apply_Value_Key(alternate, 10, K::Page_Up).Log_Line);
}

TEST(Numeric_Editor_Rules, BindingClampsMapsAndAdjustsToTheMode)
{
    struct Case {
        const char* what;
        Cust_Rules rules;
        int32_t byte;
        int16_t expected;
    };
    Cust_Rules mapped = Range(0, 255);
    mapped.Mapping = {{3, 200}};
    // 200 is the shown side of the first pair and the raw side of the second. The raw side wins,
    // so 200 is not turned back into 3.
    Cust_Rules both_sides = Range(0, 255);
    both_sides.Mapping = {{3, 200}, {200, 7}};
    Cust_Rules hidden_16 = Range(0, 16);
    hidden_16.Alternates.push_back({16, QString(), false});
    Cust_Rules shared_16 = hidden_16;
    shared_16.Alternates[0].isShared = true;

    // Clamping to crossed limits 30 and 20 yields 30. In alternate mode a byte between alternates
    // drops to the one below, so 12 becomes 10. Outside it a plain alternate is left by stepping
    // down, so 16 becomes 15.
    const Case cases[] = {
        {"84 is loaded as it comes", Range(0, 255), 84, 84},
        {"below the lower limit", Range(10, 20), 5, 10},
        {"above the upper limit", Range(10, 20), 30, 20},
        {"crossed limits: the lower wins", Range(30, 20), 25, 30},
        {"a mapped value goes back to its raw side", mapped, 200, 3},
        {"a raw side stays", mapped, 3, 3},
        {"a value that is a raw side of another pair stays", both_sides, 200, 200},
        {"a plain alternate steps down outside alternate mode", hidden_16, 16, 15},
        {"a shared alternate stays", shared_16, 16, 16},
        {"alternate mode: a plain value goes to the previous alternate", With_Alternates({5, 10, 20}, true), 12, 10},
        {"alternate mode: an alternate stays", With_Alternates({5, 10, 20}, true), 20, 20},
        {"alternate mode without alternates: the value stays", With_Alternates({}, true), 12, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bind_Raw(c.rules, c.byte), c.expected) << c.what;
}

TEST(Numeric_Editor_Rules, CaptionsTakeTheLastMatchingText)
{
    Cust_Rules rules = Range(0, 255);
    const std::vector<Cust_Entry> specials = {{0, QStringLiteral("OFF"), false}, {0, QStringLiteral("Off"), false}};
    // The lookup goes by the raw value 0, not by the computed 12.5, and a matching text is shown
    // without the unit.
    EXPECT_EQ(Cust_Caption(rules, specials, 0, 12.5f, QStringLiteral(" RPM.")), QStringLiteral("Off"));
    EXPECT_EQ(Cust_Caption(rules, specials, 1, 12.5f, QStringLiteral(" RPM.")), QStringLiteral("12.5 RPM."));
    // Negative zero must not show a minus sign.
    EXPECT_EQ(Cust_Caption(rules, {}, 1, -0.0f, QString()), QStringLiteral("0"));

    rules.Alternates = {{5, QStringLiteral("five"), false}, {5, QStringLiteral("FIVE"), false}};
    rules.Alternate_Mode = true;
    EXPECT_EQ(Cust_Caption(rules, specials, 5, 1.0f, QStringLiteral(" RPM.")), QStringLiteral("FIVE"));
    // Raw 0 has a special text, but alternate mode looks only among the alternates.
    EXPECT_EQ(Cust_Caption(rules, specials, 0, 1.0f, QStringLiteral(" RPM.")), QString()); // no alternate: empty
}
