#pragma once
// The key-assignment window: a list of the keys the program answers to. A
// top-level window of its own beside the main window, kept on top while it
// is open; it takes no part in the links and broadcasts. It never keeps the
// program running: the program ends when the main window closes, and the
// orderly shutdown unloads this window.
#include <QWidget>

class QLabel;

class frm_Menu : public QWidget {
    Q_OBJECT
public:
    static frm_Menu& Instance();
    // True while the window is loaded; never creates it.
    static bool Is_Loaded();

    // Loads the window when it is not open, then shows it in front.
    void Show_Window();
    // Takes the window out of the top layer and hides it.
    void Unload();
    bool Is_Shown() const { return loaded_ && isVisible(); }

    QLabel* lbl_prog_title = nullptr;

protected:
    // The window sees every key before its controls do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    frm_Menu();
    void Build_Content();
    // True when the key was one the window acts on.
    bool Key_Down(int key);

    bool loaded_ = false;
};
