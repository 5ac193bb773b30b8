/*
 * Resolves per-user folders from environment variables, with defaults under the home folder, makes
 * sure they exist on each call, and derives the program's name from its executable path.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Base_Folder(const char* variable, const char* fallback_under_home)
{
    // XDG asks for an absolute path; anything else falls back to the default.
    QString base = QString::fromLocal8Bit(qgetenv(variable));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback_under_home);
    // cleanPath strips a trailing slash, so one is added afterwards: "/srv/x/" becomes
    // "/srv/x/Ostrevane/".
    const QString folder = QDir::cleanPath(base + QStringLiteral("/Ostrevane")) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString Data_Folder() { return Base_Folder("XDG_DATA_HOME", ".local/share"); }
QString State_Folder() { return Base_Folder("XDG_STATE_HOME", ".local/state"); }
QString Config_Folder() { return Base_Folder("XDG_CONFIG_HOME", ".config"); }

QString Executable_Name()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Only the last suffix goes: "a.b.bin" gives "a.b".
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("ostrevane") : name;
}
