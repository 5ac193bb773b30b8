// The ECU log reader: a text is refused with a reason exactly when a plain
// reading finds fewer than 53,248 sound numbers; an accepted log holds them
// from element 1 on, element 0 stays 0.
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "byte_lines_oracle.h"
#include "logging/ecu_log_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString why;
    const std::optional<Ecu_Log_Bytes> log = Parse_Ecu_Log_Text(text, &why);
    Hold_To_Plain_Reading(std::string_view(text.constData(), size), Ecu_Log_Size, log ? log->data() + 1 : nullptr,
                          why);
    if (log && (*log)[0] != 0)
        Fuzz_Fail("ecu log: element 0 is not 0");
    return 0;
}
