// The map-file reader: a text is refused with a reason exactly when a plain
// reading finds it no chip image or finds more than blanks and line ends
// after one, and an accepted one holds the bytes that reading finds and reads
// back the same once written.
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "byte_lines_oracle.h"
#include "platform/text_file.h"
#include "transfer/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer's own buffer, sized exactly: a read past its end is caught.
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString why;
    const std::optional<Chip_Bytes> image = Parse_Map_Text(text, &why);
    Hold_To_Plain_Reading(std::string_view(text.constData(), size), Chip_Image_Size, image ? image->data() : nullptr,
                          why, true);
    if (!image)
        return 0;
    const std::optional<Chip_Bytes> again = Parse_Map_Text(Byte_Lines_Text(image->data(), image->size()));
    if (!again || *again != *image)
        Fuzz_Fail("map file: the image written does not read back the same");
    return 0;
}
