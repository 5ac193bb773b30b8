#pragma once
// The program's side of the line in plain POSIX, for testing Test_Ecu without
// the program's own port class.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "ecu/ecu_frame.h"

class Slave_Port {
public:
    Slave_Port(const std::string& path, int baud)
    {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) {
            Set_Baud(baud);
            Flush();
        }
    }
    ~Slave_Port() { Close(); }
    Slave_Port(const Slave_Port&) = delete;
    Slave_Port& operator=(const Slave_Port&) = delete;

    bool Is_Open() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    void Set_Baud(int baud)
    {
        termios settings{};
        tcgetattr(fd_, &settings);
        cfmakeraw(&settings);
        cfsetspeed(&settings, Speed_Of(baud));
        tcsetattr(fd_, TCSANOW, &settings);
    }

    void Flush() { tcflush(fd_, TCIFLUSH); }

    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

    void Write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd entry{fd_, POLLOUT, 0};
                poll(&entry, 1, 100);
            } else {
                return;
            }
        }
    }

    // Up to `count` bytes, or fewer when `timeout_ms` passes first.
    std::string Read(size_t count, int timeout_ms)
    {
        std::string bytes;
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (bytes.size() < count) {
            char buffer[4096];
            const size_t want = std::min(sizeof buffer, count - bytes.size());
            const ssize_t n = read(fd_, buffer, want);
            if (n > 0) {
                bytes.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                break; // hung up
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd entry{fd_, POLLIN, 0};
            poll(&entry, 1, static_cast<int>(std::min<long long>(left, 50)));
        }
        return bytes;
    }

    // Everything that arrives within `ms`.
    std::string Read_For(int ms) { return Read(static_cast<size_t>(-1) / 2, ms); }

    // Reads until the bytes read contain `needle`; false on time-out.
    bool Read_Until(const std::string& needle, int timeout_ms)
    {
        std::string seen;
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < end) {
            seen += Read(4096, 20);
            if (seen.find(needle) != std::string::npos)
                return true;
            if (seen.size() > 1000000)
                seen.erase(0, seen.size() - needle.size());
        }
        return false;
    }

    // The next whole 86-byte frame: hunt for "T", then take 86 bytes ending in
    // "T". Only for frames without "T" among their data. Empty on time-out.
    std::string Next_Frame(int timeout_ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < end) {
            const std::string c = Read(1, Left_Ms(end));
            if (c != std::string(1, End_Marker_Char))
                continue;
            const std::string frame = Read(Frame_Length, Left_Ms(end));
            if (frame.size() == static_cast<size_t>(Frame_Length) && frame.back() == End_Marker_Char)
                return frame;
        }
        return {};
    }

    // The frame right after the one just read: the next 86 bytes when they
    // end in "T", else (bytes were lost) the next whole frame. Next_Frame()
    // alone skips every other frame, as its hunt starts inside the next one.
    std::string Following_Frame(int timeout_ms)
    {
        const std::string bytes = Read(Frame_Length, timeout_ms);
        if (bytes.size() == static_cast<size_t>(Frame_Length) && bytes.back() == End_Marker_Char)
            return bytes;
        return Next_Frame(timeout_ms);
    }

    // Reads frames until one satisfies `condition`; that frame, or empty.
    template <typename Condition>
    std::string Frame_Where(Condition condition, int timeout_ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < end) {
            const std::string frame = Next_Frame(Left_Ms(end));
            if (!frame.empty() && condition(frame))
                return frame;
        }
        return {};
    }

    static speed_t Speed_Of(int baud)
    {
        switch (baud) {
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        default: return B9600;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    static int Left_Ms(Clock::time_point end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    int fd_ = -1;
};

inline uint8_t Byte_At(const std::string& text, int position)
{
    return static_cast<uint8_t>(text.at(static_cast<size_t>(position)));
}
