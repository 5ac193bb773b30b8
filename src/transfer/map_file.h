#pragma once
// The map file: one chip image, 2048 lines, each the decimal value of one
// byte followed by CR LF; no header, no trailer. The uploaded ECU log is the
// same format, 53,248 lines long.
#include <array>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

constexpr int Chip_Image_Size = 2048;

using Chip_Bytes = std::array<uint8_t, Chip_Image_Size>;

// Parses a map file's text: 2048 numbers separated by blanks, tabs, commas
// and line ends, each a whole number from 0 to 255, and after the last
// nothing but blanks and line ends. Null, and why, otherwise.
std::optional<Chip_Bytes> Parse_Map_Text(const QByteArray& text, QString* why = nullptr);

// Reads and checks a whole map file. Null, and why, when it is missing, no
// regular file (a folder, a named pipe: never waited on), unreadable or not
// exactly one chip image; `missing` tells the first case from the others.
std::optional<Chip_Bytes> Read_Map_File(const QString& path, QString* why = nullptr, bool* missing = nullptr);
