#include "controls/user_com_button.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/vb_color.h"

User_com_Button::User_com_Button(QWidget* parent) : Picture_Box(parent)
{
    Set_Scale_Mode(Scale_Unit::Pixels);
    Set_Back_Color(System_Window_Color());
    Set_Font(QStringLiteral("Arial"), 9, true);
    setFocusPolicy(Qt::StrongFocus);
}

void User_com_Button::Set_Alignment(int32_t Align) { alignment_ = Align; }

void User_com_Button::Set_Aspect(int16_t Value) { aspect_ = Value; }

void User_com_Button::Set_Button_Status(bool State)
{
    Button_Status = State;
    if (State)
        Draw_Pressed();
    else
        Draw_Normal();
}

void User_com_Button::Enable_Highlight() { highlight_ = true; }

void User_com_Button::Disable_Highlight() { highlight_ = false; }

void User_com_Button::Click() { Release(); }

void User_com_Button::Set_ForeColor(uint32_t Value)
{
    fore_ = Vb_Color(Value);
    Draw_Normal();
}

void User_com_Button::Set_BackColor(uint32_t Value)
{
    back_ = Vb_Color(Value);
    Draw_Normal();
}

void User_com_Button::Set_Press_BackColor(uint32_t Value) { press_back_ = Vb_Color(Value); }

void User_com_Button::Set_Press_ForeColor(uint32_t Value) { press_fore_ = Vb_Color(Value); }

void User_com_Button::Set_Text(const QString& Value)
{
    caption_ = Value;
    Draw_Normal();
}

void User_com_Button::Set_Button_Sticky() { sticky_ = true; }

void User_com_Button::Set_Button_Normal() { sticky_ = false; }

void User_com_Button::Set_Focus()
{
    Draw_Focused();
    setFocus(Qt::OtherFocusReason);
}

void User_com_Button::Draw_Normal() { Draw_Look(back_, fore_, Look::Normal); }

void User_com_Button::Draw_Pressed() { Draw_Look(press_back_, press_fore_, Look::Pressed); }

void User_com_Button::Draw_Focused()
{
    Draw_Look(System_Highlight_Color(), System_Highlight_Text_Color(), Look::Focused);
}

void User_com_Button::Draw_Look(const QColor& back, const QColor& fore, Look look)
{
    look_ = look;
    Set_Back_Color(back); // clears the surface
    Set_Fore_Color(fore);
    const double x = alignment_ == 0 ? 5.0 : (Scale_Width() - Text_Width(caption_)) / 2;
    Set_Current_X(x);
    Set_Current_Y((Scale_Height() - Text_Height(caption_)) / 2);
    Print(caption_, false);
}

void User_com_Button::Release()
{
    if (sticky_) {
        if (Button_Status) {
            Draw_Normal();
            Button_Status = false;
        } else {
            Draw_Pressed();
            Button_Status = true;
        }
    } else if (highlight_) {
        Draw_Focused();
    } else {
        Draw_Normal();
    }
    emit ButtonClick();
}

void User_com_Button::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Enter whose press went elsewhere (the box it closed) repeats
        // here: only a first press makes the release a click.
        if (!event->isAutoRepeat())
            enter_down_ = true;
        Draw_Pressed();
        break;
    case Qt::Key_Left:
        Draw_Normal();
        emit ExitLeft();
        break;
    case Qt::Key_Up:
        Draw_Normal();
        emit ExitUp();
        break;
    case Qt::Key_Right:
        Draw_Normal();
        emit ExitRight();
        break;
    case Qt::Key_Down:
        Draw_Normal();
        emit ExitDown();
        break;
    default: event->ignore(); return; // the host's key handling sees it
    }
    event->accept();
}

void User_com_Button::keyReleaseEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) // held Enter stays pressed until it is let go
        return;
    if (!enter_down_)
        return; // pressed elsewhere: not a click of this button
    enter_down_ = false;
    Release();
}

void User_com_Button::mousePressEvent(QMouseEvent* event)
{
    Draw_Pressed();
    Picture_Box::mousePressEvent(event);
    event->accept();
}

void User_com_Button::mouseReleaseEvent(QMouseEvent* event)
{
    Picture_Box::mouseReleaseEvent(event);
    event->accept();
    Release(); // wherever the pointer is now
}

void User_com_Button::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: pressed again, so it gives a second release.
    Draw_Pressed();
    event->accept();
}

void User_com_Button::focusOutEvent(QFocusEvent* event)
{
    Picture_Box::focusOutEvent(event);
    if (enter_down_) {
        // Enter held as the focus left: its release will come elsewhere, so
        // the press is given up and the look shows the state again.
        enter_down_ = false;
        if (sticky_ && Button_Status)
            Draw_Pressed();
        else
            Draw_Normal();
    }
    if (highlight_)
        Draw_Normal();
}

void User_com_Button::resizeEvent(QResizeEvent* event)
{
    Picture_Box::resizeEvent(event);
    // The host sizes its buttons after giving them their texts: the look is
    // painted again for the new size.
    switch (look_) {
    case Look::Normal: Draw_Normal(); break;
    case Look::Pressed: Draw_Pressed(); break;
    case Look::Focused: Draw_Focused(); break;
    case Look::None: break;
    }
}
