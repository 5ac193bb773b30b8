// A save killed in the middle of its write (power cut, the program ended
// from outside) must leave the file the user had.
#include <chrono>
#include <csignal>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text_file.h"

namespace {

// The size of the regular file under `folder` that process `pid` has open for
// writing, -1 while it has none.
qint64 Open_File_Size(pid_t pid, const std::string& folder)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* listing = opendir(fds.c_str());
    if (!listing)
        return -1;
    qint64 size = -1;
    while (const dirent* entry = readdir(listing)) {
        const std::string fd = fds + "/" + entry->d_name;
        char target[4096];
        const ssize_t length = readlink(fd.c_str(), target, sizeof target - 1);
        if (length <= 0 || std::string(target, static_cast<size_t>(length)).rfind(folder + "/", 0) != 0)
            continue;
        struct stat info {};
        if (stat(fd.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            size = info.st_size;
            break;
        }
    }
    closedir(listing);
    return size;
}

QByteArray Read_File(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Killed_Writer, A_Write_Killed_Midway_Leaves_The_Old_File)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString path = folder + QStringLiteral("/chip.kvf");
    const QByteArray old_bytes = QByteArray("0\r\n255\r\n").repeated(1024);
    ASSERT_TRUE(Write_Bytes_Atomic(path, old_bytes).isEmpty());

    // Large enough that the write is still under way when the child is seen writing.
    const QByteArray payload(256 * 1024 * 1024, '7');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Write_Bytes_Atomic(path, payload);
        _exit(0);
    }

    qint64 seen = -1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen <= 0 && std::chrono::steady_clock::now() < give_up)
        seen = Open_File_Size(child, folder.toStdString());
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished its write before it was killed";
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, payload.size()); // it was killed midway
    EXPECT_EQ(Read_File(path), old_bytes);
    // The half-written copy was never given a name of its own.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"chip.kvf"});
}

} // namespace
