#include "platform/screen_pace.h"

#include <algorithm>
#include <functional>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <unordered_map>
#include <vector>

namespace {

// Above zero while a widget is painted at once: its window's update request
// comes through the window's event handler like a paced one.
int direct_repaints = 0;

std::vector<Screen_Pace*> paces;

// The screens' beat: one coarse timer at the show interval. Qt brings coarse
// timers of one interval to the same boundary, so the key poll and the panel
// refresh (coarse at this interval too) tick in the beat's wake, and the
// line's frames, the panel's values and a screen's changes are shown in one
// paint, at one wake of the program.
QTimer* beat = nullptr;

struct Beat_Work {
    QPointer<QObject> Owner;
    std::function<void()> Work;
};
std::vector<Beat_Work> beat_work;

// Whether a change to the widget waits for its window's paint.
bool Paced(const QWidget* widget)
{
    return widget->isVisible() && Screen_Pace::Of(widget->window());
}

// A text or a place held for a widget until its window paints: paced work of
// the widget, which sets what is newest when the window's pace runs it.
class Held_Change final : public Paced_Work {
public:
    explicit Held_Change(QWidget* widget)
        : Paced_Work(widget, [this] { Apply(); }, Asks::Owner_Repaint), widget_(widget)
    {
        held.emplace(widget, this);
    }
    ~Held_Change() override { held.erase(widget_); }

    static Held_Change* For(const QWidget* widget)
    {
        const auto found = held.find(widget);
        return found == held.end() ? nullptr : found->second;
    }

    bool Has_Text = false;
    QString Text;
    std::function<QString()> Make; // when set, makes the text in place of Text
    bool Has_Move = false;
    QPoint To;

private:
    void Apply()
    {
        if (Has_Text) {
            auto* label = static_cast<QLabel*>(widget_);
            const QString text = Make ? Make() : Text;
            if (label->text() != text)
                label->setText(text);
        }
        if (Has_Move && widget_->pos() != To)
            widget_->move(To);
        Has_Text = false;
        Make = nullptr;
        Has_Move = false;
    }

    // Found by widget: one per widget, made at its first held change, a child
    // of the widget and gone with it.
    static inline std::unordered_map<const QWidget*, Held_Change*> held;
    QWidget* widget_;
};

} // namespace

Screen_Pace::Screen_Pace(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
    paces.push_back(this);
    if (!beat) {
        beat = new QTimer(QCoreApplication::instance());
        beat->setTimerType(Qt::CoarseTimer);
        QObject::connect(beat, &QTimer::timeout, [] { Beat(); });
    }
    if (!beat->isActive())
        beat->start(Screen_Show_Interval_Ms);
}

Screen_Pace::~Screen_Pace()
{
    paces.erase(std::remove(paces.begin(), paces.end(), this), paces.end());
    if (paces.empty() && beat)
        beat->stop(); // no wake for a program without a paced window
}

Screen_Pace* Screen_Pace::Of(const QWidget* window)
{
    for (Screen_Pace* pace : paces) {
        if (pace->window_ == window)
            return pace;
    }
    return nullptr;
}

bool Screen_Pace::Beat_Due_Soon()
{
    return beat && beat->isActive() && beat->remainingTime() <= Screen_Show_Early_Ms;
}

int Screen_Pace::Ms_To_Next_Beat()
{
    const bool shown = std::any_of(paces.begin(), paces.end(), [](const Screen_Pace* pace) {
        return pace->window_->isVisible();
    });
    if (!shown || !beat || !beat->isActive())
        return -1;
    return std::clamp(beat->remainingTime(), 0, Screen_Show_Interval_Ms);
}

void Screen_Pace::At_Each_Beat(QObject* owner, std::function<void()> work)
{
    beat_work.push_back({owner, std::move(work)});
}

void Screen_Pace::Beat()
{
    // What the shows take in comes first (the line's rest ends here). A copy:
    // the work may add work of its own.
    beat_work.erase(std::remove_if(beat_work.begin(), beat_work.end(), [](const Beat_Work& work) { return !work.Owner; }),
                    beat_work.end());
    const std::vector<Beat_Work> work = beat_work;
    for (const Beat_Work& each : work) {
        if (each.Owner)
            each.Work();
    }
    const std::vector<Screen_Pace*> now = paces;
    for (Screen_Pace* pace : now) {
        if (std::find(paces.begin(), paces.end(), pace) != paces.end() && pace->held_)
            pace->Release();
    }
}

void Screen_Pace::Release()
{
    release_ = true;
    if (posted_)
        return;
    // Posted, not sent: the timers due in this same wake (the key poll, the
    // panel refresh) change their widgets first, and one paint shows it all.
    posted_ = true;
    QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest));
}

void Screen_Pace::Wait(Paced_Work* work, bool ask_paint)
{
    if (running_ && work->running_) {
        again_.emplace_back(work); // at the next paint, not in a loop now
        return;
    }
    waiting_.emplace_back(work);
    if (running_ || posted_)
        return;
    if (held_)
        return; // the beat shows it
    if (!ask_paint)
        return; // the owner's repaint asks the window for a paint
    // The window is asked for a paint, which comes at once after a quiet spell.
    posted_ = true;
    QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest));
}

void Screen_Pace::Run_Waiting()
{
    // Work asked for by the work that runs (a text a drawing sets) runs in
    // this same pass, so the paint shows all of it.
    running_ = true;
    while (!waiting_.empty()) {
        std::vector<QPointer<Paced_Work>> waiting;
        waiting.swap(waiting_);
        for (const QPointer<Paced_Work>& work : waiting) {
            if (work)
                work->Flush();
        }
    }
    running_ = false;
    // The widgets the work marked for repaint asked the window for another
    // paint; the one that follows this pass takes them in, and a request
    // left over would only hold the window to paint nothing.
    QCoreApplication::removePostedEvents(window_, QEvent::UpdateRequest);
    posted_ = false;
    std::vector<QPointer<Paced_Work>> again;
    again.swap(again_);
    for (const QPointer<Paced_Work>& work : again) {
        if (work && work->pending_)
            Wait(work, work->asks_ == Paced_Work::Asks::Window_Paint);
    }
}

bool Screen_Pace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return false;
    posted_ = false;
    // After a quiet spell a change is shown at once, unless the beat is due
    // so soon that it shows it (a show just before the beat would hold what
    // the beat's wake changes for a whole interval).
    const bool quiet = !since_shown_.isValid()
                       || (since_shown_.elapsed() >= Screen_Show_Interval_Ms - Screen_Show_Early_Ms && !Beat_Due_Soon());
    if (release_ || direct_repaints > 0 || quiet) {
        since_shown_.start();
        held_ = false;
        release_ = false;
        // What the waiting work sets is painted in this same pass.
        Run_Waiting();
        return false; // the window paints all that is dirty now
    }
    // Held: the window keeps its dirty areas (and asks for no other request
    // meanwhile); they are painted together at the next beat.
    held_ = true;
    return true;
}

Paced_Work::Paced_Work(QWidget* owner, std::function<void()> work, Asks asks)
    : QObject(owner), owner_(owner), work_(std::move(work)), asks_(asks)
{
}

void Paced_Work::Request()
{
    if (pending_)
        return;
    pending_ = true;
    Screen_Pace* pace = Screen_Pace::Of(owner_->window());
    if (!pace) {
        Flush();
        return;
    }
    if (asks_ == Asks::Owner_Repaint)
        owner_->update(); // the window's paint it asks for runs the work
    pace->Wait(this, asks_ == Asks::Window_Paint);
}

void Paced_Work::Flush()
{
    if (!pending_ || running_)
        return;
    pending_ = false;
    running_ = true;
    ++runs_;
    work_();
    running_ = false;
}

void Repaint_Now(QWidget* widget)
{
    ++direct_repaints;
    widget->repaint();
    --direct_repaints;
}

namespace {

// Holds `to` as the widget's newest text or place (the member pair `has`,
// `value`) until its window paints; `shown` is what the widget shows now and
// `set` sets it at once.
template <typename Value, typename Shown, typename Set>
void Hold(QWidget* widget, bool Held_Change::*has, Value Held_Change::*value, const Value& to, Shown shown, Set set)
{
    Held_Change* change = Held_Change::For(widget);
    if (change && change->*has) {
        change->*value = to; // the window's paint is asked for already
        return;
    }
    if (shown() == to)
        return;
    if (!Paced(widget)) {
        set();
        return;
    }
    if (!change)
        change = new Held_Change(widget);
    change->*has = true;
    change->*value = to;
    if (change->Pending())
        widget->update();
    else
        change->Request(); // the window's next paint sets it
}

} // namespace

void Set_Paced_Text(QLabel* label, const QString& text)
{
    if (Held_Change* change = Held_Change::For(label); change && change->Has_Text)
        change->Make = nullptr;
    Hold(
        label, &Held_Change::Has_Text, &Held_Change::Text, text, [label] { return label->text(); },
        [label, &text] { label->setText(text); });
}

void Move_Paced(QWidget* widget, QPoint to)
{
    Hold(
        widget, &Held_Change::Has_Move, &Held_Change::To, to, [widget] { return widget->pos(); },
        [widget, to] { widget->move(to); });
}

void Set_Paced_Text(QLabel* label, std::function<QString()> make)
{
    if (Held_Change* change = Held_Change::For(label); change && change->Has_Text) {
        change->Make = std::move(make); // made when the window paints
        return;
    }
    Set_Paced_Text(label, make());
}

QString Paced_Text(const QLabel* label)
{
    const Held_Change* change = Held_Change::For(label);
    if (!change || !change->Has_Text)
        return label->text();
    return change->Make ? change->Make() : change->Text;
}

QPoint Paced_Position(const QWidget* widget)
{
    const Held_Change* change = Held_Change::For(widget);
    return change && change->Has_Move ? change->To : widget->pos();
}
