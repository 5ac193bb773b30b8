// Frame synchronisation over noise with whole frames embedded. The noise and
// the frames' data never hold the end marker, so the only end markers in the
// stream are those of real frames and every alignment the hunt may take is
// decided: each frame handed on must be an embedded frame at its own start,
// following a whole frame, of a chip the rule allows. A stream that opens
// with a clean run is taken from its second frame.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "ecu/ecu_frame.h"
#include "ecu/frame_sync.h"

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
    std::optional<size_t> near;
    if (in.ConsumeBool())
        near = in.ConsumeIntegralInRange<size_t>(0, Long_Frame - 1);
    for (size_t pos = 0; pos + needed <= stream.size(); pos += Frame_Length) {
        const std::string_view window = std::string_view(stream).substr(pos, needed);
        const std::optional<size_t> found = Frame_To_Hand_On(window, rule, evidence, near);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
        Short_Layout(in);
    else
        Long_Layout(in);
    return 0;
}
