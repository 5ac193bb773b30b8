// The benchmarks' figure lines keep their six fields whatever the names and
// targets say.
#include <gtest/gtest.h>

#include "support/figure_line.h"

// Six fields take exactly five separators, so a "|" or line break inside a name or target becomes
// a space, and an empty unit still keeps its field. Without a target the given text is dropped for
// "no target" and the last field is "-".
TEST(Figure_Line, KeepsSixFieldsAndMarksWhetherTheTargetWasMet)
{
    struct Case {
        std::string name;
        double value;
        int decimals;
        std::string unit, target;
        Figure_Met met;
        std::string line;
    };
    const Case cases[] = {
        {"frames per second", 6123.4, 0, "/s", ">= 5358", Figure_Met::Yes, "FIGURE|frames per second|6123|/s|>= 5358|yes"},
        {"zoom", 17.0, 2, "ms", "<= 16 ms", Figure_Met::No, "FIGURE|zoom|17.00|ms|<= 16 ms|no"},
        {"a|b\nc", 0.5, 1, "%", "ignored", Figure_Met::No_Target, "FIGURE|a b c|0.5|%|no target|-"},
        {"ratio", 1.25, 3, "", "<= 1|5", Figure_Met::Yes, "FIGURE|ratio|1.250||<= 1 5|yes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Figure_Line(c.name, c.value, c.decimals, c.unit, c.target, c.met), c.line) << c.name;
}
