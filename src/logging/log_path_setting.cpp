/*
 * Keeps the default log path in one stored setting, found by the three names below: change any of
 * them and a path already saved is no longer found.
 */
#include "logging/log_path_setting.h"

#include "core/path_helpers.h"

namespace {

const QString Application = QStringLiteral("Ostrevane");
const QString Section = QStringLiteral("Logging");
const QString Key = QStringLiteral("Default_Path");

} // namespace

QString Get_Log_Path() { return Get_Setting(Application, Section, Key); }

Setting_Save Set_Log_Path(const QString& path) { return Save_Setting(Application, Section, Key, path); }

QString Default_Log_File()
{
    const QString path = Get_Log_Path();
    return path.isEmpty() ? App_Path() + QStringLiteral("Ostrevane.osl") : path;
}
