/*
 * Works out which raw value follows from a key, a change of mode or a loaded byte, using nothing
 * but its arguments. For a key, Move_Of first settles the direction, then Move_Plain or
 * Move_Alternate finds the target, and Apply_Value_Key finally keeps the result off the frame's
 * end marker. Bind_Raw and Adjust_To_Mode fit a value to the limits, mapping and mode without a
 * key. The rules are read and not changed, so the caller stores the result.
 */
#include "controls/key_cust_rules.h"

#include <algorithm>

#include "platform/numeric.h"

namespace {

// The frame end marker "T": a stored byte of 84 would end the frame early.
constexpr int32_t End_Marker_Value = 84;

// The direction in raw values once inversion is accounted for: on an inverted item PageUp becomes
// Down_1.
enum class Move { Up_1, Down_1, Up_10, Down_10, Top, Bottom };

bool Is_Up(Move move) { return move == Move::Up_1 || move == Move::Up_10 || move == Move::Top; }

// Moves first and then slides on in the same direction past values that are not allowed: with 11
// and 12 skipped and an upper limit of 20, PageUp takes 10 to 11 and on to 13. Top and Bottom
// return the limits without that test.
int32_t Move_Plain(const Cust_Rules& r, int32_t raw, Cust_Key key, Move move)
{
    switch (move) {
    case Move::Up_1:
        if (key == Cust_Key::Page_Up) // the normal item's PageUp steps only below the top
            return raw < r.Upper ? r.Step_Up_To_Allowed(raw + 1) : raw;
        // Differs from PageUp just for a raw value above the limit: with Upper at 100 and raw at
        // 120, PageUp keeps 120 while PageDown on an inverted item comes back to 100.
        return r.Step_Up_To_Allowed(raw < r.Upper ? raw + 1 : raw);
    case Move::Down_1:
        if (key == Cust_Key::Page_Up) // the inverted item's PageUp steps only above the bottom
            return raw > r.Lower ? r.Step_Down_To_Allowed(raw - 1) : raw;
        return r.Step_Down_To_Allowed(raw > r.Lower ? raw - 1 : raw);
    // A step of ten needs more than ten values of room: with Upper at 100, 89 goes to 99 but 90
    // stays, if allowed. The same holds downwards.
    case Move::Up_10: return r.Step_Up_To_Allowed(raw < r.Upper - 10 ? raw + 10 : raw);
    case Move::Down_10: return r.Step_Down_To_Allowed(raw > r.Lower + 10 ? raw - 10 : raw);
    case Move::Top: return r.Upper;
    case Move::Bottom: return r.Lower;
    }
    return raw;
}

// Steps of one and ten do the same here, going to the neighbouring alternate by value. Past the
// outermost one, the search falls back on the order of adding.
int32_t Move_Alternate(const Cust_Rules& r, int32_t raw, Cust_Key key, Move move)
{
    // PageUp keeps its limit test in this mode too: at the top it does not wrap
    // round to an alternate added earlier.
    if (key == Cust_Key::Page_Up && move == Move::Up_1 && raw >= r.Upper)
        return raw;
    if (key == Cust_Key::Page_Up && move == Move::Down_1 && raw <= r.Lower)
        return raw;
    std::optional<int32_t> to;
    switch (move) {
    case Move::Up_1:
    case Move::Up_10: to = r.Next_Alternate(raw); break;
    case Move::Down_1:
    case Move::Down_10: to = r.Previous_Alternate(raw); break;
    // The search begins above Upper and finds nothing, so the result is the alternate added last,
    // not the largest: with 200 added before 50, Top gives 50 and Bottom gives 200.
    case Move::Top: to = r.Next_Alternate(r.Upper); break;
    case Move::Bottom: to = r.Previous_Alternate(r.Lower); break;
    }
    return to.value_or(raw); // no alternates to go to: the value stays
}

Move Move_Of(Cust_Key key, bool inverted)
{
    switch (key) {
    case Cust_Key::Page_Up: return inverted ? Move::Down_1 : Move::Up_1;
    case Cust_Key::Page_Down: return inverted ? Move::Up_1 : Move::Down_1;
    case Cust_Key::Insert: return inverted ? Move::Down_10 : Move::Up_10;
    case Cust_Key::Delete: return inverted ? Move::Up_10 : Move::Down_10;
    case Cust_Key::End: return inverted ? Move::Bottom : Move::Top;
    case Cust_Key::Home: return inverted ? Move::Top : Move::Bottom;
    }
    return Move::Up_1;
}

} // namespace

int Cust_Rules::Find_Alternate(int32_t v) const
{
    for (size_t i = 0; i < Alternates.size(); ++i)
        if (Alternates[i].Value == v)
            return static_cast<int>(i);
    return -1;
}

bool Cust_Rules::Is_Skipped(int32_t v) const { return std::find(Skip.begin(), Skip.end(), v) != Skip.end(); }

// The alternates are checked before the skip list, so a shared alternate is allowed even when it
// is also skipped.
bool Cust_Rules::Allowed(int32_t v) const
{
    const int at = Find_Alternate(v);
    if (at >= 0)
        return Alternates[static_cast<size_t>(at)].isShared;
    return !Is_Skipped(v);
}

int32_t Cust_Rules::Step_Down_To_Allowed(int32_t v) const
{
    for (int32_t i = v; i >= Lower; --i)
        if (Allowed(i))
            return i;
    // The limit is returned even if it is not allowed itself, so a caller gets a value in every
    // case. Step_Up_To_Allowed ends on Upper in the same way.
    return Lower;
}

int32_t Cust_Rules::Step_Up_To_Allowed(int32_t v) const
{
    for (int32_t i = v; i <= Upper; ++i)
        if (Allowed(i))
            return i;
    return Upper;
}

std::optional<int32_t> Cust_Rules::Next_Alternate(int32_t v) const
{
    if (Alternates.empty())
        return std::nullopt;
    // Starts one past v, so the current alternate does not find itself. The order of the list
    // plays no part until the fallback below.
    for (int32_t i = v + 1; i <= Upper; ++i)
        if (Find_Alternate(i) >= 0 && !Is_Skipped(i))
            return i;
    return Alternates.back().Value;
}

std::optional<int32_t> Cust_Rules::Previous_Alternate(int32_t v) const
{
    if (Alternates.empty())
        return std::nullopt;
    for (int32_t i = v - 1; i >= Lower; --i)
        if (Find_Alternate(i) >= 0 && !Is_Skipped(i))
            return i;
    return Alternates.front().Value;
}

// A pair whose mapped side is -1 cannot be told from a missing pair by the result.
int32_t Cust_Rules::Map_Raw_To_Value(int32_t v) const
{
    for (const auto& [raw, mapped] : Mapping)
        if (raw == v)
            return mapped;
    return -1;
}

int32_t Cust_Rules::Map_Value_To_Raw(int32_t v) const
{
    for (const auto& [raw, mapped] : Mapping)
        if (mapped == v)
            return raw;
    return -1;
}

Cust_Step Apply_Value_Key(const Cust_Rules& rules, int16_t raw, Cust_Key key)
{
    const Move move = Move_Of(key, rules.Inverted);
    const int32_t moved = rules.Alternate_Mode ? Move_Alternate(rules, raw, key, move)
                                               : Move_Plain(rules, raw, key, move);
    Cust_Step step;
    step.Raw = To_Raw16(moved);
    // Steps over the marker in the direction of travel: 83 with PageUp reaches 84 and becomes 85,
    // and 85 with PageDown becomes 83. A jump always falls back to 83, since a jump to an Upper of
    // 84 would otherwise end above the limit.
    if (step.Raw == End_Marker_Value) {
        const bool jump = key == Cust_Key::End || key == Cust_Key::Home;
        step.Raw = !jump && Is_Up(move) ? End_Marker_Value + 1 : End_Marker_Value - 1;
    }
    // Tests raw as it was before the step, the same condition under which Move_Plain lets this key
    // move.
    step.Log_Line = !rules.Alternate_Mode && rules.Inverted && key == Cust_Key::Page_Up && raw > rules.Lower;
    return step;
}

// A shared alternate stays as it is outside alternate mode, because the downward search accepts it
// at once. In alternate mode with alternates 50 and 200, a plain 120 becomes 50; with no
// alternates it stays 120.
int16_t Adjust_To_Mode(const Cust_Rules& rules, int16_t raw)
{
    const bool alternate = rules.Find_Alternate(raw) >= 0;
    if (alternate && !rules.Alternate_Mode)
        return To_Raw16(rules.Step_Down_To_Allowed(raw));
    if (!alternate && rules.Alternate_Mode)
        return To_Raw16(rules.Previous_Alternate(raw).value_or(raw));
    return raw;
}

int16_t Bind_Raw(const Cust_Rules& rules, int32_t byte)
{
    int32_t raw = byte;
    if (raw > rules.Upper)
        raw = rules.Upper;
    if (raw < rules.Lower)
        raw = rules.Lower;
    const bool is_raw_side = std::any_of(rules.Mapping.begin(), rules.Mapping.end(),
                                         [raw](const auto& pair) { return pair.first == raw; });
    // A value that is already a raw side is kept, even if another pair maps to it: with pairs (1,
    // 2) and (2, 5), 2 stays 2 and does not become 1. With just (3, 255), 255 becomes 3.
    if (!is_raw_side) {
        const auto pair = std::find_if(rules.Mapping.begin(), rules.Mapping.end(),
                                       [raw](const auto& p) { return p.second == raw; });
        if (pair != rules.Mapping.end())
            raw = pair->first;
    }
    return Adjust_To_Mode(rules, To_Raw16(raw));
}

QString Cust_Caption(const Cust_Rules& rules, const std::vector<Cust_Entry>& specials, int16_t raw,
                     float value, const QString& unit)
{
    // Searches from the end, so a text added later replaces an earlier one for the same value.
    // Find_Alternate, by contrast, takes the first.
    const auto last_text = [raw](const std::vector<Cust_Entry>& entries) -> std::optional<QString> {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->Value == raw)
                return it->Text;
        return std::nullopt;
    };
    if (rules.Alternate_Mode)
        return last_text(rules.Alternates).value_or(QString());
    return last_text(specials).value_or(Number_Text(value) + unit);
}
