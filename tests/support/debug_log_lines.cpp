/*
 * Splits the debug log at each CR LF; a log that cannot be opened gives no lines, just like an
 * empty one.
 */
#include "support/debug_log_lines.h"

#include <QFile>

#include "core/debug_log.h"

QStringList Debug_Log_Lines()
{
    QFile file(Debug_Log_Path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last CR LF
    return lines;
}
