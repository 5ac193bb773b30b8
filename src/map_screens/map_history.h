#pragma once
// The 2-D map view's own copies of the fuel and ignition maps: row n is page
// n, the fuel cells are frame bytes 0-31 and the ignition cells bytes 32-63,
// kept as 255 less the raw byte so that more advance reads higher. The view
// reads them once from the ECU and then follows the ECU's cursor.
#include <array>
#include <cstdint>
#include <optional>

constexpr int History_Rows = 27;
constexpr int History_Cells = 32;

enum class Map_Half { Fuel, Ignition };

// The map and column the ECU's cursor stands on, and its row: nothing while
// the cursor or the page lies outside the copies (a page above 26 or a cell
// above 63).
struct History_Point {
    Map_Half Half = Map_Half::Fuel;
    int Row = 0;
    int Column = 0;
};
std::optional<History_Point> History_Point_Of(int cursor_cell, int page);

class Map_History {
public:
    using Rows = std::array<std::array<uint8_t, History_Cells>, History_Rows>;

    const Rows& Copy(Map_Half half) const { return half == Map_Half::Fuel ? fuel_ : ign_; }
    uint8_t Value(Map_Half half, int row, int column) const;

    // Stores one page as read from the ECU: its 64 frame bytes from `cells`.
    // A row outside the copies is refused.
    bool Store_Page(int row, const uint8_t* cells, int count);

    // The value the ECU shows at the cursor, as the copy holds it.
    static uint8_t Copy_Value(Map_Half half, uint8_t frame_byte);

    // Follows a change at the cursor in the ECU's range mode (0: the cell
    // only; 2: the cell's column from the row up; 3: the row and the three
    // above it). Returns whether anything was stored: not when the copy held
    // that value already, nor in any other mode.
    bool Follow(const History_Point& at, uint8_t frame_byte, int range_mode);

    // The rows of the cursor's column that the grid takes again after a
    // follow, first and last: the cursor's row in mode 0; on the fuel half from
    // the row up (mode 2) or the row and four above (mode 3); on the ignition
    // half every row in modes 2 and 3.
    struct Row_Span {
        int First = 0;
        int Last = -1;
    };
    static Row_Span Grid_Rows(const History_Point& at, int range_mode);

private:
    Rows fuel_{};
    Rows ign_{};
};
