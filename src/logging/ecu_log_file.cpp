/*
 * Finds, reads and checks an uploaded log file and words the refusal when it cannot be shown.
 * Read_Ecu_Log_Bytes makes the file checks and hands the text to Parse_Ecu_Log_Text; both return
 * null on failure and pass the reason out through an optional pointer, which fits into
 * Ecu_Log_Refusal_Text's sentence.
 */
#include "logging/ecu_log_file.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "core/path_helpers.h"
#include "platform/text_file.h"

namespace {

// A log file is at most 266,240 bytes; anything far beyond it is no log.
constexpr qint64 Read_Limit = 4 * 1024 * 1024;

} // namespace

QString Ecu_Log_File_Name(const QString& text)
{
    const QString extension = QStringLiteral(".kvl");
    return Completed_Name_To_Read(Formed_Ending(text, extension), extension, Kvl_Folder());
}

std::optional<Ecu_Log_Bytes> Parse_Ecu_Log_Text(const QByteArray& text, QString* why)
{
    // Zero-filled, which is what leaves element 0 at 0; parsing starts one element later and fills
    // the array to its end.
    Ecu_Log_Bytes log{};
    const auto too_few = [](int found) {
        return found == 0 ? QStringLiteral("it is empty")
                          : QStringLiteral("it holds %1 numbers, an ECU log needs %2").arg(found).arg(Ecu_Log_Size);
    };
    // Element 0 is not part of the log.
    if (!Parse_Byte_Numbers(text, log.data() + 1, Ecu_Log_Size, why, too_few, QStringLiteral("line")))
        return std::nullopt;
    return log;
}

std::optional<Ecu_Log_Bytes> Read_Ecu_Log_Bytes(const QString& path, QString* why)
{
    // The reason is written only when the caller gave somewhere to put it.
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("no file was chosen"));
    const QFileInfo info(Disk_File_Name(path));
    if (!info.exists())
        return refuse(QStringLiteral("the file does not exist"));
    // Tested before opening, so a folder gets its own message and not a general open error.
    if (info.isDir())
        return refuse(QStringLiteral("it is a folder, not a file"));
    QFile file(Disk_File_Name(path));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // One byte more than the limit is requested: that tells a file of exactly the limit from a
    // larger one without loading the rest.
    const QByteArray text = file.read(Read_Limit + 1);
    if (text.size() > Read_Limit)
        return refuse(QStringLiteral("it is far too large for an ECU log"));
    return Parse_Ecu_Log_Text(text, why);
}

QString Ecu_Log_Refusal_Text(const QString& path, const QString& why)
{
    // The two-argument form of arg replaces both places in one pass, so a "%2" inside the path is
    // not taken for a placeholder.
    return QStringLiteral("The ECU log %1 cannot be shown: %2.").arg(path, why);
}
