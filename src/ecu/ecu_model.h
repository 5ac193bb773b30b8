#pragma once
// One model of where the ECU is: what its frames show (chip, page, cursor,
// range mode, the 64 cells shown) and what the program asked of it since, each
// command in flight with the effect it must show, and the line's measured round
// trip. Every command the link sends and every frame it takes goes through it.
//
// The ECU never answers a command: the frames after it show its effect. It
// carries commands out in the order they came, some frames late on a slow
// line, so a frame shows the effect of the first k commands in flight for some
// k; the model predicts what each such k shows and judges a frame by the
// longest one it fits. A frame that fits none was not caused by the program:
// the ECU reset, moved its cursor or changed its cells by itself. The link
// takes such a frame only once the stream's alignment is beyond doubt (see
// stream_judge.h); it is then the ECU's truth, and whatever the program had
// in flight is overtaken.
//
// A command whose effect has not shown a settle time after it went out is
// judged lost; on a line slower than the settle time allowed (the round trip
// not measured yet) it may still show. A frame that fits no prefix of the
// flight is therefore tried with the commands judged lost first: one that
// fits shows them taken late, which measures the line.
//
// Pure: bytes, commands and times in, decisions out; no port and no clock.
#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ecu/ecu_frame.h"

// The place a frame shows: what the program's commands act on.
struct Ecu_Place {
    uint8_t Chip = 0;   // chip code
    uint8_t Page = 0;   // page echo
    uint8_t Cursor = 0; // cursor cell
    uint8_t Range = 0;  // range mode character (only the fuel family's means one)
    bool operator==(const Ecu_Place&) const = default;
};

// What the frames show once some commands took effect: each field known, or
// open where a command's effect cannot be foretold (the cells of a page not
// seen yet, the place on another chip).
struct Ecu_Prediction {
    bool Chip_Known = false;
    uint8_t Chip = 0;
    // After a chip command: an ECU that lacks the chip ignores it and stays
    // on `Chip_Before`; a frame fits so only where no prediction fits outright.
    bool Chip_May_Stay = false;
    uint8_t Chip_Before = 0;
    bool Page_Known = false;
    uint8_t Page = 0;
    std::bitset<Command_Table_Size> Cursors; // the cursors it may show; none set: any
    bool Range_Known = false;
    uint8_t Range = 0;
    bool Range_Left = false; // the range mode is open, but no longer `Range_Was`
    uint8_t Range_Was = 0;
    std::bitset<Frame_Cells> Cells_Known;
    std::array<uint8_t, Frame_Cells> Cells{};

    // Every field known and one cursor: a frame that fits is what it foretold.
    bool Whole() const;
    // Whether an 86-byte frame shows what this foretells.
    bool Fits(std::string_view frame, bool chip_may_stay = false) const;
    // Whether no read some bytes into a stream of such frames can fit it,
    // whatever the values this leaves open (the live values among them): a
    // frame that fits is then the ECU's own, wherever it is found.
    bool Lure_Proof() const;
    bool operator==(const Ecu_Prediction&) const = default;
};

// How a frame fits the model.
enum class Frame_Fit {
    None,  // no prefix of the commands in flight explains it
    Open,  // it fits, where some field was open
    Whole, // it fits a prediction known in every field
    // It fits a prediction known in every field but a few cells no command in
    // flight acts on, which the ECU changed by itself (a chip writing its log
    // on the page shown): the place and the cells the commands act on show
    // exactly what was foretold.
    Own_Cells,
};

struct Frame_Judgement {
    Frame_Fit Fit = Frame_Fit::None;
    int Commands_Shown = 0; // how many of the commands in flight it shows taken
    // How many commands judged lost it shows taken after all (a line slower
    // than the settle time allowed): they came before those in flight.
    int Late_Shown = 0;
    int Own_Cells = 0; // Fit Own_Cells: the cells the ECU changed by itself
};

// What became of a command.
enum class Command_Outcome : uint8_t {
    In_Flight, // not shown yet
    Shown,     // a frame showed its effect
    Lost,      // the line's settle time passed, on the clock and on the line, without it
               // (a frame that shows it after all makes it Shown)
    Overtaken, // the ECU changed by itself first: what it did with it is unknown
    Unknown,   // no such command, or one too old to remember
};

// A frame the ECU showed of its own accord: what the program had expected and what came.
// A frame fits so (Frame_Fit::Own_Cells) with at most this many cells changed
// by the ECU itself: more is a different page, or a read that is no frame.
constexpr int Own_Cells_At_Most = 4;

struct Ecu_Surprise {
    Ecu_Place Expected; // the place the newest prediction held (its known fields)
    Ecu_Place Shown;
    bool Place_Changed = false;
    int Cells_Changed = 0; // cells known before that the frame shows otherwise
    // The commands a move overtook, oldest first (those judged lost before
    // those in flight): the ECU may have carried any of them out before it
    // moved, after it, or not at all.
    std::string Overtaken;
    // The last frame taken before it (when one was), and the frame that showed it.
    bool Before_Known = false;
    std::array<uint8_t, Frame_Length> Frame_Before{};
    std::array<uint8_t, Frame_Length> Frame_Shown{};
};

class Ecu_Model {
public:
    // Nothing known: no ECU identified on this stream.
    void Forget();
    // An ECU identified on this stream, showing `chip_code`: its place and
    // cells are learnt from the first frame taken.
    void Start(uint8_t chip_code);
    bool Started() const { return started_; }
    // The line's speed (bytes per second come from it); 0: unknown.
    void Set_Baud(int32_t baud) { baud_ = baud; }

    // A command goes out when the stream had come to `mark` (the bytes
    // waiting included): no frame that ended before can show it. Returns the
    // command's number (rising from 1).
    uint64_t Command_Sent(std::string_view text, uint64_t mark, int64_t now_ms);

    // Whether `frame` (86 bytes) passes the fields every frame of this ECU has:
    // the end marker, a page and cursor of at most 64, a chip code of this
    // ECU, a range mode where its chip has one.
    bool Could_Be_Frame(std::string_view frame) const;
    // How `frame`, ending at stream position `end`, fits what is known and in
    // flight (commands sent after it ended are not asked).
    Frame_Judgement Judge(std::string_view frame, uint64_t end) const;
    // Whether no read some bytes into a stream of frames can fit what a frame
    // judged Fit Own_Cells fits, its changed cells left open: only then is it
    // taken at the link's place on its own. (A page shaped as frames lets a
    // read shifted by a few bytes fit all but a few cells.)
    bool Own_Cells_Lure_Proof(std::string_view frame, const Frame_Judgement& judgement) const;
    // The frame is the ECU's: as judged, or (Fit None) its own change.
    void Take(std::string_view frame, uint64_t end, int64_t now_ms, const Frame_Judgement& judgement);

    // ---- what the frames show
    bool Frame_Known() const { return frame_known_; }
    const std::array<uint8_t, Frame_Length>& Last_Frame() const { return last_frame_; }
    Ecu_Place Place() const;
    uint64_t Frames_Taken() const { return frames_taken_; }
    int64_t Last_Frame_Ms() const { return last_frame_ms_; }
    uint64_t Last_Frame_End() const { return last_frame_end_; }

    // ---- the commands
    uint64_t Last_Sent() const { return next_id_ - 1; }
    bool In_Flight() const { return !flight_.empty(); }
    int Commands_In_Flight() const { return static_cast<int>(flight_.size()); }
    // The commands no frame has shown yet, oldest first: those judged lost
    // (a frame may still show them) and those in flight.
    std::string Unconfirmed_Commands() const;
    // How many commands in flight go up to and include `id`; 0 when it is not in flight.
    int Flight_Through(uint64_t id) const;
    Command_Outcome Outcome(uint64_t id) const;
    // What the frames will show once every command in flight has taken effect.
    const Ecu_Prediction& Final_Prediction() const;
    // What they show once the first `shown` commands in flight took effect (clamped).
    const Ecu_Prediction& Prediction(int shown) const;
    // What a frame so judged fits (a late one's: the commands judged lost before those in flight).
    const Ecu_Prediction& Prediction(const Frame_Judgement& judgement) const;
    // Commands judged lost whose effect a frame may still show (late on a slow line).
    int Commands_Judged_Lost() const { return static_cast<int>(lost_flight_.size()); }
    // Whether a chip or page command is in flight.
    bool Selecting() const;
    uint64_t Surprises() const { return surprises_; }
    // Of those, the ones that overtook the commands in flight (the place
    // changed, or cells the commands act on): not cells changing by themselves.
    uint64_t Moves() const { return moves_; }
    const Ecu_Surprise& Last_Surprise() const { return last_surprise_; }
    // The newest of the surprises that were moves (cells changing by
    // themselves since do not replace it).
    const Ecu_Surprise& Last_Move() const { return last_move_; }
    // Frames taken that showed cell `cell` (0-63) of the page shown changed by
    // the ECU itself (0 for any other number).
    uint64_t Own_Changes_Of(int cell) const
    {
        return cell >= 0 && cell < Frame_Cells ? own_changes_[static_cast<size_t>(cell)] : 0;
    }
    // Commands judged lost, less those a frame showed late after all.
    uint64_t Lost_Commands() const { return lost_; }

    // ---- the line
    // From a command going out to the first frame that shows it (0: none measured yet).
    int64_t Round_Trip_Ms() const { return round_trip_ms_; }
    // How long a command may take to show before it counts as lost: three
    // round trips, at least a second, at most ten.
    int64_t Settle_Ms() const;
    // The bytes the line carries in `ms` (0 at an unknown speed).
    uint64_t Line_Bytes_In_Ms(int64_t ms) const;
    // Whether chip commands switch this ECU's chip (a single-chip ECU stays on its own).
    bool Chip_Commands_Switch() const { return chip_commands_switch_; }
    const std::bitset<256>& Allowed_Chips() const { return allowed_chips_; }

private:
    struct Sent {
        uint64_t Id = 0;
        uint8_t Command = 0;
        uint64_t Mark = 0;
        int64_t At_Ms = 0;
        bool Visible = false; // its prediction differs from the one before
    };
    void Predict() const;
    void Set_Outcome(uint64_t id, Command_Outcome outcome);
    // Counts the cells no command acts on that `frame` shows otherwise than the last frame.
    void Count_Own_Changes(std::string_view frame);
    Ecu_Prediction Known_Now() const;
    // A surprise shown by `frame`, with the frames on either side of it.
    Ecu_Surprise Surprise_At(std::string_view frame) const;
    // How many commands in flight a frame of the same place shows taken, when
    // only cells no command acts on differ; -1 when none explains it so.
    int Shown_Despite_Own_Cells(std::string_view frame) const;
    // `p` with the cells no command acts on opened where `frame` shows them otherwise.
    Ecu_Prediction Open_Own_Cells(Ecu_Prediction p, std::string_view frame, int* changed = nullptr) const;

    bool started_ = false;
    bool chip_commands_switch_ = false;
    std::bitset<256> allowed_chips_;
    uint8_t start_chip_ = 0;
    int32_t baud_ = 0;

    bool frame_known_ = false;
    std::array<uint8_t, Frame_Length> last_frame_{};
    uint64_t frames_taken_ = 0;
    int64_t last_frame_ms_ = 0;
    uint64_t last_frame_end_ = 0;

    uint64_t next_id_ = 1;
    std::deque<Sent> flight_;
    // Commands judged lost, oldest first, whose effect may still show: a
    // frame that no prediction of the flight explains may show them taken
    // late, in order, before those in flight. Forgotten once a frame shows a
    // command sent after them take effect, once the ECU changed by itself,
    // and after the longest settle time.
    std::deque<Sent> lost_flight_;
    static constexpr size_t Lost_Flight_Kept = 64;
    // Predictions for 0, 1, ... commands of the flight taken; rebuilt when
    // the flight or the frame changes. The late ones: for 0, 1, ... of the
    // commands judged lost and then those in flight.
    mutable std::vector<Ecu_Prediction> predictions_;
    mutable std::vector<Ecu_Prediction> late_predictions_;
    mutable bool predictions_due_ = true;
    // The cells every prediction (the late ones among them) knows and leaves
    // as the last frame showed them: no command in flight acts on them.
    mutable std::bitset<Frame_Cells> untouched_;

    // Outcomes of the newest commands, by number.
    static constexpr size_t Outcomes_Kept = 1024;
    std::array<Command_Outcome, Outcomes_Kept> outcomes_{};
    uint64_t surprises_ = 0;
    uint64_t moves_ = 0;
    Ecu_Surprise last_surprise_;
    Ecu_Surprise last_move_;
    std::array<uint64_t, Frame_Cells> own_changes_{};
    uint64_t lost_ = 0;
    int64_t round_trip_ms_ = 0;
};

// The chip code a command selects (10, 30, 40); 0 for any other command.
uint8_t Chip_Of_Command(std::string_view text);
// What a step command adds to the cell under the cursor: "I" 1, "D" -1, "U" 8,
// "B" -8; 0 for any other command.
int Step_Of_Command(std::string_view text);
// The page echo a command asks for: n for page command n, 62 for "C"; -1 for any other.
int Page_Of_Command(std::string_view text);
// Whether a frame showing chip code `shown` shows the chip `selected`: the
// same code, or both a fuel chip's ("Y" selects the fuel chip of any model).
bool Shows_Chip(uint8_t selected, uint8_t shown);
