#include "ecu/stream_judge.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr size_t Length = Frame_Length;

std::string_view Read_At(std::string_view window, size_t alignment, int k)
{
    return window.substr(alignment + static_cast<size_t>(k) * Length, Length);
}

// Whether every read of the alignment from `from` on (`frames` of them)
// passes every field, all of one chip.
bool Passes(std::string_view window, size_t alignment, int frames, const Ecu_Model& model, int from = 0)
{
    const std::string_view first = Read_At(window, alignment, from);
    for (int k = from; k < from + frames; ++k) {
        const std::string_view read = Read_At(window, alignment, k);
        if (read.size() != Length || !model.Could_Be_Frame(read)
            || read[Frame_Byte::Chip_Code] != first[Frame_Byte::Chip_Code])
            return false;
    }
    return true;
}

// How the model sees one alignment's frames: whether any fits, and the run of
// fitting frames that reaches the window's end (two or more, each showing as
// many commands taken as the one before, all of one chip). A frame the line
// damaged (lost or extra bytes inside it) may come before the run; the frames
// after it stand in step.
struct Alignment_Fit {
    bool Any_Fits = false;
    bool Run = false;
    bool Whole_Run = false; // every frame of the run fits a prediction known in every field
    int First = 0;          // the run's first frame
    int Shown = 0;          // the commands in flight the run shows taken, by its end
    Frame_Judgement Judgement;
};

Alignment_Fit Fit_Of(std::string_view window, uint64_t window_start, size_t alignment, int frames, const Ecu_Model& model,
                     int64_t now_ms)
{
    Alignment_Fit fit;
    int run_length = 0;
    // The model as it would stand with the run's frames taken: each frame of
    // a run must fit what the ones before it showed (a frame the line damaged
    // shows cells the next one does not).
    std::optional<Ecu_Model> after_run;
    for (int k = 0; k < frames; ++k) {
        const std::string_view read = Read_At(window, alignment, k);
        const uint64_t end = window_start + alignment + static_cast<uint64_t>(k + 1) * Length;
        if (!model.Could_Be_Frame(read)) {
            run_length = 0;
            continue;
        }
        const Frame_Judgement judgement = model.Judge(read, end);
        fit.Any_Fits = fit.Any_Fits || judgement.Fit != Frame_Fit::None;
        if (run_length > 0 && read[Frame_Byte::Chip_Code] == Read_At(window, alignment, fit.First)[Frame_Byte::Chip_Code]) {
            const Frame_Judgement next = after_run->Judge(read, end);
            if (next.Fit != Frame_Fit::None) {
                after_run->Take(read, end, now_ms, next);
                ++run_length;
                fit.Shown += next.Commands_Shown;
                continue;
            }
        }
        run_length = 0;
        if (judgement.Fit == Frame_Fit::None)
            continue;
        // A run starts here.
        after_run = model;
        after_run->Take(read, end, now_ms, judgement);
        run_length = 1;
        fit.First = k;
        fit.Shown = judgement.Commands_Shown;
        fit.Judgement = judgement;
    }
    fit.Run = run_length >= Least_Frames_In_A_Row;
    fit.Whole_Run = fit.Run && fit.Judgement.Fit == Frame_Fit::Whole;
    return fit;
}

// Whether the alignment's frames agree among themselves as an ECU's do while
// nothing is sent: one place (chip, page, cursor, range mode) in all, and
// from each to the next at most a few cells changed. Reads that straddle lost
// or extra bytes of the true frames drift from one to the next.
bool Agree_Among_Themselves(std::string_view window, size_t alignment, int frames)
{
    const std::string_view first = Read_At(window, alignment, 0);
    for (int k = 1; k < frames; ++k) {
        const std::string_view before = Read_At(window, alignment, k - 1);
        const std::string_view read = Read_At(window, alignment, k);
        for (const int field : {Frame_Byte::Chip_Code, Frame_Byte::Page_Echo, Frame_Byte::Cursor_Cell, Frame_Byte::Range_Mode})
            if (read[static_cast<size_t>(field)] != first[static_cast<size_t>(field)])
                return false;
        int changed = 0;
        for (int c = 0; c < Frame_Cells; ++c)
            changed += read[static_cast<size_t>(c)] != before[static_cast<size_t>(c)] ? 1 : 0;
        if (changed > Cells_Changed_Between_Frames)
            return false;
    }
    return true;
}

// Whether another alignment passes every read that lies within the stretch
// of the window the given one covers, two or more of them: it fails only
// where it reads past that stretch, where the line may have damaged a frame
// (a lure in the cells of a page and the true frames pass alike until a
// damaged frame breaks one of them at the window's edge).
bool Rival_Over_Its_Stretch(std::string_view window, size_t alignment, int frames, const Ecu_Model& model)
{
    const int within = frames - 1; // the other alignment's reads within the stretch
    if (within < Least_Frames_In_A_Row)
        return false;
    for (size_t other = 0; other < Length; ++other) {
        if (other == alignment)
            continue;
        const int from = other < alignment ? 1 : 0;
        if (Passes(window, other, within, model, from))
            return true;
    }
    return false;
}

} // namespace

size_t Stream_Window_Bytes(int frames)
{
    return Length - 1 + static_cast<size_t>(std::max(frames, 1)) * Length;
}

Stream_Verdict Judge_Stream(std::string_view window, uint64_t window_start, int frames, size_t held_at,
                            const Ecu_Model& model, int64_t now_ms, int must_show)
{
    Stream_Verdict verdict;
    if (window.size() < Stream_Window_Bytes(frames))
        return verdict;
    std::optional<size_t> passing_at;
    std::optional<size_t> whole_at;
    std::optional<size_t> open_at;
    int whole_runs = 0;
    int fitting = 0; // alignments with any frame the model explains
    int showing = 0; // alignments whose run shows the first `must_show` commands taken
    Alignment_Fit whole_fit;
    Alignment_Fit open_fit;
    Alignment_Fit showing_fit;
    size_t showing_at = 0;
    for (size_t alignment = 0; alignment < Length; ++alignment) {
        if (Passes(window, alignment, frames, model)) {
            ++verdict.Passing;
            passing_at = alignment;
        }
        const Alignment_Fit fit = Fit_Of(window, window_start, alignment, frames, model, now_ms);
        if (!fit.Any_Fits)
            continue;
        ++fitting;
        const std::string_view last = Read_At(window, alignment, frames - 1);
        if (last.size() == Length && static_cast<uint8_t>(last[Frame_Byte::Cursor_Cell]) < Command_Table_Size)
            verdict.Cursors_Shown.set(static_cast<uint8_t>(last[Frame_Byte::Cursor_Cell]));
        if (must_show > 0 && fit.Run && fit.Shown >= must_show && ++showing == 1) {
            showing_at = alignment;
            showing_fit = fit;
        }
        if (fit.Whole_Run && ++whole_runs == 1) {
            whole_at = alignment;
            whole_fit = fit;
        }
        if (fit.Run) {
            open_at = alignment;
            open_fit = fit;
        }
    }
    verdict.Explained = fitting;
    auto take = [&verdict](size_t alignment, const Alignment_Fit& fit) {
        verdict.What = Stream_Verdict::Kind::Take;
        verdict.Start = alignment + static_cast<size_t>(fit.First) * Length;
        verdict.Judgement = fit.Judgement;
        return verdict;
    };
    // Frames the model foretells in every field (the cells among them): no
    // read at another alignment shows those by chance.
    if (whole_runs == 1)
        return take(*whole_at, whole_fit);
    // A frame foretold in every field by a prediction no read some bytes
    // into the stream can fit is the ECU's, even alone (the line may have
    // damaged the frames around it): the first such frame is taken.
    std::vector<int> proof(static_cast<size_t>(model.Commands_In_Flight()) + 1, -1);
    for (size_t at = 0; at + Length <= window.size(); ++at) {
        const std::string_view read = window.substr(at, Length);
        if (read[Frame_Byte::End_Marker] != End_Marker_Char || !model.Could_Be_Frame(read))
            continue;
        const Frame_Judgement judgement = model.Judge(read, window_start + at + Length);
        if (judgement.Fit != Frame_Fit::Whole)
            continue;
        // (Remembered for the predictions of the flight; a frame that shows
        // commands judged lost taken late after all is rare: worked out each time.)
        int late_known = -1;
        int& known = judgement.Late_Shown > 0
                         ? late_known
                         : proof[static_cast<size_t>(std::clamp(judgement.Commands_Shown, 0, static_cast<int>(proof.size()) - 1))];
        if (known < 0)
            known = model.Prediction(judgement).Lure_Proof() ? 1 : 0;
        if (known != 1)
            continue;
        // A frame before it in step with it that the model does not explain
        // disagrees: the stream shows two things, and neither is taken so.
        bool disagreed = false;
        for (size_t before = at; before >= Length && !disagreed;) {
            before -= Length;
            const std::string_view earlier = window.substr(before, Length);
            disagreed = model.Could_Be_Frame(earlier)
                        && model.Judge(earlier, window_start + before + Length).Fit == Frame_Fit::None;
        }
        if (!disagreed) {
            verdict.What = Stream_Verdict::Kind::Take;
            verdict.Start = at;
            verdict.Judgement = judgement;
            return verdict;
        }
    }
    if (whole_runs > 1) {
        verdict.What = Stream_Verdict::Kind::Ambiguous;
        return verdict;
    }
    // A command sent to settle the doubt shows its effect at one alignment
    // alone: the frames there are the ECU's.
    if (showing == 1) {
        take(showing_at, showing_fit);
        verdict.By_Probe = true;
        return verdict;
    }
    // Where the model leaves fields open (the cells of a page not seen yet),
    // a lure may fit as well as the true frames: taken only when no other
    // alignment shows a frame that fits, not even one.
    if (fitting == 1 && open_at)
        return take(*open_at, open_fit);
    if (fitting > 0 || verdict.Passing > 1) {
        verdict.What = Stream_Verdict::Kind::Ambiguous;
        return verdict;
    }
    if (verdict.Passing == 0)
        return verdict;
    if (Rival_Over_Its_Stretch(window, *passing_at, frames, model)) {
        verdict.What = Stream_Verdict::Kind::Ambiguous;
        return verdict;
    }
    // One alignment alone holds, and the model explains none: the ECU changed
    // by itself. Where the stream also moved, a damaged frame of the true
    // alignment may be what makes this one alone: more frames must agree.
    if (*passing_at != held_at && frames < Frames_For_A_Moved_Change) {
        verdict.What = Stream_Verdict::Kind::Ambiguous;
        return verdict;
    }
    // Where the stream moved, or the window grew past other alignments that
    // passed (the line is damaging frames here), the frames must also agree
    // among themselves; where they stand in step with those before and
    // nothing else passed, they may change as fast as the ECU changes them.
    const bool undisturbed = *passing_at == held_at && frames == Least_Frames_In_A_Row;
    if (!undisturbed && !Agree_Among_Themselves(window, *passing_at, frames))
        return verdict; // none here
    verdict.What = Stream_Verdict::Kind::Adopt;
    verdict.Start = *passing_at;
    return verdict;
}
