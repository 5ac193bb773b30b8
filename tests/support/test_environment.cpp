/*
 * Gives a test process surroundings of its own: a tree of folders under one root, environment
 * variables that lead to them, and a fontconfig file naming a fixed set of font folders.
 * Prepare_Test_Environment does all of this and remembers the root for Test_Root. Separately,
 * Install_Test_Seams and Remove_Test_Seams put in and take out the process-wide handlers that
 * stand in for dialogs and for opening files, so they belong in pairs around the tests.
 */
#include "support/test_environment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/desktop_open.h"
#include "support/dialog_script.h"

namespace {
QString test_root;

void Set_Env(const char* name, const QString& value)
{
    setenv(name, value.toLocal8Bit().constData(), 1);
}

// The folders of the font packages that tools/install-deps.sh installs: a
// freshly installed Debian has these and nothing else, so every test sees the
// fonts of such a machine whatever else this one holds. The system's rules
// (aliases, hinting) stay as they are.
const char* const Installed_Font_Folders[] = {"/usr/share/fonts/truetype/liberation"};

// A missing folder or an unwritable file ends the process with status 2 before a test runs, since
// text measured with other fonts would give misleading results.
void Use_Only_Installed_Fonts(const QString& root)
{
    QString folders;
    for (const char* folder : Installed_Font_Folders) {
        if (!QFileInfo(QString::fromUtf8(folder)).isDir()) {
            std::fprintf(stderr, "The fonts the program draws with are missing (%s): run sh tools/install-deps.sh\n",
                         folder);
            std::exit(2);
        }
        folders += QStringLiteral("  <dir>%1</dir>\n").arg(QString::fromUtf8(folder));
    }
    const QString path = root + QStringLiteral("/fonts.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(2);
    // Both placeholders are filled in one arg call, so a percent sign in a path is not taken for a
    // placeholder. The cache lies under the root too, which keeps the user's own font cache out of
    // the run.
    file.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                              "<fontconfig>\n%1"
                              "  <cachedir>%2/fontconfig-cache</cachedir>\n"
                              "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                              "</fontconfig>\n")
                   .arg(folders, root)
                   .toUtf8());
    file.close();
    Set_Env("FONTCONFIG_FILE", path);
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
    // The XDG specification wants the runtime folder open to its owner alone (mode 0700), and Qt
    // warns about other modes.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Set_Env("HOME", root + QStringLiteral("/home"));
    Set_Env("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    Set_Env("XDG_DATA_HOME", root + QStringLiteral("/data"));
    Set_Env("XDG_STATE_HOME", root + QStringLiteral("/state"));
    Set_Env("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ now; localtime_r, for one, need not look at it again.
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Use_Only_Installed_Fonts(root);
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
