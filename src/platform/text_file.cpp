#include "platform/text_file.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

void Set_Error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString Shown_Path(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString Write_Bytes_Atomic(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Qt 6.4's commit() ignores an error of the final flush (a partial write
    // on a full disk), so the flush is checked here before the rename.
    // A short write (a full disk) gives the file only "Unknown error": the
    // system's own reason is in errno.
    errno = 0;
    if (file.write(data) != data.size() || !file.flush()) {
        const int code = errno;
        const QString reason = code != 0 ? qt_error_string(code) : file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

bool Save_Bytes_Atomic(const QString& path, const QByteArray& data, QString* error)
{
    const QString reason = Write_Bytes_Atomic(path, data);
    Set_Error(error, reason.isEmpty() ? QString() : QStringLiteral("Cannot write the file %1: %2").arg(Shown_Path(path), reason));
    return reason.isEmpty();
}

bool Save_Text_Lines(const QString& path, const std::vector<std::string>& lines, bool crlf, QString* error)
{
    const char* ending = crlf ? "\r\n" : "\n";
    QByteArray data;
    qsizetype size = 0;
    for (const std::string& line : lines)
        size += static_cast<qsizetype>(line.size()) + 2;
    data.reserve(size);
    for (const std::string& line : lines) {
        data.append(line.data(), static_cast<qsizetype>(line.size()));
        data.append(ending);
    }
    return Save_Bytes_Atomic(path, data, error);
}

std::optional<std::vector<std::string>> Read_Text_Lines(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Set_Error(error, QStringLiteral("Cannot read the file %1: %2").arg(Shown_Path(path), file.errorString()));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Set_Error(error, QStringLiteral("Cannot read the file %1: %2").arg(Shown_Path(path), file.errorString()));
        return std::nullopt;
    }
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qsizetype length = end - start;
        if (length > 0 && data.at(end - 1) == '\r')
            --length;
        lines.emplace_back(data.constData() + start, static_cast<size_t>(length));
        start = end + 1;
    }
    Set_Error(error, QString());
    return lines;
}
