#pragma once
// The uploaded ECU log as the viewer reads it back: a text file of 53,248
// lines, each one byte of the ECU's log in decimal followed by CR LF.
#include <array>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

constexpr int Ecu_Log_Size = 53248;

// The completed ".kvl" name of an uploaded ECU log built from `text`, to be
// read: a bare name is looked for in Kvl_Folder() (see Completed_Name_To_Read).
QString Ecu_Log_File_Name(const QString& text);

// Element 0 is not part of the log and is always 0; elements 1 to 53,248 hold
// the log in the order uploaded, so the viewer's frames fall on multiples of 16.
using Ecu_Log_Bytes = std::array<uint8_t, Ecu_Log_Size + 1>;

// Parses the first 53,248 numbers of the file's text into elements 1 to
// 53,248. Numbers are separated by blanks, tabs, commas and line ends; what
// follows the 53,248th is not read. Null, and why, when a number is missing or
// is not a whole number from 0 to 255.
std::optional<Ecu_Log_Bytes> Parse_Ecu_Log_Text(const QByteArray& text, QString* why = nullptr);

// Reads and checks a whole log file. Null, and why, when it is missing,
// unreadable, short or damaged: a log is shown whole or not at all.
std::optional<Ecu_Log_Bytes> Read_Ecu_Log_Bytes(const QString& path, QString* why = nullptr);

// The message that tells the user why a log file is not shown.
QString Ecu_Log_Refusal_Text(const QString& path, const QString& why);
