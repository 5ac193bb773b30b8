// The real-time log file: its exact bytes, reading back, and damaged files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "logging/log_file.h"
#include "support/file_size_limit.h"

namespace {

// Checks the log file format first in memory, comparing the encoder's output with bytes laid out
// by hand, and then on disk through a temporary folder. The file is a row of 128-byte slots: the
// header in slot 0, then one sample per slot, with the header naming the index of the last sample.
// Decoding and reading return an empty optional and a reason on failure, while writing returns the
// error text itself, empty on success. Damaged input goes through both the decoder and the reader,
// which must give the same reason, the reader adding the path. The last tests cover failed writes
// and an unusual file name.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// Two samples of chip 30 with lambda type 3.
struct Small_Recording {
    // The 7 contradicts the two samples below on purpose: an encoder that copied it instead of
    // counting would be caught by the byte comparison.
    Log_File_Header Header{.Log_Last_Index = 7, .Log_Lambda_Index = 3, .Log_Chip_Code = 30};
    std::vector<Log_Sample> Samples;
    // The values are exact in binary, so the tests can compare floats with ==. They touch the
    // first and the last channel, a negative number and a fraction; fields left unset are expected
    // as zero bytes in the file.
    Small_Recording()
    {
        Log_Sample first;
        first.Channel_Value[0] = 1500.0f; // 44 BB 80 00
        first.Channel_Value[7] = 30.0f;   // 41 F0 00 00
        Log_Sample second;
        second.Elapsed_Ms = 30;
        second.Elapsed_Sec = 1;
        second.Elapsed_Min = 2;
        second.Channel_Value[1] = -2.5f;  // C0 20 00 00
        second.Channel_Value[14] = 0.5f;  // 3F 00 00 00
        Samples = {first, second};
    }
};

// A file that cannot be opened reads as empty, so callers compare the result with content that is
// not empty.
QByteArray Read_All(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, and the
// calling test goes on. The file is closed on return, so its bytes are on disk before the caller
// reads them.
void Write_All(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(Log_File, ASmallRecordingHasTheLayoutsExactBytes)
{
    const Small_Recording log;
    const QByteArray bytes = Encode_Log_File(log.Header, log.Samples);

    // Starting from zeros makes the padding part of the check: a byte not replaced below must be
    // zero in the encoded file.
    QByteArray expected(3 * 128, '\0');
    // The header: magic, last index 1 (from the samples, not the header given), reserved, lambda 3, chip 30.
    expected.replace(0, 20, Bytes({'D', 'L', '^', '&', '#', '>', 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 30, 0}));
    // Channel n stands at slot start + 6 + 4n, after three 16-bit time fields, lowest byte first.
    // 1500.0 is 44 BB 80 00 and is therefore stored as 00 80 BB 44.
    expected.replace(128 + 6, 4, Bytes({0x00, 0x80, 0xBB, 0x44}));
    expected.replace(128 + 6 + 7 * 4, 4, Bytes({0x00, 0x00, 0xF0, 0x41}));
    expected.replace(256, 6, Bytes({30, 0, 1, 0, 2, 0}));
    expected.replace(256 + 6 + 4, 4, Bytes({0x00, 0x00, 0x20, 0xC0}));
    // Channel 14 starts at 256 + 6 + 56 = 318 and ends before 322, so a sample uses 66 of its 128
    // bytes and the rest is padding.
    expected.replace(256 + 6 + 14 * 4, 4, Bytes({0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(Log_File, ARecordingWithoutSamplesIsTheHeaderSlotWithLastIndexMinusOne)
{
    const QByteArray bytes = Encode_Log_File(Log_File_Header{.Log_Chip_Code = 50}, {});
    ASSERT_EQ(bytes.size(), 128);
    // No samples means a last index of 0 - 1 = -1, stored as a signed 32-bit number. The decoder
    // takes -1 as an empty recording; -2 is refused as damage further down.
    EXPECT_EQ(bytes.mid(6, 4), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bytes.mid(18, 2), Bytes({50, 0}));

    QString error;
    const auto log = Decode_Log_File(bytes, &error);
    ASSERT_TRUE(log) << error.toStdString();
    EXPECT_EQ(log->Header.Log_Last_Index, -1);
    EXPECT_TRUE(log->Samples.empty());
}

TEST(Log_File, AWrittenFileReadsBackToTheSameBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.osl"));
    const Small_Recording log;
    ASSERT_EQ(Write_Log_File(path, log.Header, log.Samples), QString());
    const QByteArray written = Read_All(path);
    EXPECT_EQ(written, Encode_Log_File(log.Header, log.Samples));

    QString error;
    const auto read = Read_Log_File(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->Header.Log_Last_Index, 1);
    EXPECT_EQ(read->Header.Log_Lambda_Index, 3);
    EXPECT_EQ(read->Header.Log_Chip_Code, 30);
    ASSERT_EQ(read->Samples.size(), 2u);
    EXPECT_EQ(read->Samples[1].Elapsed_Min, 2);
    EXPECT_EQ(read->Samples[1].Channel_Value[1], -2.5f);
    // Encoding again what was read also covers the fields not compared one by one above.
    EXPECT_EQ(Encode_Log_File(read->Header, read->Samples), written);
}

TEST(Log_File, DamagedFilesAreRefusedWithTheirReason)
{
    const Small_Recording log;
    const QByteArray good = Encode_Log_File(log.Header, log.Samples);
    // Returns a changed copy and leaves the good bytes alone, so the cases do not affect each
    // other. Bytes 6 to 9 hold the last index, lowest byte first.
    auto with_last_index = [&](std::initializer_list<int> index) {
        QByteArray bytes = good;
        bytes.replace(6, 4, Bytes(index));
        return bytes;
    };
    QByteArray wrong_magic = good;
    wrong_magic[3] = '%';

    // The count named in a message is the last index plus one: 4 gives 5 samples, and 7F FF FF FF
    // gives 2147483648, which no longer fits a signed 32-bit number. The count held covers only
    // samples whose 66 used bytes are present: cut at 256 + 40, the second one does not count.
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Error;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("The file is too short to be a log file.")},
        {"shorter than a header", good.left(19), QStringLiteral("The file is too short to be a log file.")},
        {"wrong magic", wrong_magic, QStringLiteral("The file is not a log file.")},
        {"count too large", with_last_index({4, 0, 0, 0}),
         QStringLiteral("The log file is damaged or cut short: its header names 5 samples, but the file holds only 2.")},
        {"largest count", with_last_index({0xFF, 0xFF, 0xFF, 0x7F}),
         QStringLiteral("The log file is damaged or cut short: its header names 2147483648 samples, but the file holds only 2.")},
        {"negative count", with_last_index({0xFE, 0xFF, 0xFF, 0xFF}),
         QStringLiteral("The log file is damaged: its header gives a negative number of samples.")},
        {"one sample named, none held", with_last_index({0, 0, 0, 0}).left(128),
         QStringLiteral("The log file is damaged or cut short: its header names 1 sample, but the file holds only 0.")},
        {"truncated in the last sample", good.left(256 + 40),
         QStringLiteral("The log file is damaged or cut short: its header names 2 samples, but the file holds only 1.")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString error;
        EXPECT_FALSE(Decode_Log_File(c.Bytes, &error));
        EXPECT_EQ(error, c.Error);

        // The same from a file, naming it.
        const QString path = dir.filePath(QStringLiteral("damaged.osl"));
        // All cases use the same path. Opening for writing empties the file first, so a short case
        // keeps no bytes of a longer one before it.
        Write_All(path, c.Bytes);
        EXPECT_FALSE(Read_Log_File(path, &error));
        EXPECT_EQ(error, QStringLiteral("Cannot read the log file %1:\r\n%2").arg(path, c.Error));
    }
}

TEST(Log_File, PaddingMissingAfterTheLastSampleOrBytesBeyondItAreNoDamage)
{
    const Small_Recording log;
    const QByteArray good = Encode_Log_File(log.Header, log.Samples);
    // The first input stops right after channel 14 of the second sample, at byte 322. The second
    // has room for two more slots, yet the header's count decides and two samples are read.
    for (const QByteArray& bytes : {good.left(256 + 66), good + QByteArray(300, '\x55')}) {
        const auto read = Decode_Log_File(bytes);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->Samples.size(), 2u);
        EXPECT_EQ(read->Samples[1].Channel_Value[14], 0.5f);
    }
}

TEST(Log_File, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.osl"));
    const Small_Recording log;
    Write_All(path, QByteArrayLiteral("old recording"));

    QString error;
    {
        // The limit of 200 lets the 128-byte header through and stops 72 bytes into the first
        // sample, so the failure comes after writing has begun. The block keeps the limit from
        // outliving this one write.
        File_Size_Limit full_disk(200); // the disk fills up within the second slot
        error = Write_Log_File(path, log.Header, log.Samples);
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the file %1: ").arg(path))) << error.toStdString();
    EXPECT_EQ(Read_All(path), QByteArrayLiteral("old recording"));

    const QString missing_folder = dir.filePath(QStringLiteral("no/such/folder/run.osl"));
    // The writer does not create missing folders; it reports the failure in its return value.
    EXPECT_FALSE(Write_Log_File(missing_folder, log.Header, log.Samples).isEmpty());

    QString read_error;
    EXPECT_FALSE(Read_Log_File(missing_folder, &read_error));
    EXPECT_TRUE(read_error.startsWith(QStringLiteral("Cannot read the log file %1:\r\n").arg(missing_folder)));
}

TEST(Log_File, ANameStartingWithAColonIsAFileOnDiskWrittenAndReadBack)
{
    // Such a name is relative: it is made in the current folder.
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The current folder is shared by the whole process, so it is remembered above and set back
    // below.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const Small_Recording recording;
    const QString written = Write_Log_File(QStringLiteral(":run.osl"), recording.Header, recording.Samples);
    QString error;
    const auto log = Read_Log_File(QStringLiteral(":run.osl"), &error);
    // Set back before any result is checked: an ASSERT failing earlier would leave the process in
    // a folder that is about to be removed.
    QDir::setCurrent(before);
    EXPECT_EQ(written, QString());
    ASSERT_TRUE(log) << error.toStdString();
    EXPECT_EQ(log->Samples.size(), 2u);
    // Qt treats paths starting with a colon as embedded resources. With the folder in front the
    // name no longer starts with one, so this looks for a real file on disk.
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/:run.osl")));
}
