#pragma once
// Text and byte files the user keeps. Writes go to a temporary file that is
// renamed over the old one, so a failure leaves the old file as it was.
#include <optional>
#include <string>
#include <vector>
#include <QByteArray>
#include <QString>

// Lines are raw bytes; each is followed by CR LF (crlf) or LF. On failure
// returns false and, when error is given, a reason a user can read.
bool Save_Text_Lines(const QString& path, const std::vector<std::string>& lines, bool crlf,
                     QString* error = nullptr);

// Lines ending in CR LF or LF (a last line without an ending counts too).
std::optional<std::vector<std::string>> Read_Text_Lines(const QString& path, QString* error = nullptr);

bool Save_Bytes_Atomic(const QString& path, const QByteArray& data, QString* error = nullptr);
// The same; the reason of a failure (the system's words), empty on success.
QString Write_Bytes_Atomic(const QString& path, const QByteArray& data);
