#pragma once
// Serves the line while an exchange waits on the frames: takes every frame
// the waiting bytes decide into Live_Frame, and waits a little for more,
// serving the event queue every few milliseconds.
#include <cstdint>

class Line_Server {
public:
    Line_Server();
    // True when a frame was taken.
    bool Take_Frames();
    void Wait();

private:
    int64_t served_ = 0;
};
