#include "ecu/line_hold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "core/debug_log.h"
#include "core/shell_services.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

Line_Hold* holder = nullptr;

// Keys meant for the main window or one of its screens, other than the
// holder's own window, are refused while the line is held. Boxes, dialogs
// and tool windows keep theirs: the holder may ask the user something.
bool Refused_For(const QWidget* widget)
{
    const QWidget* main = Shell().Main_Widget();
    if (!widget || !main || widget->window() != main)
        return false;
    const QWidget* own = holder ? holder->Window() : nullptr;
    return !own || (own != widget && !own->isAncestorOf(widget));
}

class Key_Refusal : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !holder || !watched->isWidgetType())
            return false;
        if (!Refused_For(static_cast<QWidget*>(watched)))
            return false;
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            Beep();
        return true;
    }
};

void Watch_Keys()
{
    static QPointer<Key_Refusal> filter;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    filter = new Key_Refusal;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

bool Line_Hold::Take(const QString& what, QWidget* window)
{
    if (holder == this)
        return true;
    if (holder)
        return false;
    holder = this;
    what_ = what;
    window_ = window;
    refusals_logged_ = false;
    Watch_Keys();
    return true;
}

void Line_Hold::Release()
{
    if (holder == this)
        holder = nullptr;
}

bool Line_Hold::Held() const { return holder == this; }

Line_Hold::Acting::Acting(Line_Hold& hold) : hold_(hold) { hold_.acting_at_.push_back(Event_Nesting()); }

Line_Hold::Acting::~Acting() { hold_.acting_at_.pop_back(); }

Line_Exchange::Line_Exchange(const QString& what, QWidget* window)
{
    if (May_Send() && Line_Held()) {
        taken_ = true; // the exchange acting here holds it: this is a step of it
        return;
    }
    taken_ = hold_.Take(what, window);
    if (taken_) {
        hold_.acting_at_.push_back(Event_Nesting());
        acting_ = true;
    }
}

Line_Exchange::~Line_Exchange()
{
    if (acting_)
        hold_.acting_at_.pop_back();
    hold_.Release();
}

bool Line_Held() { return holder != nullptr; }

bool May_Send()
{
    return !holder || (!holder->acting_at_.empty() && holder->acting_at_.back() == Event_Nesting());
}

bool Exchange_On_Stack() { return holder && !holder->acting_at_.empty(); }

QString Line_Holder() { return holder ? holder->what_ : QString(); }

void Note_Refused_Send(const std::string& text)
{
    if (!holder || holder->refusals_logged_)
        return;
    holder->refusals_logged_ = true; // once for each hold: a screen may try at every frame
    Debug_Log(QStringLiteral("A command was refused while the %1 holds the line (first byte %2)")
                  .arg(holder->what_)
                  .arg(text.empty() ? -1 : static_cast<int>(static_cast<unsigned char>(text[0]))),
              true);
}
