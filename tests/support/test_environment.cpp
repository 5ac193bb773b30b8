#include "support/test_environment.h"

#include <cstdlib>
#include <ctime>
#include <QDir>
#include <QFile>

#include "platform/desktop_open.h"
#include "support/dialog_script.h"

namespace {
QString test_root;

void Set_Env(const char* name, const QString& value)
{
    setenv(name, value.toLocal8Bit().constData(), 1);
}
} // namespace

void Prepare_Test_Environment(const QString& root)
{
    test_root = root;
    QDir(root).mkpath(QStringLiteral("home"));
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("data"));
    QDir(root).mkpath(QStringLiteral("state"));
    QDir(root).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Set_Env("HOME", root + QStringLiteral("/home"));
    Set_Env("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    Set_Env("XDG_DATA_HOME", root + QStringLiteral("/data"));
    Set_Env("XDG_STATE_HOME", root + QStringLiteral("/state"));
    Set_Env("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

QString Test_Root() { return test_root; }

void Install_Test_Seams()
{
    Dialog_Script::Install_Default();
    Set_Open_Handler([](const QString&) { return true; }); // never launch a desktop program
}

void Remove_Test_Seams()
{
    Dialog_Script::Remove_Default();
    Set_Open_Handler(nullptr);
}
