#include "ecu/ecu_model.h"

#include <algorithm>

#include "ecu/frame_sync.h"

namespace {

constexpr int First_Page_Command = 97;
constexpr int Highest_Cursor = Command_Table_Size - 1; // 64
constexpr int Last_Frame_Cell = Frame_Cells - 1;       // 63
constexpr int64_t Least_Settle_Ms = 1000;
constexpr int64_t Most_Settle_Ms = 10000;

uint8_t At(std::string_view frame, int position) { return static_cast<uint8_t>(frame[static_cast<size_t>(position)]); }

bool Is_Three_Chip_Code(uint8_t code) { return code == Chip_Trig || code == Chip_Fuel || code == Chip_Aux; }
bool Is_Single_Chip_Code(uint8_t code) { return code == Chip_Single_A || code == Chip_Single_B; }

// Leaves everything open that a command of unknown effect may change: all but the chip.
void Open_All_But_Chip(Ecu_Prediction& p)
{
    p.Page_Known = false;
    p.Cursors.reset();
    p.Range_Known = false;
    p.Range_Left = false;
    p.Cells_Known.reset();
}

void Move_Cursors(Ecu_Prediction& p, int (*move)(int))
{
    if (p.Cursors.none())
        return; // any cursor before, any after
    std::bitset<Command_Table_Size> moved;
    for (int c = 0; c <= Highest_Cursor; ++c)
        if (p.Cursors.test(static_cast<size_t>(c))) {
            const int to = move(c);
            if (to < 0) { // where the ECU stops at the edge is its own affair
                p.Cursors.reset();
                return;
            }
            moved.set(static_cast<size_t>(to));
        }
    p.Cursors = moved;
}

int Right(int c) { return c < Last_Frame_Cell ? c + 1 : -1; }
int Left(int c) { return c > 0 && c <= Frame_Cells ? c - 1 : -1; }
int Other_Half(int c) { return c < Page_Size ? c + Page_Size : c < Frame_Cells ? c - Page_Size : -1; }

void Step_Cell(Ecu_Prediction& p, int delta)
{
    if (p.Cursors.none()) {
        p.Cells_Known.reset();
        return;
    }
    if (p.Cursors.count() > 1) {
        for (int c = 0; c < Frame_Cells; ++c)
            if (p.Cursors.test(static_cast<size_t>(c)))
                p.Cells_Known.reset(static_cast<size_t>(c));
        return;
    }
    for (int c = 0; c < Frame_Cells; ++c)
        if (p.Cursors.test(static_cast<size_t>(c)) && p.Cells_Known.test(static_cast<size_t>(c)))
            p.Cells[static_cast<size_t>(c)] = static_cast<uint8_t>(std::clamp(p.Cells[static_cast<size_t>(c)] + delta, 0, 255));
    // A cursor on cell 64 stands beyond the shown cells: nothing shows.
}

// What the frames show after one more command.
Ecu_Prediction After(Ecu_Prediction p, uint8_t command, uint8_t start_chip)
{
    if (command <= Highest_Cursor) {
        p.Cursors.reset();
        p.Cursors.set(command);
        return p;
    }
    const std::string_view text(reinterpret_cast<const char*>(&command), 1);
    if (const int page = Page_Of_Command(text); page >= 0) {
        p.Page_Known = true;
        p.Page = static_cast<uint8_t>(page);
        p.Cells_Known.reset();
        if (p.Cursors.any())
            p.Cursors.set(0); // some ECUs put the cursor home with a new page
        return p;
    }
    if (const uint8_t chip = Chip_Of_Command(text)) {
        if (Is_Single_Chip_Code(start_chip))
            return p; // a single chip stays on its chip whatever it is sent
        // The other chip shows its own page, cursor and cells.
        const bool was_known = p.Chip_Known;
        const uint8_t before = p.Chip;
        Open_All_But_Chip(p);
        p.Chip_Known = Is_Three_Chip_Code(start_chip);
        p.Chip = chip;
        p.Chip_May_Stay = was_known && before != chip;
        p.Chip_Before = before;
        return p;
    }
    if (const int step = Step_Of_Command(text)) {
        Step_Cell(p, step);
        return p;
    }
    switch (command) {
    case 'R': Move_Cursors(p, Right); return p;
    case 'L': Move_Cursors(p, Left); return p;
    case 'K': Move_Cursors(p, Other_Half); return p;
    case 'Q':
    case 'N': // how an ECU cycles its range modes is its own, but it leaves the one it had
        if (p.Range_Known) {
            p.Range_Left = true;
            p.Range_Was = p.Range;
        } else {
            p.Range_Left = false;
        }
        p.Range_Known = false;
        return p;
    case 'A':
    case 'M': // a map stored: nothing shows
        return p;
    default: // "E", "J", a map loaded, the bulk letters, anything else
        Open_All_But_Chip(p);
        return p;
    }
}

// Whether anything known differs between two predictions.
bool Differs(const Ecu_Prediction& a, const Ecu_Prediction& b)
{
    if (a.Chip_Known != b.Chip_Known || (a.Chip_Known && a.Chip != b.Chip) || a.Chip_May_Stay != b.Chip_May_Stay)
        return true;
    if (a.Page_Known != b.Page_Known || (a.Page_Known && a.Page != b.Page))
        return true;
    if (a.Cursors != b.Cursors || a.Range_Known != b.Range_Known || (a.Range_Known && a.Range != b.Range))
        return true;
    if (a.Range_Left != b.Range_Left || (a.Range_Left && a.Range_Was != b.Range_Was))
        return true;
    if (a.Cells_Known != b.Cells_Known)
        return true;
    for (int c = 0; c < Frame_Cells; ++c)
        if (a.Cells_Known.test(static_cast<size_t>(c)) && a.Cells[static_cast<size_t>(c)] != b.Cells[static_cast<size_t>(c)])
            return true;
    return false;
}

uint8_t First_Cursor(const Ecu_Prediction& p)
{
    for (int c = 0; c <= Highest_Cursor; ++c)
        if (p.Cursors.test(static_cast<size_t>(c)))
            return static_cast<uint8_t>(c);
    return 0;
}

Ecu_Place Place_Of(std::string_view frame)
{
    return Ecu_Place{At(frame, Frame_Byte::Chip_Code), At(frame, Frame_Byte::Page_Echo),
                     At(frame, Frame_Byte::Cursor_Cell), At(frame, Frame_Byte::Range_Mode)};
}

} // namespace

bool Ecu_Prediction::Whole() const
{
    return Chip_Known && Page_Known && Cursors.count() == 1 && (Range_Known || !Frame_Sync::Has_Range_Mode(Chip))
           && Cells_Known.all();
}

bool Ecu_Prediction::Fits(std::string_view frame, bool chip_may_stay) const
{
    if (frame.size() != static_cast<size_t>(Frame_Length))
        return false;
    const uint8_t chip = At(frame, Frame_Byte::Chip_Code);
    if (Chip_Known && chip != Chip && !(chip_may_stay && Chip_May_Stay && chip == Chip_Before))
        return false;
    if (Page_Known && At(frame, Frame_Byte::Page_Echo) != Page)
        return false;
    const uint8_t cursor = At(frame, Frame_Byte::Cursor_Cell);
    if (Cursors.any() && (cursor > Highest_Cursor || !Cursors.test(cursor)))
        return false;
    if (Range_Known && Frame_Sync::Has_Range_Mode(chip) && At(frame, Frame_Byte::Range_Mode) != Range)
        return false;
    if (Range_Left && Frame_Sync::Has_Range_Mode(chip) && At(frame, Frame_Byte::Range_Mode) == Range_Was)
        return false;
    for (int c = 0; c < Frame_Cells; ++c)
        if (Cells_Known.test(static_cast<size_t>(c)) && At(frame, c) != Cells[static_cast<size_t>(c)])
            return false;
    return true;
}

bool Ecu_Prediction::Lure_Proof() const
{
    std::array<bool, Frame_Length> known{};
    std::array<uint8_t, Frame_Length> value{};
    for (int c = 0; c < Frame_Cells; ++c) {
        known[static_cast<size_t>(c)] = Cells_Known.test(static_cast<size_t>(c));
        value[static_cast<size_t>(c)] = Cells[static_cast<size_t>(c)];
    }
    auto fix = [&](int position, uint8_t byte) {
        known[static_cast<size_t>(position)] = true;
        value[static_cast<size_t>(position)] = byte;
    };
    if (Page_Known)
        fix(Frame_Byte::Page_Echo, Page);
    if (Cursors.count() == 1)
        fix(Frame_Byte::Cursor_Cell, First_Cursor(*this));
    if (Chip_Known) {
        fix(Frame_Byte::Chip_Code, Chip);
        if (Range_Known && Frame_Sync::Has_Range_Mode(Chip))
            fix(Frame_Byte::Range_Mode, Range);
    }
    fix(Frame_Byte::End_Marker, static_cast<uint8_t>(End_Marker_Char));
    // A read `shift` bytes on shows at each place the byte `shift` further:
    // it can fit only where no two known bytes so far apart differ.
    for (int shift = 1; shift < Frame_Length; ++shift) {
        bool fits = true;
        for (int i = 0; i < Frame_Length && fits; ++i) {
            const size_t there = static_cast<size_t>((i + shift) % Frame_Length);
            fits = !known[static_cast<size_t>(i)] || !known[there] || value[static_cast<size_t>(i)] == value[there];
        }
        if (fits)
            return false;
    }
    return true;
}

void Ecu_Model::Forget()
{
    *this = Ecu_Model{};
}

void Ecu_Model::Start(uint8_t chip_code)
{
    const int32_t baud = baud_;
    const int64_t round_trip = round_trip_ms_;
    Forget();
    baud_ = baud;
    round_trip_ms_ = round_trip; // the same line: its round trip still holds
    started_ = true;
    start_chip_ = chip_code;
    chip_commands_switch_ = !Is_Single_Chip_Code(chip_code);
    allowed_chips_.set(chip_code);
    if (chip_commands_switch_)
        for (const uint8_t code : {static_cast<uint8_t>(Chip_Trig), static_cast<uint8_t>(Chip_Fuel), static_cast<uint8_t>(Chip_Aux)})
            allowed_chips_.set(code);
}

uint64_t Ecu_Model::Command_Sent(std::string_view text, uint64_t mark, int64_t now_ms)
{
    uint64_t id = 0;
    for (const char byte : text) {
        id = next_id_++;
        Set_Outcome(id, Command_Outcome::In_Flight);
        flight_.push_back(Sent{id, static_cast<uint8_t>(byte), mark, now_ms, false});
    }
    predictions_due_ = true;
    return id;
}

bool Ecu_Model::Could_Be_Frame(std::string_view frame) const
{
    Frame_Sync::Frame_Rule rule;
    if (started_)
        rule.Chip_Codes = allowed_chips_;
    return Frame_Sync::Is_Frame(frame, rule);
}

Ecu_Prediction Ecu_Model::Known_Now() const
{
    Ecu_Prediction p;
    if (frame_known_) {
        const std::string_view frame(reinterpret_cast<const char*>(last_frame_.data()), last_frame_.size());
        const Ecu_Place place = Place_Of(frame);
        p.Chip_Known = true;
        p.Chip = place.Chip;
        p.Page_Known = true;
        p.Page = place.Page;
        if (place.Cursor <= Highest_Cursor)
            p.Cursors.set(place.Cursor);
        p.Range_Known = true;
        p.Range = place.Range;
        p.Cells_Known.set();
        std::copy_n(last_frame_.begin(), Frame_Cells, p.Cells.begin());
    } else if (started_) {
        p.Chip_Known = true;
        p.Chip = start_chip_;
    }
    return p;
}

void Ecu_Model::Predict() const
{
    if (!predictions_due_)
        return;
    predictions_.clear();
    predictions_.push_back(Known_Now());
    // The ECU's kind comes from its identification, or else from the frames it sent.
    const uint8_t family = start_chip_ != 0 || !frame_known_ ? start_chip_ : last_frame_[Frame_Byte::Chip_Code];
    for (const Sent& sent : flight_)
        predictions_.push_back(After(predictions_.back(), sent.Command, family));
    late_predictions_.clear();
    if (!lost_flight_.empty()) {
        late_predictions_.push_back(predictions_.front());
        for (const std::deque<Sent>* commands : {&lost_flight_, &flight_})
            for (const Sent& sent : *commands)
                late_predictions_.push_back(After(late_predictions_.back(), sent.Command, family));
    }
    const Ecu_Prediction& now = predictions_.front();
    untouched_ = now.Cells_Known;
    for (const std::vector<Ecu_Prediction>* list : {&predictions_, &late_predictions_})
        for (const Ecu_Prediction& p : *list)
            for (int c = 0; c < Frame_Cells; ++c) {
                const auto cell = static_cast<size_t>(c);
                if (untouched_.test(cell) && (!p.Cells_Known.test(cell) || p.Cells[cell] != now.Cells[cell]))
                    untouched_.reset(cell);
            }
    predictions_due_ = false;
}

const Ecu_Prediction& Ecu_Model::Final_Prediction() const
{
    Predict();
    return predictions_.back();
}

const Ecu_Prediction& Ecu_Model::Prediction(int shown) const
{
    Predict();
    return predictions_[static_cast<size_t>(std::clamp(shown, 0, static_cast<int>(predictions_.size()) - 1))];
}

const Ecu_Prediction& Ecu_Model::Prediction(const Frame_Judgement& judgement) const
{
    Predict();
    if (judgement.Late_Shown <= 0 || late_predictions_.empty())
        return Prediction(judgement.Commands_Shown);
    const int late = std::min(judgement.Late_Shown, static_cast<int>(lost_flight_.size()));
    const int k = late + (late == static_cast<int>(lost_flight_.size()) ? std::max(judgement.Commands_Shown, 0) : 0);
    return late_predictions_[static_cast<size_t>(std::min(k, static_cast<int>(late_predictions_.size()) - 1))];
}

Frame_Judgement Ecu_Model::Judge(std::string_view frame, uint64_t end) const
{
    if (frame.size() != static_cast<size_t>(Frame_Length))
        return {};
    Predict();
    // Commands sent after the frame ended cannot show in it.
    int shown_at_most = 0;
    while (shown_at_most < static_cast<int>(flight_.size()) && flight_[static_cast<size_t>(shown_at_most)].Mark < end)
        ++shown_at_most;
    // The fewest commands taken that explain the frame, and then every
    // further one whose prediction the frame fits as well: a step and its way
    // back (old value, new value, old value) are not taken as shown by a frame
    // that was sent before either; a command that shows nothing (a value at
    // its limit) is taken with the ones before it.
    // A chip the ECU lacks is only thought of where nothing fits outright.
    for (const bool chip_may_stay : {false, true}) {
        for (int k = 0; k <= shown_at_most; ++k) {
            if (!predictions_[static_cast<size_t>(k)].Fits(frame, chip_may_stay))
                continue;
            while (k < shown_at_most && predictions_[static_cast<size_t>(k + 1)].Fits(frame, chip_may_stay))
                ++k;
            const Ecu_Prediction& p = predictions_[static_cast<size_t>(k)];
            return {p.Whole() && !chip_may_stay ? Frame_Fit::Whole : Frame_Fit::Open, k};
        }
    }
    // None of the flight explains it: on a line slower than the settle time
    // allowed, commands judged lost may show now, in order, before those in
    // flight. At least the first of them: the frame fits no other way.
    const int lost = static_cast<int>(lost_flight_.size());
    const int late_most = lost + shown_at_most;
    for (const bool chip_may_stay : {false, true}) {
        if (lost == 0)
            break;
        for (int k = 1; k <= late_most; ++k) {
            if (!late_predictions_[static_cast<size_t>(k)].Fits(frame, chip_may_stay))
                continue;
            while (k < late_most && late_predictions_[static_cast<size_t>(k + 1)].Fits(frame, chip_may_stay))
                ++k;
            const Ecu_Prediction& p = late_predictions_[static_cast<size_t>(k)];
            Frame_Judgement judgement;
            judgement.Fit = p.Whole() && !chip_may_stay ? Frame_Fit::Whole : Frame_Fit::Open;
            judgement.Late_Shown = std::min(k, lost);
            judgement.Commands_Shown = std::max(k - lost, 0);
            return judgement;
        }
    }
    // Cells the ECU changed by itself (a few, none a command acts on) where
    // the rest is foretold in every field: the frames stand where the
    // program put them, with the same fewest-then-further rule as above.
    // Every prediction leaves those cells alike, so they are counted once.
    int changed = 0;
    Open_Own_Cells(predictions_.front(), frame, &changed);
    if (changed > Own_Cells_At_Most)
        return {};
    auto own_fit = [&](int k) {
        const Ecu_Prediction& p = predictions_[static_cast<size_t>(k)];
        return p.Whole() && Open_Own_Cells(p, frame).Fits(frame);
    };
    for (int k = 0; k <= shown_at_most; ++k) {
        if (!own_fit(k))
            continue;
        while (k < shown_at_most && own_fit(k + 1))
            ++k;
        Frame_Judgement judgement;
        judgement.Fit = Frame_Fit::Own_Cells;
        judgement.Commands_Shown = k;
        judgement.Own_Cells = changed;
        return judgement;
    }
    return {};
}

bool Ecu_Model::Own_Cells_Lure_Proof(std::string_view frame, const Frame_Judgement& judgement) const
{
    if (judgement.Fit != Frame_Fit::Own_Cells || frame.size() != static_cast<size_t>(Frame_Length))
        return false;
    return Open_Own_Cells(Prediction(judgement), frame).Lure_Proof();
}

void Ecu_Model::Count_Own_Changes(std::string_view frame)
{
    const Ecu_Prediction& now = predictions_.front();
    const std::bitset<Frame_Cells> changed = now.Cells_Known & ~Open_Own_Cells(now, frame).Cells_Known;
    for (size_t cell = 0; cell < changed.size(); ++cell)
        own_changes_[cell] += changed.test(cell) ? 1 : 0;
}

Ecu_Prediction Ecu_Model::Open_Own_Cells(Ecu_Prediction p, std::string_view frame, int* changed) const
{
    int n = 0;
    for (int c = 0; c < Frame_Cells; ++c) {
        const auto cell = static_cast<size_t>(c);
        if (untouched_.test(cell) && p.Cells_Known.test(cell) && At(frame, c) != p.Cells[cell]) {
            p.Cells_Known.reset(cell);
            ++n;
        }
    }
    if (changed)
        *changed = n;
    return p;
}

void Ecu_Model::Take(std::string_view frame, uint64_t end, int64_t now_ms, const Frame_Judgement& judgement)
{
    if (frame.size() != static_cast<size_t>(Frame_Length))
        return;
    Predict();
    if (judgement.Fit == Frame_Fit::None) {
        // The ECU's own change: what it did with the commands in flight is unknown.
        const Ecu_Prediction& before = predictions_.front();
        const Ecu_Prediction& expected = predictions_.back();
        Ecu_Surprise surprise = Surprise_At(frame);
        surprise.Expected = Ecu_Place{expected.Chip, expected.Page,
                                      First_Cursor(expected),
                                      expected.Range};
        const Ecu_Place shown = surprise.Shown;
        surprise.Place_Changed = (expected.Chip_Known && expected.Chip != shown.Chip)
                                 || (expected.Page_Known && expected.Page != shown.Page)
                                 || (expected.Cursors.any() && (shown.Cursor > Highest_Cursor || !expected.Cursors.test(shown.Cursor)))
                                 || (expected.Range_Known && Frame_Sync::Has_Range_Mode(shown.Chip) && expected.Range != shown.Range);
        if (before.Page_Known && before.Page == shown.Page && before.Chip_Known && before.Chip == shown.Chip)
            for (int c = 0; c < Frame_Cells; ++c)
                surprise.Cells_Changed += before.Cells_Known.test(static_cast<size_t>(c))
                                                  && before.Cells[static_cast<size_t>(c)] != At(frame, c)
                                              ? 1
                                              : 0;
        if (!surprise.Place_Changed)
            Count_Own_Changes(frame);
        // Cells the ECU changed by itself where none of the commands in
        // flight acts (a chip writing its log on the page shown): the place
        // and the commands stand, and the frame shows how many took effect.
        const int taken = surprise.Place_Changed ? -1 : Shown_Despite_Own_Cells(frame);
        if (taken < 0)
            surprise.Overtaken = Unconfirmed_Commands();
        last_surprise_ = surprise;
        ++surprises_;
        if (taken < 0) {
            ++moves_;
            last_move_ = surprise;
            for (const Sent& sent : flight_)
                Set_Outcome(sent.Id, Command_Outcome::Overtaken);
            flight_.clear();
            lost_flight_.clear(); // nothing more can be told of them
        } else {
            for (int i = 0; i < taken; ++i)
                Set_Outcome(flight_[static_cast<size_t>(i)].Id, Command_Outcome::Shown);
            flight_.erase(flight_.begin(), flight_.begin() + taken);
        }
    } else {
        if (judgement.Fit == Frame_Fit::Own_Cells) {
            // Cells changed by the ECU itself: told, but the place and the
            // commands in flight stand.
            Ecu_Surprise surprise = Surprise_At(frame);
            surprise.Expected = surprise.Shown;
            surprise.Cells_Changed = judgement.Own_Cells;
            last_surprise_ = surprise;
            ++surprises_;
            Count_Own_Changes(frame);
        }
        // Commands judged lost that the frame shows taken after all go back
        // in flight, before the others, and are taken with them: their round
        // trip is the line's.
        const int late = std::clamp(judgement.Late_Shown, 0, static_cast<int>(lost_flight_.size()));
        if (late > 0) {
            flight_.insert(flight_.begin(), lost_flight_.begin(), lost_flight_.begin() + late);
            lost_flight_.erase(lost_flight_.begin(), lost_flight_.begin() + late);
            lost_ -= std::min<uint64_t>(lost_, static_cast<uint64_t>(late));
            predictions_due_ = true;
            Predict();
        }
        const int shown = std::clamp(late + judgement.Commands_Shown, 0, static_cast<int>(flight_.size()));
        for (int i = 0; i < shown; ++i) {
            const Sent& sent = flight_[static_cast<size_t>(i)];
            Set_Outcome(sent.Id, Command_Outcome::Shown);
            // The round trip is measured on a command whose effect the frame
            // shows: it fits no longer what the frames showed before it. (A
            // command that leaves fields open, "J" among them, fits any frame
            // at once: that says nothing of the line.)
            const Ecu_Prediction& before = predictions_[static_cast<size_t>(i)];
            if (Differs(before, predictions_[static_cast<size_t>(i + 1)])
                && !Open_Own_Cells(before, frame).Fits(frame, true)) {
                round_trip_ms_ = std::max<int64_t>(now_ms - sent.At_Ms, 1);
                // The ECU carries commands out in order: those judged lost
                // before this one will not show any more.
                if (i >= late)
                    lost_flight_.clear();
            }
        }
        flight_.erase(flight_.begin(), flight_.begin() + shown);
        // A command the line's settle time has passed over, on the clock and
        // on the line (frames that waited while the program was held up were
        // sent before), was lost on its way.
        // One a frame, the oldest first: an ECU that ignores a command (a chip
        // it lacks) still carries out the ones after it, and the next frame
        // judges those without it.
        const int64_t settle = Settle_Ms();
        const uint64_t settle_bytes = Line_Bytes_In_Ms(settle);
        if (shown == 0 && !flight_.empty()) {
            const Sent& oldest = flight_.front();
            if (now_ms - oldest.At_Ms > settle && end > oldest.Mark + settle_bytes) {
                Set_Outcome(oldest.Id, Command_Outcome::Lost);
                ++lost_;
                lost_flight_.push_back(oldest);
                if (lost_flight_.size() > Lost_Flight_Kept)
                    lost_flight_.pop_front();
                flight_.pop_front();
            }
        }
        // Past the longest settle time a command judged lost is lost for good.
        while (!lost_flight_.empty() && now_ms - lost_flight_.front().At_Ms > Most_Settle_Ms)
            lost_flight_.pop_front();
    }
    std::copy(frame.begin(), frame.end(), last_frame_.begin());
    frame_known_ = true;
    ++frames_taken_;
    last_frame_ms_ = now_ms;
    last_frame_end_ = end;
    predictions_due_ = true;
}

Ecu_Surprise Ecu_Model::Surprise_At(std::string_view frame) const
{
    Ecu_Surprise surprise;
    surprise.Shown = Place_Of(frame);
    surprise.Before_Known = frame_known_;
    surprise.Frame_Before = last_frame_;
    std::copy(frame.begin(), frame.end(), surprise.Frame_Shown.begin());
    return surprise;
}

int Ecu_Model::Shown_Despite_Own_Cells(std::string_view frame) const
{
    for (size_t k = 0; k < predictions_.size(); ++k)
        if (Open_Own_Cells(predictions_[k], frame).Fits(frame))
            return static_cast<int>(k);
    return -1;
}

Ecu_Place Ecu_Model::Place() const
{
    const std::string_view frame(reinterpret_cast<const char*>(last_frame_.data()), last_frame_.size());
    return Place_Of(frame);
}

std::string Ecu_Model::Unconfirmed_Commands() const
{
    std::string commands;
    for (const std::deque<Sent>* list : {&lost_flight_, &flight_})
        for (const Sent& sent : *list)
            commands.push_back(static_cast<char>(sent.Command));
    return commands;
}

Command_Outcome Ecu_Model::Outcome(uint64_t id) const
{
    if (id == 0 || id >= next_id_ || next_id_ - id > Outcomes_Kept)
        return Command_Outcome::Unknown;
    return outcomes_[id % Outcomes_Kept];
}

int Ecu_Model::Flight_Through(uint64_t id) const
{
    for (size_t i = 0; i < flight_.size(); ++i)
        if (flight_[i].Id == id)
            return static_cast<int>(i) + 1;
    return 0;
}

void Ecu_Model::Set_Outcome(uint64_t id, Command_Outcome outcome) { outcomes_[id % Outcomes_Kept] = outcome; }

bool Ecu_Model::Selecting() const
{
    return std::any_of(flight_.begin(), flight_.end(), [](const Sent& sent) {
        const std::string_view text(reinterpret_cast<const char*>(&sent.Command), 1);
        return Chip_Of_Command(text) != 0 || Page_Of_Command(text) >= 0;
    });
}

int64_t Ecu_Model::Settle_Ms() const { return std::clamp(3 * round_trip_ms_, Least_Settle_Ms, Most_Settle_Ms); }

uint64_t Ecu_Model::Line_Bytes_In_Ms(int64_t ms) const
{
    if (ms <= 0 || baud_ <= 0)
        return 0;
    // Ten bits a byte: eight, a start bit and a stop bit.
    return static_cast<uint64_t>(ms) * static_cast<uint64_t>(baud_) / 10000;
}

uint8_t Chip_Of_Command(std::string_view text)
{
    if (text.size() != 1)
        return 0;
    switch (text[0]) {
    case 'X': return Chip_Trig;
    case 'Y': return Chip_Fuel;
    case 'W': return Chip_Aux;
    default: return 0;
    }
}

int Step_Of_Command(std::string_view text)
{
    if (text.size() != 1)
        return 0;
    switch (text[0]) {
    case 'I': return 1;
    case 'D': return -1;
    case 'U': return 8;
    case 'B': return -8;
    default: return 0;
    }
}

int Page_Of_Command(std::string_view text)
{
    if (text.size() != 1)
        return -1;
    if (text[0] == 'C')
        return Config_Page;
    const int code = static_cast<uint8_t>(text[0]);
    if (code >= First_Page_Command && code < First_Page_Command + Command_Table_Size)
        return code - First_Page_Command;
    return -1;
}

bool Shows_Chip(uint8_t selected, uint8_t shown)
{
    return shown == selected || (Is_Fuel_Chip_Code(selected) && Is_Fuel_Chip_Code(shown));
}
