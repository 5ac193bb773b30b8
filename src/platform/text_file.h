#pragma once
// Text and byte files the user keeps. Writes go to a temporary file that is
// renamed over the old one, so a failure leaves the old file as it was.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <QByteArray>
#include <QString>

// The name Qt's file classes must be given for the file `path` names on
// disk: a name starting with ":" would otherwise name one of Qt's built-in
// resources, which cannot be written and never holds the user's file.
QString Disk_File_Name(const QString& path);

// Lines are raw bytes; each is followed by CR LF (crlf) or LF. On failure
// returns false and, when error is given, a reason a user can read.
bool Save_Text_Lines(const QString& path, const std::vector<std::string>& lines, bool crlf,
                     QString* error = nullptr);

// Lines ending in CR LF or LF (a last line without an ending counts too).
std::optional<std::vector<std::string>> Read_Text_Lines(const QString& path, QString* error = nullptr);

bool Save_Bytes_Atomic(const QString& path, const QByteArray& data, QString* error = nullptr);
// The same; the reason of a failure (the system's words), empty on success.
QString Write_Bytes_Atomic(const QString& path, const QByteArray& data);

// Byte files (map files, uploaded ECU logs): one number per line, no header,
// no trailer. The lines of a byte file: each byte in decimal, then CR LF.
QByteArray Byte_Lines_Text(const uint8_t* bytes, size_t count);

// Writes the lines atomically: on failure the old file is left as it was and
// the reason is returned; empty on success.
QString Write_Byte_Lines_File(const QString& path, const uint8_t* bytes, size_t count);

// What Read_Regular_File found.
struct Regular_File_Read {
    bool Read = false;      // Data holds the whole file
    bool Missing = false;   // nothing of that name (a link to nothing counts)
    bool Too_Large = false; // more than the limit asked for
    QString Why;            // why it was not read, in a user's words ("it is a folder")
    QByteArray Data;
};

// Reads the regular file `path` whole when it holds at most `limit` bytes.
// Anything else of that name (a folder, a named pipe, a device, a link that
// loops) is refused without being read or waited on; a failed open or read
// gives the system's reason.
Regular_File_Read Read_Regular_File(const QString& path, qint64 limit);

// Parses the first `count` numbers of a byte-lines text into `out`. Numbers
// are separated by blanks, tabs, commas and line ends. Each must be a whole
// number from 0 to 255. False, and why, otherwise: `too_few` words a text
// with fewer numbers, `item_word` names the place of a bad one ("number 7").
// Without `too_many` what follows the last number is not read; with it the
// text must end there but for blanks and line ends, and `too_many` words a
// text that goes on with further numbers only (given how many it holds).
bool Parse_Byte_Numbers(const QByteArray& text, uint8_t* out, int count, QString* why,
                        const std::function<QString(int found)>& too_few, const QString& item_word,
                        const std::function<QString(qint64 found)>& too_many = {});
