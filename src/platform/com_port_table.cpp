/*
 * Maps COM numbers to device paths. Stored settings are read first, then the numbers without one
 * are filled from the serial devices found. The first lookup builds the table, and it stays as it
 * is until the next refresh, so a device plugged in later is not seen before that.
 */
#include "platform/com_port_table.h"

#include <algorithm>
#include <array>
#include <QDir>
#include <QString>

#include "platform/settings_store.h"

namespace {

std::array<std::string, Com_Port_Count + 1> table; // index 0 unused
bool table_read = false;

// Sorts "ttyUSB10" after "ttyUSB9".
std::vector<std::string> Devices_With_Prefix(const QDir& dev, const QString& prefix)
{
    std::vector<std::pair<long, std::string>> found;
    const QStringList names = dev.entryList({prefix + QStringLiteral("*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const long n = name.mid(prefix.size()).toLong(&ok);
        // A name whose ending is not a number is left out.
        if (ok && n >= 0)
            found.emplace_back(n, dev.filePath(name).toStdString());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& entry : found)
        paths.push_back(entry.second);
    return paths;
}

} // namespace

std::vector<std::string> Serial_Device_Candidates(const std::string& dev_folder)
{
    const QDir dev(QString::fromStdString(dev_folder));
    // Every ttyUSB device comes before the ttyACM ones, so ttyUSB5 is handed out ahead of ttyACM0.
    std::vector<std::string> paths = Devices_With_Prefix(dev, QStringLiteral("ttyUSB"));
    const std::vector<std::string> acm = Devices_With_Prefix(dev, QStringLiteral("ttyACM"));
    paths.insert(paths.end(), acm.begin(), acm.end());
    return paths;
}

void Refresh_Com_Port_Table()
{
    // A default that tells a missing setting from an empty one: a number stored as blank keeps no
    // device and is not filled below.
    static const QString unset = QStringLiteral("\x01unset");
    std::array<bool, Com_Port_Count + 1> stored_here{};
    for (int n = 1; n <= Com_Port_Count; ++n) {
        const QString key = QStringLiteral("COM%1").arg(n);
        const QString stored = Get_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Ports"), key, unset);
        stored_here[n] = stored != unset;
        table[n] = stored_here[n] ? stored.trimmed().toStdString() : std::string();
        // The path is opened as a C string: one holding a NUL would open the
        // device named by its start, not the one stored, so it names none.
        if (table[n].find('\0') != std::string::npos)
            table[n].clear();
    }
    // Numbers without a setting take the devices no setting names, in order.
    std::vector<std::string> candidates = Serial_Device_Candidates();
    // Needs every setting read first, or a device stored for a later number could be given out
    // twice.
    std::erase_if(candidates, [](const std::string& path) {
        return std::find(table.begin(), table.end(), path) != table.end();
    });
    size_t next_candidate = 0;
    for (int n = 1; n <= Com_Port_Count; ++n) {
        // With ttyUSB0 stored for COM2 and ttyUSB0 and ttyUSB1 present, COM1 gets ttyUSB1.
        if (!stored_here[n] && next_candidate < candidates.size())
            table[n] = candidates[next_candidate++];
    }
    table_read = true;
}

std::string Com_Port_Device(int number)
{
    // An empty path means a number out of range or one without a device.
    if (number < 1 || number > Com_Port_Count)
        return std::string();
    if (!table_read)
        Refresh_Com_Port_Table();
    return table[number];
}
