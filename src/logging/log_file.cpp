/*
 * Converts logs between memory and their file form: a header slot, then one slot of equal size per
 * sample, all numbers with the low byte first. Reading checks the magic and the sample count
 * against the file size before any sample is touched, and decoding repeats that check on the bytes
 * it is given. Encoding pads every slot in full, while reading accepts a last slot without its
 * padding. Failures come back as text for the user, with no partial log.
 */
#include "logging/log_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <QFile>

#include "platform/text_file.h"

namespace {

// Callers that do not want the reason pass null. Success paths pass an empty text, which clears a
// message left from an earlier call.
void Set_Error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

template <typename T>
void Put(char* at, T value)
{
    using U = std::make_unsigned_t<T>;
    // Shifting the unsigned form gives the same bytes for negative values on any machine: 300 as
    // 16 bits is stored as 2C 01, and -1 as FF FF.
    auto bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        at[i] = static_cast<char>(bits & 0xFF);
        bits = static_cast<U>(bits >> 8);
    }
}

template <typename T>
T Get(const char* at)
{
    if constexpr (std::endian::native == std::endian::little) {
        T value; // the file's order already: one copy (an hour's log holds 1.8 million values)
        // Copied rather than read through a cast pointer, because the fields need not be aligned:
        // the first channel value lies 6 bytes into its slot.
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    // Starts at the highest byte: 2C 01 gives 01 first, then 012C, which is 300. The cast to
    // uint8_t keeps bytes from 80 up from being sign-extended into the higher bits.
    for (size_t i = sizeof(T); i-- > 0;)
        bits = static_cast<U>((bits << 8) | static_cast<uint8_t>(at[i]));
    return static_cast<T>(bits);
}

// The bytes a file of `count` samples needs at least: the header, then each
// record up to its last field (the padding of the last slot may be missing).
int64_t Bytes_Needed(int64_t count)
{
    return count == 0 ? Log_Header_Size : Log_Slot_Size * count + Log_Sample_Size;
}

// The inverse of Bytes_Needed, used for the error text. Three slots plus one sample's fields hold
// 3 samples; one byte less and the division drops to 2.
int64_t Samples_Held(int64_t size)
{
    return size < Log_Slot_Size + Log_Sample_Size ? 0 : (size - Log_Slot_Size - Log_Sample_Size) / Log_Slot_Size + 1;
}

QString Samples_Text(int64_t count)
{
    return count == 1 ? QStringLiteral("1 sample") : QStringLiteral("%1 samples").arg(count);
}

// Checks the header against the size of the whole file; the count of samples
// when it fits.
std::optional<int64_t> Check_Header(const char* data, int64_t header_bytes, int64_t file_size, QString* error)
{
    // Must come first, since the magic and the count are read from `data` without further checks.
    if (header_bytes < Log_Header_Size || file_size < Log_Header_Size) {
        Set_Error(error, QStringLiteral("The file is too short to be a log file."));
        return std::nullopt;
    }
    if (!std::equal(Log_Magic.begin(), Log_Magic.end(), data)) {
        Set_Error(error, QStringLiteral("The file is not a log file."));
        return std::nullopt;
    }
    // The header stores the index of the last sample, not the count, so -1 is a valid empty log.
    const int32_t last = Get<int32_t>(data + 6);
    if (last < -1) {
        Set_Error(error, QStringLiteral("The log file is damaged: its header gives a negative number of samples."));
        return std::nullopt;
    }
    // Widened before adding, as the largest 32-bit index plus one would overflow.
    const int64_t count = static_cast<int64_t>(last) + 1;
    if (Bytes_Needed(count) > file_size) {
        Set_Error(error, QStringLiteral("The log file is damaged or cut short: its header names %1, "
                                        "but the file holds only %2.")
                             .arg(Samples_Text(count), QString::number(Samples_Held(file_size))));
        return std::nullopt;
    }
    return count;
}

} // namespace

QByteArray Encode_Log_File(const Log_File_Header& header, std::span<const Log_Sample> samples)
{
    // Filled with zeros, so the header bytes not set below and the padding of each slot are the
    // same in every file.
    QByteArray bytes(static_cast<qsizetype>((samples.size() + 1) * Log_Slot_Size), '\0');
    char* data = bytes.data();
    std::copy(Log_Magic.begin(), Log_Magic.end(), data);
    // Taken from the samples themselves; the header's own Log_Last_Index is not used, so the two
    // cannot disagree in the file.
    Put<int32_t>(data + 6, static_cast<int32_t>(samples.size()) - 1);
    Put<int32_t>(data + 14, header.Log_Lambda_Index);
    Put<int16_t>(data + 18, header.Log_Chip_Code);
    for (size_t i = 0; i < samples.size(); ++i) {
        char* slot = data + (i + 1) * Log_Slot_Size;
        const Log_Sample& sample = samples[i];
        Put<int16_t>(slot, sample.Elapsed_Ms);
        Put<int16_t>(slot + 2, sample.Elapsed_Sec);
        Put<int16_t>(slot + 4, sample.Elapsed_Min);
        for (int channel = 0; channel < Log_Channel_Count; ++channel)
            Put<uint32_t>(slot + 6 + 4 * channel, std::bit_cast<uint32_t>(sample.Channel_Value[static_cast<size_t>(channel)]));
    }
    return bytes;
}

std::optional<Log_File_Data> Decode_Log_File(const QByteArray& bytes, QString* error)
{
    const char* data = bytes.constData();
    const auto count = Check_Header(data, bytes.size(), bytes.size(), error);
    if (!count)
        return std::nullopt;
    Log_File_Data log;
    log.Header.Log_Last_Index = static_cast<int32_t>(*count - 1);
    log.Header.Log_Lambda_Index = Get<int32_t>(data + 14);
    log.Header.Log_Chip_Code = Get<int16_t>(data + 18);
    log.Samples.resize(static_cast<size_t>(*count));
    // Slot 0 is the header, hence i + 1. The channel values are moved as bit patterns, so whatever
    // float was stored comes back unchanged, NaN included.
    for (size_t i = 0; i < log.Samples.size(); ++i) {
        const char* slot = data + (i + 1) * Log_Slot_Size;
        Log_Sample& sample = log.Samples[i];
        sample.Elapsed_Ms = Get<int16_t>(slot);
        sample.Elapsed_Sec = Get<int16_t>(slot + 2);
        sample.Elapsed_Min = Get<int16_t>(slot + 4);
        for (int channel = 0; channel < Log_Channel_Count; ++channel)
            sample.Channel_Value[static_cast<size_t>(channel)] = std::bit_cast<float>(Get<uint32_t>(slot + 6 + 4 * channel));
    }
    Set_Error(error, QString());
    return log;
}

std::optional<Log_File_Data> Read_Log_File(const QString& path, QString* error)
{
    // The reason is appended to this text rather than filled in by a second arg(), so a path that
    // contains "%1" is not replaced.
    const QString prefix = QStringLiteral("Cannot read the log file %1:\r\n").arg(path);
    QFile file(Disk_File_Name(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Set_Error(error, prefix + file.errorString());
        return std::nullopt;
    }
    // The header is checked against the file's size before the rest is
    // read, so a wrong file of any size is refused without loading it.
    const int64_t size = file.size();
    const QByteArray head = file.read(Log_Header_Size);
    QString reason;
    const auto count = Check_Header(head.constData(), head.size(), size, &reason);
    if (!count) {
        Set_Error(error, prefix + reason);
        return std::nullopt;
    }
    // Decoded straight from the mapped file where the system allows, which
    // saves copying an hour's 15 MB once more.
    const int64_t needed = Bytes_Needed(*count);
    std::optional<Log_File_Data> log;
    if (uchar* mapped = file.map(0, needed)) {
        // fromRawData only points into the mapping. Decoding copies every value into the log, so
        // nothing refers to the mapping once it is released.
        log = Decode_Log_File(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), needed), &reason);
        file.unmap(mapped);
    } else {
        // Reading the header moved the position, and decoding needs the bytes from the start.
        file.seek(0);
        log = Decode_Log_File(file.read(needed), &reason);
    }
    if (!log) {
        // The file changed under the read.
        Set_Error(error, prefix + reason);
        return std::nullopt;
    }
    Set_Error(error, QString());
    return log;
}

// Returns the text Save_Bytes_Atomic leaves in `error`, which stays empty if it sets none.
QString Write_Log_File(const QString& path, const Log_File_Header& header, std::span<const Log_Sample> samples)
{
    QString error;
    Save_Bytes_Atomic(path, Encode_Log_File(header, samples), &error);
    return error;
}
