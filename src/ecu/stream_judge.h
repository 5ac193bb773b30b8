#pragma once
// Where the ECU's frames stand in a window of the byte stream, judged with the
// model of what the ECU shows (ecu_model.h). Pure: bytes in, a verdict out.
//
// Field ranges alone cannot tell a frame from data: a page holding a chip code
// before an 84, with live values that happen to fit, reads as a frame some
// bytes into the true one (a lure). So a window is judged at every alignment
// over several frames in a row:
// - the alignments whose frames the model explains (the place and cells the
//   ECU showed, moved by the program's own commands in flight), two or more
//   in a row to the window's end: one alone is taken, from the first of them
//   (a frame the line damaged may come before);
// - else the alignments whose frames merely pass every field: one alone is the
//   ECU's own change (a reset, a cursor or cells it moved itself), taken
//   where the frames stood before, or, where the stream also moved (lost or
//   extra bytes), only over more frames in a row that agree among themselves;
// - more than one: nothing is taken; more frames may tell, or the effect of
//   a harmless command the link sends to settle it (a cursor no candidate
//   shows): the alignment whose frames show it taken is the ECU's.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ecu/ecu_model.h"

struct Stream_Verdict {
    enum class Kind {
        Take,      // the frame at Start is explained by the model
        Adopt,     // the frame at Start is the ECU's own change
        Ambiguous, // more than one alignment holds: more frames may tell
        None_Here, // no alignment holds throughout the window
    };
    Kind What = Kind::None_Here;
    size_t Start = 0; // where the frame to take starts in the window (beyond the first frame
                      // where a frame damaged by the line comes first)
    Frame_Judgement Judgement;
    int Passing = 0;   // alignments whose frames pass every field
    int Explained = 0; // ... and that the model explains
    // The cursors the explained alignments show in their newest read.
    std::bitset<Command_Table_Size> Cursors_Shown;
    bool By_Probe = false; // taken because it alone showed the first `must_show` commands
};

// The frames in a row a window is judged over, at least.
constexpr int Least_Frames_In_A_Row = 2;
// Where the stream moved, an own change of the ECU is taken only over this
// many frames, which agree among themselves: one place, and at most this many
// cells changed from each to the next.
constexpr int Frames_For_A_Moved_Change = 4;
constexpr int Cells_Changed_Between_Frames = 4;
// A window grows no further.
constexpr int Most_Frames_In_A_Row = 6;

// The bytes a window of `frames` in a row needs at every alignment.
size_t Stream_Window_Bytes(int frames);

// `window` starts at stream position `window_start`; `held_at`: the offset
// in the window where the frames stood before (the link's place), or a value
// above the frame length when none is known; `now_ms`: when the frames are
// taken (a command past its settle time is lost by then); `must_show`: where
// above 0, an alignment whose run alone shows that many commands in flight
// taken is the ECU's (the last of them was sent to settle a doubt).
Stream_Verdict Judge_Stream(std::string_view window, uint64_t window_start, int frames, size_t held_at,
                            const Ecu_Model& model, int64_t now_ms, int must_show = 0);
