/*
 * Saves and loads whole files as raw bytes, as lines, or as lists of byte values in decimal, and
 * words the reason whenever one is refused. Both saving routes, text lines and byte lines, build
 * the complete content in memory first and then pass through Write_Bytes_Atomic, so the target is
 * replaced in one step or not at all. Reading a byte file takes two calls: Read_Regular_File
 * fetches the bytes under a size limit, and Parse_Byte_Numbers turns such text into values. No
 * state is kept between calls.
 */
#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

// Commas separate numbers here but do not count as blanks in Is_Blank_Or_Line_End, so a comma
// after the last number is not accepted as a clean end of the text.
bool Is_Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

bool Is_Blank_Or_Line_End(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What a name that is no regular file is, as the user is told.
QString Not_A_File_Text(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a file");
}

// The text after the last number read: empty when it holds only blanks and
// line ends; otherwise why the text is refused.
QString Trailer_Refusal(const QByteArray& text, qsizetype at, int count, const QString& item_word,
                        const std::function<QString(qint64 found)>& too_many)
{
    const qsizetype size = text.size();
    // With `at` just behind the last number, "1 2 3 \r\n" runs to the end here and is accepted,
    // while "1 2 3," stops at the comma and goes on to be refused.
    while (at < size && Is_Blank_Or_Line_End(text[at]))
        ++at;
    if (at >= size)
        return QString();
    // Only further numbers: the file holds more than one image (an ECU log
    // given for a map file). They are counted to say so.
    qint64 numbers = 0;
    bool only_numbers = true;
    // Each pass skips one separator or takes in one whole word; a word with anything but digits
    // ends the count, since the text then is not just a longer list.
    for (qsizetype i = at; i < size && only_numbers;) {
        if (Is_Separator(text[i])) {
            ++i;
            continue;
        }
        for (; i < size && !Is_Separator(text[i]); ++i)
            only_numbers = only_numbers && text[i] >= '0' && text[i] <= '9';
        ++numbers;
    }
    // The total includes the numbers already parsed: with count 3, "1 2 3 4 5" leaves two over and
    // reports 5. The test for numbers > 0 sends a lone trailing comma to the message below
    // instead.
    if (only_numbers && numbers > 0)
        return too_many(count + numbers);
    qsizetype end = at;
    // Quotes at most 20 bytes and never past the line's end, so a long or binary tail cannot swamp
    // the message.
    while (end < size && end - at < 20 && text[end] != '\r' && text[end] != '\n')
        ++end;
    return QStringLiteral("%1 %2 is followed by \"%3\", where the file should end")
        .arg(item_word)
        .arg(count)
        .arg(QString::fromLatin1(text.mid(at, end - at)));
}

} // namespace

QString Disk_File_Name(const QString& path)
{
    // A path starting with ":" is relative, so the prefix leaves it naming the same file: ":a.txt"
    // becomes "./:a.txt".
    return path.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + path : path;
}

QString Write_Bytes_Atomic(const QString& path, const QByteArray& data)
{
    QSaveFile file(Disk_File_Name(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Qt 6.4's commit() ignores an error of the final flush (a partial write
    // on a full disk), so the flush is checked here before the rename.
    // A short write (a full disk) gives the file only "Unknown error": the
    // system's own reason is in errno.
    errno = 0;
    // The flush runs only when every byte was accepted; it pushes out Qt's buffer so that a full
    // disk shows up here.
    if (file.write(data) != data.size() || !file.flush()) {
        // Copied at once, because any later call may change errno. The reason is also worded
        // before the cancel, which could otherwise replace the file's own error text.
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
    // Success clears the caller's string, so a message left from an earlier failure does not
    // linger.
    Set_Error(error, reason.isEmpty() ? QString() : QStringLiteral("Cannot write the file %1: %2").arg(Shown_Path(path), reason));
    return reason.isEmpty();
}

bool Save_Text_Lines(const QString& path, const std::vector<std::string>& lines, bool crlf, QString* error)
{
    const char* ending = crlf ? "\r\n" : "\n";
    QByteArray data;
    qsizetype size = 0;
    // Two bytes per line cover CR LF; with plain LF this reserves one byte too many per line,
    // which only affects memory.
    for (const std::string& line : lines)
        size += static_cast<qsizetype>(line.size()) + 2;
    data.reserve(size);
    for (const std::string& line : lines) {
        // The explicit length keeps zero bytes inside a line, where a plain C string would stop.
        data.append(line.data(), static_cast<qsizetype>(line.size()));
        data.append(ending);
    }
    return Save_Bytes_Atomic(path, data, error);
}

std::optional<std::vector<std::string>> Read_Text_Lines(const QString& path, QString* error)
{
    QFile file(Disk_File_Name(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Set_Error(error, QStringLiteral("Cannot read the file %1: %2").arg(Shown_Path(path), file.errorString()));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a partial
    // read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        Set_Error(error, QStringLiteral("Cannot read the file %1: %2").arg(Shown_Path(path), file.errorString()));
        return std::nullopt;
    }
    std::vector<std::string> lines;
    qsizetype start = 0;
    // "a\r\nb" gives "a" and "b", and "a\n\n" gives "a" and an empty line. A final line end adds
    // no extra line, and an empty file gives an empty list, which differs from the nullopt of a
    // failure.
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qsizetype length = end - start;
        // Only one CR is dropped, so "a\r\r\n" keeps its first. The length test keeps end - 1 from
        // reaching back before this line.
        if (length > 0 && data.at(end - 1) == '\r')
            --length;
        lines.emplace_back(data.constData() + start, static_cast<size_t>(length));
        start = end + 1;
    }
    Set_Error(error, QString());
    return lines;
}

QByteArray Byte_Lines_Text(const uint8_t* bytes, size_t count)
{
    QByteArray text;
    // Five bytes is the longest line: three digits, CR and LF.
    text.reserve(static_cast<qsizetype>(count * 5));
    char digits[4];
    for (size_t i = 0; i < count; ++i) {
        int value = bytes[i];
        int n = 0;
        // Digits come out lowest first and are appended backwards: 205 is stored as 5, 0, 2 and
        // written "205". Testing after the step makes 0 yield one digit instead of none.
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (n > 0)
            text.append(digits[--n]);
        text.append("\r\n", 2);
    }
    return text;
}

QString Write_Byte_Lines_File(const QString& path, const uint8_t* bytes, size_t count)
{
    return Write_Bytes_Atomic(path, Byte_Lines_Text(bytes, count));
}

Regular_File_Read Read_Regular_File(const QString& path, qint64 limit)
{
    Regular_File_Read result;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // stat follows links, so a link is judged by its target and a dangling one reports ENOENT. An
    // empty name is treated the same way without asking the system.
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0) {
        const int code = name.isEmpty() ? ENOENT : errno;
        // ENOTDIR means that a part of the path before the last is not a folder, so nothing can
        // exist under that name either.
        if (code == ENOENT || code == ENOTDIR) {
            result.Missing = true;
            result.Why = QStringLiteral("it does not exist");
        } else {
            result.Why = QStringLiteral("it cannot be opened: %1").arg(qt_error_string(code));
        }
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.Why = Not_A_File_Text(info.st_mode);
        return result; // a named pipe is never opened: the open would wait for a writer
    }
    // Without waiting, should the name have become a named pipe since; the
    // file opened is looked at once more.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.Why = QStringLiteral("it cannot be opened: %1").arg(qt_error_string(errno));
        return result;
    }
    // Closes the descriptor on every return below. It is created only after the open succeeded, so
    // it never holds a negative one.
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    // Asks about the opened file itself, whatever the name has come to mean since the first look.
    if (::fstat(fd, &info) != 0) {
        result.Why = QStringLiteral("it cannot be read: %1").arg(qt_error_string(errno));
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.Why = Not_A_File_Text(info.st_mode);
        return result;
    }
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any data came; nothing is lost by trying again.
            if (errno == EINTR)
                continue;
            result.Why = QStringLiteral("it cannot be read: %1").arg(qt_error_string(errno));
            return result;
        }
        if (got == 0)
            break;
        // Checked before appending and against bytes really read, so a file that grows meanwhile
        // is caught too. With a limit of 100000, 65536 bytes pass, and 40000 more are refused;
        // exactly 100000 would be accepted.
        if (data.size() + got > limit) {
            result.Too_Large = true;
            result.Why = QStringLiteral("it is too large");
            return result;
        }
        data.append(buffer, static_cast<qsizetype>(got));
    }
    // Set only once the end was reached, so an empty file counts as read, with empty Data.
    result.Read = true;
    result.Data = std::move(data);
    return result;
}

// Values go into `out` as they are parsed, so after a refusal it may be partly or even wholly
// overwritten; callers must go by the return value. `why` may be null and is left alone on
// success.
bool Parse_Byte_Numbers(const QByteArray& text, uint8_t* out, int count, QString* why,
                        const std::function<QString(int found)>& too_few, const QString& item_word,
                        const std::function<QString(qint64 found)>& too_many)
{
    const qsizetype size = text.size();
    qsizetype at = 0;
    for (int n = 0; n < count; ++n) {
        // Any run of separators counts as one, so "1,,2" holds two numbers, not an empty one
        // between them.
        while (at < size && Is_Separator(text[at]))
            ++at;
        if (at >= size) {
            if (why)
                *why = too_few(n);
            return false;
        }
        const qsizetype start = at;
        while (at < size && !Is_Separator(text[at]))
            ++at;
        const QByteArray word = text.mid(start, at - start);
        int value = 0;
        bool whole = true;
        for (char c : word) {
            if (c < '0' || c > '9') {
                whole = false;
                break;
            }
            // The cap stops a long run of digits from overflowing the int, yet stays above 255 so
            // the word is still refused. "0255" gives 255, while "99999" sticks at 1000.
            value = std::min(value * 10 + (c - '0'), 1000); // leading zeros allowed
        }
        if (!whole || value > 255) {
            if (why)
                *why = QStringLiteral("%1 %2 (\"%3\") is not a whole number from 0 to 255")
                           .arg(item_word)
                           .arg(n + 1)
                           .arg(QString::fromLatin1(word.left(20)));
            return false;
        }
        out[n] = static_cast<uint8_t>(value);
    }
    // `at` stands just behind the last number here, which is where the trailer check has to begin.
    if (too_many) {
        const QString refusal = Trailer_Refusal(text, at, count, item_word, too_many);
        if (!refusal.isEmpty()) {
            if (why)
                *why = refusal;
            return false;
        }
    }
    return true;
}
