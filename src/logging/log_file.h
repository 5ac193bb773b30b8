#pragma once
// The real-time log file (.osl): slots of 128 bytes, the header in slot 0
// and sample i in slot 1 + i, every number little-endian. Encoding and
// decoding work on bytes only; the two file routines around them are all
// that touch the disk.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <QByteArray>
#include <QString>

constexpr int Log_Slot_Size = 128;
constexpr int Log_Channel_Count = 15;
constexpr int Log_Header_Size = 20;
constexpr int Log_Sample_Size = 66;
// "DL^&#>", the first six bytes of every log file.
inline constexpr std::array<char, 6> Log_Magic{'D', 'L', '^', '&', '#', '>'};

struct Log_Sample {
    int16_t Elapsed_Ms = 0;  // 0-999
    int16_t Elapsed_Sec = 0; // 0-59
    int16_t Elapsed_Min = 0; // 0-59
    std::array<float, Log_Channel_Count> Channel_Value{};
};

struct Log_File_Header {
    int32_t Log_Last_Index = -1;  // number of samples - 1
    int32_t Log_Lambda_Index = 0; // lambda sensor type 1-5, 0 for none
    int16_t Log_Chip_Code = 0;    // whose channel meanings the samples carry
};

// A whole file as read: the header and its samples.
struct Log_File_Data {
    Log_File_Header Header;
    std::vector<Log_Sample> Samples;
};

// The file's bytes. The header's last index is written from the number of
// samples given, so the two can never disagree.
QByteArray Encode_Log_File(const Log_File_Header& header, std::span<const Log_Sample> samples);

// The header and samples of a file's bytes, or nothing and a reason a user can
// read: too short, not a log file, or a sample count that does not fit the
// file. Bytes past the last sample are ignored; nothing is read past the end.
std::optional<Log_File_Data> Decode_Log_File(const QByteArray& bytes, QString* error = nullptr);

// Reads and decodes a file; the error names the file.
std::optional<Log_File_Data> Read_Log_File(const QString& path, QString* error = nullptr);

// Writes the file through a temporary file renamed over the old one, so a
// failure leaves the old file as it was. Returns the reason of a failure in
// a user's words (naming the file), empty on success.
QString Write_Log_File(const QString& path, const Log_File_Header& header, std::span<const Log_Sample> samples);
