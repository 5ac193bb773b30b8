// The map-file format: the exact bytes written, and the complete check a
// file must pass before anything is sent to the ECU.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "transfer/map_file.h"
#include "transfer/transfer_window.h"

namespace {

// Checks the writer and the parser apart, on byte arrays and hand-built texts, and then joined in
// a round trip through a temporary folder. Lines gives texts with an exact number of entries, so a
// refusal case can miss or exceed the 2048 of a chip image by a chosen amount. Refusals are judged
// by the reason they give as well as by the empty result. The last test uses no file and covers
// only the rounding of the progress figure.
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
    // Each zero takes three bytes, "0" and the line end, so 2048 of them give 6144.
    EXPECT_EQ(Byte_Lines_Text(zeros.data(), zeros.size()).size(), 6144);
}

TEST(Map_File, A_Written_Image_Reads_Back_Unchanged)
{
    QTemporaryDir dir;
    Chip_Bytes image{};
    // 37 is odd, so 256 neighbouring bytes all differ and every byte value occurs; a lost or
    // swapped line within such a run shows up.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
    const QString path = dir.filePath("chip.kvf");
    // An empty string means the write succeeded; otherwise it would hold the reason.
    ASSERT_EQ(Write_Byte_Lines_File(path, image.data(), image.size()), QString());
    const auto read = Read_Map_File(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, image);
}

TEST(Map_File, Separators_Are_Accepted_And_Only_Blanks_And_Line_Ends_Follow_The_Image)
{
    QByteArray text = "  7, 8\t9\n";
    // Three numbers above, 2044 here and one below make exactly 2048, so the blank lines at the
    // end must not count as entries.
    text += Lines(2044, "0");
    text += "010\r\n \t\r\n\n";
    const auto image = Parse_Map_Text(text);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ((*image)[0], 7);
    EXPECT_EQ((*image)[1], 8);
    EXPECT_EQ((*image)[2], 9);
    // The leading zero does not make the number octal: "010" is 10, not 8.
    EXPECT_EQ((*image)[2047], 10);
}

TEST(Map_File, A_File_That_Is_No_Complete_Chip_Image_Is_Refused)
{
    struct Case {
        const char* name;
        QByteArray text;
        const char* why; // empty: any reason
    };
    // The "negative" and "huge number" texts hold exactly 2048 entries, so only the bad value can
    // refuse them, not the count. The reason for trailing text quotes just its first 20
    // characters.
    const Case cases[] = {
        {"empty", QByteArray(), ""},
        {"short", Lines(2047, "1"), "it holds 2047 numbers, a chip image needs 2048"},
        {"text", Lines(10, "1") + "hello\r\n" + Lines(2040, "1"), ""},
        {"256", Lines(100, "1") + "256\r\n" + Lines(2000, "1"), ""},
        {"negative", "-1\r\n" + Lines(2047, "1"), ""},
        {"decimal", Lines(5, "1") + "1.5\r\n" + Lines(2047, "1"), ""},
        {"huge number", "99999999999999999999\r\n" + Lines(2047, "1"), ""},
        // More than one image: nothing after the 2048th number is dropped unseen.
        {"one more", Lines(2049, "1"), "it holds 2049 numbers, a chip image needs exactly 2048"},
        {"ECU log", Lines(53248, "1"), "it holds 53248 numbers, a chip image needs exactly 2048"},
        {"one more, on the last line", Lines(2047, "1") + "1,2\r\n",
         "it holds 2049 numbers, a chip image needs exactly 2048"},
        {"text after", Lines(2048, "1") + "\r\ngarbage after the image\r\n",
         "number 2048 is followed by \"garbage after the im\", where the file should end"},
        {"a comma after", Lines(2048, "1") + ",", "number 2048 is followed by \",\", where the file should end"},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_FALSE(Parse_Map_Text(c.text, &why).has_value()) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        if (*c.why) {
            EXPECT_EQ(why.toStdString(), c.why) << c.name;
        }
    }
}

TEST(Map_File, A_Name_That_Is_No_Readable_Map_File_Is_Refused_With_What_It_Is)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.kva"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.kva")).constData(), 0600), 0);
    // A link that points to itself exists but never resolves, so opening it fails with an error
    // other than a missing file.
    ASSERT_TRUE(QFile::link(dir.filePath("loop.kva"), dir.filePath("loop.kva")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.kva")));
    // The process's own memory reads as a regular file whose first bytes fail to read.
    ASSERT_TRUE(QFile::link("/proc/self/mem", dir.filePath("unreadable.kva")));
    QFile huge(dir.filePath("huge.kva"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 5 MiB is far beyond any full image in the written form, which needs at most 2048 lines of 5
    // bytes, or 10240.
    huge.write(QByteArray(5 * 1024 * 1024, '0'));
    huge.close();
    struct Case {
        const char* name;
        bool missing;
        const char* why;
    };
    const Case cases[] = {
        {"none.kvt", true, "it does not exist"},
        {"dangling.kva", true, "it does not exist"},
        {"folder.kva", false, "it is a folder"},
        {"pipe.kva", false, "it is a named pipe, not a file"}, // not opened: no writer is waited for
        {"loop.kva", false, "it cannot be opened: Too many levels of symbolic links"},
        {"unreadable.kva", false, "it cannot be read: Input/output error"},
        {"huge.kva", false, "it is far too large for a map file"},
    };
    for (const Case& c : cases) {
        QString why;
        // Starts as the opposite of the expected answer, so the check below passes only if
        // Read_Map_File sets the flag in both directions.
        bool missing = !c.missing;
        EXPECT_FALSE(Read_Map_File(dir.filePath(c.name), &why, &missing).has_value()) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        EXPECT_EQ(why.toStdString(), c.why) << c.name;
    }
}

TEST(Transfer_Progress, Percentages_Round_Halves_To_The_Even_Neighbour)
{
    struct Case {
        int count, length, percent;
    };
    // 256 of 2048 is 12.5 and goes down to 12, while 768 is 37.5 and goes up to 38: a half goes to
    // the even side. 10 and 11 (0.49 and 0.54), like 266 and 267 of 53248, lie on either side of
    // the first half percent.
    const Case cases[] = {
        {10, 2048, 0},     {11, 2048, 1},     {256, 2048, 12},   {768, 2048, 38},
        {1280, 2048, 62},  {1792, 2048, 88},  {2048, 2048, 100}, {266, 53248, 0},
        {267, 53248, 1},   {6656, 53248, 12}, {33280, 53248, 62}, {53248, 53248, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transfer_Window::Percent(c.count, c.length), c.percent) << c.count << "/" << c.length;
}

} // namespace
