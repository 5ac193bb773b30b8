/*
 * Writes and reads files in a temporary folder and compares them byte by byte. The fixture gives
 * each test a new folder and removes it with its contents afterwards, so names can be used again.
 * Saving is tested for its line ends, for the reason it reports on failure and for leaving the old
 * file whole.
 */
#include <csignal>
#include <sys/resource.h>
#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text_file.h"

namespace {

// Opened without QIODevice::Text, so CR LF comes back as two bytes and the line ends can be
// compared.
QByteArray Read_File(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write_File(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}


class Text_File_Test : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QTemporaryDir dir_;
};

TEST_F(Text_File_Test, Lines_End_As_Asked_And_Keep_Their_Bytes)
{
    // The third line needs its length given, or it would end at the zero byte. The fourth is not
    // valid UTF-8, so any conversion to text and back would change it.
    const std::vector<std::string> lines{"Start", " 12,  34 ", std::string("a\0b", 3), "\xFF\xC8", ""};
    ASSERT_TRUE(Save_Text_Lines(Path("crlf.txt"), lines, true));
    // The lines hold 5 + 9 + 3 + 2 + 0 = 19 bytes; five CR LF make 29, and five LF make 24 below.
    EXPECT_EQ(Read_File(Path("crlf.txt")), QByteArray("Start\r\n 12,  34 \r\na\0b\r\n\xFF\xC8\r\n\r\n", 29));
    ASSERT_TRUE(Save_Text_Lines(Path("lf.txt"), lines, false));
    EXPECT_EQ(Read_File(Path("lf.txt")), QByteArray("Start\n 12,  34 \na\0b\n\xFF\xC8\n\n", 24));

    for (const char* name : {"crlf.txt", "lf.txt"}) {
        const auto read = Read_Text_Lines(Path(name));
        ASSERT_TRUE(read.has_value()) << name;
        EXPECT_EQ(*read, lines) << name;
    }
}

TEST_F(Text_File_Test, Reading_Accepts_Mixed_Endings_And_A_Last_Line_Without_One)
{
    // A line end closes a line and does not open another: "one\r\n\r\n" is two lines, "\n" is one
    // empty line and an empty file has none.
    const struct {
        QByteArray content;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"one\r\n\r\n", {"one", ""}},
        {"\n", {""}},
        {"a\rb\r\n", {"a\rb"}}, // a lone CR is not a line end
    };
    for (const auto& c : cases) {
        Write_File(Path("in.txt"), c.content);
        const auto read = Read_Text_Lines(Path("in.txt"));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.lines) << c.content.toStdString();
    }
}

TEST_F(Text_File_Test, A_Missing_File_Gives_A_Reason)
{
    QString error;
    // No value means failure; an empty file gives a list without lines instead.
    EXPECT_FALSE(Read_Text_Lines(Path("missing.txt"), &error).has_value());
    EXPECT_TRUE(error.contains("missing.txt")) << error.toStdString();
    EXPECT_FALSE(Read_Text_Lines(dir_.path(), &error).has_value()); // a folder is not a file
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(Text_File_Test, A_Failed_Write_Leaves_The_Old_File)
{
    ASSERT_TRUE(Save_Text_Lines(Path("map.txt"), {"old"}, true));
    QString error;
    // Starts as true so that only the save itself can make the check below pass.
    bool saved = true;
    {
        // A hundred lines of 16 characters and CR LF come to 1800 bytes, far over 64.
        File_Size_Limit limit(64); // nothing may print meanwhile
        saved = Save_Text_Lines(Path("map.txt"), std::vector<std::string>(100, "new line of text"), true, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains("map.txt")) << error.toStdString();
    // The system's reason: a short write sets no error of Qt's own.
    EXPECT_TRUE(error.endsWith(": File too large")) << error.toStdString();
    EXPECT_EQ(Read_File(Path("map.txt")), "old\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"map.txt"});
}

TEST_F(Text_File_Test, Bytes_Are_Replaced_Atomically)
{
    ASSERT_TRUE(Save_Bytes_Atomic(Path("chip.bin"), QByteArray(2048, '\x5A')));
    // A successful save must clear the old message.
    QString error = "stale";
    // Two bytes over 2048: nothing of the longer content may remain behind them.
    ASSERT_TRUE(Save_Bytes_Atomic(Path("chip.bin"), QByteArray("\x00\x01", 2), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(Read_File(Path("chip.bin")), QByteArray("\x00\x01", 2));

    // A folder that does not exist, or a folder in the file's place.
    EXPECT_FALSE(Save_Bytes_Atomic(Path("no/such/folder/chip.bin"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    QDir(dir_.path()).mkdir("taken");
    EXPECT_FALSE(Save_Bytes_Atomic(Path("taken"), "x", &error));
    EXPECT_TRUE(QFileInfo(Path("taken")).isDir());
}

} // namespace
