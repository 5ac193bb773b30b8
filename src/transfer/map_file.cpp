#include "transfer/map_file.h"

#include <algorithm>

#include <QFile>

#include "platform/text_file.h"

namespace {

// A map file is at most 10,240 bytes; anything far beyond it is no map file.
constexpr qint64 Read_Limit = 4 * 1024 * 1024;

bool Is_Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

} // namespace

QByteArray Byte_Lines_Text(const uint8_t* bytes, size_t count)
{
    QByteArray text;
    text.reserve(static_cast<qsizetype>(count * 5));
    char digits[4];
    for (size_t i = 0; i < count; ++i) {
        int value = bytes[i];
        int n = 0;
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

bool Parse_Byte_Numbers(const QByteArray& text, uint8_t* out, int count, QString* why,
                        const std::function<QString(int found)>& too_few, const QString& item_word)
{
    const qsizetype size = text.size();
    qsizetype at = 0;
    for (int n = 0; n < count; ++n) {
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
    return true;
}

std::optional<Chip_Bytes> Parse_Map_Text(const QByteArray& text, QString* why)
{
    Chip_Bytes image{};
    const auto too_few = [](int found) {
        return QStringLiteral("it holds %1 numbers, a chip image needs 2048").arg(found);
    };
    if (!Parse_Byte_Numbers(text, image.data(), Chip_Image_Size, why, too_few, QStringLiteral("number")))
        return std::nullopt;
    return image;
}

std::optional<Chip_Bytes> Read_Map_File(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = file.errorString();
        return std::nullopt;
    }
    const QByteArray text = file.read(Read_Limit + 1);
    if (text.size() > Read_Limit) {
        if (why)
            *why = QStringLiteral("it is far too large for a map file");
        return std::nullopt;
    }
    return Parse_Map_Text(text, why);
}
