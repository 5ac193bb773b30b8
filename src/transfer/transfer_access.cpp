#include "transfer/transfer_access.h"

#include <array>
#include <sys/stat.h>
#include <QFile>

#include "core/link_window.h"
#include "transfer/frm_log_data.h"
#include "transfer/frm_pro_load.h"
#include "transfer/frm_pro_save.h"

namespace {

// What a file on disk was before a transfer: a completed one replaces it
// (a new file is renamed over the old one), a failed one leaves it alone.
struct File_Mark {
    bool Exists = false;
    ino_t Inode = 0;
    timespec Modified{};
};

File_Mark Mark_Of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {true, info.st_ino, info.st_mtim};
}

bool Replaced(const File_Mark& before, const File_Mark& after)
{
    if (!after.Exists)
        return false;
    return !before.Exists || before.Inode != after.Inode || before.Modified.tv_sec != after.Modified.tv_sec
           || before.Modified.tv_nsec != after.Modified.tv_nsec;
}

File_Mark& Mark_Before()
{
    static File_Mark mark;
    return mark;
}

// A window that writes a file: it succeeded when the file was written anew.
Transfer_Window_Access File_Writer(Transfer_Window& (*window)())
{
    return {[window]() -> Link_Window* { return &window(); },
            [window](const QString& file) {
                window().Byte_Count = 0;
                Mark_Before() = Mark_Of(file);
            },
            [](const QString& file) { return Replaced(Mark_Before(), Mark_Of(file)); }};
}

Transfer_Window_Access Program_Access(Transfer_Kind kind)
{
    switch (kind) {
    case Transfer_Kind::Chip_Read:
        return File_Writer([]() -> Transfer_Window& { return frm_Pro_Save::Instance(); });
    case Transfer_Kind::Log_Upload:
        return File_Writer([]() -> Transfer_Window& { return frm_Log_Data::Instance(); });
    case Transfer_Kind::Chip_Write:
        // The write counts the chip's answers: all 2048 came when it ran to its end.
        return {[]() -> Link_Window* { return &frm_Pro_Load::Instance(); },
                [](const QString&) { frm_Pro_Load::Instance().Byte_Count = 0; },
                [](const QString&) { return frm_Pro_Load::Instance().Byte_Count >= Chip_Image_Size; }};
    }
    return {};
}

std::array<Transfer_Window_Access, 3>& Accesses()
{
    static std::array<Transfer_Window_Access, 3> accesses{Program_Access(Transfer_Kind::Chip_Read),
                                                          Program_Access(Transfer_Kind::Chip_Write),
                                                          Program_Access(Transfer_Kind::Log_Upload)};
    return accesses;
}

} // namespace

Transfer_Window_Access& Transfer_Access(Transfer_Kind kind) { return Accesses()[static_cast<size_t>(kind)]; }

void Reset_Transfer_Access()
{
    for (Transfer_Kind kind : {Transfer_Kind::Chip_Read, Transfer_Kind::Chip_Write, Transfer_Kind::Log_Upload})
        Transfer_Access(kind) = Program_Access(kind);
}
