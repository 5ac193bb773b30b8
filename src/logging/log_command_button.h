#pragma once
// The log viewer's command buttons: a picture in one of three looks (normal,
// hover, pressed) that takes the focus and tells its window every mouse, focus
// and key event. What each button does is the window's business.
#include <QImage>
#include <QWidget>

enum class Log_Command { Pointer, Zoom_In, Zoom_Out, Load, Save, Draw };
enum class Command_Look { Normal, Hover, Pressed };

// The button's picture in a look, drawn once at 32 x 32 pixels.
const QImage& Log_Command_Picture(Log_Command command, Command_Look look);

class Log_Command_Button : public QWidget {
    Q_OBJECT
public:
    Log_Command_Button(Log_Command command, const QString& tool_tip, QWidget* parent);

    Log_Command Command() const { return command_; }
    Command_Look Look() const { return look_; }
    void Set_Look(Command_Look look);

signals:
    void Mouse_Down();
    void Mouse_Up();
    void Double_Clicked();
    void Focus_Gained();
    void Focus_Lost();
    void Key_Down(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Log_Command command_;
    Command_Look look_ = Command_Look::Normal;
};
