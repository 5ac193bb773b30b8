/*
 * Keeps byte copies of both maps in step with the ECU. Store_Page fills one row of each from a
 * whole frame; afterwards Follow spreads a change at the cursor over the rows its range mode
 * covers, and Grid_Rows gives the rows to show again. Points must come from History_Point_Of,
 * since Follow indexes with them unchecked.
 */
#include "map_screens/map_history.h"

#include <algorithm>

std::optional<History_Point> History_Point_Of(int cursor_cell, int page)
{
    if (page < 0 || page >= History_Rows || cursor_cell < 0 || cursor_cell >= 2 * History_Cells)
        return std::nullopt;
    if (cursor_cell < History_Cells)
        return History_Point{Map_Half::Fuel, page, cursor_cell};
    // Cell 40 on page 5 becomes ignition row 5, column 8.
    return History_Point{Map_Half::Ignition, page, cursor_cell - History_Cells};
}

uint8_t Map_History::Value(Map_Half half, int row, int column) const
{
    if (row < 0 || row >= History_Rows || column < 0 || column >= History_Cells)
        return 0;
    return Copy(half)[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

uint8_t Map_History::Copy_Value(Map_Half half, uint8_t frame_byte)
{
    return half == Map_Half::Fuel ? frame_byte : static_cast<uint8_t>(255 - frame_byte);
}

bool Map_History::Store_Page(int row, const uint8_t* cells, int count)
{
    // Checked before any write, so a refused page leaves both copies as they were.
    if (row < 0 || row >= History_Rows || !cells || count < 2 * History_Cells)
        return false;
    for (size_t c = 0; c < History_Cells; ++c) {
        fuel_[static_cast<size_t>(row)][c] = cells[c];
        ign_[static_cast<size_t>(row)][c] = Copy_Value(Map_Half::Ignition, cells[History_Cells + c]);
    }
    return true;
}

bool Map_History::Follow(const History_Point& at, uint8_t frame_byte, int range_mode)
{
    Rows& copy = at.Half == Map_Half::Fuel ? fuel_ : ign_;
    const uint8_t v = Copy_Value(at.Half, frame_byte);
    const auto column = static_cast<size_t>(at.Column);
    // Only the cursor's own cell is compared: while it matches, differing cells in higher rows
    // stay as they are.
    if (copy[static_cast<size_t>(at.Row)][column] == v)
        return false;
    int last = at.Row;
    if (range_mode == 2)
        last = History_Rows - 1;
    else if (range_mode == 3)
        last = std::min(at.Row + 3, History_Rows - 1);
    else if (range_mode != 0)
        return false; // an unknown mode stores nothing
    // In mode 3 a change at row 25 reaches rows 25 and 26 only.
    for (int row = at.Row; row <= last; ++row)
        copy[static_cast<size_t>(row)][column] = v;
    return true;
}

Map_History::Row_Span Map_History::Grid_Rows(const History_Point& at, int range_mode)
{
    if (range_mode == 2 || range_mode == 3) {
        if (at.Half == Map_Half::Ignition)
            return {0, History_Rows - 1};
        if (range_mode == 2)
            return {at.Row, History_Rows - 1};
        return {at.Row, std::min(at.Row + 4, History_Rows - 1)};
    }
    return {at.Row, at.Row};
}
