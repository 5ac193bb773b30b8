// The .osl reader: bytes are refused with a reason, or read exactly: the
// header's fields and every sample re-encode to the very bytes they were read
// from, and the count of samples is the one the header names.
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "byte_lines_oracle.h"
#include "logging/log_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer's own buffer, sized exactly: a read past its end is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<Log_File_Data> log = Decode_Log_File(bytes, &error);
    if (!log) {
        if (error.isEmpty())
            Fuzz_Fail("osl: refused without a reason");
        return 0;
    }
    if (!error.isEmpty())
        Fuzz_Fail("osl: read with a reason to refuse");
    const size_t count = log->Samples.size();
    if (static_cast<int64_t>(count) != static_cast<int64_t>(log->Header.Log_Last_Index) + 1)
        Fuzz_Fail("osl: the samples read are not the count the header names");
    const QByteArray again = Encode_Log_File(log->Header, log->Samples);
    // The header's known fields: the magic, the last index, the lambda type and the chip.
    for (const auto& [offset, length] : {std::pair{0, 10}, std::pair{14, 6}})
        if (std::memcmp(again.constData() + offset, data + offset, static_cast<size_t>(length)) != 0)
            Fuzz_Fail("osl: the header read does not re-encode to its bytes");
    for (size_t i = 0; i < count; ++i) {
        const size_t slot = (i + 1) * Log_Slot_Size;
        if (slot + Log_Sample_Size > size)
            Fuzz_Fail("osl: a sample was read past the end of the file");
        if (std::memcmp(again.constData() + slot, data + slot, Log_Sample_Size) != 0)
            Fuzz_Fail("osl: a sample read does not re-encode to its bytes");
    }
    return 0;
}
