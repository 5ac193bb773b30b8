#include "transfer/map_file.h"

#include <algorithm>

#include <QFile>

#include "platform/text_file.h"

namespace {

// A map file is at most 10,240 bytes; anything far beyond it is no map file.
constexpr qint64 Read_Limit = 4 * 1024 * 1024;

} // namespace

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
    QFile file(Disk_File_Name(path));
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
