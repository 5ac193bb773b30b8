/*
 * Turns a key for a value step or a cursor move into at most one command letter, judged by the
 * newest frame. Each entry first lets Check_Window pull back a stray cursor, then tests the limit
 * or the pending lock, and only then sends. Host hooks replace the direct calls to the ECU where
 * they are set. Reading a frame or running a hook may unload the screen, so Loaded is asked again
 * after it.
 */
#include "map_screens/cell_stepper.h"

#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"

Cell_Stepper::Limited_Step Cell_Stepper::Near_Limit(int value, int limit, bool eight)
{
    // With a limit of 100 the bounds are 70 and 90: at 60 an 8 goes out without a wait, at 80 it
    // is waited for, at 95 it shrinks to 1, and at 100 nothing is sent.
    if (value >= limit)
        return {.Send = false};
    const double low = limit - limit * 0.3;
    const double high = limit - limit * 0.1;
    if (eight) {
        if (value >= low && value <= high)
            return {.Eight = true, .Wait = true, .Needs_Free = true};
        if (value > high)
            return {.Eight = false, .Wait = true, .Needs_Free = true};
        return {.Eight = true, .Needs_Free = true};
    }
    if (value >= high)
        return {.Wait = true, .Needs_Free = true};
    return {};
}

void Cell_Stepper::Set_Window(int start_cell, int end_cell)
{
    rules_.Start_Cell = start_cell;
    rules_.End_Cell = end_cell;
}

void Cell_Stepper::Send(const std::string& text) const
{
    if (host_.Send)
        host_.Send(text);
    else
        Send_Command(text);
}

void Cell_Stepper::Read_Fresh_Frame() const
{
    if (host_.Fresh_Frame)
        host_.Fresh_Frame();
    else
        Get_Frame(); // a failed read declares the connection lost
}

void Cell_Stepper::Check_Window()
{
    if (!rules_.Window_Check)
        return;
    const int cursor = Live_Frame.Cursor_Cell;
    int cell = -1;
    if (cursor > rules_.End_Cell)
        cell = rules_.End_Cell;
    else if (cursor < rules_.Start_Cell)
        cell = rules_.Start_Cell;
    if (cell < 0)
        return;
    if (host_.Select_Cell)
        host_.Select_Cell(cell);
    else
        Select_Page_Cell(cell);
}

void Cell_Stepper::Step(bool up, bool eight)
{
    Check_Window();
    bool wait = false;
    if (up && host_.Step_Limit) {
        if (const std::optional<int> limit = host_.Step_Limit()) {
            const int cursor = Live_Frame.Cursor_Cell;
            // A cursor outside the frame's cells counts as value 0, so the cell array is not read
            // past its ends.
            const int value = cursor >= 0 && cursor < Frame_Cells ? Live_Frame.Cell(cursor) : 0;
            const Limited_Step step = Near_Limit(value, *limit, eight);
            if (!step.Send || (step.Needs_Free && Move_Pending))
                return;
            eight = step.Eight;
            wait = step.Wait;
        }
    }
    // Unlike the limit above, this lock holds steps down as well.
    if (host_.Lock_Steps && host_.Lock_Steps() && Move_Pending)
        return;
    Send(up ? (eight ? "U" : "I") : (eight ? "B" : "D"));
    if (wait && host_.Wait_Near_Limit) {
        host_.Wait_Near_Limit();
        if (!Loaded())
            return;
    }
    if (host_.After_Step) {
        host_.After_Step(up);
        if (!Loaded())
            return;
    }
    if (rules_.Steps_Set_Pending)
        Move_Pending = true;
}

void Cell_Stepper::Cursor_Right()
{
    Check_Window();
    if (Move_Pending)
        return;
    Move_Pending = true; // also when nothing goes out: one move per frame
    int cursor = Live_Frame.Cursor_Cell;
    // With End_Cell 31 and cell 30 shown, the ECU may already stand on 31; the re-read cursor then
    // stops the "R".
    if (cursor == rules_.End_Cell - 1) {
        // The cursor must not cross the edge: a fresh frame says where it is.
        Read_Fresh_Frame();
        if (!Loaded())
            return;
        cursor = Live_Frame.Cursor_Cell;
    }
    if (rules_.Edge_Cells_Only ? cursor != rules_.End_Cell : cursor < rules_.End_Cell)
        Send("R");
}

void Cell_Stepper::Cursor_Left()
{
    Check_Window();
    if (Move_Pending)
        return;
    Move_Pending = true;
    int cursor = Live_Frame.Cursor_Cell;
    // The mirror case: cell 1 shown, cell 0 true, and no "L" goes out.
    if (rules_.Fresh_Frame_Left && cursor == rules_.Start_Cell + 1) {
        Read_Fresh_Frame();
        if (!Loaded())
            return;
        cursor = Live_Frame.Cursor_Cell;
    }
    if (rules_.Edge_Cells_Only ? cursor != rules_.Start_Cell : cursor > rules_.Start_Cell)
        Send("L");
}
