#pragma once
// The program's plain progress bar: a bordered box with a bar growing from
// the left edge in proportion to Value / Max. No text, no events.
#include <cstdint>
#include <QColor>
#include <QWidget>

class QLabel;
class Picture_Box;

class cnt_Pro : public QWidget {
    Q_OBJECT
public:
    explicit cnt_Pro(QWidget* parent = nullptr);

    // The full scale; a drawing finds 0 here and stores 1 first.
    int32_t Max = 0;
    // Within 0 to Max when set through Set_Value.
    int32_t Value = 0;

    // Nothing is redrawn until the next Set_Value.
    void Set_Max(int32_t Max_Value);
    // Clamps the caller's number to 0..Max (writing it back), keeps it and draws.
    void Set_Value(int32_t& Val_Value);
    void Set_Color(uint32_t Color); // packed &HBBGGRR
    void Set_Color(const QColor& Color);

    Picture_Box* Box() const { return pic_Pro; }
    QLabel* Bar() const { return lbl_Pro; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Draw_Progress();
    void Lay_Out_Box();

    Picture_Box* pic_Pro = nullptr;
    QLabel* lbl_Pro = nullptr;
};
