// The settings readers over an arbitrary settings file: every value read
// back is within its range or is its default, a device path is one the port
// can open as named, and a value read is written and read again unchanged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include "byte_lines_oracle.h"
#include "core/recent_files.h"
#include "ecu/lambda_types.h"
#include "logging/log_path_setting.h"
#include "map_screens/afr_targets.h"
#include "platform/com_port_table.h"
#include "platform/settings_store.h"

namespace {

void Put_File(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fuzz_Fail("settings: the fixture file cannot be written");
}

void Check_Com_Table()
{
    Refresh_Com_Port_Table();
    for (int n = 0; n <= Com_Port_Count + 1; ++n) {
        const std::string device = Com_Port_Device(n);
        if ((n < 1 || n > Com_Port_Count) && !device.empty())
            Fuzz_Fail("settings: a COM number out of range has a device");
        // The path is opened as a C string: a NUL would open another device.
        if (device.find('\0') != std::string::npos)
            Fuzz_Fail("settings: a device path holds a NUL");
        if (!device.empty() && (std::isspace(static_cast<unsigned char>(device.front()))
                                || std::isspace(static_cast<unsigned char>(device.back()))))
            Fuzz_Fail("settings: a device path keeps blanks at its ends");
    }
}

void Check_Afr_Targets(int page)
{
    const int32_t last = Afr_Last_Index();
    if (last < 0 || last >= Lambda_Table_Size)
        Fuzz_Fail("settings: the targets' last index is out of the table");
    for (int point = 1; point <= Afr_Point_Count; ++point) {
        const int32_t target = Get_Afr_Target(page, point);
        if (target < 0 || target > last)
            Fuzz_Fail("settings: an air-fuel target is out of its range");
    }
}

void Check_Log_Path()
{
    const QString path = Get_Log_Path();
    if (Default_Log_File().isEmpty())
        Fuzz_Fail("settings: no default log file");
    const double real = Get_Setting_Real(QStringLiteral("Ostrevane"), QStringLiteral("Logging"),
                                         QStringLiteral("Default_Path"), 0.5, -1.0, 1.0);
    if (!(real >= -1.0 && real <= 1.0))
        Fuzz_Fail("settings: a real setting is out of its range");
    if (Set_Log_Path(path) && Get_Log_Path() != path)
        Fuzz_Fail("settings: the log path does not read back as written");
}

void Check_Recent_List(bool write_back)
{
    const QStringList list = Recent_Files::Read();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].isEmpty() || list.indexOf(list[i]) != i)
            Fuzz_Fail("settings: the recent list holds an empty or doubled entry");
    // Writing looks for stale keys far up, a slow run kept for one input in eight.
    if (!write_back || !Recent_Files::Write(list, Recent_Files::Store_Limit))
        return;
    if (Recent_Files::Read() != list.mid(0, Recent_Files::Store_Limit))
        Fuzz_Fail("settings: the recent list does not read back as written");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/ostrevane-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        Fuzz_Fail("settings: no temporary folder");
    setenv("HOME", folder, 1);
    static const QString made = QString::fromLocal8Bit(folder);
    std::atexit([] { QDir(made).removeRecursively(); });
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Current_Lambda = Get_Lambda_Type(in.ConsumeIntegralInRange<int32_t>(0, Lambda_Type_Count));
    const int page = in.ConsumeIntegralInRange<int>(-1, 64);
    const bool write_back = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    const std::string text = in.ConsumeRemainingBytesAsString();
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // The program's settings and the targets' own file hold the same text.
    Put_File(Settings_File(QStringLiteral("Ostrevane")), bytes);
    Put_File(Settings_File(Afr_Target_Application()), bytes);

    Check_Com_Table();
    Check_Afr_Targets(page);
    Check_Log_Path();
    Check_Recent_List(write_back);
    return 0;
}
