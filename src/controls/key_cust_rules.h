#pragma once
// The stepping rules of the numeric value editor, as plain values: limits,
// skip list, mapping pairs, alternates, the inverted item and alternate mode.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include <QString>

#include "controls/editor_frame.h"

// A special text or an alternate: a value with its text.
struct Cust_Entry {
    int32_t Value = 0;
    QString Text;
    bool isShared = false; // an alternate that stays allowed outside alternate mode
};

enum class Cust_Key { Page_Up, Page_Down, Insert, Delete, End, Home };

struct Cust_Step {
    int16_t Raw = 0;
    bool Log_Line = false; // the inverted item's PageUp stepped: the new raw goes to the debug log
};

struct Cust_Rules {
    int16_t Lower = 0;
    int16_t Upper = 0;
    std::vector<int32_t> Skip;
    std::vector<std::pair<int32_t, int32_t>> Mapping; // (raw, mapped)
    std::vector<Cust_Entry> Alternates;                // in the order added
    bool Inverted = false;
    bool Alternate_Mode = false;

    // Position of the first alternate with this value, or -1.
    int Find_Alternate(int32_t v) const;
    bool Is_Skipped(int32_t v) const;
    // Outside alternate mode: neither an alternate nor skipped, or a shared alternate.
    bool Allowed(int32_t v) const;
    int32_t Step_Down_To_Allowed(int32_t v) const;
    int32_t Step_Up_To_Allowed(int32_t v) const;
    // The next (previous) alternate value within the limits that is not skipped;
    // else the last (first) alternate; nothing when there are no alternates.
    std::optional<int32_t> Next_Alternate(int32_t v) const;
    std::optional<int32_t> Previous_Alternate(int32_t v) const;
    // The other side of the first pair with this raw (mapped) value, or -1.
    int32_t Map_Raw_To_Value(int32_t v) const;
    int32_t Map_Value_To_Raw(int32_t v) const;
};

// The raw value after a value key. Whatever the mode, the result is never 84,
// the frame's end marker.
Cust_Step Apply_Value_Key(const Cust_Rules& rules, int16_t raw, Cust_Key key);

// The raw value kept for the current mode: outside alternate mode an alternate
// steps down to an allowed value, in alternate mode a plain value goes to the
// previous alternate.
int16_t Adjust_To_Mode(const Cust_Rules& rules, int16_t raw);

// The raw value bound from a frame byte: clamped into the limits (the lower
// one wins when they cross), a mapped value taken back to its raw side, then
// adjusted to the mode. The rules' limits must already be set.
int16_t Bind_Raw(const Cust_Rules& rules, int32_t byte);

// The caption: in alternate mode the text of the last alternate with the raw
// value; otherwise the number and its unit, replaced by the last special text
// with the raw value.
QString Cust_Caption(const Cust_Rules& rules, const std::vector<Cust_Entry>& specials, int16_t raw,
                     float value, const QString& unit);
