/*
 * Opens a pseudo-terminal master that does not block, unlocks its slave, and sets the slave raw
 * through a short opening of its own. Later questions about the other end go through poll: hang-up
 * flags on the master, or waiting input on a second slave descriptor. Close marks the master with
 * -1, so a second call, or the destructor after it, does nothing.
 */
#include "support/pty_pair.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(const char* what)
{
    throw std::runtime_error(std::string("Pty_Pair: ") + what + ": " + std::strerror(errno));
}
} // namespace

Pty_Pair::Pty_Pair()
{
    master_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_fd_ < 0)
        Fail("posix_openpt");
    char name[128] = {};
    if (grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0 || ptsname_r(master_fd_, name, sizeof name) != 0) {
        // The destructor does not run when a constructor throws, so the master is closed by hand;
        // errno is kept because close may overwrite it before Fail reads it.
        const int saved = errno;
        Close();
        errno = saved;
        Fail("unlocking the slave");
    }
    slave_path_ = name;

    // Raw before anyone opens it, so nothing the device sends is echoed back.
    const int slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        const int saved = errno;
        Close();
        errno = saved;
        Fail("opening the slave");
    }
    termios settings{};
    if (tcgetattr(slave, &settings) == 0) {
        cfmakeraw(&settings);
        static_assert(Idle_Baud == 9600);
        cfsetispeed(&settings, B9600);
        cfsetospeed(&settings, B9600);
        tcsetattr(slave, TCSANOW, &settings);
    }
    close(slave);
}

Pty_Pair::~Pty_Pair() { Close(); }

bool Pty_Pair::Slave_Open() const
{
    if (master_fd_ < 0)
        return false;
    // No events are asked for, since poll reports hang-up and invalid descriptors regardless; the
    // zero timeout makes this an instant look.
    pollfd entry{master_fd_, 0, 0};
    if (poll(&entry, 1, 0) < 0)
        return false;
    return (entry.revents & (POLLHUP | POLLNVAL)) == 0;
}

void Pty_Pair::Close()
{
    if (master_fd_ >= 0) {
        close(master_fd_);
        master_fd_ = -1;
    }
}

bool Pty_Pair::Wait_Slave_Readable(int ms) const
{
    const int look = ::open(slave_path_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (look < 0)
        return false;
    pollfd p{look, POLLIN, 0};
    const bool readable = ::poll(&p, 1, ms) == 1;
    ::close(look);
    return readable;
}
