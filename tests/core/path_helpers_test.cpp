/*
 * Exercises the helpers that cut a path to its folder, complete a typed name with an ending and a
 * folder, test for a file and create folders. The first two tests compare strings only. Three
 * later ones work in a QTemporaryDir, deleted with its contents when the test ends, while the
 * lookup of bare names writes into App_Path() itself.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include "core/path_helpers.h"
#include "support/test_environment.h"

TEST(Path_Helpers, GetFileDirKeepsCaseAndCutsAtTheLastSeparator)
{
    // Once a path holds a slash, a backslash is an ordinary character: the fourth path is cut
    // after its last slash, not at the later backslash. With no slash at all, the backslash
    // separates, as in the third path.
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"/home/Anna/Maps/Test.kvf", "/home/Anna/Maps/"},
        {"Test.kvf", ""},
        {"C:\\Maps\\Test.txt", "C:\\Maps\\"},
        {"/data/a\\b/c\\file", "/data/a\\b/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get_File_Dir(QString::fromLatin1(c.path)), QString::fromLatin1(c.dir)) << c.path;
}

TEST(Path_Helpers, ACompletedNameEndsInItsExtension)
{
    const QString kvl = QStringLiteral(".kvl");
    const QString folder = Kvl_Folder();
    EXPECT_EQ(folder, App_Path() + QStringLiteral("Maps/Kvl/"));
    // An ending in capitals is accepted and kept as typed; Formed_Ending is what turns .KVL into
    // .kvl.
    EXPECT_EQ(Completed_File_Name(QStringLiteral("/logs/run.KVL"), kvl, folder), QStringLiteral("/logs/run.KVL"));
    EXPECT_EQ(Formed_Ending(QStringLiteral("/logs/run.KVL"), kvl), QStringLiteral("/logs/run.kvl"));
    // Without a dot this is a plain name, not an ending, and stays as it is.
    EXPECT_EQ(Formed_Ending(QStringLiteral("/logs/kvl"), kvl), QStringLiteral("/logs/kvl"));
    EXPECT_EQ(Completed_File_Name(QStringLiteral("/logs/run"), kvl, folder), QStringLiteral("/logs/run.kvl"));
    // A foreign ending counts as part of the name, so .kvl is added after .txt and does not
    // replace it.
    EXPECT_EQ(Completed_File_Name(QStringLiteral("/logs/run.txt"), kvl, folder), QStringLiteral("/logs/run.txt.kvl"));
    EXPECT_EQ(Completed_File_Name(QStringLiteral("run.kvl"), kvl, folder), folder + QStringLiteral("run.kvl"));
    EXPECT_EQ(Completed_File_Name(QString(), kvl, folder), folder + QStringLiteral(".kvl"));
}

TEST(Path_Helpers, ABareNameToReadIsLookedForWhereItWasSavedBefore)
{
    // Bare names were once saved in the data folder itself: a name found
    // only there is read from there; anywhere else the folder's file is meant.
    const QString kvl = QStringLiteral(".kvl");
    const QString folder = Kvl_Folder();
    // QFile::open creates no missing folders, so this has to come before the files are made.
    ASSERT_TRUE(QDir().mkpath(folder));
    auto make = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    };
    make(App_Path() + QStringLiteral("old.kvl"));
    make(App_Path() + QStringLiteral("both.kvl"));
    make(folder + QStringLiteral("both.kvl"));
    // The folder wins when both places hold the file, and is also the answer when neither does. A
    // name with a path only gets its ending: old.kvl lies in the data folder, yet /elsewhere/old
    // is not looked up there.
    const struct {
        const char* Text;
        QString Expected;
    } cases[] = {
        {"old", App_Path() + QStringLiteral("old.kvl")},
        {"both", folder + QStringLiteral("both.kvl")},
        {"new", folder + QStringLiteral("new.kvl")},
        {"/elsewhere/old", QStringLiteral("/elsewhere/old.kvl")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Completed_Name_To_Read(QString::fromLatin1(c.Text), kvl, folder), c.Expected) << c.Text;
}

TEST(Path_Helpers, FileExistsIsLiteralAndFilesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Map [1].kvf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(File_Exists(file));
    // Read as a wildcard this would match, each ? standing for one bracket.
    EXPECT_FALSE(File_Exists(dir.filePath(QStringLiteral("Map ?1?.kvf"))));
    EXPECT_FALSE(File_Exists(dir.filePath(QStringLiteral("*.kvf"))));
    EXPECT_FALSE(File_Exists(dir.filePath(QStringLiteral("map [1].kvf")))); // case counts
    EXPECT_FALSE(File_Exists(dir.path()));                                 // a folder does not count
    EXPECT_FALSE(File_Exists(QString()));
}

TEST(Path_Helpers, MakePathCreatesTheFoldersButNotTheFile)
{
    QTemporaryDir dir;
    EXPECT_TRUE(Make_Path(dir.path() + QStringLiteral("/A/B/log.txt")));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/A/B")).exists());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/A/B/log.txt")));
    // What follows the last slash is taken as the file name; here that is empty, so D is made as
    // well.
    EXPECT_TRUE(Make_Path(dir.path() + QStringLiteral("/C/D/")));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/C/D")).exists());
    EXPECT_FALSE(Make_Path(QString()));

    // A file in the way of a folder: false, and nothing is made beyond it.
    QFile blocker(dir.path() + QStringLiteral("/E"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Make_Path(dir.path() + QStringLiteral("/E/F/x.txt")));
}

TEST(Path_Helpers, ANameStartingWithAColonIsAFileOnDiskNeverABuiltInResource)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile colon_file(QStringLiteral("./:Map.kvf")); // Qt reads ":Map.kvf" as a resource
    ASSERT_TRUE(colon_file.open(QIODevice::WriteOnly));
    colon_file.close();
    // The results are gathered here and checked only after the current folder is restored, because
    // the temporary one is deleted at the end of the test.
    const bool colon_file_exists = File_Exists(QStringLiteral(":Map.kvf"));
    const bool folders_made = Make_Path(QStringLiteral(":Logs/Run 1/log.osl"));
    const bool folder_is_there = QFileInfo(dir.path() + QStringLiteral("/:Logs/Run 1")).isDir();
    QDir::setCurrent(previous);

    EXPECT_TRUE(colon_file_exists);
    EXPECT_TRUE(folders_made);
    EXPECT_TRUE(folder_is_there);
    // One of Qt's own resources is no file of the user's.
    QDirIterator resources(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(resources.hasNext());
    const QString resource = resources.next();
    ASSERT_TRUE(QFile::exists(resource));
    EXPECT_FALSE(File_Exists(resource)) << resource.toStdString();
}

TEST(Path_Helpers, AppPathIsTheUsersDataFolder)
{
    // The closing slash matters: the tests above append file names straight to App_Path().
    EXPECT_EQ(App_Path(), Test_Root() + QStringLiteral("/data/Ostrevane/"));
    EXPECT_TRUE(QDir(App_Path()).exists());
}
