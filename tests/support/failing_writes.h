#pragma once
// Writes that fail while a guard lives: on a full disk (past a number of
// bytes), or in a folder made read-only, for root as well.
#include <optional>
#include <string>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "support/file_size_limit.h"
#include "support/without_permission_override.h"

enum class Failure { Full_Disk, Read_Only_Folder };

// Makes a folder read-only while it lives, for root as well.
class Read_Only_Folder {
public:
    explicit Read_Only_Folder(const QString& folder) : path_(QFile::encodeName(folder).toStdString())
    {
        struct stat info{};
        if (stat(path_.c_str(), &info) == 0)
            mode_ = info.st_mode & 07777;
        chmod(path_.c_str(), 0555);
    }
    ~Read_Only_Folder() { chmod(path_.c_str(), mode_); }
    Read_Only_Folder(const Read_Only_Folder&) = delete;
    Read_Only_Folder& operator=(const Read_Only_Folder&) = delete;

private:
    std::string path_;
    mode_t mode_ = 0700;
    Without_Permission_Override as_a_user_; // last: given up after the folder is read-only
};

// Writes fail while it lives: past `bytes` on a full disk, or at once in
// the file's read-only folder.
class Failing_Writes {
public:
    Failing_Writes(Failure failure, const QString& file, rlim_t bytes)
    {
        if (failure == Failure::Full_Disk)
            full_disk_.emplace(bytes);
        else
            read_only_.emplace(QFileInfo(file).absolutePath());
    }

private:
    std::optional<File_Size_Limit> full_disk_;
    std::optional<Read_Only_Folder> read_only_;
};
