/*
 * Works out from a few frames where overtaken steps ended up, and undoes them where that is
 * certain. Settle_Stray_Steps is the live half: it waits on the line until the place and the cells
 * in question rest, packs the frames into a Stray_Evidence, and acts on the verdict.
 * Judge_Stray_Steps is the pure half: it compares cell values between frames and touches neither
 * line nor model. The two text functions only word the resulting Stray_Steps, so its flags must be
 * final before they are called.
 */
#include "ecu/stray_steps.h"

#include <algorithm>

#include "core/debug_log.h"
#include "core/shell_services.h"
#include "ecu/deadline.h"
#include "ecu/ecu_commands.h"
#include "ecu/frame_sync.h"
#include "ecu/line_server.h"
#include "ecu/place_names.h"
#include "ecu/serial_link.h"

namespace {

Ecu_Place Place_Of(const Frame_Bytes& frame)
{
    return Ecu_Place{frame[Frame_Byte::Chip_Code], frame[Frame_Byte::Page_Echo], frame[Frame_Byte::Cursor_Cell],
                     frame[Frame_Byte::Range_Mode]};
}

// Cursor and range mode are left out on purpose: two frames with the same chip and page show the
// same cells, so their values can be compared.
bool Same_Pages(const Ecu_Place& a, const Ecu_Place& b) { return a.Chip == b.Chip && a.Page == b.Page; }

// How many steps of `amount` make `change`; -1 where none do.
int Whole_Steps(int change, int amount)
{
    // The zero test must come first, as the remainder would divide by it. With steps of 2, a
    // change of 6 gives 3, while 5 (not whole) and -4 (wrong way) give -1; no change gives 0.
    if (amount == 0 || change % amount != 0 || change / amount < 0)
        return -1;
    return change / amount;
}

// Whether the shown cells but `a` and `b` are alike in both frames.
bool Others_Alike(const Frame_Bytes& x, const Frame_Bytes& y, int a, int b)
{
    // An index of -1 matches no cell, so a caller without a second cell to leave out can pass it.
    for (int c = 0; c < Frame_Cells; ++c)
        if (c != a && c != b && x[static_cast<size_t>(c)] != y[static_cast<size_t>(c)])
            return false;
    return true;
}

// A range mode sets several rows from the one shown: a step back there is
// no undo. The configuration page has no rows.
bool One_Row_Steps(const Ecu_Place& place)
{
    return !Frame_Sync::Has_Range_Mode(place.Chip) || place.Range == '0' || place.Page == Config_Page;
}

} // namespace

Stray_Steps Judge_Stray_Steps(const Stray_Evidence& e)
{
    std::string steps;
    bool only_steps = true;
    // Only the steps are kept, in their order. Any other command among them rules out a proven
    // landing further down, since its effect is not accounted for.
    for (const char command : e.Overtaken) {
        if (Step_Of_Command(std::string_view(&command, 1)) != 0)
            steps.push_back(command);
        else
            only_steps = false;
    }
    Stray_Steps stray;
    if (steps.empty())
        return stray;
    const int n = static_cast<int>(steps.size());
    // Taken from the first step alone, so it counts for the whole run only where `alike` holds.
    const int amount = Step_Of_Command(std::string_view(steps.data(), 1));
    const bool alike = std::all_of(steps.begin(), steps.end(), [&](char c) { return c == steps.front(); });

    const Ecu_Place from = Place_Of(e.Before);
    stray.At = Place_Of(e.First);
    const int to = stray.At.Cursor;
    stray.Cell_Shown = to < Frame_Cells;
    const Ecu_Place last = Place_Of(e.Last);
    // If the ECU has since gone to other pages, the last frame's cells belong to those, and the
    // frame that showed the move is the newest for this page.
    const Frame_Bytes& newest = Same_Pages(last, stray.At) ? e.Last : e.First;
    if (stray.Cell_Shown)
        stray.Value = newest[static_cast<size_t>(to)];

    // On the same pages the steps' own cell shows how many took effect there first.
    const bool same_pages = e.Before_Known && Same_Pages(from, stray.At);
    stray.Own_Pages_Shown = same_pages;
    const int own_cell = same_pages && from.Cursor < Frame_Cells ? from.Cursor : -1;
    // -1 means unknown: other pages, mixed steps, or a change that is no whole number of steps.
    int own = -1;
    if (same_pages && own_cell < 0)
        own = 0; // a cursor beyond the shown cells: nothing shows of it
    else if (own_cell >= 0 && alike)
        own = Whole_Steps(e.Last[static_cast<size_t>(own_cell)] - e.Before[static_cast<size_t>(own_cell)], amount);
    // With the cursor unmoved on the same pages, the steps' own cell and the new one are the same,
    // so nothing can have strayed.
    if (same_pages && (from.Cursor == to || own >= n))
        return Stray_Steps{}; // every one went to its own cell
    // Commands run in order, so those seen on their own cell are the first ones: of 3 steps with 1
    // seen there, the last 2 are left. An unknown count keeps them all.
    stray.Commands = steps.substr(static_cast<size_t>(std::max(own, 0)));

    const bool settled = !e.Moved_Again && last == stray.At;
    // From here on each early return leaves Landed false with Commands filled, which the texts
    // word as "may have reached".
    if (!only_steps || !alike || !stray.Cell_Shown || !settled)
        return stray;
    const auto cell = static_cast<size_t>(to);
    int before = 0;
    int landed = -1;
    if (same_pages) {
        before = e.Before[cell];
        landed = Whole_Steps(e.Last[cell] - before, amount);
        // Three steps of 1 with the own cell going from 40 to 41 and the new one from 50 to 52
        // give 1 + 2, which fits. A sum above 3 would mean something else changed a cell too.
        if (own < 0 || landed < 1 || own + landed > n || !Others_Alike(e.Before, e.Last, to, own_cell))
            return stray;
    } else {
        // The frame before the move shows another page, so the old value has to come from the
        // first frame after it. That frame may already hold some steps, so only the full count
        // proves it was the old value.
        before = e.First[cell];
        landed = Whole_Steps(e.Last[cell] - before, amount);
        if (landed != n || !Others_Alike(e.First, e.Last, to, to))
            return stray;
    }
    stray.Commands = steps.substr(0, static_cast<size_t>(landed));
    stray.Landed = true;
    stray.Before = before;
    stray.Landed_At = e.Last[cell];
    stray.Undoable = One_Row_Steps(stray.At);
    return stray;
}

Stray_Steps Settle_Stray_Steps(uint64_t moves_before)
{
    const Ecu_Model& model = Link_Model();
    if (model.Moves() == moves_before || !model.Frame_Known())
        return {};
    const Ecu_Surprise surprise = model.Last_Move();
    if (Steps_Text(surprise.Overtaken).isEmpty())
        return {};
    // Until nothing more can come of the steps: the place and the two cells
    // they may reach (under the cursor before the move and after it) alike
    // for a whole settle time. Other cells changing by themselves, a page
    // that never rests, make the judgement a guess, and do not hold it up.
    const int cells[] = {surprise.Frame_Before[Frame_Byte::Cursor_Cell], surprise.Frame_Shown[Frame_Byte::Cursor_Cell]};
    // Cells other than the two stay 0 in the copy, so comparing two copies ignores them. Each call
    // reads the model afresh.
    auto shown = [&model, &cells] {
        Frame_Bytes bytes{};
        for (const int cell : cells)
            if (cell < Frame_Cells)
                bytes[static_cast<size_t>(cell)] = model.Last_Frame()[static_cast<size_t>(cell)];
        const Ecu_Place place = model.Place();
        bytes[Frame_Byte::Chip_Code] = place.Chip;
        bytes[Frame_Byte::Page_Echo] = place.Page;
        bytes[Frame_Byte::Cursor_Cell] = place.Cursor;
        bytes[Frame_Byte::Range_Mode] = place.Range;
        return bytes;
    };
    // More than one move since `moves_before` already spoils the evidence: the wait is skipped and
    // the judgement cannot find a landing.
    bool moved_again = model.Moves() != moves_before + 1;
    const uint64_t moves = model.Moves();
    Frame_Bytes seen = shown();
    Deadline quiet = Settle_Deadline();
    // Never renewed, unlike `quiet`, so a cell that keeps changing cannot hold the loop for ever.
    const Deadline give_up = Settles_From_Now(Settles_Before_Giving_Up);
    Line_Server server;
    while (!moved_again && !Line_Gone() && !quiet.Passed() && !give_up.Passed()) {
        server.Take_Frames();
        moved_again = model.Moves() != moves;
        if (shown() != seen) {
            seen = shown();
            quiet = Settle_Deadline();
        }
        server.Wait();
    }
    const Stray_Evidence evidence{surprise.Overtaken, surprise.Before_Known, surprise.Frame_Before,
                                  surprise.Frame_Shown, model.Last_Frame(), moved_again};
    Stray_Steps stray = Judge_Stray_Steps(evidence);
    if (!stray.Any())
        return stray;
    // Put back the way a write goes: step by step, each confirmed by the frames.
    const auto cell = static_cast<int16_t>(stray.At.Cursor);
    // Undoable is set only along with Landed, so Before holds a real value and the cell is one the
    // frames show. The place is compared again because the write is meant for the cell under the
    // cursor.
    if (stray.Undoable && !Line_Gone() && model.Place() == stray.At) {
        Write_Cell_Value(cell, static_cast<int16_t>(stray.Before));
        // Taken from the frames after the write, not from the write itself.
        stray.Put_Back = model.Place() == stray.At && model.Last_Frame()[static_cast<size_t>(cell)] == stray.Before;
    }
    // Read again because the write may have changed the cell, even where it did not get all the
    // way back.
    if (stray.Cell_Shown && Same_Pages(model.Place(), stray.At))
        stray.Value = model.Last_Frame()[static_cast<size_t>(cell)];
    Set_Status_Text(Stray_Steps_Status(stray), 2, 0);
    Debug_Log(Stray_Steps_Text(stray), true);
    return stray;
}

QString Stray_Steps_Text(const Stray_Steps& stray, const QString& where)
{
    if (!stray.Any())
        return QString();
    const QString place = where.isEmpty() ? Place_Name(stray.At) : where;
    const QString sent = Steps_Text(stray.Commands) + QStringLiteral(" sent before the ECU moved by itself ");
    if (stray.Landed) {
        const QString changed =
            sent + QStringLiteral("changed %1 from %2 to %3").arg(place).arg(stray.Before).arg(stray.Landed_At);
        // Tested before Undoable, so the two sentences after it speak only of cells not confirmed
        // as put back.
        if (stray.Put_Back)
            return changed + QStringLiteral(": it was put back to %1.").arg(stray.Before);
        if (!stray.Undoable)
            return changed + QStringLiteral(": in its range mode a step there changes several rows, so it was not "
                                            "put back, and holds %1.")
                                 .arg(stray.Value);
        return changed + QStringLiteral(": it could not be put back, and holds %1.").arg(stray.Value);
    }
    // Value means nothing for a cell the frames do not show, so this sentence gives no number.
    if (!stray.Cell_Shown)
        return sent + QStringLiteral("may have reached %1, which the frames do not show.").arg(place);
    return sent + QStringLiteral("may have reached %1: it holds %2.").arg(place).arg(stray.Value);
}

QString Stray_Steps_Status(const Stray_Steps& stray)
{
    if (!stray.Any())
        return QString();
    QString text = Moved_By_Itself_Text(stray.At) + QStringLiteral("; ") + Steps_Text(stray.Commands)
                   + QStringLiteral(" sent before it moved ");
    // Shorter than the box text: a cell not put back gets its present value but no reason.
    if (stray.Landed) {
        text += QStringLiteral("changed that cell from %1 to %2").arg(stray.Before).arg(stray.Landed_At);
        return text + (stray.Put_Back ? QStringLiteral(", and it was put back")
                                      : QStringLiteral(", and it holds %1").arg(stray.Value));
    }
    if (!stray.Cell_Shown)
        return text + QStringLiteral("may have reached that cell, which the frames do not show");
    return text + QStringLiteral("may have reached that cell, which holds %1").arg(stray.Value);
}
