#pragma once
// The bar column view: one column of a map as a row of vertical bars, one per
// map row, with a scale image and two axis labels at the left. The bars always
// span raw 0..255; the labels only name the axis ends in the host's units. Each
// bar is its strip painted over the full height, with a cover in the window
// colour hiding the part above the bar's level. No events, keys or mouse.
#include <cstdint>
#include <vector>
#include <QImage>
#include <QWidget>

class QLabel;
class Picture_Box;

class cnt_m2d_Slice : public QWidget {
    Q_OBJECT
public:
    static constexpr int Units_Width = 23;  // the scale image at the left
    static constexpr int Base_Line_Gap = 12; // strip always shown below the base line
    static constexpr int Max_Bars = 2048;

    explicit cnt_m2d_Slice(QWidget* parent = nullptr);

    // A new table of bar values (all 0) and the bars laid out fully covered;
    // a count outside 1..Max_Bars is refused.
    void Set_Bars(int16_t Bars);
    void Draw_Bars();
    // Bar numbers outside the bars are refused.
    void Draw_Bar(int16_t Bar_No);
    // The top label shows Max_Val rounded; the bars keep spanning 0..255.
    void Set_Max_Value(double Max_Val);
    // The bottom label shows Min_Val rounded down, or "..." with the number
    // in the tooltip when it does not fit.
    void Set_Min_Value(double Min_Val);
    // Stored only; nothing is redrawn.
    void Set_Bar_Value(int16_t Bar_No, int16_t Value);
    void Select_Bar(int16_t Bar_No);

    Picture_Box* Graph() const { return Pic_Graph; }
    Picture_Box* Units() const { return pic_Left_Units; }
    QLabel* Top_Label() const { return lbl_Unit_1; }
    QLabel* Bottom_Label() const { return lbl_Unit_2; }
    int Bar_Count() const { return bar_count_; }
    int Bar_Width() const { return bar_width_; }
    int Base_Line_Y() const;

    // The two strips: 25 x 10 pixels, shaded across.
    static QImage Normal_Strip();
    static QImage Selected_Strip();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Layout_Controls();
    void Layout_Bars();
    void Paint_Units();
    void Paint_Strip(const QImage& strip, int Bar_No);
    int Cover_Height() const;

    Picture_Box* pic_Left_Units = nullptr;
    QLabel* lbl_Unit_1 = nullptr;
    QLabel* lbl_Unit_2 = nullptr;
    Picture_Box* Pic_Graph = nullptr;
    int y0_line_ = -1; // overlay index of the base line Y_0
    std::vector<int> covers_; // overlay index of each cover Bar(i)
    QImage units_picture_;
    QImage norm_strip_;
    QImage sel_strip_;

    int bar_count_ = 0;
    std::vector<int16_t> values_{0}; // 0..bar count: one spare at the end
    int bar_width_ = 0;
    QSize bars_laid_out_for_; // the graph's inner size at the last bar layout
    double full_scale_ = 0.0;
    int selected_bar_ = 0;
    bool selection_valid_ = false;
};
