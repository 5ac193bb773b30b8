#pragma once
// The map grid: a whole map as rows x columns cells, each filled with a colour
// worked out from its value and a colour mode. Four marker layers (a
// rectangle, a column, a "block" cell and a "cursor" cell) are painted over the
// map by switching cells to other modes. Rows given to the methods count from
// the bottom; cells are kept and drawn by drawing row, counted from the top.
// No events, no focus, no mouse.
#include <cstdint>
#include <vector>
#include <QWidget>

class Picture_Box;

class cnt_m2d_Matrix : public QWidget {
    Q_OBJECT
public:
    // Colour modes of the methods' Color argument and of a cell.
    enum : int16_t {
        Mode_Blue = 1,
        Mode_Red = 2,
        Mode_Green = 3,
        Mode_Grey = 4,
        Mode_Orange = 5,
        Mode_Rect_And_Col = 15, // stored only: a rectangle cell inside the marked column
    };
    // A grid side outside 1..Max_Side is refused: a chip has 2048 cells in all.
    static constexpr int Max_Side = 2048;

    explicit cnt_m2d_Matrix(QWidget* parent = nullptr);

    // Stores the size, clears the picture to its ground with the grid lines and
    // makes a new table of cells, all 0. The marker state stays.
    void Set_Row_Col(int16_t Rows, int16_t Cols);
    // A zero range leaves the scale 0, so every cell has level 0.
    void Set_Range(int16_t Start_Value, int16_t Stop_Value);
    // Repaints nothing; a cell outside the grid is ignored.
    void Set_Block_Data(int16_t Row, int16_t Col, int16_t Value);
    // Every cell in the back mode: also removes every marker.
    void Draw_Matrix();
    void Set_Back_Color(int16_t Color);
    // Rows outside the grid are skipped, columns beyond the last cut to it.
    void Select_Rect(int16_t Start_Col, int16_t Start_Row, int16_t Stop_Col, int16_t Stop_Row, int16_t Color);
    void Select_Col(int16_t Col, int16_t Color);
    // A cell outside the grid is refused: nothing changes.
    void Select_Block(int16_t Row, int16_t Col, int16_t Color = Mode_Red);
    void Select_Cell(int16_t Row, int16_t Col, int16_t Color = Mode_Red);

    // Packed &HBBGGRR colour of a mode at level 0..255 over base r, g, b.
    static uint32_t Mode_Color(int Mode, int Level, int Base_R, int Base_G, int Base_B);

    Picture_Box* Graph() const { return Pic_Graph; }
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Cell {
        int16_t Value = 0;
        uint32_t Color = 0;
        int16_t Mode = 0;
        bool Painted = false; // filled with Color since the grid was drawn
    };
    struct Grid_Point {
        int Draw_Row = 0;
        int Col = 0;
    };

    void Layout_Graph();
    void Draw_Grid();
    bool Inside(int Draw_Row, int Col) const;
    Cell& Cell_At(int Draw_Row, int Col);
    int Level_Of(int16_t Value) const;
    // Colours the cell in Mode over the base and paints it; the stored mode stays.
    void Paint_Cell(int Draw_Row, int Col, int Mode, int Base_R, int Base_G, int Base_B);
    void Fill_Cell(int Draw_Row, int Col);
    void Paint_Back(int Draw_Row, int Col);
    void Paint_Plain(int Draw_Row, int Col, int Mode);
    void Finish_Painting();

    Picture_Box* Pic_Graph = nullptr;
    int rows_ = 0;
    int cols_ = 0;
    int16_t start_value_ = 0;
    int16_t stop_value_ = 0;
    float scale_ = 0.0F;
    double cell_height_ = 0.0;
    double cell_width_ = 0.0;
    int grid_width_ = 0;  // picture size when the grid was drawn
    int grid_height_ = 0;
    int16_t back_mode_ = 0;
    int16_t rect_mode_ = 0;
    int16_t col_mode_ = 0;
    std::vector<Cell> cells_;
    int last_col_ = 0;
    Grid_Point block_cell_;
    Grid_Point marker_cell_;
};
