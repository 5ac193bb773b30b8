#pragma once
// Makes every write past `bytes` fail while the guard lives, for root as
// well (the file-size limit applies to every user): a disk that fills up in
// the middle of a write.
#include <csignal>
#include <sys/resource.h>

class File_Size_Limit {
public:
    explicit File_Size_Limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~File_Size_Limit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    File_Size_Limit(const File_Size_Limit&) = delete;
    File_Size_Limit& operator=(const File_Size_Limit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};
