/*
 * Shows a table of numbers as a grid of coloured cells, drawn into a picture box. Set_Row_Col
 * makes the grid, Set_Range sets how values map to brightness, and Set_Block_Data only stores
 * values; Draw_Matrix then paints them all as background and the Select methods paint highlights
 * over it. Each cell keeps a mode telling whether it belongs to the background, the rectangle or
 * the column, so a highlight that moves on can put back what was under it. Callers count rows from
 * the bottom, the drawing from the top.
 */
#include "controls/cnt_m2d_matrix.h"

#include <algorithm>
#include <QPalette>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

constexpr uint32_t Ground_Color = 0x00E0E0E0; // light grey before any cell is filled

// Base values of the three ways a cell is painted.
struct Base {
    int R, G, B;
};
// The bases shift a mode's colour so that the same value looks different by layer: grey at level
// 50 is 80, 80, 80 as background, 50, 50, 50 when selected and 50, 150, 50 under the cursor.
constexpr Base Back_Base{30, 30, 30};
constexpr Base Plain_Base{0, 0, 0};
constexpr Base Cursor_Base{0, 100, 0};

} // namespace

cnt_m2d_Matrix::cnt_m2d_Matrix(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    Pic_Graph = new Picture_Box(this);
    Pic_Graph->Set_Border(false);
    Pic_Graph->setFocusPolicy(Qt::NoFocus);
    Pic_Graph->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    Pic_Graph->Set_Fill_Style(Picture_Box::Box_Fill::Solid);
    // Draw_Grid passes no colour to Line, so its lines take this one.
    Pic_Graph->Set_Fore_Color(Qt::black);
    Pic_Graph->Set_Back_Color(Vb_Color(Ground_Color));
    Layout_Graph();
}

// The sums may pass 255 and go to Vb_Rgb as they are: green with base 30 at level 200 asks for
// 330. Red ignores both level and base, so a red cell does not show its value.
uint32_t cnt_m2d_Matrix::Mode_Color(int Mode, int Level, int Base_R, int Base_G, int Base_B)
{
    const int k = std::clamp(Level, 0, 255);
    switch (Mode) {
    case Mode_Blue:
        return Vb_Rgb(Base_R + 50, Base_G + 50, 100 + Base_B + k);
    case Mode_Red:
        return Vb_Rgb(255, 50, 50);
    case Mode_Green:
        return Vb_Rgb(Base_R, 100 + Base_G + k, Base_B);
    case Mode_Grey:
        return Vb_Rgb(Base_R + k, Base_G + k, Base_B + k);
    case Mode_Orange:
        return Vb_Rgb(100 + Base_R + k, 50 + Base_G + k, Base_B);
    default:
        return 0;
    }
}

void cnt_m2d_Matrix::Set_Row_Col(int16_t Rows, int16_t Cols)
{
    // A refused size leaves the old grid and its values as they were.
    if (Rows < 1 || Cols < 1 || Rows > Max_Side || Cols > Max_Side)
        return;
    rows_ = Rows;
    cols_ = Cols;
    Draw_Grid();
    // Values, modes and colours all start afresh, so the data must be set again after a change of
    // size.
    cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), Cell{});
}

void cnt_m2d_Matrix::Draw_Grid()
{
    // A new size starts from the bare ground: old lines would split the new cells.
    Pic_Graph->Cls();
    const QImage& image = Pic_Graph->Image();
    // The image size is kept so that Layout_Graph can tell when the grid no longer fits. Cell
    // sizes stay fractional: rounding them here would add up to a gap at the far edge.
    grid_width_ = image.width();
    grid_height_ = image.height();
    cell_height_ = static_cast<double>(grid_height_) / rows_;
    cell_width_ = static_cast<double>(grid_width_) / cols_;
    for (int i = 1; i < rows_; ++i)
        Pic_Graph->Line(0, i * cell_height_, grid_width_, i * cell_height_);
    for (int i = 1; i < cols_; ++i)
        Pic_Graph->Line(i * cell_width_, 0, i * cell_width_, grid_height_);
    Pic_Graph->Refresh();
}

void cnt_m2d_Matrix::Set_Range(int16_t Start_Value, int16_t Stop_Value)
{
    start_value_ = Start_Value;
    stop_value_ = Stop_Value;
    const int span = static_cast<int>(Stop_Value) - Start_Value;
    // Levels per unit of value. An empty range gets scale 0 instead of a division by zero, which
    // puts every value at level 0.
    scale_ = span != 0 ? 255.0F / static_cast<float>(span) : 0.0F;
}

bool cnt_m2d_Matrix::Inside(int Draw_Row, int Col) const
{
    // The size check also refuses access while the cells do not match the grid. Cell_At checks
    // nothing itself, so calls from outside pass through here first.
    return Draw_Row >= 0 && Draw_Row < rows_ && Col >= 0 && Col < cols_
           && cells_.size() == static_cast<size_t>(rows_) * static_cast<size_t>(cols_);
}

cnt_m2d_Matrix::Cell& cnt_m2d_Matrix::Cell_At(int Draw_Row, int Col)
{
    return cells_[static_cast<size_t>(Draw_Row) * static_cast<size_t>(cols_) + static_cast<size_t>(Col)];
}

void cnt_m2d_Matrix::Set_Block_Data(int16_t Row, int16_t Col, int16_t Value)
{
    // Row 0 is the bottom one: with 8 rows it becomes drawing row 7. The new value shows only when
    // the cell is next painted.
    const int draw_row = rows_ - Row - 1;
    if (!Inside(draw_row, Col))
        return;
    Cell_At(draw_row, Col).Value = Value;
}

int cnt_m2d_Matrix::Level_Of(int16_t Value) const
{
    // With a range of 0 to 100 the scale is 2.55: value 40 gives level 102, and 150 is held at 100
    // and gives 255.
    const int limited = std::min<int>(stop_value_, std::max(Value, start_value_));
    // The scale is single precision, and so is the product.
    const float level = scale_ * static_cast<float>(limited - start_value_);
    return std::clamp(Round_To<int>(static_cast<double>(level)), 0, 255);
}

void cnt_m2d_Matrix::Paint_Cell(int Draw_Row, int Col, int Mode, int Base_R, int Base_G, int Base_B)
{
    Cell& cell = Cell_At(Draw_Row, Col);
    // The colour is kept so that a resize can refill the cell without working it out again. The
    // mode is left alone; whoever changes a cell's layer sets it.
    cell.Color = Mode_Color(Mode, Level_Of(cell.Value), Base_R, Base_G, Base_B);
    cell.Painted = true;
    Fill_Cell(Draw_Row, Col);
}

void cnt_m2d_Matrix::Paint_Back(int Draw_Row, int Col)
{
    Paint_Cell(Draw_Row, Col, back_mode_, Back_Base.R, Back_Base.G, Back_Base.B);
}

void cnt_m2d_Matrix::Paint_Plain(int Draw_Row, int Col, int Mode)
{
    Paint_Cell(Draw_Row, Col, Mode, Plain_Base.R, Plain_Base.G, Plain_Base.B);
}

void cnt_m2d_Matrix::Fill_Cell(int Draw_Row, int Col)
{
    // The inside of the cell up to its grid lines, as a fill bounded by the
    // black lines would cover it; a direct fill also repaints a black cell and
    // never runs into a neighbour when cells are very small.
    const auto line_x = [this](int i) { return Round_To<int>(i * cell_width_); };
    const auto line_y = [this](int i) { return Round_To<int>(i * cell_height_); };
    // Outer cells reach the image's edge, inner ones stop short of their lines. With 100 pixels
    // and 3 columns the lines fall at 33 and 67, so the columns cover 0 to 32, 34 to 66 and 68 to
    // 99.
    const int left = Col == 0 ? 0 : line_x(Col) + 1;
    const int right = Col == cols_ - 1 ? grid_width_ - 1 : line_x(Col + 1) - 1;
    const int top = Draw_Row == 0 ? 0 : line_y(Draw_Row) + 1;
    const int bottom = Draw_Row == rows_ - 1 ? grid_height_ - 1 : line_y(Draw_Row + 1) - 1;
    // An inner cell one pixel wide has no inside between its lines.
    if (right < left || bottom < top)
        return;
    Pic_Graph->Box(left, top, right, bottom, Vb_Color(Cell_At(Draw_Row, Col).Color), true);
}

// Called once after a batch of cells, not for each one.
void cnt_m2d_Matrix::Finish_Painting() { Pic_Graph->Refresh(); }

void cnt_m2d_Matrix::Draw_Matrix()
{
    if (!Inside(0, 0))
        return;
    for (int draw_row = 0; draw_row < rows_; ++draw_row) {
        for (int col = 0; col < cols_; ++col) {
            // Resetting the modes drops the rectangle and column, so selections have to be made
            // again after this.
            Cell_At(draw_row, col).Mode = back_mode_;
            Paint_Back(draw_row, col);
        }
    }
    Finish_Painting();
}

// Takes effect with the next Draw_Matrix. Until then the cells hold the old mode, while the Select
// methods compare with the new one.
void cnt_m2d_Matrix::Set_Back_Color(int16_t Color) { back_mode_ = Color; }

void cnt_m2d_Matrix::Select_Rect(int16_t Start_Col, int16_t Start_Row, int16_t Stop_Col, int16_t Stop_Row,
                                 int16_t Color)
{
    // An earlier rectangle is not cleared here; Draw_Matrix does that. Select the rectangle before
    // the column, because the modes written below replace the mark of a cell that is in both.
    rect_mode_ = Color;
    const int last_col = std::min<int>(Stop_Col, cols_ - 1);
    for (int row = Start_Row; row <= Stop_Row; ++row) {
        const int draw_row = rows_ - row - 1;
        for (int col = std::max<int>(Start_Col, 0); col <= last_col; ++col) {
            if (!Inside(draw_row, col))
                continue;
            Cell_At(draw_row, col).Mode = Color;
            Paint_Plain(draw_row, col, Color);
        }
    }
    Finish_Painting();
}

void cnt_m2d_Matrix::Select_Col(int16_t Col, int16_t Color)
{
    col_mode_ = Color;
    for (int draw_row = 0; draw_row < rows_; ++draw_row) {
        if (!Inside(draw_row, Col))
            break;
        Cell& cell = Cell_At(draw_row, Col);
        // A cell in both the rectangle and the column gets a combined mode, so the rectangle can
        // be put back when the column moves on.
        cell.Mode = (cell.Mode == rect_mode_ || cell.Mode == Mode_Rect_And_Col) ? int16_t{Mode_Rect_And_Col} : Color;
        Paint_Plain(draw_row, Col, Color);
    }
    // A column outside the grid paints nothing above but still restores the old one here, so
    // passing -1 takes the highlight away.
    if (Col != last_col_) {
        for (int draw_row = 0; draw_row < rows_; ++draw_row) {
            if (!Inside(draw_row, last_col_))
                break;
            Cell& cell = Cell_At(draw_row, last_col_);
            if (cell.Mode == Mode_Rect_And_Col) {
                cell.Mode = rect_mode_;
                Paint_Plain(draw_row, last_col_, rect_mode_);
            } else {
                cell.Mode = back_mode_;
                Paint_Back(draw_row, last_col_);
            }
        }
        last_col_ = Col; // also a column outside the grid
    }
    Finish_Painting();
}

void cnt_m2d_Matrix::Select_Block(int16_t Row, int16_t Col, int16_t Color)
{
    const int draw_row = rows_ - Row - 1;
    if (!Inside(draw_row, Col))
        return;
    // The cell's mode is not changed: it still names the layer beneath, which is what the next
    // move restores.
    Paint_Plain(draw_row, Col, Color);
    const Grid_Point previous = block_cell_;
    // Selecting the same cell again must not restore it, or the block just painted would vanish.
    if ((previous.Draw_Row != draw_row || previous.Col != Col) && Inside(previous.Draw_Row, previous.Col)) {
        const int16_t mode = Cell_At(previous.Draw_Row, previous.Col).Mode;
        // The column lies over the rectangle, so a cell in both goes back to the column's colour.
        if (mode == Mode_Rect_And_Col || mode == col_mode_)
            Paint_Plain(previous.Draw_Row, previous.Col, col_mode_);
        else if (mode == rect_mode_)
            Paint_Plain(previous.Draw_Row, previous.Col, rect_mode_);
        else if (mode == back_mode_)
            Paint_Back(previous.Draw_Row, previous.Col);
    }
    block_cell_ = {draw_row, Col};
    Finish_Painting();
}

void cnt_m2d_Matrix::Select_Cell(int16_t Row, int16_t Col, int16_t Color)
{
    const int draw_row = rows_ - Row - 1;
    if (!Inside(draw_row, Col))
        return;
    // Works like Select_Block but remembers its own cell, so the two marks move independently.
    Paint_Cell(draw_row, Col, Color, Cursor_Base.R, Cursor_Base.G, Cursor_Base.B);
    const Grid_Point previous = marker_cell_;
    if ((previous.Draw_Row != draw_row || previous.Col != Col) && Inside(previous.Draw_Row, previous.Col)) {
        const int16_t mode = Cell_At(previous.Draw_Row, previous.Col).Mode;
        if (mode == rect_mode_)
            Paint_Plain(previous.Draw_Row, previous.Col, rect_mode_);
        else if (mode == back_mode_)
            Paint_Back(previous.Draw_Row, previous.Col);
    }
    marker_cell_ = {draw_row, Col};
    Finish_Painting();
}

void cnt_m2d_Matrix::Layout_Graph()
{
    // A one-pixel black edge left and right.
    Pic_Graph->setGeometry(1, 0, std::max(width() - 2, 0), height());
    // A grid drawn at another size (a hidden control takes its size only when
    // shown) is drawn again to fit, with the colours its cells had.
    const QImage& image = Pic_Graph->Image();
    if (rows_ < 1 || (image.width() == grid_width_ && image.height() == grid_height_))
        return;
    // This wipes the image but not the cells. They are refilled with their last painted colours,
    // highlights included, and those never painted stay as bare ground.
    Draw_Grid();
    for (int draw_row = 0; draw_row < rows_; ++draw_row)
        for (int col = 0; col < cols_; ++col)
            if (Cell_At(draw_row, col).Painted)
                Fill_Cell(draw_row, col);
    Finish_Painting();
}

void cnt_m2d_Matrix::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout_Graph();
}

void cnt_m2d_Matrix::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Costs little when the size is unchanged, as Layout_Graph then leaves the drawing alone.
    Layout_Graph();
}
