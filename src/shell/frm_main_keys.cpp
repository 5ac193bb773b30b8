// The six letter keys that act on the whole program: polled every 50 ms and
// acted on when released, each only while its menu entry is enabled.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ecu/line_hold.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "shell/frm_main.h"

namespace {

// A text field, list or dialog of the program has the keys: its letters are
// the user's typing, not commands.
bool Typing_Elsewhere()
{
    if (QApplication::activeModalWidget() || qobject_cast<QDialog*>(QApplication::activeWindow()))
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus
           && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
               || qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus)
               || qobject_cast<const QAbstractItemView*>(focus) || qobject_cast<const QComboBox*>(focus));
}

} // namespace

void frm_Main::Watch_Key_Taps() { Key_State::Set_Tap_Filter(Typing_Elsewhere); }

void frm_Main::tmr_Keyboard_Timer()
{
    // A key counts as down at this poll when it is held or was pressed since
    // the last poll (a short tap falls between two polls). Each poll starts
    // afresh, whatever it decided: a tap made with Ctrl, while typing or
    // while a command of the last poll ran is not kept for later.
    struct Next_Poll {
        ~Next_Poll() { Key_State::Start_New_Poll(); }
    } next_poll;

    if (Key_State::Was_Down(Qt::Key_Control))
        return;
    if (!Key_State::Active_Window() || isMinimized() || Typing_Elsewhere())
        return;

    static constexpr std::array<int, 6> keys = {Qt::Key_F, Qt::Key_M, Qt::Key_L, Qt::Key_S, Qt::Key_X, Qt::Key_P};
    for (size_t i = 0; i < keys.size(); ++i) {
        if (Key_State::Was_Down(keys[i])) {
            key_pending_[i] = true;
            key_pending_press_[i] = Key_State::Press_Order(keys[i]);
            return;
        }
    }
    const uint64_t newest_other_key =
        Key_State::Newest_Press_Except({Qt::Key_F, Qt::Key_M, Qt::Key_L, Qt::Key_S, Qt::Key_X, Qt::Key_P});

    const std::array<std::pair<QAction*, void (frm_Main::*)()>, 6> actions = {{
        {submnu_tuner, &frm_Main::submnu_tuner_Click},
        {submnu_Key, &frm_Main::submnu_Key_Click},
        {submnu_Log, &frm_Main::submnu_Log_Click},
        {submnu_View_Log, &frm_Main::submnu_View_Log_Click},
        {submnu_Exit, &frm_Main::submnu_Exit_Click},
        {submnu_Log_Path, &frm_Main::submnu_Log_Path_Click},
    }};
    for (size_t i = 0; i < actions.size(); ++i) {
        if (!key_pending_[i])
            continue;
        key_pending_[i] = false;
        if (newest_other_key > key_pending_press_[i])
            return;
        // An exchange holds the line: the letter is refused, as the menus are
        // (X ends the program once the exchange has ended).
        if (Line_Held() && actions[i].second != &frm_Main::submnu_Exit_Click) {
            Beep();
            return;
        }
        if (i == 0)
            Sleep_Ms(200);
        if (actions[i].first->isEnabled())
            (this->*actions[i].second)();
        return;
    }
}
