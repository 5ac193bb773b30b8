#include "transfer/map_file.h"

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
    // An uploaded ECU log has the same form: only its length tells it apart.
    const auto too_many = [](qint64 found) {
        return QStringLiteral("it holds %1 numbers, a chip image needs exactly 2048").arg(found);
    };
    if (!Parse_Byte_Numbers(text, image.data(), Chip_Image_Size, why, too_few, QStringLiteral("number"), too_many))
        return std::nullopt;
    return image;
}

std::optional<Chip_Bytes> Read_Map_File(const QString& path, QString* why, bool* missing)
{
    const Regular_File_Read file = Read_Regular_File(path, Read_Limit);
    if (missing)
        *missing = file.Missing;
    if (!file.Read) {
        if (why)
            *why = file.Too_Large ? QStringLiteral("it is far too large for a map file") : file.Why;
        return std::nullopt;
    }
    return Parse_Map_Text(file.Data, why);
}
