#pragma once
// One owner of the line. A multi-step exchange with the ECU (a configuration
// write, a transfer sequence, a ramp, a chip-switch loop, the setup read)
// holds the line from its first command to its last. While it is held the
// link sends only what the holder sends, and keys for the main window and its
// screens (other than the holder's own window) are refused with a beep.
//
// The holder speaks only while its code acts on the stack, at the event
// nesting where it acts: a key, a timer or a menu command served in one of
// its yields, or between two steps of a ramp, speaks for nobody.
//
// A hold belongs to the connection it was taken on. Once a new connection has
// been made (the search found the ECU again while the exchange still showed
// its box about the loss), the old hold holds nothing: the new connection's
// setup read and screens go on, and the old exchange's code, when it
// resumes, sends nothing and takes no line.
#include <cstdint>
#include <string>
#include <vector>
#include <QPointer>
#include <QString>
#include <QWidget>

class Line_Hold {
public:
    Line_Hold() = default;
    ~Line_Hold() { Release(); }
    Line_Hold(const Line_Hold&) = delete;
    Line_Hold& operator=(const Line_Hold&) = delete;

    // Takes the line for the exchange `what`; the keys of `window` (if any)
    // stay its own. True when taken, or when this holds it already; false
    // while another exchange holds it.
    bool Take(const QString& what, QWidget* window = nullptr);
    void Release();
    bool Held() const;
    // The window whose keys stay its own while this holds the line.
    QWidget* Window() const { return window_; }

    // While alive, the code on the stack speaks for the hold (when it holds).
    class Acting {
    public:
        explicit Acting(Line_Hold& hold);
        ~Acting();
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;

    private:
        Line_Hold& hold_;
    };

private:
    friend class Line_Exchange;
    friend bool May_Send();
    friend QString Line_Holder();
    friend bool Exchange_On_Stack();
    friend void Note_Refused_Send(const std::string& text);
    friend class Holds;
    QString what_;
    uint32_t connection_ = 0; // the connection it was taken on (Connection_Count)
    QPointer<QWidget> window_;
    std::vector<int> acting_at_; // the event nestings where its code acts, innermost last
    bool refusals_logged_ = false;
};

// An exchange on the stack: takes the line (or joins the exchange acting
// here, which holds it already) and acts for its whole life.
class Line_Exchange {
public:
    explicit Line_Exchange(const QString& what, QWidget* window = nullptr);
    ~Line_Exchange();
    Line_Exchange(const Line_Exchange&) = delete;
    Line_Exchange& operator=(const Line_Exchange&) = delete;
    // False: another exchange holds the line, and nothing may be sent.
    bool Taken() const { return taken_; }

private:
    Line_Hold hold_;
    bool taken_ = false;
    bool acting_ = false;
};

// Whether an exchange holds the line.
bool Line_Held();
// Whether a command sent from here would go out: the line is free, or its
// holder's code acts at this event nesting.
bool May_Send();
// Whether an exchange's code is on the stack now (a write or a transfer in a
// yield or a box; a ramp between two steps is not).
bool Exchange_On_Stack();
// What holds the line (empty when nothing does), for messages and the log.
QString Line_Holder();
// The link refused to send `text`: noted in the debug log once for each hold.
void Note_Refused_Send(const std::string& text);
