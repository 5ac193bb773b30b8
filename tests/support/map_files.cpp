/*
 * Turns chip images into map files and into the bytes expected back from the ECU, using the
 * program's own conversions.
 */
#include "support/map_files.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <QFile>

#include "platform/text_file.h"
#include "transfer/frm_pro_load.h"

void Write_Map_File(const QString& path, const std::string& image)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    const QByteArray text = Byte_Lines_Text(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ASSERT_EQ(file.write(text), text.size()) << path.toStdString();
}

std::string As_Stored_By_Ecu(std::string image)
{
    // Uses the loader's own substitution, so the expected bytes follow any change to it. The image
    // is a copy; the caller's stays as it was.
    for (char& c : image)
        c = static_cast<char>(frm_Pro_Load::Substitute(static_cast<uint8_t>(c)));
    return image;
}
