#pragma once
// The polled key state: an application-wide event filter records which keys
// are held. Auto-repeat is ignored, and every key reads as up while the
// program is not the active application. A key held while the focus moved
// between its windows reads as up from the next press of another key on: its
// release may have been lost on the way.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <QObject>

class QWidget;

class Key_State : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the application once; later calls do nothing.
    static void Install();
    // qt_key is a Qt::Key value (letters as Qt::Key_A .. Qt::Key_Z, Qt::Key_Control, ...).
    static bool Is_Down(int qt_key);
    // Held now, or pressed at any time since the last Start_New_Poll: a tap
    // that falls between two polls is seen all the same.
    static bool Was_Down(int qt_key);
    // A poll has read the keys: only presses from now on count as new.
    static void Start_New_Poll();
    // Presses for which this says true (typing into a text field or a
    // dialog) are not kept for the next poll: by then the field or the
    // dialog may be gone, and the letter must not act as a command.
    static void Set_Tap_Filter(std::function<bool()> typing_elsewhere);
    // Presses are numbered in the order they came (0: never pressed), so a
    // poll can tell whether another key came after a letter it holds.
    static uint64_t Press_Order(int qt_key);
    // The newest press of any key but these and the modifiers.
    static uint64_t Newest_Press_Except(std::initializer_list<int> qt_keys);
    static void Release_All();
    static QWidget* Active_Window();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Key_State(QObject* parent);
};
