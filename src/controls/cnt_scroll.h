#pragma once
// The program's horizontal scroll bar, drawn by itself: a left arrow, a track
// with a draggable thumb, a right arrow. The value runs from 0 to Max in
// steps; the arrows step it (repeating while held) and dragging the thumb sets
// it; each such change raises Change and the host reads Get_Value.
#include <cstdint>
#include <QImage>
#include <QWidget>

class Picture_Box;
class Vb_Timer;

class cnt_Scroll : public QWidget {
    Q_OBJECT
public:
    explicit cnt_Scroll(QWidget* parent = nullptr);

    // Both arrows and the track (so the thumb too); a disabled bar takes no
    // mouse input and gives up an arrow held or a drag under way.
    void Disable();
    void Enable();
    // Fits the step to the new maximum so the maximum is a whole number of steps.
    void Set_Max(int32_t Max_Value);
    int32_t Get_Step() const;
    // Sets the visibility; the thumb keeps its size and place.
    void Set_Step(float Val);
    // Clamped to 0..Max; raises no Change.
    void Set_Value(float Val_Value);
    int32_t Get_Value() const;
    void Set_Cursor_Color(uint32_t Color); // packed &HBBGGRR
    void Set_Track_Color(uint32_t Color);
    // true: a flat track; false: a sunken one (the default).
    void Set_Border_Style(bool Style);

    int32_t Max() const { return max_; }
    float Step() const { return step_; }
    float Value() const { return value_; }
    // The thumb's left edge inside the track, in pixels.
    int Thumb_Left() const { return thumb_left_; }

    Picture_Box* Left_Arrow() const { return pic_Left; }
    Picture_Box* Right_Arrow() const { return pic_Right; }
    Picture_Box* Track() const { return pic_Scroll; }
    Picture_Box* Thumb() const { return lbl_Cursor; }
    Vb_Timer* Repeat_Timer() const { return tmr_Scroll; }

signals:
    void Change();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Lay_Out();
    void Apply_Visibility();
    void Draw_Cursor();
    void Place_Thumb(int left, int width);
    int Track_Width() const;
    void Paint_Arrow(Picture_Box* arrow, const QImage& picture);

    void Press_Arrow(int direction);
    void Release_Arrow(int direction);
    void Repeat_Tick();
    void Thumb_Down(double x);
    void Thumb_Move(double x);
    void Thumb_Up();
    void Give_Up_Mouse();

    Picture_Box* pic_Left = nullptr;
    Picture_Box* pic_Right = nullptr;
    Picture_Box* pic_Scroll = nullptr;
    Picture_Box* lbl_Cursor = nullptr;
    Vb_Timer* tmr_Scroll = nullptr;
    QImage left_picture_;
    QImage right_picture_;
    QImage left_press_picture_;
    QImage right_press_picture_;

    int32_t max_ = 0;
    float step_ = 0;
    float value_ = 0;
    bool left_held_ = false;
    bool right_held_ = false;
    bool dragging_ = false;
    int grab_offset_ = 0;
    int thumb_left_ = 1;
    int thumb_width_ = 20;
};
