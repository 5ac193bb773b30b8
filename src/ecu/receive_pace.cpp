#include "ecu/receive_pace.h"

#include <algorithm>

#include "platform/screen_pace.h"

int64_t Pace_Line::Bytes_In(int64_t ms) const
{
    if (ms <= 0 || Baud <= 0 || Bits_Per_Byte <= 0)
        return 0;
    return ms * Baud / (static_cast<int64_t>(Bits_Per_Byte) * 1000);
}

int64_t Pace_Line::Ms_For(int64_t bytes) const
{
    if (bytes <= 0 || Baud <= 0 || Bits_Per_Byte <= 0)
        return 0;
    return (bytes * Bits_Per_Byte * 1000 + Baud - 1) / Baud;
}

bool Receive_Pace::Set_Rest_Ms(int ms)
{
    rest_ms_ = ms < 0 ? 0 : ms;
    if (rest_ms_ != 0 || !resting_)
        return false;
    resting_ = false;
    return true;
}

bool Receive_Pace::Rest_Applies(const Pace_Line& line, bool to_beat) const
{
    if (line.Frame_Bytes <= 0 || rest_ms_ <= 0)
        return false;
    // A rest that runs to the screens' beat is taken whatever the line's
    // speed: a screen that changes on every frame shows its changes at the
    // beat anyway, so a slow line's frames wait for it in the port instead
    // of in the screen, and the program wakes once a beat instead of once a
    // frame besides. A rest of its own length is taken only where the line
    // brings two frames in it: on a slower line a frame takes longer than
    // half the rest, and resting would only hold back the next one.
    return to_beat || 2 * static_cast<int64_t>(line.Frame_Bytes) <= line.Bytes_In(rest_ms_);
}

bool Receive_Pace::Rest_Due(bool watched, bool nested) const
{
    // Handed over again for bytes already here, or from inside a wait that
    // serves events: no new rest.
    return !resting_ && !catching_up_ && watched && !nested;
}

int Receive_Pace::Begin_Rest(const Pace_Line& line, int64_t now_ms, int ms_to_beat)
{
    if (unrested_until_ms_ != 0) {
        if (now_ms < unrested_until_ms_)
            return 0; // the frames after a write
        unrested_until_ms_ = 0;
    }
    if (!Rest_Applies(line, ms_to_beat >= 0))
        return 0;
    // Where a window shows the line's values, the rest ends at the screens'
    // next beat: the frames that came are shown in the beat's wake, not one
    // interval later in a wake of their own. A beat too soon for a rest of
    // half the usual length is passed over for the one after it.
    resting_ = true;
    int rest = rest_ms_;
    beats_to_rest_ = -1;
    if (ms_to_beat >= 0) {
        rest = ms_to_beat;
        beats_to_rest_ = 0;
        for (; rest < rest_ms_ / 2; rest += Screen_Show_Interval_Ms)
            ++beats_to_rest_;
    }
    rest_taken_ms_ = rest; // a rest that runs to a beat is longer than the usual one
    rest_until_ms_ = now_ms + rest;
    // A rest to a beat ends at the beat; its timer only ends it when the
    // beat comes late (a long paint before it).
    return beats_to_rest_ >= 0 ? rest + Late_Beat_Ms : rest;
}

void Receive_Pace::Woke(int frame_bytes, uint64_t bytes)
{
    if (bytes <= 2 * static_cast<uint64_t>(std::max(frame_bytes, 0)))
        catching_up_ = false;
}

bool Receive_Pace::Before_Output(const Pace_Line& line, int64_t now_ms)
{
    if (rest_ms_ <= 0 || line.Frame_Bytes <= 0)
        return false;
    // A screen that showed nothing for a while shows the change at once, and
    // a key that waits for the next frame is free again, instead of both
    // waiting for the rest's end.
    const int64_t frames = Frames_Unrested_After_Output * static_cast<int64_t>(line.Frame_Bytes);
    unrested_until_ms_ = now_ms + line.Ms_For(frames);
    if (!resting_)
        return false;
    resting_ = false;
    return true;
}

bool Receive_Pace::Beat()
{
    if (!resting_ || ending_ || beats_to_rest_ < 0)
        return false;
    return beats_to_rest_-- == 0;
}

int Receive_Pace::Timer_Ran_Out(int64_t now_ms) const
{
    const int64_t left = rest_until_ms_ - now_ms;
    if (left <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(left, rest_ms_ > 0 ? rest_ms_ : 1));
}

void Receive_Pace::End_Rest(const Pace_Line& line, uint64_t came)
{
    resting_ = false;
    if (came > 2 * static_cast<uint64_t>(std::max<int64_t>(line.Bytes_In(rest_taken_ms_), 0)))
        catching_up_ = true;
    ending_ = true;
}

bool Receive_Pace::Handed_Over(uint64_t came, int waiting, int frame_bytes)
{
    ending_ = false;
    return came > 0 && !resting_ && waiting < frame_bytes;
}

void Receive_Pace::Closed()
{
    resting_ = false;
    catching_up_ = false;
    unrested_until_ms_ = 0;
}
