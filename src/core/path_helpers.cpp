#include "core/path_helpers.h"

#include <QDir>
#include <QFileInfo>

#include "platform/folders.h"

QString App_Path() { return Data_Folder(); }

QString Get_File_Dir(const QString& path)
{
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

bool File_Exists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool Make_Path(const QString& path)
{
    if (path.isEmpty())
        return false;
    for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash >= 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = path.left(slash);
        if (folder.isEmpty())
            continue; // the root of an absolute path
        const QFileInfo info(folder);
        if (info.exists()) {
            if (!info.isDir())
                return false;
            continue;
        }
        if (!QDir().mkdir(folder))
            return false;
    }
    return true;
}
