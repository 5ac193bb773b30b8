#pragma once
// Root opens and writes any file whatever its mode. While this guard lives,
// the calling thread (the program's) meets file permissions as any user
// does; other threads keep theirs. Without the right to change its
// capabilities the thread keeps them, and the guard does nothing.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class Without_Permission_Override {
public:
    Without_Permission_Override()
    {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~Without_Permission_Override()
    {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    Without_Permission_Override(const Without_Permission_Override&) = delete;
    Without_Permission_Override& operator=(const Without_Permission_Override&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

