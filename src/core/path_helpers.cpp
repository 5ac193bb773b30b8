/*
 * Builds and checks the names of map and log files. A name given without a folder gets one, and an
 * ending, through Completed_File_Name; Completed_Name_To_Read builds on that and asks File_Exists
 * which of two places holds the file. File_Exists and Make_Path both look at the disk through
 * Stat_Path, so they read a name the same way.
 */
#include "core/path_helpers.h"

#include <cerrno>
#include <sys/stat.h>
#include <QFile>

#include "platform/folders.h"

namespace {

// Plain system calls: every name is a name on disk, never one of Qt's
// built-in resources (":..."), and never a pattern.
bool Stat_Path(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString App_Path() { return Data_Folder(); }

QString Get_File_Dir(const QString& path)
{
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

QString Formed_Ending(const QString& text, const QString& extension)
{
    if (!text.endsWith(extension, Qt::CaseInsensitive))
        return text;
    return text.left(text.size() - extension.size()) + extension;
}

QString Kvt_Folder() { return App_Path() + QStringLiteral("Maps/Kvt/"); }
QString Map_Folder() { return App_Path() + QStringLiteral("Maps/Map/"); }
QString Kvl_Folder() { return App_Path() + QStringLiteral("Maps/Kvl/"); }

QString Completed_File_Name(const QString& text, const QString& extension, const QString& folder)
{
    QString name = text;
    if (Get_File_Dir(name).isEmpty())
        name = folder + name;
    if (!name.endsWith(extension, Qt::CaseInsensitive))
        name += extension;
    return name;
}

QString Completed_Name_To_Read(const QString& text, const QString& extension, const QString& folder)
{
    const QString name = Completed_File_Name(text, extension, folder);
    // A name given with a folder keeps that folder, found or not. When neither place has a bare
    // name, the one in `folder` is returned.
    if (!Get_File_Dir(text).isEmpty() || File_Exists(name))
        return name;
    const QString kept_before = Completed_File_Name(text, extension, App_Path());
    return File_Exists(kept_before) ? kept_before : name;
}

bool File_Exists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    return Stat_Path(path, info) && S_ISREG(info.st_mode);
}

bool Make_Path(const QString& path)
{
    if (path.isEmpty())
        return false;
    // For "/a/b/x.kvl" the prefixes are "", "/a" and "/a/b", parents first because mkdir makes one
    // level at a time.
    for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash >= 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = path.left(slash);
        if (folder.isEmpty())
            continue; // the root of an absolute path
        struct stat info {};
        if (Stat_Path(folder, info)) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        // EEXIST means that the folder appeared after the check above, which is as good as making
        // it.
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
