#pragma once
// The program's self-painted command button: a filled rectangle with one line
// of text in a normal, pressed or focused look. A push button, or in sticky
// mode a toggle whose state the host reads from Button_Status. Enter and the
// mouse press and release it; the release raises ButtonClick. The arrow keys
// raise exit events so the host can move the focus on.
#include <cstdint>
#include <QColor>
#include <QString>

#include "platform/picture_box.h"

class User_com_Button : public Picture_Box {
    Q_OBJECT
public:
    explicit User_com_Button(QWidget* parent = nullptr);

    // The toggle state of a sticky button (true = pressed).
    bool Button_Status = false;

    void Set_Alignment(int32_t Align); // 0: text at the left, else centred
    void Set_Aspect(int16_t Value);    // kept, read nowhere
    void Set_Button_Status(bool State);
    void Enable_Highlight();
    void Disable_Highlight();
    // Acts as the release of Enter: toggles a sticky button and raises ButtonClick.
    void Click();
    void Set_ForeColor(uint32_t Value);
    void Set_BackColor(uint32_t Value);
    void Set_Press_BackColor(uint32_t Value);
    void Set_Press_ForeColor(uint32_t Value);
    void Set_Text(const QString& Value);
    void Set_Button_Sticky();
    void Set_Button_Normal();
    void Set_Focus();

    QString Text() const { return caption_; }
    int16_t Aspect() const { return aspect_; }
    bool Sticky() const { return sticky_; }

signals:
    void ExitLeft();
    void ExitRight();
    void ExitUp();
    void ExitDown();
    void ButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Look { None, Normal, Pressed, Focused };
    void Draw_Normal();
    void Draw_Pressed();
    void Draw_Focused();
    void Draw_Look(const QColor& back, const QColor& fore, Look look);
    void Release();

    int32_t alignment_ = 0;
    QColor fore_ = Qt::black;
    QColor back_ = Qt::black;
    QColor press_fore_ = Qt::black;
    QColor press_back_ = Qt::black;
    bool sticky_ = false;
    int16_t aspect_ = 0;
    QString caption_;
    bool highlight_ = false;
    Look look_ = Look::None;
    // Enter went down on this button and has not come up: only its release
    // clicks. A release whose press went elsewhere (the Enter that closed a
    // message box over the screen) must not toggle anything.
    bool enter_down_ = false;
};
