#pragma once
// Auto-follow load's cursor moves: the ECU's cursor is brought to the live
// load column within its half, one burst of "R" or "L" at a time.
//
// The ECU may carry commands out a few frames late. A burst judged again on a
// frame from before it arrived would go out twice, overshoot, and the cursor
// would hunt around the column for good (a value key pressed meanwhile then
// steps a neighbouring cell). So after a burst nothing more is sent until a
// frame shows the cursor where the burst leads, or until Patience_Frames
// frames have passed without it (a move lost on the line, or the cursor moved
// by something else): then the frame is taken as it stands.
class Load_Follow {
public:
    static constexpr int Patience_Frames = 16;

    struct Moves {
        char Letter = 0; // 'R' or 'L'
        int Count = 0;   // 0: nothing to send on this frame
    };

    // Once per frame: the frame's cursor cell (0-63) and live load column
    // (0-31); values beyond are held at the last cell and column.
    Moves Next(int cursor, int site);
    // Forgets a burst in flight: the follow was switched, paused or stood aside.
    void Reset();

private:
    int expected_ = -1; // the cell the last burst leads to; -1 when none is in flight
    int waited_ = 0;    // frames seen since that burst
};
