// Where steps a move of the ECU's own overtook went, judged from the frames
// around the move (plain bytes, no line), and the words that tell it.
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "ecu/ecu_frame.h"
#include "ecu/place_names.h"
#include "ecu/stray_steps.h"
#include "support/frame_builder.h"

namespace {

// A frame of the fuel chip; its page's cells hold 100 + cell + page.
struct Look {
    // The defaults are the usual frame before a move: page 2, cursor on cell 6, which holds 108. A
    // case names only what differs, so {.Cursor = 20} is the same page with the cursor on a cell
    // holding 122.
    uint8_t Page = 2;
    uint8_t Cursor = 6;
    uint8_t Range = '0';
    std::vector<std::pair<int, int>> Deltas = {}; // cells off their own value by so much
    uint8_t Chip = Chip_Fuel;
};

// Turns a Look into frame bytes. Adding cell and page to each value makes neighbouring cells and
// different pages differ, so a value read from the wrong cell or page shows up as a wrong number.
Frame_Bytes Bytes(const Look& look)
{
    Frame_Builder f;
    for (int c = 0; c < Frame_Cells; ++c)
        f.Set_Cell(c, static_cast<uint8_t>(100 + c + look.Page));
    // Deltas count from the cell's own value, not from an earlier frame, so a change that is to
    // last must be repeated in each later Look of the case.
    for (const auto& [cell, delta] : look.Deltas)
        f.Set_Cell(cell, static_cast<uint8_t>(100 + cell + look.Page + delta));
    f.Set_Page_Echo(look.Page).Set_Cursor_Cell(look.Cursor).Set_Range_Mode(look.Range).Set_Chip_Code(look.Chip);
    const std::string text = f.Text();
    Frame_Bytes bytes{};
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

struct Stray_Case {
    const char* Name;
    std::string Overtaken;
    Look Before;
    Look First; // the frame that showed the move
    Look Last;  // the newest once nothing more could come
    // What the judgement says: the steps that may have gone astray (empty:
    // none did), whether they landed (from Before_Value to the newest), and
    // whether stepping back undoes them.
    std::string Commands;
    // Rows that end after Commands expect nothing to have landed and nothing to undo. The rows are
    // filled by position, so one that sets Before_Known or Moved_Again must also spell out the
    // fields ahead of it.
    bool Landed = false;
    int Before_Value = 0;
    bool Undoable = false;
    bool Before_Known = true;
    bool Moved_Again = false;
};

} // namespace

TEST(Stray_Steps, JudgedFromTheFramesAroundTheMove)
{
    // Its cursor cell holds 100 + 3 + 14 = 117, the starting value of the cases that move to this
    // page.
    const Look page_14{.Page = 14, .Cursor = 3};
    const Stray_Case cases[] = {
        // The same pages: the frame before the move holds the new cell's old value.
        {"a step lands on the cell the ECU moved its cursor to", "DD", {}, {.Cursor = 20, .Deltas = {{6, -1}}},
         {.Cursor = 20, .Deltas = {{6, -1}, {20, -1}}}, "D", true, 122, true},
        {"every step overtaken showed on its own cell", "D", {}, {.Cursor = 20, .Deltas = {{6, -1}}},
         {.Cursor = 20, .Deltas = {{6, -1}}}, ""},
        {"a step that never showed may have reached the new cell", "DD", {}, {.Cursor = 20, .Deltas = {{6, -1}}},
         {.Cursor = 20, .Deltas = {{6, -1}}}, "D"},
        {"more than was overtaken is no step of the program's", "U", {}, {.Cursor = 20},
         {.Cursor = 20, .Deltas = {{20, 16}}}, "U"},
        {"another cell changing meanwhile makes it a guess", "U", {}, {.Cursor = 20},
         {.Cursor = 20, .Deltas = {{20, 8}, {30, 1}}}, "U"},
        {"a step held at the top of the byte is a guess", "U", {.Deltas = {{20, 128}}}, {.Cursor = 20, .Deltas = {{20, 128}}},
         {.Cursor = 20, .Deltas = {{20, 133}}}, "U"},
        {"a cell command among them moved the cursor again", std::string("\x05") + "D", {}, {.Cursor = 20},
         {.Cursor = 20, .Deltas = {{20, -1}}}, "D"},
        {"the ECU moved on once more", "D", {}, {.Cursor = 20}, {.Cursor = 20, .Deltas = {{20, -1}}}, "D", false, 0,
         false, true, true},
        {"a cursor beyond the shown cells", "I", {}, {.Cursor = 64}, {.Cursor = 64}, "I"},
        {"no step among them", "R", {}, {.Cursor = 20}, {.Cursor = 20}, ""},
        // Another page: the frame that showed the move holds the old value,
        // and every step overtaken must show after it.
        {"steps land on another page", "BB", {}, page_14, {.Page = 14, .Cursor = 3, .Deltas = {{3, -16}}}, "BB", true,
         117, true},
        {"fewer than overtaken show on another page", "BB", {}, page_14,
         {.Page = 14, .Cursor = 3, .Deltas = {{3, -8}}}, "BB"},
        {"a range mode sets several rows: no undo", "U", {}, {.Page = 14, .Cursor = 3, .Range = '2'},
         {.Page = 14, .Cursor = 3, .Range = '2', .Deltas = {{3, 8}}}, "U", true, 117, false},
        {"the configuration page steps one byte in any range mode", "U", {.Page = 62, .Cursor = 4},
         {.Page = 62, .Cursor = 20, .Range = '2'}, {.Page = 62, .Cursor = 20, .Range = '2', .Deltas = {{20, 8}}}, "U",
         true, 182, true},
        {"a reset with no frame known before", "I", {}, {.Page = 0, .Cursor = 0},
         {.Page = 0, .Cursor = 0, .Deltas = {{0, 1}}}, "I", true, 100, true, false},
    };
    for (const Stray_Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Passes the judgement three whole frames and the overtaken commands, with Before_Known
        // saying whether the first frame may be relied on. The reset row sets it to false,
        // although its Before still holds default bytes.
        const Stray_Evidence evidence{c.Overtaken, c.Before_Known, Bytes(c.Before), Bytes(c.First), Bytes(c.Last),
                                      c.Moved_Again};
        const Stray_Steps stray = Judge_Stray_Steps(evidence);
        EXPECT_EQ(stray.Commands, c.Commands);
        EXPECT_EQ(stray.Landed, c.Landed);
        EXPECT_EQ(stray.Undoable, c.Undoable);
        // With no stray step there is no place or value to compare.
        if (!stray.Any())
            continue;
        // The frame before the move can supply the new cell's old value only if it is known and
        // shows the same page; otherwise that value has to come from the frame that showed the
        // move.
        EXPECT_EQ(stray.Own_Pages_Shown, c.Before_Known && c.Before.Page == c.First.Page);
        EXPECT_EQ(stray.At.Page, c.First.Page);
        EXPECT_EQ(stray.At.Cursor, c.First.Cursor);
        const Frame_Bytes last = Bytes(c.Last);
        // The row with cursor 64 points past the last cell, where a frame byte is not a cell
        // value.
        if (stray.Cell_Shown) {
            EXPECT_EQ(stray.Value, last[c.First.Cursor]);
        }
        // Before_Value is filled in only for rows that landed. For "BB" on page 14 the cell goes
        // from 117 to 117 - 16 = 101.
        if (c.Landed) {
            EXPECT_EQ(stray.Before, c.Before_Value);
            EXPECT_EQ(stray.Landed_At, last[c.First.Cursor]);
        }
    }
}

TEST(Stray_Steps, TheWordsForTheBoxAndTheStatusBar)
{
    EXPECT_EQ(Steps_Text("R\x05"), QString());
    EXPECT_EQ(Steps_Text("U"), QStringLiteral("1 step of +8"));
    EXPECT_EQ(Steps_Text("DRDD"), QStringLiteral("3 steps of -1"));
    EXPECT_EQ(Steps_Text("UI"), QStringLiteral("2 steps adding up to +9"));

    Stray_Steps stray;
    // The starting point for the cases is one B that took the cell from 122 to 114 and was then
    // undone. Landed_At and Value agree because nothing changed the cell after the step.
    stray.Commands = "B";
    stray.At = Ecu_Place{Chip_Fuel, 14, 3, '0'};
    stray.Cell_Shown = true;
    stray.Landed = true;
    stray.Before = 122;
    stray.Landed_At = 114;
    stray.Value = 114;
    stray.Undoable = true;
    stray.Put_Back = true;
    // The steps above with `change` made.
    const auto but = [&stray](const std::function<void(Stray_Steps&)>& change) {
        Stray_Steps s = stray;
        change(s);
        return s;
    };
    // Where the ECU went, and what one step of -8 did there.
    const QString moved = QStringLiteral("The ECU moved by itself: it shows the fuel chip, page 14, cell ");
    const QString changed = QStringLiteral("1 step of -8 sent before the ECU moved by itself changed the fuel chip, "
                                           "page 14, cell 3 from 122 to 114: ");
    const QString changed_there = QStringLiteral("3; 1 step of -8 sent before it moved changed that cell from 122 to 114");
    const struct {
        const char* Name;
        Stray_Steps Stray;
        QString Box;
        QString Status;
    } cases[] = {
        {"put back", stray, changed + "it was put back to 122.", moved + changed_there + ", and it was put back"},
        {"could not be put back", but([](Stray_Steps& s) { s.Put_Back = false; }),
         changed + "it could not be put back, and holds 114.", moved + changed_there + ", and it holds 114"},
        {"not put back in a range mode",
         but([](Stray_Steps& s) {
             // Undoable is cleared along with Put_Back. That sets this case apart from the one
             // above, where an undo was possible but failed: the box gives another reason, while
             // the status bar text is the same for both.
             s.Put_Back = s.Undoable = false;
             s.At.Range = '2';
         }),
         changed + "in its range mode a step there changes several rows, so it was not put back, and holds 114.",
         moved + changed_there + ", and it holds 114"},
        {"may have reached",
         but([](Stray_Steps& s) {
             // Without Landed the old value is not known to belong to the step, so the text says
             // "may have reached" and gives only what the cell holds now. Two B also check the
             // plural.
             s.Landed = s.Put_Back = false;
             s.Commands = "BB";
         }),
         "2 steps of -8 sent before the ECU moved by itself may have reached the fuel chip, page 14, cell 3: it "
         "holds 114.",
         moved + "3; 2 steps of -8 sent before it moved may have reached that cell, which holds 114"},
        {"a cell no frame shows",
         but([](Stray_Steps& s) {
             // With no cell shown there is no value to quote, so both texts say that the frames do
             // not show it, even though Value still holds 114.
             s.Landed = s.Put_Back = s.Cell_Shown = false;
             s.At.Cursor = 64;
         }),
         "1 step of -8 sent before the ECU moved by itself may have reached the fuel chip, page 14, cell 64, which "
         "the frames do not show.",
         moved + "64; 1 step of -8 sent before it moved may have reached that cell, which the frames do not show"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Stray_Steps_Text(c.Stray), c.Box);
        EXPECT_EQ(Stray_Steps_Status(c.Stray), c.Status);
    }
    // A name given as the second argument replaces the chip, page and cell; the rest of the
    // sentence stays as it was.
    EXPECT_EQ(Stray_Steps_Text(stray, QStringLiteral("Injector Size (Fuel tab)")),
              QStringLiteral("1 step of -8 sent before the ECU moved by itself changed Injector Size (Fuel tab) from "
                             "122 to 114: it was put back to 122."));
    EXPECT_EQ(Stray_Steps_Text(Stray_Steps{}), QString());
}
