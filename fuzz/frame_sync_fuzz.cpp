// Frame synchronisation, three ways. Over noise with whole frames embedded:
// the noise and the frames' data never hold the end marker, so the only end
// markers in the stream are those of real frames and every alignment the hunt
// may take is decided: each frame handed on must be an embedded frame at its
// own start, following a whole frame, of a chip the rule allows, and a stream
// that opens with a clean run is taken from its second frame. The variant's
// short frames. And a connected link over frames built to look like frames at
// other alignments, judged with the model of what the ECU shows (see
// Expected_Stream).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "ecu/ecu_frame.h"
#include "ecu/ecu_model.h"
#include "ecu/frame_sync.h"
#include "ecu/stream_judge.h"

namespace {

using namespace Frame_Sync;

uint8_t Not_Marker(uint8_t byte) { return byte == End_Marker_Char ? byte + 1 : byte; }

void Fail(const char* what, size_t at)
{
    std::fprintf(stderr, "frame sync: %s (stream offset %zu)\n", what, at);
    std::abort();
}

// A frame the rule passes, of the given chip, with fuzzed data.
std::string Make_Frame(FuzzedDataProvider& in, uint8_t chip)
{
    std::string frame(Frame_Length, '\0');
    for (char& byte : frame)
        byte = static_cast<char>(Not_Marker(in.ConsumeIntegral<uint8_t>()));
    frame[Frame_Byte::Page_Echo] = static_cast<char>(in.ConsumeIntegralInRange<int>(0, 64));
    frame[Frame_Byte::Cursor_Cell] = static_cast<char>(in.ConsumeIntegralInRange<int>(0, 64));
    if (Has_Range_Mode(chip))
        frame[Frame_Byte::Range_Mode] = static_cast<char>('0' + in.ConsumeIntegralInRange<int>(0, 2));
    frame[Frame_Byte::Chip_Code] = static_cast<char>(chip);
    frame[Frame_Byte::End_Marker] = End_Marker_Char;
    return frame;
}

uint8_t Pick_Chip(FuzzedDataProvider& in)
{
    static const uint8_t chips[] = {Chip_Trig, Chip_Fuel, Chip_Aux, Chip_Single_A, Chip_Single_B, 3, 17, 24, 200};
    return chips[in.ConsumeIntegralInRange<size_t>(0, sizeof chips - 1)];
}

void Long_Layout(FuzzedDataProvider& in)
{
    const bool clean_start = in.ConsumeBool();
    Evidence evidence{Long_Frame, in.ConsumeIntegralInRange<int>(2, 3), in.ConsumeBool()};
    Frame_Rule rule;
    const uint8_t ruled_chip = Pick_Chip(in);
    if (in.ConsumeBool())
        rule.Chip_Codes.set(ruled_chip);

    std::string stream;
    std::set<size_t> starts; // of every embedded frame
    bool first_run = true;
    while (in.remaining_bytes() > 0 && stream.size() < 4000) {
        if (!(first_run && clean_start)) {
            const size_t noise = in.ConsumeIntegralInRange<size_t>(0, 300);
            for (size_t i = 0; i < noise; ++i)
                stream += static_cast<char>(Not_Marker(in.ConsumeIntegral<uint8_t>()));
        }
        // A clean start: a run of one frame over and over, of a chip the rule allows.
        const bool clean_run = first_run && clean_start;
        const uint8_t chip = clean_run ? ruled_chip : Pick_Chip(in);
        const int frames = in.ConsumeIntegralInRange<int>(clean_run ? 3 : 1, 5);
        const std::string frame = Make_Frame(in, chip);
        for (int k = 0; k < frames; ++k) {
            starts.insert(stream.size());
            // Frames of a run differ in their live values only now and then.
            stream += clean_run || in.ConsumeBool() ? frame : Make_Frame(in, chip);
        }
        first_run = false;
    }

    // As the hunt reads: a window, moved on by a frame while nothing is found.
    const size_t needed = Window_Needed(evidence);
    for (size_t pos = 0; pos + needed <= stream.size(); pos += Frame_Length) {
        const std::string_view window = std::string_view(stream).substr(pos, needed);
        const std::optional<size_t> found = Frame_To_Hand_On(window, rule, evidence);
        if (!found) {
            if (pos == 0 && clean_start)
                Fail("a clean run is not taken", 0);
            continue;
        }
        const size_t at = pos + *found;
        if (*found + Frame_Length > window.size())
            Fail("the frame handed on runs past the window", at);
        if (!starts.contains(at))
            Fail("the frame handed on is not a frame at its true alignment", at);
        if (at < Frame_Length || !starts.contains(at - Frame_Length))
            Fail("the frame handed on does not follow a whole frame", at);
        const uint8_t chip = static_cast<uint8_t>(stream[at + Frame_Byte::Chip_Code]);
        if (rule.Chip_Codes.any() && !rule.Chip_Codes.test(chip))
            Fail("the frame handed on is of a chip the rule refuses", at);
        if (pos == 0 && clean_start && at != Frame_Length)
            Fail("a clean run is not taken from its second frame", at);
        break; // the hunt hands on one frame
    }
}

// The variant's frames show their end marker only; the hunt hands on an
// 86-byte read from a frame's start.
void Short_Layout(FuzzedDataProvider& in)
{
    Evidence evidence{Short_Frame, in.ConsumeIntegralInRange<int>(2, 5), in.ConsumeBool()};
    std::string stream;
    std::set<size_t> starts;
    while (in.remaining_bytes() > 0 && stream.size() < 4000) {
        const size_t noise = in.ConsumeIntegralInRange<size_t>(0, 200);
        for (size_t i = 0; i < noise; ++i)
            stream += static_cast<char>(Not_Marker(in.ConsumeIntegral<uint8_t>()));
        const int frames = in.ConsumeIntegralInRange<int>(1, 8);
        for (int k = 0; k < frames; ++k) {
            starts.insert(stream.size());
            for (int i = 0; i < Short_Frame - 1; ++i)
                stream += static_cast<char>(Not_Marker(in.ConsumeIntegral<uint8_t>()));
            stream += End_Marker_Char;
        }
    }
    const size_t needed = Window_Needed(evidence);
    for (size_t pos = 0; pos + needed <= stream.size(); pos += Frame_Length) {
        const std::string_view window = std::string_view(stream).substr(pos, needed);
        const std::optional<size_t> found = Frame_To_Hand_On(window, Frame_Rule{}, evidence);
        if (!found)
            continue;
        if (*found + Frame_Length > window.size())
            Fail("the read handed on runs past the window", pos + *found);
        if (!starts.contains(pos + *found))
            Fail("the short frame handed on is not at its true alignment", pos + *found);
        break;
    }
}

// Connected, as the link reads: the ECU on its fuel chip, a page and a
// cursor selected a while ago, then frames of a map page whose cells hold
// chip codes followed by 84 and whose live values are drawn from what passes
// every field check (the page and cursor among them), with lost, extra and
// burst bytes; now and then the ECU changes a few cells of the page by itself,
// or more than a few. Read as the link reads (at the frames' place, else a
// hunt that grows its window while alignments pass alike and moves on by a
// frame while none does, with no place once it moved on), no read lying
// within whole frames may be a shifted frame, and after a fault with whole
// frames behind it the true frame is back within two frames (where the ECU
// changed no more than a few cells by itself meanwhile). A read over a
// damaged frame is waived: frames carry no checksum, so a damaged read whose
// fields happen to pass cannot be told from a frame.
void Expected_Stream(FuzzedDataProvider& in)
{
    const auto page = static_cast<uint8_t>(in.ConsumeIntegralInRange<int>(0, 63));
    const auto cursor = static_cast<uint8_t>(in.ConsumeIntegralInRange<int>(0, 63));
    const bool identified = in.ConsumeBool();
    const uint8_t likely[] = {page, cursor, '0', '1', '2', Chip_Fuel, End_Marker_Char};
    auto value = [&](int limit) {
        return in.ConsumeBool() ? likely[in.ConsumeIntegralInRange<size_t>(0, sizeof likely - 1)]
                                : static_cast<uint8_t>(in.ConsumeIntegralInRange<int>(0, limit));
    };
    std::string cells(Frame_Cells, '\0');
    for (int c = 0; c < Frame_Cells; ++c) {
        if (c + 1 < Frame_Cells && in.ConsumeIntegralInRange<int>(0, 2) == 0) {
            cells[static_cast<size_t>(c)] = static_cast<char>(Pick_Chip(in));
            cells[static_cast<size_t>(++c)] = End_Marker_Char;
        } else {
            cells[static_cast<size_t>(c)] = static_cast<char>(value(255));
        }
    }
    std::string stream;
    std::vector<size_t> starts, aligned;
    std::vector<bool> damaged;
    std::vector<std::pair<size_t, size_t>> damage; // [from, to): a damaged frame, or the bytes put before a whole one
    std::vector<std::string> frames;
    std::vector<size_t> faults; // the first frame after each
    const int count = in.ConsumeIntegralInRange<int>(12, 60);
    int next_fault = 4;
    for (int k = 0; k < count; ++k) {
        // Now and then the ECU changes a few cells by itself (a chip writing
        // its log on the page shown), now and then more than a few.
        if (k > 0 && in.remaining_bytes() > 0 && in.ConsumeIntegralInRange<int>(0, 3) == 0) {
            const int most = in.ConsumeBool() ? Own_Cells_At_Most : Own_Cells_At_Most + 2;
            const int cells_to_change = in.ConsumeIntegralInRange<int>(1, most);
            for (int i = 0; i < cells_to_change; ++i)
                cells[in.ConsumeIntegralInRange<size_t>(0, Frame_Cells - 1)] = static_cast<char>(value(255));
        }
        std::string frame = cells + std::string(Frame_Length - Frame_Cells, '\0');
        for (int position = Frame_Byte::Load_Site; position < Frame_Byte::Chip_Code; ++position)
            frame[static_cast<size_t>(position)] = static_cast<char>(value(64));
        frame[Frame_Byte::Page_Echo] = static_cast<char>(page);
        frame[Frame_Byte::Cursor_Cell] = static_cast<char>(cursor);
        frame[Frame_Byte::Range_Mode] = '0';
        frame[Frame_Byte::Chip_Code] = static_cast<char>(Chip_Fuel);
        frame[Frame_Byte::End_Marker] = End_Marker_Char;
        std::string bytes = frame;
        bool hit = false;
        size_t before = 0;
        // Each fault has whole frames behind it before the next, and the
        // line's noise never holds an end marker (noise shaped as frames is
        // frames to any reader).
        if (k >= next_fault && k + 4 < count && in.remaining_bytes() > 0 && in.ConsumeIntegralInRange<int>(0, 5) == 0) {
            next_fault = k + 4;
            const int kind = in.ConsumeIntegralInRange<int>(0, 2);
            std::string noise(in.ConsumeIntegralInRange<size_t>(1, kind == 2 ? 200 : 3), '\0');
            for (char& c : noise)
                c = static_cast<char>(Not_Marker(in.ConsumeIntegral<uint8_t>()));
            const size_t at = in.ConsumeIntegralInRange<size_t>(0, Frame_Length - 1);
            if (kind == 0)
                bytes.erase(at, std::min(noise.size(), bytes.size() - at));
            else
                bytes.insert(at, noise);
            hit = kind == 0 || at != 0;
            before = kind != 0 && at == 0 ? noise.size() : 0;
            faults.push_back(static_cast<size_t>(k + 1));
        }
        if (hit || before > 0)
            damage.emplace_back(stream.size(), stream.size() + (hit ? bytes.size() : before));
        starts.push_back(stream.size() + before);
        damaged.push_back(hit);
        frames.push_back(frame);
        stream += bytes;
        aligned.push_back(stream.size() - std::min(stream.size(), static_cast<size_t>(Frame_Length)));
    }

    // What the link knows: the chip identified, the page and cursor selected
    // long ago. Sometimes a command is still on its way that the frames never
    // show (a page command opens the cells, a step the ECU lost), as
    // whatever the program sent in the last seconds may be.
    Ecu_Model model;
    model.Start(Chip_Fuel);
    model.Set_Baud(115200);
    const int64_t now = 1000;
    std::vector<size_t> taken;
    std::vector<std::string> taken_reads; // as taken, of each frame in `taken`
    std::vector<bool> flying_after;       // a command still in flight once each frame in `taken` was taken
    auto take = [&](size_t at, const Frame_Judgement& judgement) {
        const std::string_view read = std::string_view(stream).substr(at, Frame_Length);
        size_t k = 0;
        while (k < frames.size() && starts[k] != at && !(damaged[k] && aligned[k] == at))
            ++k;
        if (k == frames.size()) {
            const bool over_damage = std::any_of(damage.begin(), damage.end(), [&](const auto& bytes) {
                return at < bytes.second && at + Frame_Length > bytes.first;
            });
            if (!over_damage)
                Fail("a shifted frame was taken", at);
        } else {
            if (!damaged[k] && read != frames[k])
                Fail("a whole frame was taken other than it was sent", at);
            if (!taken.empty() && k <= taken.back())
                Fail("a frame was taken out of order", at);
            taken.push_back(k);
            taken_reads.emplace_back(read);
        }
        model.Take(read, at + Frame_Length, now, judgement);
        if (flying_after.size() < taken.size())
            flying_after.push_back(model.In_Flight());
    };

    bool locked = false;
    size_t phase = 0;
    size_t pos = 0;
    // As the program connects: the identification found the first frame and
    // the link reads on in step with it, knowing what it showed. Else the
    // link knows nothing but the chip and hunts from the first byte.
    if (identified) {
        const std::string_view first = std::string_view(stream).substr(0, Frame_Length);
        take(0, model.Judge(first, Frame_Length));
        locked = true;
        pos = Frame_Length;
    }
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: model.Command_Sent(std::string(1, static_cast<char>(97 + page)), pos, now); break;
    case 1: model.Command_Sent("I", pos, now); break;
    case 2: model.Command_Sent(std::string(1, static_cast<char>(in.ConsumeIntegralInRange<int>(0, 63))), pos, now); break;
    default: break;
    }
    const size_t reserve = 8 * Frame_Length;
    while (pos + reserve <= stream.size()) {
        size_t window_at = pos;
        if (locked) {
            // In step, a read is taken as the link's fast path takes it: when
            // the model foretells it in every field, or in all but a few cells
            // no command in flight acts on where no read a few bytes off fits so.
            const size_t at = pos + (phase + Frame_Length - pos % Frame_Length) % Frame_Length;
            const std::string_view read = std::string_view(stream).substr(at, Frame_Length);
            const Frame_Judgement judgement = model.Judge(read, at + Frame_Length);
            const bool foretold = judgement.Fit == Frame_Fit::Whole
                                  || (judgement.Fit == Frame_Fit::Own_Cells && model.Own_Cells_Lure_Proof(read, judgement));
            if (foretold && model.Could_Be_Frame(read)) {
                take(at, judgement);
                pos = at + Frame_Length;
                continue;
            }
            window_at = at; // the refused read begins the hunt's window
        }
        int frames_in_window = Least_Frames_In_A_Row;
        size_t held_at = locked ? 0 : Frame_Length;
        locked = false;
        while (window_at + reserve <= stream.size()) {
            const std::string_view window = std::string_view(stream).substr(window_at, Stream_Window_Bytes(frames_in_window));
            const Stream_Verdict verdict = Judge_Stream(window, window_at, frames_in_window, held_at, model, now);
            if (verdict.What == Stream_Verdict::Kind::Take || verdict.What == Stream_Verdict::Kind::Adopt) {
                take(window_at + verdict.Start, verdict.Judgement);
                locked = true;
                phase = (window_at + verdict.Start) % Frame_Length;
                pos = window_at + verdict.Start + Frame_Length;
                break;
            }
            if (verdict.What == Stream_Verdict::Kind::Ambiguous && frames_in_window < Most_Frames_In_A_Row) {
                ++frames_in_window;
                continue;
            }
            window_at += Frame_Length;
            frames_in_window = Least_Frames_In_A_Row;
            held_at = Frame_Length; // nothing held at the place: the link has none now
        }
        if (!locked)
            break;
    }
    // After an isolated fault with whole frames behind it, the true frame is
    // back within two frames where nothing but the true frames passes there;
    // where a read at another alignment also passes, the data alone cannot
    // tell which is the frame, and the link waits (or settles it with a
    // command of its own, which this oracle does not send).
    auto ambiguous_near = [&](size_t after) {
        const size_t from = starts[after - 1] >= Frame_Length ? starts[after - 1] - Frame_Length : 0;
        const size_t to = starts[std::min(after + 6, frames.size() - 1)];
        for (size_t at = from; at <= to && at + Frame_Length <= stream.size(); ++at) {
            const bool true_read = std::find(starts.begin(), starts.end(), at) != starts.end()
                                   || std::find(aligned.begin(), aligned.end(), at) != aligned.end();
            if (!true_read && model.Could_Be_Frame(std::string_view(stream).substr(at, Frame_Length)))
                return true;
        }
        return false;
    };
    // The true frames fit the model once more only where the ECU changed no
    // more than a few cells by itself since the frame taken last before the
    // fault, and two in a row fit so; else they are its own change, which a
    // stream that moved shows over more frames before it is taken. While a
    // command is in flight, a cell it acts on that changes is no cell the ECU
    // changed by itself for certain: nothing fits then, the frames are taken
    // as its own change.
    auto few_changed = [&](std::string_view before, std::string_view frame) {
        int changed = 0;
        for (size_t c = 0; c < Frame_Cells; ++c)
            changed += before[c] != frame[c] ? 1 : 0;
        return changed <= Own_Cells_At_Most;
    };
    auto fits_again = [&](size_t after) {
        const auto last = std::lower_bound(taken.begin(), taken.end(), after);
        if (last == taken.begin())
            return true; // nothing taken before: nothing to fit
        const auto before = static_cast<size_t>(last - taken.begin()) - 1;
        if (flying_after[before])
            return false;
        const std::string_view shown = taken_reads[before];
        for (size_t k = after; k <= after + 1; ++k)
            if (few_changed(shown, frames[k]) && few_changed(frames[k], frames[k + 1]))
                return true;
        return false;
    };
    for (size_t f = 0; f < faults.size(); ++f) {
        const size_t after = faults[f];
        const bool isolated = (f + 1 == faults.size() || faults[f + 1] > after + 3) && (f == 0 || faults[f - 1] + 3 < after);
        if (!isolated || after + 3 >= frames.size() || taken.empty() || after > taken.back() || ambiguous_near(after)
            || model.In_Flight() || !fits_again(after))
            continue;
        const auto next = std::lower_bound(taken.begin(), taken.end(), after);
        if (next == taken.end() || *next > after + 2)
            Fail("the true frame did not come back within two frames of a fault", starts[after]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: Short_Layout(in); break;
    case 1:
    case 2: Expected_Stream(in); break;
    default: Long_Layout(in); break;
    }
    return 0;
}
