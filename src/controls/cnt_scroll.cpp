/*
 * Works a horizontal scroll bar from two arrow boxes and a thumb that slides in a track. value_,
 * max_ and step_ hold the state; Draw_Cursor derives the thumb's place from them, and Thumb_Up
 * goes the other way, from place to value. Call Set_Step before Set_Max, because Set_Max fits the
 * step to the maximum and draws the thumb; the parts stay hidden while either number is 0.
 * Presses, timer ticks and drags share the held and dragging flags, which Give_Up_Mouse clears
 * when the bar is disabled or hidden. Change reports user actions; Set_Value alone does not emit
 * it.
 */
#include "controls/cnt_scroll.h"

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"
#include "platform/vb_timer.h"

namespace {

constexpr uint32_t Thumb_Color = 0x808080;
constexpr uint32_t Dragged_Thumb_Color = 0xFFFFFF;
constexpr uint32_t Track_Color = 0xC0C0C0;
const QColor Arrow_Ground(129, 129, 129);
constexpr int First_Repeat_Ms = 500;
constexpr int Next_Repeat_Ms = 50;
constexpr int Min_Thumb_Width = 20;

// A 20 x 10 arrow picture: a triangle pointing left (or right) on a ground.
QImage Arrow_Picture(bool pointing_left, const QColor& ground, const QColor& triangle)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(triangle);
    const QPolygon left_pointing({QPoint(6, 5), QPoint(13, 1), QPoint(13, 9)});
    const QPolygon right_pointing({QPoint(13, 5), QPoint(6, 1), QPoint(6, 9)});
    painter.drawPolygon(pointing_left ? left_pointing : right_pointing);
    return picture;
}

} // namespace

cnt_Scroll::cnt_Scroll(QWidget* parent) : QWidget(parent)
{
    left_picture_ = Arrow_Picture(true, Arrow_Ground, Qt::black);
    right_picture_ = Arrow_Picture(false, Arrow_Ground, Qt::black);
    left_press_picture_ = Arrow_Picture(true, Qt::white, Arrow_Ground);
    right_press_picture_ = Arrow_Picture(false, Qt::white, Arrow_Ground);

    pic_Left = new Picture_Box(this);
    pic_Right = new Picture_Box(this);
    for (Picture_Box* arrow : {pic_Left, pic_Right}) {
        arrow->Set_Border(false);
        arrow->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
        arrow->Set_Back_Color(Arrow_Ground);
    }
    pic_Scroll = new Picture_Box(this);
    pic_Scroll->Set_Border(true);
    pic_Scroll->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    pic_Scroll->Set_Back_Color(Vb_Color(Track_Color));
    // As a child of the track the thumb is hidden and disabled together with it, so Disable and
    // Apply_Visibility need not name it.
    lbl_Cursor = new Picture_Box(pic_Scroll);
    lbl_Cursor->Set_Border(false);
    lbl_Cursor->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    lbl_Cursor->Set_Back_Color(Vb_Color(Thumb_Color));

    tmr_Scroll = new Vb_Timer(this);
    tmr_Scroll->Set_Interval(First_Repeat_Ms);

    connect(pic_Left, &Picture_Box::Mouse_Down, this, [this] { Press_Arrow(-1); });
    connect(pic_Left, &Picture_Box::Mouse_Up, this, [this] { Release_Arrow(-1); });
    connect(pic_Right, &Picture_Box::Mouse_Down, this, [this] { Press_Arrow(1); });
    connect(pic_Right, &Picture_Box::Mouse_Up, this, [this] { Release_Arrow(1); });
    connect(tmr_Scroll, &Vb_Timer::Timer, this, &cnt_Scroll::Repeat_Tick);
    connect(lbl_Cursor, &Picture_Box::Mouse_Down, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, double x, double) { Thumb_Down(x); });
    connect(lbl_Cursor, &Picture_Box::Mouse_Move, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double) { Thumb_Move(x); });
    connect(lbl_Cursor, &Picture_Box::Mouse_Up, this, [this] { Thumb_Up(); });

    // Its own face colour, not the host's, where the parts leave a margin.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, System_Button_Face_Color());
    setPalette(palette);
    setAutoFillBackground(true);
    Lay_Out();
    Place_Thumb(thumb_left_, thumb_width_);
}

void cnt_Scroll::Disable()
{
    // Comes first, since a disabled part gets no mouse release and the repeat timer would
    // otherwise run on.
    Give_Up_Mouse();
    for (QWidget* part : {static_cast<QWidget*>(pic_Left), static_cast<QWidget*>(pic_Right),
                          static_cast<QWidget*>(pic_Scroll)})
        part->setEnabled(false);
}

void cnt_Scroll::Enable()
{
    for (QWidget* part : {static_cast<QWidget*>(pic_Left), static_cast<QWidget*>(pic_Right),
                          static_cast<QWidget*>(pic_Scroll)})
        part->setEnabled(true);
}

void cnt_Scroll::Set_Max(int32_t Max_Value)
{
    max_ = Max_Value;
    if (step_ == 0 || max_ == 0) {
        Apply_Visibility();
        return;
    }
    float step = step_;
    if (step > static_cast<float>(max_))
        step = static_cast<float>(max_);
    // The maximum becomes a whole number of steps.
    const double steps = Round_Half_Even(static_cast<double>(max_) / static_cast<double>(step));
    // Maximum 100 with step 30 gives 3.33, so 3 steps, and the step becomes 33.33.
    if (steps != 0 && std::isfinite(steps))
        step = static_cast<float>(static_cast<double>(max_) / steps);
    Set_Step(step);
    Draw_Cursor();
}

// Rounded for the caller; the bar itself goes on with the fraction, so a step of 33.33 reads as
// 33.
int32_t cnt_Scroll::Get_Step() const { return Round_To<int32_t>(step_); }

void cnt_Scroll::Set_Step(float Val)
{
    step_ = Val;
    Apply_Visibility();
}

void cnt_Scroll::Set_Value(float Val_Value)
{
    // NaN fails both comparisons and would slip past the two limits, so it needs its own test.
    if (std::isnan(Val_Value) || Val_Value < 0)
        Val_Value = 0;
    if (Val_Value > static_cast<float>(max_))
        Val_Value = static_cast<float>(max_);
    value_ = Val_Value;
    // Draw_Cursor divides by step_ and max_, so it may run only when neither is 0.
    if (step_ != 0 && max_ != 0)
        Draw_Cursor();
}

int32_t cnt_Scroll::Get_Value() const { return Round_To<int32_t>(value_); }

void cnt_Scroll::Set_Cursor_Color(uint32_t Color) { lbl_Cursor->Set_Back_Color(Vb_Color(Color)); }

void cnt_Scroll::Set_Track_Color(uint32_t Color) { pic_Scroll->Set_Back_Color(Vb_Color(Color)); }

void cnt_Scroll::Set_Border_Style(bool Style)
{
    pic_Scroll->Set_Border(!Style);
    Place_Thumb(thumb_left_, thumb_width_); // the inner area moved with the border
}

void cnt_Scroll::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Lay_Out();
}

void cnt_Scroll::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Lay_Out();
}

void cnt_Scroll::Lay_Out()
{
    const int w = width();
    const int h = std::max(height() - 2, 0);
    // One pixel stays free around and between the parts: at width 200 the left arrow takes x 1 to
    // 20, the track 22 to 177 and the right arrow 179 to 198.
    pic_Left->setGeometry(1, 1, 20, h);
    pic_Scroll->setGeometry(22, 1, std::max(w - 44, 0), h);
    pic_Right->setGeometry(w - 21, 1, 20, h);
    // The pictures are stretched to their boxes, so a new size needs them painted again, in the
    // pressed look while an arrow is held.
    Paint_Arrow(pic_Left, left_held_ ? left_press_picture_ : left_picture_);
    Paint_Arrow(pic_Right, right_held_ ? right_press_picture_ : right_picture_);
}

void cnt_Scroll::Paint_Arrow(Picture_Box* arrow, const QImage& picture)
{
    arrow->Paint_Picture(picture, 0, 0, arrow->Scale_Width(), arrow->Scale_Height());
}

void cnt_Scroll::Apply_Visibility()
{
    const bool shown = step_ != 0 && max_ != 0;
    if (!shown)
        Give_Up_Mouse(); // a hidden part would never see its release
    pic_Scroll->setVisible(shown);
    pic_Left->setVisible(shown);
    pic_Right->setVisible(shown);
    setAutoFillBackground(shown);
    update();
}

int cnt_Scroll::Track_Width() const { return pic_Scroll->contentsRect().width(); }

// The thumb takes one part in max / step + 1. With an inner track width of 202, maximum 100 and
// step 25 that is 200 / 5 = 40 pixels; value 50 then puts its left edge at 160 / 100 x 50 + 1 =
// 81.
void cnt_Scroll::Draw_Cursor()
{
    const double inner = Track_Width() - 2;
    const double width = inner / (static_cast<double>(max_) / static_cast<double>(step_) + 1);
    int thumb = Round_To<int>(width);
    // Never narrower than 20, never wider than the track (a negative step could ask that).
    thumb = std::max(std::min(thumb, Track_Width()), Min_Thumb_Width);
    const double left = (inner - thumb) / static_cast<double>(max_) * static_cast<double>(value_) + 1;
    Place_Thumb(Round_To<int>(left), thumb);
    pic_Scroll->update();
}

void cnt_Scroll::Place_Thumb(int left, int width)
{
    thumb_left_ = left;
    thumb_width_ = width;
    const QRect inner = pic_Scroll->contentsRect();
    const int height = std::max(inner.height() - 2, 0);
    lbl_Cursor->setGeometry(inner.x() + left, inner.y() + 1, width, height);
}

void cnt_Scroll::Press_Arrow(int direction)
{
    if (direction < 0) {
        Paint_Arrow(pic_Left, left_press_picture_);
        left_held_ = true;
    } else {
        Paint_Arrow(pic_Right, right_press_picture_);
        right_held_ = true;
    }
    // The press itself moves nothing: a short click makes its one step on release, and a longer
    // hold steps at every tick and once more on release.
    tmr_Scroll->Set_Enabled(true);
}

void cnt_Scroll::Release_Arrow(int direction)
{
    bool& held = direction < 0 ? left_held_ : right_held_;
    if (!held)
        return; // its press was given up (the bar was disabled or hidden meanwhile)
    Paint_Arrow(direction < 0 ? pic_Left : pic_Right, direction < 0 ? left_picture_ : right_picture_);
    Set_Value(value_ + static_cast<float>(direction) * step_);
    held = false;
    tmr_Scroll->Set_Enabled(false);
    tmr_Scroll->Set_Interval(First_Repeat_Ms);
    emit Change();
}

void cnt_Scroll::Repeat_Tick()
{
    if (left_held_)
        Set_Value(value_ - step_);
    if (right_held_)
        Set_Value(value_ + step_);
    // Set before Change goes out: a handler that disables the bar resets the interval to 500 ms,
    // and setting it afterwards would overwrite that.
    tmr_Scroll->Set_Interval(Next_Repeat_Ms);
    emit Change();
}

void cnt_Scroll::Thumb_Down(double x)
{
    grab_offset_ = Round_To<int>(x);
    dragging_ = true;
    lbl_Cursor->Set_Back_Color(Vb_Color(Dragged_Thumb_Color));
}

void cnt_Scroll::Thumb_Move(double x)
{
    if (!dragging_)
        return;
    const int track = Track_Width();
    // x counts from the thumb's own left edge: a thumb at 81 gripped at 10, with the mouse now at
    // 24, goes to 95, and the mouse is at 10 on it again.
    int left = Round_To<int>(thumb_left_ + x - grab_offset_);
    if (left + thumb_width_ > track - 1)
        left = track - 1 - thumb_width_;
    // The left limit is applied last, so it wins when the track is too narrow for the thumb.
    if (left < 1)
        left = 1;
    Place_Thumb(left, thumb_width_);
}

// Snaps the dropped thumb to a whole step. With track 202, thumb 40, maximum 100 and step 25 the
// travel is 160. A thumb left at 95 gives 94 x 100 / 160 = 58.75, so 59; that is 2.36 steps, so 2.
// The value becomes 50 and the thumb settles at 81.
void cnt_Scroll::Thumb_Up()
{
    if (!dragging_)
        return;
    const float travel = static_cast<float>(Track_Width() - 2 - thumb_width_);
    // With no travel, or no steps to snap to, the value stays where it was.
    if (travel > 0 && step_ != 0 && max_ != 0) {
        const double columns =
            Round_Half_Even(Round_Half_Even(thumb_left_ - 1) * static_cast<double>(max_) / static_cast<double>(travel));
        // Step 35, set after a maximum of 100, shows why a limit follows: 100 / 35 rounds to 3
        // steps, which is 105 and is cut to 100.
        float snapped = static_cast<float>(static_cast<double>(step_) *
                                           Round_Half_Even(columns / static_cast<double>(step_)));
        // A step that does not divide the maximum could snap past it.
        snapped = std::clamp(snapped, std::min(0.0F, static_cast<float>(max_)), std::max(0.0F, static_cast<float>(max_)));
        value_ = snapped;
        Place_Thumb(1 + Round_To<int>(static_cast<double>(value_) * travel / static_cast<double>(max_)), thumb_width_);
    }
    lbl_Cursor->Set_Back_Color(Vb_Color(Thumb_Color));
    dragging_ = false;
    emit Change();
}

// Drops a press or drag without finishing it: value_ stays as it is and no Change goes out. The
// cleared flags make a late Release_Arrow or Thumb_Up return at once.
void cnt_Scroll::Give_Up_Mouse()
{
    if (left_held_ || right_held_) {
        left_held_ = right_held_ = false;
        Paint_Arrow(pic_Left, left_picture_);
        Paint_Arrow(pic_Right, right_picture_);
    }
    tmr_Scroll->Set_Enabled(false);
    tmr_Scroll->Set_Interval(First_Repeat_Ms);
    if (dragging_) {
        dragging_ = false;
        lbl_Cursor->Set_Back_Color(Vb_Color(Thumb_Color));
    }
}
