/*
 * Appends text entries to a log file, opening and closing it for each one so that no descriptor is
 * held between calls. Debug_Log_Init replaces the file and writes its header; Debug_Log builds an
 * entry and hands it to Write_All. The two counters carry the numbering from one call to the next.
 */
#include "core/debug_log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <QLocale>

#include "platform/clock.h"
#include "platform/folders.h"

namespace {

int16_t Debug_Last_Second = 0;
int16_t Debug_Line_Count = 0;

// Never follows a symbolic link planted at the log's place.
int Open_Log(int extra_flags)
{
    const QByteArray path = Debug_Log_Path().toLocal8Bit();
    return ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extra_flags, 0600);
}

// A write may take only part of the bytes, so the loop moves on by what was taken; one interrupted
// by a signal is repeated from the same place.
void Write_All(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, data, static_cast<size_t>(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return; // errors are ignored: the entry is lost
        data += put;
        left -= put;
    }
}

} // namespace

QString Debug_Log_Path() { return State_Folder() + Executable_Name() + QStringLiteral(".log"); }

void Debug_Log_Init()
{
    const QByteArray path = Debug_Log_Path().toLocal8Bit();
    ::unlink(path.constData()); // removes a link itself, never its target
    // O_EXCL makes the open fail if the path exists again after the unlink, so the header goes
    // only into a new file.
    const int fd = Open_Log(O_EXCL);
    if (fd < 0)
        return;
    const QString hyphens(73, QLatin1Char('-'));
    const QString created = QStringLiteral("Created by ") + Executable_Name() + QStringLiteral(" VERSION 1.0 on ")
                            + QLocale().toString(Local_Now().date(), QLocale::ShortFormat);
    QByteArray header;
    for (const QString& line : {hyphens,
                                QStringLiteral("This is a logfile containing debuging informtion about selected processes"),
                                created, hyphens, QString(73, QLatin1Char(' '))})
        header += line.toUtf8() + "\r\n";
    Write_All(fd, header);
    ::close(fd);
}

void Debug_Log(const QString& message, bool With_Time)
{
    QString prefix;
    bool blank_line_due = false;
    if (!message.isEmpty()) {
        const QTime now = Local_Now().time();
        // From the reset state, a first entry at 10:15:42 gets the blank line and "10:15:42 - 01 -
        // "; the next in that second gets 02.
        if (now.second() != Debug_Last_Second) {
            blank_line_due = true;
            Debug_Last_Second = static_cast<int16_t>(now.second());
            Debug_Line_Count = 0;
        }
        // The number stays at 32767, the int16_t maximum, rather than overflowing.
        if (Debug_Line_Count < 32767)
            ++Debug_Line_Count;
        prefix = now.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - ")
                 + QStringLiteral("%1").arg(Debug_Line_Count, 2, 10, QLatin1Char('0')) + QStringLiteral(" - ");
    }
    const int fd = Open_Log(0);
    if (fd < 0)
        return;
    QByteArray bytes;
    if (blank_line_due)
        bytes += " \r\n";
    // Without the time the entry still counts and still gets its blank line.
    bytes += ((With_Time ? prefix : QString()) + message).toUtf8() + "\r\n";
    Write_All(fd, bytes);
    ::close(fd);
}

void Debug_Log(long long number, bool With_Time) { Debug_Log(QString::number(number), With_Time); }

void Reset_Debug_Log_State()
{
    Debug_Last_Second = 0;
    Debug_Line_Count = 0;
}
