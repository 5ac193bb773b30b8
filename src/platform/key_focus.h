#pragma once
// Where the keyboard goes. The program's windows are a main window with a
// work area of child windows, and owned windows over it (dialogs, transfer
// and progress windows). When one of them, or a message or file box, goes
// away, the keys go to the window now on top; a window that is opened comes
// to the front and takes them. Without this the window system hands the keys
// to the main window, whose polled letters then act on typed text.
class QWidget;

namespace Key_Focus {

// Starts noting the order in which the program's windows are activated;
// later calls do nothing.
void Install();

// The window on top, leaving `leaving` out: the owned window activated last
// that is still shown, else the main window (the widget given by
// Set_Main_Window), or nothing without one.
QWidget* Window_On_Top(const QWidget* leaving = nullptr);

// Brings the window (an owned window, the main window, or a window inside
// the main window's work area) to the front and puts the keyboard into it:
// into the widget that had it there last, when it still can, else into the
// first that takes the keyboard. The main window gives the keys on to its
// work area's active child, or the top one when none is active.
void Give_Keys_To(QWidget* window);
void Give_Keys_To_Top(const QWidget* leaving = nullptr);

// Whether the keyboard is inside `window` (or nowhere at all).
bool Keys_In_Or_Nowhere(const QWidget* window);
// Whether the keyboard is in the window that `widget` belongs to (its child
// window of the work area, or its own window): a window that moves the
// keyboard between its own widgets must not take it from another.
bool Keys_In_Window_Of(const QWidget* widget);

void Set_Main_Window(QWidget* main_window);

// Notes where the keyboard is now and gives it back there when destroyed:
// to the same widget if its window is still shown, else to the window on
// top. Around anything that may take the keyboard away for a while (a box,
// a file dialog, a window shown again with other flags).
class Keys_Kept {
public:
    Keys_Kept();
    ~Keys_Kept();
    Keys_Kept(const Keys_Kept&) = delete;
    Keys_Kept& operator=(const Keys_Kept&) = delete;

private:
    struct Saved;
    Saved* saved_;
};

} // namespace Key_Focus
