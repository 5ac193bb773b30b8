#pragma once
// A pseudo-terminal pair that stands in for a serial port. The program opens
// the slave side as if it were /dev/ttyUSB0; whoever holds the master side
// plays the device. Alone, a pair is a port with nothing attached.
#include <string>

class Pty_Pair {
public:
    // The speed a new pair stands at. The program's port finds it there and
    // puts it back when it lets the port go; no device here runs at it.
    static constexpr int Idle_Baud = 9600;

    // Opens the master, unlocks the slave and makes the slave raw at the idle
    // speed so the line discipline neither echoes nor edits. Throws
    // std::runtime_error when the system gives no pseudo-terminal.
    Pty_Pair();
    ~Pty_Pair();
    Pty_Pair(const Pty_Pair&) = delete;
    Pty_Pair& operator=(const Pty_Pair&) = delete;

    std::string Slave_Path() const { return slave_path_; }
    int Master_Fd() const { return master_fd_; } // -1 once closed
    // True while some process holds the slave open (the master sees no hang-up).
    bool Slave_Open() const;
    // Waits up to `ms` until bytes the master wrote wait in the slave's system
    // buffer, seen from a second opening that reads nothing; false if none came.
    bool Wait_Slave_Readable(int ms) const;
    // Hangs up: closes the master; the slave side then reads end of file or EIO.
    void Close();

private:
    int master_fd_ = -1;
    std::string slave_path_;
};
