#pragma once
// A desktop of its own for one test: an X server (Xvfb) with a window
// manager (openbox) on it, and the test's own connection to it. Keys go in
// as real X key events (the XTest extension), to whichever window the window
// manager gave the input focus, as a user's keyboard does; what the test
// reads back is what the window manager knows: the windows on the screen,
// their titles, and which one is active.
#include <memory>
#include <string>
#include <vector>

#include "desktop/child_process.h"

using X_Window_Id = unsigned long;

struct X_Window {
    X_Window_Id Id = 0;
    std::string Title;
};

class X_Desktop {
public:
    // `folder` holds the window manager's home and both logs. Check Ready()
    // before use; Failure() says what went wrong.
    X_Desktop(const std::string& folder, int width, int height);
    ~X_Desktop();
    X_Desktop(const X_Desktop&) = delete;
    X_Desktop& operator=(const X_Desktop&) = delete;

    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    // ":<number>", for the DISPLAY of the programs started on it.
    const std::string& Display_Name() const { return display_name_; }

    // --- the keyboard. A key by its X name ("F4", "Up", "Return", "a"),
    // pressed and let go, with Shift or Control held around it.
    void Tap(const std::string& key_name);
    void Tap_With(const std::string& modifier_name, const std::string& key_name);
    // Types printable ASCII text key by key, with Shift where the layout needs it.
    void Type(const std::string& text);

    // The times the program rang the bell (a refused key) since the start.
    int Bells();

    // --- the windows the window manager manages and shows now, in the order
    // it keeps them.
    std::vector<X_Window> Shown_Windows();
    // The window the window manager calls active, and its title ("" without one).
    X_Window Active_Window();
    // The window holding the X input focus (a managed window, or the window
    // manager's frame around one, is named by the managed window).
    X_Window_Id Focus_Window();
    // The window that holds the X input focus itself, and how it is set (for messages).
    std::string Focus_Details();
    // Activates a window as a click on its title bar would.
    void Activate(X_Window_Id window);
    // Whether the part of the window within these margins shows one colour
    // only, as an empty work area does.
    bool Uniform_Inside(X_Window_Id window, int left, int top, int right, int bottom);

private:
    struct Connection;
    std::string failure_;
    int bells_ = 0;
    std::string display_name_;
    std::unique_ptr<Child_Process> server_;
    std::unique_ptr<Child_Process> window_manager_;
    std::unique_ptr<Connection> x_;
};
