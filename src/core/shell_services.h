#pragma once
// The one door from the floors below to the main window: the watchdog, the
// status bar, the key-polling switch and the work area the screens live in.
// The main window registers itself when it loads; with nothing registered the
// calls do nothing (and the screens are placed as windows of their own).
#include <QString>

class QMdiArea;
class QWidget;

class Shell_Services {
public:
    virtual ~Shell_Services() = default;
    // The no-data watchdog handler: declares the connection lost (unless a
    // scan runs or the program works offline).
    virtual void tmr_Status_Timer() {}
    // Restarts the no-data watchdog, so 3 s count from now.
    virtual void NoComm_Status_Reset() {}
    // The status bar's three panels (see Set_Status_Text below).
    virtual void Set_Status_Text(const QString& /*text*/, int /*panel*/, int /*mode*/) {}
    virtual QString Status_Text(int /*panel*/) const { return QString(); }
    // The 50 ms key-polling timer, stopped while a text field of a dialog has the keys.
    virtual void Set_Keyboard_Timer(bool /*enabled*/) {}
    // Every menu entry that needs a connection, with "Exit", "Connect" and
    // "Show Logged Data - S": off while a transfer holds the line. Disconnect
    // stays on: it ends the transfer with the connection.
    virtual void Disable_all_Menus() {}
    virtual void Enable_all_Menus() {}
    // The main window's menus and work area, off while a transfer holds the
    // line; Disconnect stays within reach. Its tool windows stay enabled.
    virtual void Enable_Main_Window(bool /*enabled*/) {}
    // The area the screens are placed in, and the window that owns the dialogs.
    virtual QMdiArea* Mdi_Area() { return nullptr; }
    virtual QWidget* Main_Widget() { return nullptr; }
};

void Set_Shell_Services(Shell_Services* services);
// Never null: without a registered main window, a stand-in that does nothing.
Shell_Services& Shell();
bool Shell_Registered();

// mode 0: show the text unless it is already shown (the replaced text is kept);
// mode 1: show the kept text again; mode 2 or an empty text: clear the panel.
// The panel is redrawn at once, so the text shows during long operations.
inline void Set_Status_Text(const QString& text, int panel, int mode) { Shell().Set_Status_Text(text, panel, mode); }
// What a panel's label shows now (two blanks, then the text).
inline QString Status_Text(int panel) { return Shell().Status_Text(panel); }
inline void Disable_Keyboard_Timer() { Shell().Set_Keyboard_Timer(false); }
inline void Enable_Keyboard_Timer() { Shell().Set_Keyboard_Timer(true); }
