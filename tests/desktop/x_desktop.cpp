/*
 * Runs a private X server and window manager as child processes and drives them over one Xlib
 * connection. The constructor starts server, connection and window manager in that order, because
 * each step needs the one before it; the first failure is recorded and ends the setup. Keys then
 * go in through the XTest extension, while windows, titles and focus are read back from root
 * window properties and the window tree. The other methods work through the open connection, so
 * they need a setup that succeeded.
 */
#include "desktop/x_desktop.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <poll.h>
#include <unistd.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/wait_bound.h"

namespace {

// Windows come and go while the test looks at them: a request about one
// that has just gone fails, and that is no error of the test's.
int Ignore_X_Error(Display*, XErrorEvent*) { return 0; }

// The display number Xvfb writes on the pipe once it takes connections.
std::string Read_Display_Number(int fd, int timeout_ms)
{
    std::string text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Wait_Bound(timeout_ms));
    while (text.find('\n') == std::string::npos) {
        // The time left is worked out anew each turn, so a line that arrives in pieces cannot
        // stretch the wait beyond the one deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd p{fd, POLLIN, 0};
        // A timeout and an interrupted poll both go back to the check above, which ends the wait.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A result of 0 is end of file: the write end was closed before a whole line came.
        if (got <= 0)
            return {};
        text.append(buffer, static_cast<size_t>(got));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

struct X_Desktop::Connection {
    Display* X = nullptr;
    // The server assigns this number at run time; Bells() needs it to tell XKB events from others.
    int Xkb_Event_Base = 0;
    ~Connection()
    {
        if (X)
            XCloseDisplay(X);
    }

    // False creates an atom nobody has named yet, so a property can be asked for before the window
    // manager has set it.
    Atom Named(const char* name) const { return XInternAtom(X, name, False); }

    // Empty when the property is missing, is no window list, or the window has gone. The length
    // 4096 counts 32-bit units, so it is also the most windows read.
    std::vector<X_Window_Id> Window_List(Window window, const char* property) const
    {
        std::vector<X_Window_Id> result;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(X, window, Named(property), 0, 4096, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success && data) {
            // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so the data
            // must not be walked as 32-bit integers.
            if (format == 32)
                for (unsigned long i = 0; i < count; ++i)
                    result.push_back(reinterpret_cast<unsigned long*>(data)[i]);
            XFree(data);
        }
        return result;
    }

    // Takes the UTF-8 title first and falls back on the older WM_NAME only when that property is
    // absent; a UTF-8 title that is set but empty stays empty. A window that has gone gives "".
    std::string Title(Window window) const
    {
        std::string title;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(X, window, Named("_NET_WM_NAME"), 0, 1024, False, Named("UTF8_STRING"), &type,
                               &format, &count, &after, &data) == Success && data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
            return title;
        }
        char* name = nullptr;
        if (XFetchName(X, window, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    // IsViewable asks that the window and its ancestors are all mapped, so a minimized window
    // reads false, and so does one that has gone.
    bool Viewable(Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(X, window, &attributes) && attributes.map_state == IsViewable;
    }

    KeyCode Code(KeySym symbol) const { return XKeysymToKeycode(X, symbol); }

    // The window system takes a press that comes in the same millisecond as
    // the release before it for the key's auto-repeat, which screens ignore:
    // as a user's fingers, each press comes a little after the last release.
    void Key(KeyCode code, bool down)
    {
        if (down)
            std::this_thread::sleep_until(last_release + std::chrono::milliseconds(3));
        // The last argument is a delay in milliseconds, not a time: CurrentTime is 0, so the event
        // goes out at once.
        XTestFakeKeyEvent(X, code, down ? True : False, CurrentTime);
        // Waits until the server has handled the event, so that last_release is not stamped while
        // the release is still in Xlib's buffer.
        XSync(X, False);
        if (!down)
            last_release = std::chrono::steady_clock::now();
    }
    std::chrono::steady_clock::time_point last_release;
};

X_Desktop::X_Desktop(const std::string& folder, int width, int height) : x_(std::make_unique<Connection>())
{
    // The handler holds for the whole process, and Xlib's default one ends the program on the
    // first failed request.
    XSetErrorHandler(Ignore_X_Error);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        failure_ = "no pipe for the X server's display number";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free display number itself, so tests running side by side
    // do not clash over one.
    server_ = std::make_unique<Child_Process>(
        "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen,
                                                  "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, folder + "/xvfb.log", pipe_fds[1]);
    // While the test holds a write end, the read end never sees end of file, and a server that
    // dies early would cost the whole wait.
    close(pipe_fds[1]);
    const std::string number = Read_Display_Number(pipe_fds[0], 20000);
    close(pipe_fds[0]);
    if (!server_->Started() || number.empty()) {
        failure_ = "the X server (Xvfb) did not start: see " + folder + "/xvfb.log";
        return;
    }
    display_name_ = ":" + number;
    x_->X = XOpenDisplay(display_name_.c_str());
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!x_->X || !XTestQueryExtension(x_->X, &event_base, &error_base, &major, &minor)) {
        failure_ = "no connection to the X server " + display_name_ + " with the XTest extension";
        return;
    }
    // The versions go in as those the test was built with and come back as the server's.
    int opcode = 0, xkb_major = XkbMajorVersion, xkb_minor = XkbMinorVersion;
    if (!XkbQueryExtension(x_->X, &opcode, &x_->Xkb_Event_Base, &error_base, &xkb_major, &xkb_minor)
        || !XkbSelectEvents(x_->X, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        failure_ = "the X server " + display_name_ + " tells no bell (no XKB extension)";
        return;
    }
    // The home and XDG folders lie in the test's own folder, so the user's openbox settings do not
    // change how windows behave here.
    window_manager_ = std::make_unique<Child_Process>(
        "/usr/bin/openbox", std::vector<std::string>{"--sm-disable"},
        std::map<std::string, std::string>{{"DISPLAY", display_name_},
                                           {"HOME", folder},
                                           {"XDG_CONFIG_HOME", folder + "/wm-config"},
                                           {"XDG_CACHE_HOME", folder + "/wm-cache"}},
        folder + "/openbox.log");
    // The window manager is up once it has named itself on the root window.
    const Window root = DefaultRootWindow(x_->X);
    if (!window_manager_->Started()
        || !Wait_Until([&] { return !x_->Window_List(root, "_NET_SUPPORTING_WM_CHECK").empty(); }, 20000)) {
        failure_ = "the window manager (openbox) did not start: see " + folder + "/openbox.log";
        return;
    }
}

X_Desktop::~X_Desktop()
{
    // Clients go before their server: Xlib ends the whole process when a connection in use loses
    // its server.
    x_.reset();
    window_manager_.reset();
    server_.reset();
}

// A name without a key on the layout is ignored. No Shift is added: "A" presses the same key as
// "a" and gives "a".
void X_Desktop::Tap(const std::string& key_name)
{
    const KeyCode code = x_->Code(XStringToKeysym(key_name.c_str()));
    if (code == 0)
        return;
    x_->Key(code, true);
    x_->Key(code, false);
}

// The modifier needs the name of a real key, "Control_L" rather than "Control". It stays down
// until Tap has let the other key go.
void X_Desktop::Tap_With(const std::string& modifier_name, const std::string& key_name)
{
    const KeyCode modifier = x_->Code(XStringToKeysym(modifier_name.c_str()));
    x_->Key(modifier, true);
    Tap(key_name);
    x_->Key(modifier, false);
}

void X_Desktop::Type(const std::string& text)
{
    const KeyCode shift = x_->Code(XK_Shift_L);
    for (const char c : text) {
        // Printable ASCII has keysyms of the same value.
        const KeySym symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = x_->Code(symbol);
        // A character without a key is left out silently, such as a line feed, since Return has a
        // keysym of its own.
        if (code == 0)
            continue;
        // Compares with the key's unshifted symbol: for 'A' the key gives 'a', so Shift is held;
        // for 'a' they match.
        const bool shifted = XkbKeycodeToKeysym(x_->X, code, 0, 0) != symbol;
        if (shifted)
            x_->Key(shift, true);
        x_->Key(code, true);
        x_->Key(code, false);
        if (shifted)
            x_->Key(shift, false);
    }
}

int X_Desktop::Bells()
{
    // The round trip brings in the bells the server has already handled; False keeps them in the
    // queue for the loop.
    XSync(x_->X, False);
    while (XPending(x_->X) > 0) {
        XEvent event;
        XNextEvent(x_->X, &event);
        // XKB events share one event type, and the kind is in xkb_type. Other events are dropped
        // here.
        if (event.type == x_->Xkb_Event_Base
            && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify)
            ++bells_;
    }
    return bells_;
}

std::vector<X_Window> X_Desktop::Shown_Windows()
{
    std::vector<X_Window> result;
    for (const X_Window_Id id : x_->Window_List(DefaultRootWindow(x_->X), "_NET_CLIENT_LIST"))
        if (x_->Viewable(id))
            result.push_back({id, x_->Title(id)});
    return result;
}

X_Window X_Desktop::Active_Window()
{
    const std::vector<X_Window_Id> active = x_->Window_List(DefaultRootWindow(x_->X), "_NET_ACTIVE_WINDOW");
    // Without an active window the property may be absent or hold 0; both give Id 0.
    if (active.empty() || active.front() == 0)
        return {};
    return {active.front(), x_->Title(active.front())};
}

X_Window_Id X_Desktop::Focus_Window()
{
    Window focus = 0;
    int revert = 0;
    // The focus may also be None (0) or PointerRoot (1), which are no windows: the loop is then
    // skipped and the result is 0.
    XGetInputFocus(x_->X, &focus, &revert);
    const std::vector<X_Window_Id> clients = x_->Window_List(DefaultRootWindow(x_->X), "_NET_CLIENT_LIST");
    // Up from the focus to the managed window it lies in (or is the frame of).
    for (Window window = focus; window > PointerRoot;) {
        for (const X_Window_Id client : clients) {
            if (client == window)
                return client;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x_->X, window, &root, &parent, &children, &count))
            break;
        // A frame: the managed window is inside it.
        for (unsigned int i = 0; i < count; ++i) {
            for (const X_Window_Id client : clients) {
                if (client == children[i]) {
                    XFree(children);
                    return client;
                }
            }
        }
        if (children)
            XFree(children);
        // Stops below the root, whose children are the unrelated top-level windows: a managed one
        // among them would be taken for the focus.
        if (parent == root)
            break;
        window = parent;
    }
    return 0;
}

void X_Desktop::Activate(X_Window_Id window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x_->Named("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // asked for by the user, as a click on its title bar
    event.xclient.data.l[1] = CurrentTime;
    // The masks route the message to the window manager, which decides; the window may not be
    // active yet on return.
    XSendEvent(x_->X, DefaultRootWindow(x_->X), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x_->X, False);
}

bool X_Desktop::Uniform_Inside(X_Window_Id window, int left, int top, int right, int bottom)
{
    XWindowAttributes attributes{};
    // XGetImage fails on a window that is not viewable, so this is asked first.
    if (!XGetWindowAttributes(x_->X, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    const int width = attributes.width - left - right;
    const int height = attributes.height - top - bottom;
    if (width <= 0 || height <= 0)
        return false;
    XImage* image = XGetImage(x_->X, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool uniform = true;
    for (int y = 0; y < height && uniform; ++y)
        for (int x = 0; x < width && uniform; ++x)
            uniform = XGetPixel(image, x, y) == first;
    XDestroyImage(image);
    return uniform;
}

std::string X_Desktop::Focus_Details()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_->X, &focus, &revert);
    // A longer text is cut at 159 characters, so a very long title can push out the managed window
    // at the end.
    char text[160];
    std::snprintf(text, sizeof text, "X focus on 0x%lx (%s), revert %d, managed window 0x%lx", focus,
                  x_->Title(focus).c_str(), revert, Focus_Window());
    return text;
}
