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

// Parses the first 2048 numbers of a map file's text. Numbers are separated by
// blanks, tabs, commas and line ends; what follows the 2048th is not read.
// Each must be a whole number from 0 to 255. Null, and why, otherwise.
std::optional<Chip_Bytes> Parse_Map_Text(const QByteArray& text, QString* why = nullptr);

// Reads and checks a whole map file. Null, and why, when it is missing,
// unreadable or not a complete chip image.
std::optional<Chip_Bytes> Read_Map_File(const QString& path, QString* why = nullptr);
