#pragma once
// The watchdog's last look before it calls the line lost. Its span without a
// frame may have passed while the program itself was held up (a machine too
// busy to run it): the line's bytes then wait unread, and the silence was the
// program's, not the ECU's. Such a line is judged again a span later. A line
// is lost at the look when nothing waits, when the program has read a good
// part of a span's bytes since the last frame without finding one (a line
// that babbles), or when it has read nothing since the last look.
#include <cstdint>

// What the watchdog sees of the end the program reads the ECU through.
struct Line_Look {
    bool Open = false;
    int Waiting = 0;             // bytes that wait unread
    uint64_t Taken = 0;          // bytes read from the end so far
    bool Read_Without_Frame = false; // a good part of a span's bytes read since the last frame
};

// The look at the end in use now: a transfer's own end while one is open
// (each answer there restarts the watchdog), the live end otherwise.
Line_Look Look_At_Line();

class Line_Watch {
public:
    // A frame or an answer was taken: the line is alive.
    void Reset() { deferred_ = false; }
    bool Lost_Now(const Line_Look& look);

private:
    bool deferred_ = false;
    uint64_t taken_at_deferral_ = 0;
};
