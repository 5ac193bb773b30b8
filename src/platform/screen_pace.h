#pragma once
// A window whose contents change on every frame of a stream is shown at the
// screen's pace, not the frames': the first repaint after a quiet spell is
// shown at once, and what changes within the interval after it is shown at
// the interval's end, all of it in one pass. Nothing is dropped: every change
// reaches the screen within one interval.
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class QWidget;

// How often a window changing continuously is shown: 25 times a second.
constexpr int Screen_Show_Interval_Ms = 40;

class Screen_Pace : public QObject {
public:
    // Paces the repaints of `window` (a top-level widget) from now on.
    explicit Screen_Pace(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QWidget* window_;
    bool releasing_ = false;
    QBasicTimer held_;
    QElapsedTimer since_shown_;
};

// Paints a widget at once, whatever its window's pace: for code that holds
// the event loop (a write, a transfer, a status shown before a long step).
void Repaint_Now(QWidget* widget);
