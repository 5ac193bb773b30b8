#include "platform/key_state.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <unordered_set>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

namespace {

std::unordered_set<int> keys_down;
// Keys pressed since the last poll, released or not.
std::unordered_set<int> pressed_since_poll;
std::function<bool()> typing_elsewhere;
// A key can change its code between press and release (Shift let go first:
// "!" pressed, "1" released); the physical key ties the two together.
std::unordered_map<quint32, int> key_of_scan_code;
std::unordered_map<int, uint64_t> press_order;
uint64_t presses = 0;
QPointer<Key_State> instance;
// Keys held when the focus last moved between the program's windows. X may
// send their release while the focus moves, where Qt drops it (to a window
// that has gone, or that a modal box blocks), and a key left held for good
// would stop every letter command. The next press of another key shows the
// user has gone on: they are let go then, a modifier only when that press
// comes without it.
std::unordered_set<int> held_across_focus_move;

bool Modifier_Still_Held(int qt_key, Qt::KeyboardModifiers modifiers)
{
    switch (qt_key) {
    case Qt::Key_Shift:
        return modifiers.testFlag(Qt::ShiftModifier);
    case Qt::Key_Control:
        return modifiers.testFlag(Qt::ControlModifier);
    case Qt::Key_Alt:
        return modifiers.testFlag(Qt::AltModifier);
    case Qt::Key_Meta:
        return modifiers.testFlag(Qt::MetaModifier);
    default:
        return false;
    }
}

void Let_Go_Of_Keys_Held_Across_Focus_Move(const QKeyEvent& press)
{
    for (int key : held_across_focus_move)
        if (!Modifier_Still_Held(key, press.modifiers()))
            keys_down.erase(key);
    held_across_focus_move.clear();
}

} // namespace

Key_State::Key_State(QObject* parent)
    : QObject(parent)
{
}

void Key_State::Install()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || instance)
        return;
    instance = new Key_State(app);
    app->installEventFilter(instance);
    connect(app, &QGuiApplication::focusWindowChanged, instance,
            [] { held_across_focus_move.insert(keys_down.begin(), keys_down.end()); });
    connect(app, &QGuiApplication::applicationStateChanged, instance, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            Release_All();
    });
}

bool Key_State::Is_Down(int qt_key) { return keys_down.count(qt_key) != 0; }

bool Key_State::Was_Down(int qt_key) { return Is_Down(qt_key) || pressed_since_poll.count(qt_key) != 0; }

void Key_State::Start_New_Poll() { pressed_since_poll.clear(); }

void Key_State::Set_Tap_Filter(std::function<bool()> filter) { typing_elsewhere = std::move(filter); }

uint64_t Key_State::Press_Order(int qt_key)
{
    const auto found = press_order.find(qt_key);
    return found == press_order.end() ? 0 : found->second;
}

uint64_t Key_State::Newest_Press_Except(std::initializer_list<int> qt_keys)
{
    uint64_t newest = 0;
    for (const auto& [key, order] : press_order) {
        const bool modifier =
            key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
        if (!modifier && std::find(qt_keys.begin(), qt_keys.end(), key) == qt_keys.end())
            newest = std::max(newest, order);
    }
    return newest;
}

void Key_State::Release_All()
{
    keys_down.clear();
    pressed_since_poll.clear();
    key_of_scan_code.clear();
    held_across_focus_move.clear();
}

QWidget* Key_State::Active_Window() { return QApplication::activeWindow(); }

bool Key_State::eventFilter(QObject* watched, QEvent* event)
{
    // A key event reaches the filter once per receiver it propagates to;
    // recording a state (not counting) makes that harmless.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: { // a key taken by a shortcut arrives only as this
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && key->key() != 0 && key->key() != Qt::Key_unknown) {
            // Only a new press finds keys held across a focus move: its first
            // receiver lets them go.
            if (!held_across_focus_move.empty())
                Let_Go_Of_Keys_Held_Across_Focus_Move(*key);
            if (keys_down.insert(key->key()).second) // once per press, not per receiver
                press_order[key->key()] = ++presses;
            if (!typing_elsewhere || !typing_elsewhere())
                pressed_since_poll.insert(key->key());
            if (key->nativeScanCode() != 0)
                key_of_scan_code[key->nativeScanCode()] = key->key();
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            keys_down.erase(key->key());
            held_across_focus_move.erase(key->key());
            const auto pressed = key_of_scan_code.find(key->nativeScanCode());
            if (key->nativeScanCode() != 0 && pressed != key_of_scan_code.end()) {
                keys_down.erase(pressed->second);
                key_of_scan_code.erase(pressed);
            }
        }
        break;
    }
    case QEvent::ApplicationDeactivate:
        Release_All();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
