// Reading an uploaded ECU log back from its .kvl file: a log written by the
// upload comes back byte for byte, and a file that is no whole log is refused
// with a reason the user can read.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "logging/ecu_log_file.h"
#include "platform/text_file.h"
#include "transfer/transfer_window.h"

namespace {

// The viewer reads into the buffer the upload fills, element 0 included.
static_assert(std::is_same_v<decltype(Ecu_Log_Buffer), Ecu_Log_Bytes>);

// Puts text files into a temporary folder, reads them back through Read_Ecu_Log_Bytes and checks
// either the bytes or the reason for the refusal. Lines builds the text, Write stores it and hands
// back the path, and that path goes to the reader. The reader returns an optional log; on refusal
// it is empty and the reason is in the string passed as second argument. A log is Ecu_Log_Size
// numbers, one a line, so number n of the file becomes element n.
class Ecu_Log_File_Test : public ::testing::Test {
protected:
    // The file is opened without text mode, so line ends reach the disk as given. The QFile closes
    // when it goes out of scope, so the data is flushed before the caller uses the path.
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    static QByteArray Lines(int count, const char* line)
    {
        QByteArray text;
        text.reserve(count * 5);
        for (int i = 0; i < count; ++i)
            text += QByteArray(line) + "\r\n";
        return text;
    }

    QTemporaryDir dir_;
};

TEST_F(Ecu_Log_File_Test, ALogWrittenByTheUploadReadsBackUnchangedBehindElementZero)
{
    std::vector<uint8_t> uploaded(Ecu_Log_Size);
    // 37 is odd, so each run of 256 elements holds every byte value once and a lost or shifted
    // line shows as a mismatch.
    for (size_t i = 0; i < uploaded.size(); ++i)
        uploaded[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
    // The bytes that look like line ends or an end of file come back too.
    const uint8_t awkward[] = {0, 10, 13, 26, 255};
    std::copy(std::begin(awkward), std::end(awkward), uploaded.begin());
    uploaded.back() = 255;
    const QString path = dir_.filePath("log.kvl");
    // The writer reports success as an empty string.
    ASSERT_EQ(Write_Byte_Lines_File(path, uploaded.data(), uploaded.size()), QString());

    QString why;
    const auto log = Read_Ecu_Log_Bytes(path, &why);
    ASSERT_TRUE(log.has_value()) << why.toStdString();
    EXPECT_EQ((*log)[0], 0);
    EXPECT_TRUE(std::equal(uploaded.begin(), uploaded.end(), log->begin() + 1));
}

TEST_F(Ecu_Log_File_Test, AnAllZeroLogOfExactlyTheUploadsSizeIsAccepted)
{
    const QByteArray text = Lines(Ecu_Log_Size, "0");
    // 53,248 lines of three bytes each: the digit, CR and LF.
    ASSERT_EQ(text.size(), 159744);
    const auto log = Read_Ecu_Log_Bytes(Write("zeros.kvl", text));
    ASSERT_TRUE(log.has_value());
    EXPECT_TRUE(std::all_of(log->begin(), log->end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(Ecu_Log_File_Test, LeadingZerosBareLineFeedsAndWhatFollowsTheLogAreAccepted)
{
    QByteArray text = "007\n";
    // With the 007 before and the 255 after, this makes exactly 53,248 numbers, so the text behind
    // 255 lies past the log.
    text += Lines(Ecu_Log_Size - 2, "1");
    text += "255\r\nnot part of the log\r\n";
    const auto log = Read_Ecu_Log_Bytes(Write("loose.kvl", text));
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ((*log)[1], 7);
    EXPECT_EQ((*log)[2], 1);
    EXPECT_EQ((*log)[Ecu_Log_Size], 255);
}

TEST_F(Ecu_Log_File_Test, AFileThatIsNoWholeLogIsRefusedWithItsReason)
{
    struct Case {
        const char* name;
        QByteArray text;
        const char* why;
    };
    QByteArray bad_line = Lines(99, "5");
    bad_line += "hello\r\n";
    bad_line += Lines(Ecu_Log_Size - 100, "5");
    QByteArray over_255 = Lines(Ecu_Log_Size - 1, "5");
    over_255 += "256\r\n";
    QByteArray negative = "-1\r\n";
    negative += Lines(Ecu_Log_Size - 1, "5");
    QByteArray decimal = "1.5\r\n";
    decimal += Lines(Ecu_Log_Size - 1, "5");
    // Line numbers in the reasons count from 1. A file of bare line ends counts as empty, and one
    // number too few is already refused.
    const Case cases[] = {
        {"empty.kvl", QByteArray(), "it is empty"},
        {"blank.kvl", "\r\n\r\n", "it is empty"},
        {"short.kvl", Lines(Ecu_Log_Size - 1, "5"), "it holds 53247 numbers, an ECU log needs 53248"},
        {"map.kvl", Lines(2048, "5"), "it holds 2048 numbers, an ECU log needs 53248"},
        {"text.kvl", bad_line, "line 100 (\"hello\") is not a whole number from 0 to 255"},
        {"over.kvl", over_255, "line 53248 (\"256\") is not a whole number from 0 to 255"},
        {"negative.kvl", negative, "line 1 (\"-1\") is not a whole number from 0 to 255"},
        {"decimal.kvl", decimal, "line 1 (\"1.5\") is not a whole number from 0 to 255"},
        {"huge.kvl", QByteArray(5 * 1024 * 1024, '0'), "it is far too large for an ECU log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QString::fromLatin1(c.name), c.text);
        QString why;
        EXPECT_FALSE(Read_Ecu_Log_Bytes(path, &why).has_value());
        EXPECT_EQ(why, QString::fromUtf8(c.why));
    }
}

TEST_F(Ecu_Log_File_Test, AMissingFileAFolderAndNoPathAreRefusedWithTheMessageTheUserSees)
{
    const QString missing = dir_.filePath("gone.kvl");
    QString why;
    EXPECT_FALSE(Read_Ecu_Log_Bytes(missing, &why).has_value());
    EXPECT_EQ(Ecu_Log_Refusal_Text(missing, why),
              QStringLiteral("The ECU log %1 cannot be shown: the file does not exist.").arg(missing));

    // The folder has the .kvl ending, so the name alone cannot get it accepted or refused.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.kvl"));
    EXPECT_FALSE(Read_Ecu_Log_Bytes(dir_.filePath("folder.kvl"), &why).has_value());
    EXPECT_EQ(why, QStringLiteral("it is a folder, not a file"));

    EXPECT_FALSE(Read_Ecu_Log_Bytes(QString(), &why).has_value());
    EXPECT_EQ(why, QStringLiteral("no file was chosen"));
}

} // namespace
