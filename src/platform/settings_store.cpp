/*
 * Settings files are handled as lists of raw byte lines: a lookup classifies the lines until it
 * has the right entry and decodes that one value, while a save replaces or inserts lines in the
 * list and then writes the whole file again. Readers and writers both start at Read_Lines, which
 * answers from a process-wide cache while the file's stat identity is unchanged. Write_Lines drops
 * the cached copy first, so the next read sees the disk. Names are compared unescaped; values stay
 * encoded until they are asked for.
 */
#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>

#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/numeric.h"
#include "platform/text_file.h"

namespace {

// An empty name is refused before the file is touched: readers then answer with their default, a
// delete does nothing and a save reports an error.
bool Usable_Names(const QString& application, const QString& section, const QString& key)
{
    return !application.isEmpty() && !section.isEmpty() && !key.isEmpty();
}

// --- Section and key names. Escaped as QSettings escapes them (" 1" is
// "%201"), so a file it wrote reads the same, and no name can look like a
// section header, a comment or hold an "=".

bool Plain_Name_Char(char16_t c)
{
    // The percent sign is not in the set, so it is escaped itself ("%25") and Unescape_Name can
    // undo every escape without doubt.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
           || c == u'-' || c == u'.';
}

// Works on UTF-16 units: up to 0xFF a unit becomes "%" and two digits, above that "%U" and four.
// "a b" gives "a%20b", U+20AC gives "%U20AC", and a character beyond U+FFFF gives two "%U" groups,
// one for each surrogate.
QByteArray Escape_Name(const QString& name)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (Plain_Name_Char(c)) {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += "%U";
            // Highest digit first: for 0x20AC the shifts 12, 8, 4 and 0 pick 2, 0, A and C.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
    return out;
}

// Both letter cases are read although Escape_Name writes capitals only, since a hand edit may hold
// either. -1 keeps a character that is no digit apart from the digit 0.
int Hex_Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `at`; -1 when they are not all there.
int Hex_At(const QByteArray& text, qsizetype at, int digits)
{
    if (at + digits > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = Hex_Value(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Undoes Escape_Name. A percent sign without its full set of hex digits stays as it is, so a
// hand-written "50%" is read as "50%".
QString Unescape_Name(const QByteArray& text)
{
    QString out;
    QByteArray run; // literal bytes, read as UTF-8 (a hand-edited name)
    const auto flush = [&] {
        out += QString::fromUtf8(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') { // QSettings' separator of nested names
            run += '/';
            continue;
        }
        if (c == '%') {
            // "U" is no hex digit, so "%U" can't be mistaken for the start of a two-digit escape.
            const bool wide = i + 1 < text.size() && text[i + 1] == 'U';
            const int code = wide ? Hex_At(text, i + 2, 4) : Hex_At(text, i + 1, 2);
            if (code >= 0) {
                // The literal bytes before the escape go out first, or the characters would change
                // order.
                flush();
                out += QChar(static_cast<char16_t>(code));
                // Skips the "U" and four digits, or the two digits; the loop's own step passes the
                // percent sign.
                i += wide ? 5 : 2;
                continue;
            }
        }
        run += c;
    }
    flush();
    return out;
}

// --- Values.

bool Control_Char(char16_t c) { return c < 0x20 || c == 0x7F; }

// Quotes are used only where Decode_Value would otherwise lose something: it trims blanks at the
// ends and strips a surrounding pair of quotes. Bare text gets no escapes, so C:\new is written,
// and read back, with its single backslash.
QByteArray Encode_Value(const QString& value)
{
    bool plain = !value.startsWith(QLatin1Char('"'));
    if (!value.isEmpty() && (value.front() == QLatin1Char(' ') || value.back() == QLatin1Char(' ')))
        plain = false;
    for (const QChar c : value)
        if (Control_Char(c.unicode()))
            plain = false;
    if (plain)
        return value.toUtf8();

    QByteArray out = "\"";
    // Collected and converted as one piece, because the two halves of a surrogate pair can't be
    // turned into UTF-8 one by one.
    QString run;
    const auto flush = [&] {
        out += run.toUtf8();
        run.clear();
    };
    for (const QChar qc : value) {
        const char16_t c = qc.unicode();
        const char* escape = c == u'\\' ? "\\\\" : c == u'"' ? "\\\"" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r"
                             : c == u'\t' ? "\\t" : nullptr;
        if (!escape && !Control_Char(c)) {
            run += qc;
            continue;
        }
        flush();
        // Four digits are needed because Unquote takes up to four: U+0001 followed by "A" is
        // written \x0001A and reads back right, while a short \x1A would come back as one
        // character.
        if (escape)
            out += escape;
        else
            out += "\\x" + QByteArray::number(c, 16).rightJustified(4, '0');
    }
    flush();
    out += '"';
    return out;
}

// The inside of a quoted value; false when it is not one quoted text (an
// unescaped quote inside, a lone backslash at the end).
bool Unquote(const QByteArray& inner, QString& out)
{
    // Raw file bytes and escapes meet here as UTF-8 and are decoded together at the end, so a
    // character of several bytes is never split.
    QByteArray bytes;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // A text such as "a" and "b" starts and ends with a quote without being one quoted value;
        // Decode_Value then keeps all of it, quotes included.
        if (c == '"')
            return false;
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++i >= inner.size())
            return false;
        switch (const char e = inner[i]) {
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'v': bytes += '\v'; break;
        case '0': bytes += '\0'; break;
        case 'x': {
            int code = 0;
            int digits = 0;
            while (digits < 4 && i + 1 < inner.size() && Hex_Value(inner[i + 1]) >= 0) {
                code = code * 16 + Hex_Value(inner[++i]);
                ++digits;
            }
            if (digits == 0)
                return false;
            // Turned into UTF-8 first, as the buffer holds bytes and not UTF-16 units.
            bytes += QString(QChar(static_cast<char16_t>(code))).toUtf8();
            break;
        }
        default: bytes += e; break; // \\, \", and any other character as itself
        }
    }
    out = QString::fromUtf8(bytes);
    return true;
}

// Trimming also removes the carriage return that a file with CRLF line ends leaves on each line. A
// text that fails to unquote is returned as it stands, not dropped.
QString Decode_Value(const QByteArray& raw)
{
    const QByteArray text = raw.trimmed();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        QString unquoted;
        if (Unquote(text.sliced(1, text.size() - 2), unquoted))
            return unquoted;
    }
    return QString::fromUtf8(text);
}

// --- Lines of a file.

enum class Line_Kind { Other, Section, Entry };

// Name is already unescaped, while Raw_Value holds the untouched bytes after the "=". Both are
// empty for a line of kind Other.
struct Line_Info {
    Line_Kind Kind = Line_Kind::Other;
    QString Name;
    QByteArray Raw_Value;
};

Line_Info Classify(const QByteArray& raw_line)
{
    // An editor may have put a byte-order mark before the first line.
    const QByteArray line = raw_line.startsWith("\xEF\xBB\xBF") ? raw_line.mid(3) : raw_line;
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.front() == ';' || trimmed.front() == '#')
        return {};
    if (trimmed.front() == '[') {
        // A comment may follow the header: "[Ports] ; my adapters".
        const qsizetype close = trimmed.indexOf(']');
        const QByteArray rest = close < 0 ? QByteArray() : trimmed.mid(close + 1).trimmed();
        // With any other text after the bracket the line counts as Other, so it neither opens a
        // section nor ends the one before it.
        if (close < 0 || !(rest.isEmpty() || rest.front() == ';' || rest.front() == '#'))
            return {};
        return {Line_Kind::Section, Unescape_Name(trimmed.sliced(1, close - 1).trimmed()), {}};
    }
    // The first "=" divides the line, since Escape_Name writes one inside a key as "%3D".
    // "path=a=b" is the key "path" with the value "a=b".
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return {};
    return {Line_Kind::Entry, Unescape_Name(line.left(equals).trimmed()), line.mid(equals + 1)};
}

// The line that holds section/key (the last one, should a hand edit repeat it); -1 when none.
qsizetype Find_Entry(const QList<QByteArray>& lines, const QString& section, const QString& key)
{
    // The scan runs to the end so that the last match wins, also when a section's header appears
    // more than once. Entries above the first header belong to no section and are not found.
    qsizetype found = -1;
    bool in_section = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line_Info info = Classify(lines[i]);
        if (info.Kind == Line_Kind::Section)
            in_section = info.Name == section;
        else if (in_section && info.Kind == Line_Kind::Entry && info.Name == key)
            found = i;
    }
    return found;
}

// Line breaks in the key or value come out escaped, so the result always fits on one line of the
// list.
QByteArray Entry_Line(const QString& key, const QString& value) { return Escape_Name(key) + '=' + Encode_Value(value); }

// An existing entry is replaced where it stands, and it is the one Find_Entry reads back. A new
// key follows the section's last entry: with "[A]", "x=1", a blank line and "[B]", a new entry of
// A goes to index 2, before the blank line.
void Put_Entry(QList<QByteArray>& lines, const QString& section, const QString& key, const QString& value)
{
    const QByteArray line = Entry_Line(key, value);
    const qsizetype existing = Find_Entry(lines, section, key);
    if (existing >= 0) {
        lines[existing] = line;
        return;
    }
    // Into the last block of the section, after its last entry.
    qsizetype insert_at = -1;
    bool in_section = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line_Info info = Classify(lines[i]);
        if (info.Kind == Line_Kind::Section) {
            in_section = info.Name == section;
            if (in_section)
                insert_at = i + 1;
        } else if (in_section && info.Kind == Line_Kind::Entry) {
            insert_at = i + 1;
        }
    }
    if (insert_at >= 0) {
        lines.insert(insert_at, line);
        return;
    }
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
        lines.append(QByteArray());
    lines.append('[' + Escape_Name(section) + ']');
    lines.append(line);
}

QList<QByteArray> Split_Lines(const QByteArray& content)
{
    // "a\nb\n" splits into "a", "b" and an empty piece. That piece is no line; without its removal
    // each save would add a blank line at the end, as Write_Lines ends the last line itself.
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// --- The files, read again only when they changed on disk.

struct File_Identity {
    // The inode changes when a file is replaced by a rename, size and times when it is edited in
    // place. The change time also catches an edit whose modification time was set back.
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};
    bool operator==(const File_Identity& other) const
    {
        return Device == other.Device && Inode == other.Inode && Size == other.Size
               && Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec
               && Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
    }
};

std::optional<File_Identity> Identity_Of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return File_Identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

struct Cached_File {
    File_Identity Identity;
    QList<QByteArray> Lines;
};

// Keyed by the full path and kept until the process ends.
std::map<QString, Cached_File>& Cache()
{
    static std::map<QString, Cached_File> files;
    return files;
}

enum class Read_Status { Read, Missing, Unreadable };

// The list is emptied first, so a missing file yields no lines and Save_Settings can build a new
// file from them. The error text is set only for Unreadable.
Read_Status Read_Lines(const QString& path, QList<QByteArray>& lines, QString& error)
{
    lines.clear();
    // Taken before the content is read: should the file change in between, the cached identity is
    // already out of date and the next call reads again.
    const std::optional<File_Identity> identity = Identity_Of(path);
    if (!identity) {
        Cache().erase(path);
        return Read_Status::Missing;
    }
    const auto cached = Cache().find(path);
    if (cached != Cache().end() && cached->second.Identity == *identity) {
        // QList shares its data until one side changes, so the caller may edit its lines without
        // altering the cached ones.
        lines = cached->second.Lines;
        return Read_Status::Read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        Cache().erase(path);
        return Read_Status::Unreadable;
    }
    lines = Split_Lines(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        // Half a file must never be taken for the whole, nor saved back.
        error = file.errorString();
        lines.clear();
        Cache().erase(path);
        return Read_Status::Unreadable;
    }
    Cache()[path] = Cached_File{*identity, lines};
    return Read_Status::Read;
}

Setting_Save Not_Saved(const QString& path, const QString& reason)
{
    // Both texts go in with one arg call, so a "%2" inside the path is not taken for the place of
    // the reason.
    return {false, QStringLiteral("The settings could not be saved in %1: %2.").arg(QDir::toNativeSeparators(path), reason)};
}

Setting_Save Write_Lines(const QString& path, const QList<QByteArray>& lines)
{
    // Dropped before the outcome is known, so after a failure too the next read goes to the disk.
    Cache().erase(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Not_Saved(path, QStringLiteral("its folder could not be made"));
    QByteArray content = lines.join('\n');
    if (!lines.isEmpty())
        content += '\n';
    // Written beside the old file and renamed over it: a failure leaves the old one whole.
    const QString reason = Write_Bytes_Atomic(path, content);
    if (!reason.isEmpty())
        return Not_Saved(path, reason);
    return {true, QString()};
}

// The C locale is tried first, so "1.5" means the same for every user; "1,5" is then read by a
// user locale with a decimal comma. Group separators are refused, or the C locale would turn
// "1,500" into 1500 before the user's locale had its turn.
std::optional<double> Parse_Real(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    QLocale c_locale = QLocale::c();
    c_locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double value = c_locale.toDouble(trimmed, &ok);
    if (!ok) {
        QLocale user_locale;
        user_locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = user_locale.toDouble(trimmed, &ok);
    }
    // Words such as "inf" and "nan" parse as numbers and are turned away here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString Settings_File(const QString& application)
{
    // The name must stay a plain file name inside the config folder.
    QString name = application;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    return Config_Folder() + name + QStringLiteral(".ini");
}

// A missing file, an unreadable one and an absent key all give the default. A key that is present
// with nothing after its "=" gives an empty text instead.
QString Get_Setting(const QString& application, const QString& section, const QString& key,
                    const QString& default_value)
{
    if (!Usable_Names(application, section, key))
        return default_value;
    QList<QByteArray> lines;
    QString error;
    if (Read_Lines(Settings_File(application), lines, error) != Read_Status::Read)
        return default_value;
    const qsizetype found = Find_Entry(lines, section, key);
    return found < 0 ? default_value : Decode_Value(Classify(lines[found]).Raw_Value);
}

Setting_Save Save_Setting(const QString& application, const QString& section, const QString& key,
                          const QString& value)
{
    return Save_Settings(application, {{section, key, value}});
}

Setting_Save Save_Settings(const QString& application, const std::vector<Setting_Entry>& entries)
{
    // All names are checked before a line changes, so one bad entry refuses the whole batch. When
    // two entries name the same setting, the later one replaces the earlier.
    const QString path = Settings_File(application);
    for (const Setting_Entry& entry : entries)
        if (!Usable_Names(application, entry.Section, entry.Key))
            return Not_Saved(path, QStringLiteral("the setting has no name"));
    QList<QByteArray> lines;
    QString error;
    // A file that cannot be read is not written over: its other settings would be lost.
    if (Read_Lines(path, lines, error) == Read_Status::Unreadable)
        return Not_Saved(path, error);
    const QList<QByteArray> before = lines;
    for (const Setting_Entry& entry : entries)
        Put_Entry(lines, entry.Section, entry.Key, entry.Value);
    // Saving the values already there leaves the file and its times alone.
    if (lines == before)
        return {true, QString()};
    return Write_Lines(path, lines);
}

// Does nothing for a successful save, so a result can be passed on without a check.
void Report_Setting_Not_Saved(const Setting_Save& result)
{
    if (result)
        return;
    Message_Box(result.Error + QStringLiteral("\n\nThe setting keeps the value it had before."), Box_Buttons::Ok,
                Box_Icon::Critical, QStringLiteral("Settings Not Saved"));
}

void Delete_Setting(const QString& application, const QString& section, const QString& key)
{
    if (!Usable_Names(application, section, key))
        return;
    const QString path = Settings_File(application);
    QList<QByteArray> lines;
    QString error;
    if (Read_Lines(path, lines, error) != Read_Status::Read)
        return;
    bool removed = false;
    // Repeats are removed as well; otherwise an earlier line would become the last match and bring
    // an old value back. Each removal shifts the indexes, hence the new search.
    for (qsizetype found = Find_Entry(lines, section, key); found >= 0; found = Find_Entry(lines, section, key)) {
        lines.removeAt(found);
        removed = true;
    }
    if (removed)
        Write_Lines(path, lines);
}

int Get_Setting_Int(const QString& application, const QString& section, const QString& key,
                    int default_value, int minimum, int maximum)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    const auto value = Parse_Real(Get_Setting(application, section, key));
    // The default is returned as given, not clamped to the bounds.
    if (!value)
        return default_value;
    // Clamped while still a double, so "1e12" with a maximum of 100 gives 100 and never overflows
    // an int. "2.5" rounds to 2, "3.5" to 4.
    const double rounded = Round_Half_Even(*value);
    return Round_To<int>(std::clamp(rounded, static_cast<double>(minimum), static_cast<double>(maximum)));
}

double Get_Setting_Real(const QString& application, const QString& section, const QString& key,
                        double default_value, double minimum, double maximum)
{
    // Comparisons with NaN are false, so such bounds could be neither ordered nor used by
    // std::clamp. An infinite bound is fine and leaves its side open.
    if (std::isnan(minimum) || std::isnan(maximum))
        return default_value;
    if (minimum > maximum)
        std::swap(minimum, maximum);
    const auto value = Parse_Real(Get_Setting(application, section, key));
    if (!value)
        return default_value;
    return std::clamp(*value, minimum, maximum);
}
