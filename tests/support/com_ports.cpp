/*
 * Keeps one device setting for each COM number and refreshes the port table after the settings are
 * written, so that the refresh can pick up the new values.
 */
#include "support/com_ports.h"

#include <QString>

#include "platform/com_port_table.h"
#include "platform/settings_store.h"

namespace {
const QString App = QStringLiteral("Ostrevane");
const QString Section = QStringLiteral("Ports");
QString Key(int n) { return QStringLiteral("COM%1").arg(n); }
} // namespace

Com_Port_Setup::Com_Port_Setup(const std::map<int, std::string>& devices)
{
    for (int n = 1; n <= Com_Port_Count; ++n) {
        const auto found = devices.find(n);
        // Numbers without a device are saved as empty rather than skipped, which overwrites
        // earlier entries: given only 1, COM2 and up become blank.
        Save_Setting(App, Section, Key(n), found == devices.end() ? QString() : QString::fromStdString(found->second));
    }
    Refresh_Com_Port_Table();
}

Com_Port_Setup::~Com_Port_Setup()
{
    for (int n = 1; n <= Com_Port_Count; ++n)
        Delete_Setting(App, Section, Key(n));
    Refresh_Com_Port_Table();
}

void Com_Port_Setup::Point(int number, const std::string& device)
{
    Save_Setting(App, Section, Key(number), QString::fromStdString(device));
    Refresh_Com_Port_Table();
}
