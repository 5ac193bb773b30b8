#pragma once
// How a streaming serial line is read: between receive events the line rests
// (nobody watches it), then what came meanwhile is handed over in one wake,
// so one wake serves several frames. Where a paced window is shown the rest
// runs to the screens' next beat instead, at any line speed; a rest of its
// own length applies only where the line brings two frames within it. No
// rest is taken while code serves events in a wait of its own (that code
// wants each frame as it comes). A rest that brought nothing ends the
// resting: the next bytes are handed over at once; one that brought part of
// a frame goes on.
//
// Pure: the line, the clock's reading and the screens' beat come in, what to
// do comes out. The serial end (receive_rest.h) carries it out on the port.
#include <cstdint>

// What the pace knows of the line.
struct Pace_Line {
    int Frame_Bytes = 0;   // the receive event's threshold: one whole frame
    int Baud = 0;          // 0: the settings are not a line speed
    int Bits_Per_Byte = 0; // start, data, parity and stop bits
    // What the line carries in `ms`; 0 when unknown.
    int64_t Bytes_In(int64_t ms) const;
    // The line's time for `bytes`, rounded up; 0 when unknown.
    int64_t Ms_For(int64_t bytes) const;
};

class Receive_Pace {
public:
    // How late the screens' beat may come before a rest that waits for it
    // ends by its own timer.
    static constexpr int Late_Beat_Ms = 5;
    // What a command changes the device shows in one of the next frames (the
    // one on its way when the command went out was made before): for the
    // line's time of this many frames after a write, frames are handed over
    // as they come.
    static constexpr int Frames_Unrested_After_Output = 3;

    // The usual rest; 0 (the default) hands over every arrival. True when
    // this ended a rest under way (what it held is handed over from the
    // event loop).
    bool Set_Rest_Ms(int ms);
    int Rest_Ms() const { return rest_ms_; }
    bool Resting() const { return resting_; }
    // The line is left unwatched: while resting, and while a rest's frames
    // are handed over (the next rest usually begins right after, and each
    // watch turned on and off costs a wake of its own).
    bool Holds_Watch() const { return resting_ || ending_; }

    // After a receive event was served: whether a rest may begin. Not while
    // resting or catching up, on a closed or unwatched line (`watched`), or
    // in a wait that serves events (`nested`).
    bool Rest_Due(bool watched, bool nested) const;
    // The rest that begins where Rest_Due said one may: `ms_to_beat` is the
    // time to the screens' next beat, -1 where no paced window is shown.
    // Returns the timer's length, 0 when no rest applies or a write's
    // hold-off still keeps rests off (forgotten here once it has passed).
    int Begin_Rest(const Pace_Line& line, int64_t now_ms, int ms_to_beat);
    // A wake by the line found `bytes` new: no more than a couple of frames
    // (of `frame_bytes`) means the program keeps up with the line again.
    void Woke(int frame_bytes, uint64_t bytes);
    // Before a write: the frames that show it are handed over as they come.
    // True when this ended a rest under way.
    bool Before_Output(const Pace_Line& line, int64_t now_ms);
    // The screens' beat: true when it ends the rest.
    bool Beat();
    // The rest's timer ran out: 0 to end the rest now, otherwise the timer
    // to start again (the rest is counted on the program's clock).
    int Timer_Ran_Out(int64_t now_ms) const;
    // Whether a rest may be ended on request (none is being handed over).
    bool May_End_Now() const { return resting_ && !ending_; }
    // The rest ends, having brought `came` bytes; its frames are handed over
    // until Handed_Over. More than the line carries in a rest (a backlog, or
    // a device faster than its line) stops the resting until a wake finds
    // little, so the program reads as fast as it can.
    void End_Rest(const Pace_Line& line, uint64_t came);
    // The rest's frames were handed over and `waiting` bytes are left: true
    // when a new rest should begin, because bytes came, none began as they
    // were handed over, and no whole frame waits: part of a frame came (a
    // slow line, a short rest), the line streams, and the frame is taken
    // when that rest ends.
    bool Handed_Over(uint64_t came, int waiting, int frame_bytes);
    // The port closed: no rest, and no hold-off or catching up carried over.
    void Closed();

private:
    bool Rest_Applies(const Pace_Line& line, bool to_beat) const;

    int rest_ms_ = 0;
    bool resting_ = false;
    bool catching_up_ = false; // the last rest brought more than the line carries in one
    bool ending_ = false;      // the frames of a rest are being handed over
    int64_t rest_until_ms_ = 0;
    int rest_taken_ms_ = 0;
    int64_t unrested_until_ms_ = 0; // no rest begins before this, after a write; 0: none held off
    int beats_to_rest_ = -1; // the screens' beats the rest still waits; -1: a rest of its own length
};
