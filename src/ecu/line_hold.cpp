#include "ecu/line_hold.h"

#include <algorithm>
#include <vector>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "core/debug_log.h"
#include "core/shell_services.h"
#include "ecu/connection.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

Line_Hold* holder = nullptr;
// Holds of a connection that has ended, set aside once a new one was made,
// whose exchanges have not yet unwound.
std::vector<Line_Hold*> superseded;

} // namespace

class Holds {
public:
    // The holder, once a hold of an ended connection has been set aside.
    static Line_Hold* Current()
    {
        if (holder && holder->connection_ != Connection.Connection_Count) {
            superseded.push_back(holder);
            holder = nullptr;
        }
        return holder;
    }
    static bool Acting_Here(const Line_Hold& hold)
    {
        return !hold.acting_at_.empty() && hold.acting_at_.back() == Event_Nesting();
    }
    // The code of an exchange whose connection has ended acts here.
    static bool Superseded_Acting_Here()
    {
        return std::any_of(superseded.begin(), superseded.end(), [](const Line_Hold* hold) { return Acting_Here(*hold); });
    }
    static bool On_Stack(const Line_Hold& hold) { return !hold.acting_at_.empty(); }
    static void Forget(const Line_Hold* hold)
    {
        superseded.erase(std::remove(superseded.begin(), superseded.end(), hold), superseded.end());
    }
};

namespace {

// Keys meant for the main window or one of its screens, other than the
// holder's own window, are refused while the line is held. Boxes, dialogs
// and tool windows keep theirs: the holder may ask the user something.
bool Refused_For(const QWidget* widget)
{
    const QWidget* main = Shell().Main_Widget();
    if (!widget || !main || widget->window() != main)
        return false;
    const Line_Hold* current = Holds::Current();
    const QWidget* own = current ? current->Window() : nullptr;
    return !own || (own != widget && !own->isAncestorOf(widget));
}

class Key_Refusal : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !Holds::Current() || !watched->isWidgetType())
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
    const Line_Hold* current = Holds::Current();
    if (current == this)
        return true;
    // The code of an exchange whose connection has ended takes no line.
    if (current || Holds::Superseded_Acting_Here())
        return false;
    Holds::Forget(this);
    holder = this;
    connection_ = Connection.Connection_Count;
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
    Holds::Forget(this);
}

bool Line_Hold::Held() const { return Holds::Current() == this; }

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

bool Line_Held() { return Holds::Current() != nullptr; }

bool May_Send()
{
    if (Holds::Superseded_Acting_Here())
        return false; // its connection has ended: nothing it sends is for this one
    const Line_Hold* current = Holds::Current();
    return !current || Holds::Acting_Here(*current);
}

bool Exchange_On_Stack()
{
    const Line_Hold* current = Holds::Current();
    return (current && Holds::On_Stack(*current))
           || std::any_of(superseded.begin(), superseded.end(), [](const Line_Hold* hold) { return Holds::On_Stack(*hold); });
}

QString Line_Holder()
{
    const Line_Hold* current = Holds::Current();
    return current ? current->what_ : QString();
}

void Note_Refused_Send(const std::string& text)
{
    Line_Hold* current = Holds::Current();
    if (!current || current->refusals_logged_)
        return;
    current->refusals_logged_ = true; // once for each hold: a screen may try at every frame
    Debug_Log(QStringLiteral("A command was refused while the %1 holds the line (first byte %2)")
                  .arg(current->what_)
                  .arg(text.empty() ? -1 : static_cast<int>(static_cast<unsigned char>(text[0]))),
              true);
}
