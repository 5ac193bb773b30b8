// The naming rule of map files.
#include <gtest/gtest.h>

#include "core/path_helpers.h"
#include "transfer/map_file_names.h"

namespace {

// Pairs a typed text and a kind with the path that should come out of Map_File_Name, then checks
// separately which codes count as single chips. Expected paths starting with "@" pass through
// Expand first, since the maps folders depend on where the program is installed.
struct Name_Case {
    const char* Text;
    Map_File_Kind Kind;
    const char* Expected; // "@" stands for the kind's maps folder
};

QString Expand(const char* text, Map_File_Kind kind)
{
    QString expanded = QString::fromUtf8(text);
    return expanded.replace(QStringLiteral("@"), kind == Map_File_Kind::Single ? Map_Folder() : Kvt_Folder());
}

} // namespace

TEST(Map_File_Names, EachKindCompletesTheTextAsTheRuleSays)
{
    // Expand builds expected paths from these same two functions, so a wrong folder would appear
    // on both sides of the table's comparison and go unnoticed. Pinning both to App_Path first
    // closes that gap.
    EXPECT_EQ(Kvt_Folder(), App_Path() + QStringLiteral("Maps/Kvt/"));
    EXPECT_EQ(Map_Folder(), App_Path() + QStringLiteral("Maps/Map/"));
    const Name_Case cases[] = {
        {"/maps/run", Map_File_Kind::Single, "/maps/run.map"},
        {"RUN.MAP", Map_File_Kind::Single, "@RUN.map"},
        {"/maps/run.kvt", Map_File_Kind::Single, "/maps/run.kvt.map"},
        {"/maps/run.kvf", Map_File_Kind::Trig, "/maps/run.kvt"},
        {"/maps/run.KVA", Map_File_Kind::Trig, "/maps/run.kvt"},
        {"/maps/run.kvi", Map_File_Kind::Trig, "/maps/run.kvt"},
        {"/maps/RUN.KVT", Map_File_Kind::Trig, "/maps/RUN.KVT"}, // the trig ending keeps its case
        {"/maps/run", Map_File_Kind::Trig, "/maps/run.kvt"},
        {"/maps/RUN.KVT", Map_File_Kind::Fuel, "/maps/RUN.kvf"},
        {"/maps/run.kvt", Map_File_Kind::Aux, "/maps/run.kva"},
        {"", Map_File_Kind::Trig, "@.kvt"},
        {"", Map_File_Kind::Single, "@.map"},
        {"C:\\maps\\run", Map_File_Kind::Trig, "C:\\maps\\run.kvt"}, // a backslash counts as a folder part
        {"ab", Map_File_Kind::Fuel, "@.kvf"}, // shorter than an ending: replaced whole
    };
    for (const Name_Case& c : cases)
        EXPECT_EQ(Map_File_Name(QString::fromUtf8(c.Text), c.Kind), Expand(c.Expected, c.Kind)) << c.Text;
}

TEST(Map_File_Names, SingleChipCodesAreFiftySixtyAndBelowTen)
{
    for (int code : {0, 1, 9, 50, 60})
        EXPECT_TRUE(Is_Single_Chip_Code(code)) << code;
    // 49 and 61 lie right beside accepted codes and 10 just past the low range, so a test for a
    // range such as 50 to 60 would fail here.
    for (int code : {10, 20, 30, 40, 49, 61, 255})
        EXPECT_FALSE(Is_Single_Chip_Code(code)) << code;
}
