#pragma once
// A window whose contents change on every frame of a stream is shown at the
// screen's pace, not the frames': the first repaint after a quiet spell is
// shown at once, and what changes after it is shown at the screens' next
// beat, all of it in one pass. Nothing is dropped: every change reaches the
// screen within one interval.
#include <cstdint>
#include <functional>
#include <vector>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

// How often a window changing continuously is shown: 20 times a second, as
// often as the live panel refreshes and the keys are polled.
constexpr int Screen_Show_Interval_Ms = 50;
// A change after a quiet spell this close to the beat waits for it: it is
// shown with what the beat's wake brings, not just before it.
constexpr int Screen_Show_Early_Ms = 2;

class Paced_Work;

class Screen_Pace : public QObject {
public:
    // Paces the repaints of `window` (a top-level widget) from now on.
    explicit Screen_Pace(QWidget* window);
    ~Screen_Pace() override;
    // The pace of a top-level widget; null when it has none.
    static Screen_Pace* Of(const QWidget* window);
    // Milliseconds to the screens' next beat, where held shows are made;
    // -1 when no paced window is shown.
    static int Ms_To_Next_Beat();
    // Runs `work` at every beat, before the shows it makes, for as long as
    // `owner` lives: for what the shows take in (the line's frames).
    static void At_Each_Beat(QObject* owner, std::function<void()> work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Paced_Work;
    // Runs `work` right before the window's next paint; `ask_paint` asks the
    // window for one (work that marks its widget for repaint has asked).
    void Wait(Paced_Work* work, bool ask_paint);
    // The one place where the work that waits for a paint runs, in the order
    // it was asked for; the window paints right after it.
    void Run_Waiting();
    // The window is asked for the paint that shows what was held.
    void Release();
    static void Beat();
    static bool Beat_Due_Soon();

    QWidget* window_;
    std::vector<QPointer<Paced_Work>> waiting_;
    std::vector<QPointer<Paced_Work>> again_; // asked for by itself as it ran
    bool running_ = false;
    bool posted_ = false;  // an update request of the pace's own is on its way
    bool held_ = false;    // the window's dirty areas wait for the beat
    bool release_ = false; // the next update request shows what was held
    QElapsedTimer since_shown_;
};

// Work whose result is seen only when its window paints (a screen's texts
// and pictures drawn from the newest frame): asked for on every frame, it
// runs once, right before the window's next paint at its pace, on whatever is
// newest then. In a window without a pace it runs at once. Texts and places
// held for a widget (below) are work of this kind and share the one queue.
class Paced_Work : public QObject {
public:
    // How a request reaches the window's paint: the pace asks the window for
    // one, or, for work that changes only its owner, the owner is marked for
    // repaint.
    enum class Asks { Window_Paint, Owner_Repaint };
    Paced_Work(QWidget* owner, std::function<void()> work, Asks asks = Asks::Window_Paint);
    void Request();
    // Runs the work now if it was asked for and has not run yet: for a key
    // or a pause that must act on what the screen shows.
    void Flush();
    // Forgets a request: what it would show is no longer the screen's.
    void Cancel() { pending_ = false; }
    bool Pending() const { return pending_; }
    // How often the work ran.
    int64_t Runs() const { return runs_; }

private:
    friend class Screen_Pace;
    QWidget* owner_;
    std::function<void()> work_;
    Asks asks_;
    bool pending_ = false;
    bool running_ = false;
    int64_t runs_ = 0;
};

// Paints a widget at once, whatever its window's pace: for code that holds
// the event loop (a write, a transfer, a status shown before a long step).
void Repaint_Now(QWidget* widget);

// A read-out that changes on every frame takes its text at its window's pace:
// the newest text is kept and set on the label just before the window paints,
// so it is laid out once an interval instead of once a frame. A label that is
// not shown, or not in a paced window, takes its text at once. A text equal
// to the one shown asks for nothing.
void Set_Paced_Text(QLabel* label, const QString& text);
// The same for a text made from values that change on every frame: `make`
// is called once when the text first changes and then only when the window
// paints, with the newest values it holds, not once a frame.
void Set_Paced_Text(QLabel* label, std::function<QString()> make);
// A marker that moves on every frame moves at its window's pace, likewise.
void Move_Paced(QWidget* widget, QPoint to);
// The text a label shows once its window's pace has run.
QString Paced_Text(const QLabel* label);
// Where a widget stands once its window's pace has run.
QPoint Paced_Position(const QWidget* widget);
