// The map-file format: the exact bytes written, and the complete check a
// file must pass before anything is sent to the ECU.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "transfer/map_file.h"
#include "transfer/transfer_window.h"

namespace {

QByteArray Lines(int count, const char* line)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray(line) + "\r\n";
    return text;
}

TEST(Map_File, Each_Byte_Is_A_Decimal_Line_Ended_By_Cr_Lf)
{
    const uint8_t bytes[] = {0, 12, 255, 10, 13, 26};
    EXPECT_EQ(Byte_Lines_Text(bytes, 6), QByteArray("0\r\n12\r\n255\r\n10\r\n13\r\n26\r\n"));
    const Chip_Bytes zeros{};
    EXPECT_EQ(Byte_Lines_Text(zeros.data(), zeros.size()).size(), 6144);
}

TEST(Map_File, A_Written_Image_Reads_Back_Unchanged)
{
    QTemporaryDir dir;
    Chip_Bytes image{};
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
    const QString path = dir.filePath("chip.kvf");
    ASSERT_EQ(Write_Byte_Lines_File(path, image.data(), image.size()), QString());
    const auto read = Read_Map_File(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, image);
}

TEST(Map_File, Separators_And_Anything_After_The_2048th_Number_Are_Accepted)
{
    QByteArray text = "  7, 8\t9\n";
    text += Lines(2044, "0");
    text += "010\r\ngarbage after the image\r\n";
    const auto image = Parse_Map_Text(text);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ((*image)[0], 7);
    EXPECT_EQ((*image)[1], 8);
    EXPECT_EQ((*image)[2], 9);
    EXPECT_EQ((*image)[2047], 10);
}

TEST(Map_File, A_File_That_Is_No_Complete_Chip_Image_Is_Refused)
{
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"short", Lines(2047, "1")},
        {"text", Lines(10, "1") + "hello\r\n" + Lines(2040, "1")},
        {"256", Lines(100, "1") + "256\r\n" + Lines(2000, "1")},
        {"negative", "-1\r\n" + Lines(2047, "1")},
        {"decimal", Lines(5, "1") + "1.5\r\n" + Lines(2047, "1")},
        {"huge number", "99999999999999999999\r\n" + Lines(2047, "1")},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_FALSE(Parse_Map_Text(c.text, &why).has_value()) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
}

TEST(Map_File, A_Missing_File_Is_Refused_With_Its_Reason)
{
    QTemporaryDir dir;
    QString why;
    EXPECT_FALSE(Read_Map_File(dir.filePath("none.kvt"), &why).has_value());
    EXPECT_FALSE(why.isEmpty());
}

TEST(Transfer_Progress, Percentages_Round_Halves_To_The_Even_Neighbour)
{
    struct Case {
        int count, length, percent;
    };
    const Case cases[] = {
        {10, 2048, 0},     {11, 2048, 1},     {256, 2048, 12},   {768, 2048, 38},
        {1280, 2048, 62},  {1792, 2048, 88},  {2048, 2048, 100}, {266, 53248, 0},
        {267, 53248, 1},   {6656, 53248, 12}, {33280, 53248, 62}, {53248, 53248, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transfer_Window::Percent(c.count, c.length), c.percent) << c.count << "/" << c.length;
}

} // namespace
