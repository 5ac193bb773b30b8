#pragma once
// Where frames start in the byte stream and whether a read is a frame. Pure:
// bytes in, decisions out, no port and no time.
//
// A read is a frame only when every field with a known range agrees: the end
// marker "T" last, a page echo and a cursor of at most 64, a chip code that
// the rule allows (never "T" itself) and, on every chip but the trig and aux
// chips, a range mode of "0", "1" or "2". A data byte of 84 after a byte that
// looks like a chip code can pass that in one read; the hunt therefore looks
// at every alignment of several frames at once and prefers, in this order:
// the alignment nearest to where frames started before (a line loses or gains
// a byte or two, it does not move the frames far); one whose cells stay put
// from frame to frame while its live values may move (nothing is sent while
// the hunt reads, so the ECU's memory does not change); one whose chip has a
// range mode and shows one; a chip code of the ECU's own models; a load column
// of at most 31; the earliest.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Frame_Sync {

constexpr int Long_Frame = 86;  // the ECU's frame
constexpr int Short_Frame = 51; // the variant's frame; only its end marker is known

// What a frame may carry now.
struct Frame_Rule {
    // The chip codes allowed; none set: any code but the end marker's own.
    std::bitset<256> Chip_Codes;
};

// The chip codes of the model table (the ECU's own and its variants').
bool Is_Model_Code(uint8_t code);
// The trig and aux chips have no range mode.
bool Has_Range_Mode(uint8_t code);

// Whether these 86 bytes are a frame under the rule.
bool Is_Frame(std::string_view read, const Frame_Rule& rule);
// Whether these 86 bytes start with a 51-byte frame of the variant.
bool Is_Short_Frame_Read(std::string_view read);

// What a hunt asks for.
struct Evidence {
    int Layout = Long_Frame; // Long_Frame or Short_Frame
    int Frames_In_A_Row = 2;  // whole frames at one alignment, each passing
    // While identifying nothing is sent, so the page, cursor, range mode and
    // chip code of the frames in a row must be the same; and since the
    // variant's frames have nothing but their end marker, its end markers
    // must show one alignment only (a stream of nothing but "T" shows all).
    bool Identifying = false;
};

// The window a hunt needs so that every alignment shows the frames asked for
// (and at least two, so that the frame handed on can follow a whole one).
size_t Window_Needed(const Evidence& evidence);

// The offset (below the frame length) where the best-supported frame starts
// in `bytes`, or nothing when no alignment shows the evidence asked for.
// `near`: the offset where frames started before, when the hunt knows it.
std::optional<size_t> Find_Frame_Start(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence,
                                       std::optional<size_t> near = std::nullopt);

// Where the frame handed on starts in `bytes`: the best-supported start,
// moved on by a frame unless a whole frame ends right before it (a frame that
// lost a byte at its very start reads whole behind the last end marker).
std::optional<size_t> Frame_To_Hand_On(std::string_view bytes, const Frame_Rule& rule, const Evidence& evidence,
                                       std::optional<size_t> near = std::nullopt);

} // namespace Frame_Sync
