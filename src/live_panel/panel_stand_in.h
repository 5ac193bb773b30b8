#pragma once
// The tuning screen's instrument panel as the screen meets it, until the
// panel itself is built: its layout, its timer and the relayout count. Each
// tick of the timer rewrites the screen's page captions, lays the panel out
// again while the count is above 0 and redraws a few live values.
#include <cstdint>
#include <functional>
#include <QObject>

class QLabel;
class Picture_Box;
class Vb_Timer;

class Live_Panel : public QObject {
    Q_OBJECT
public:
    // The panel draws into the screen's side panel pic_Panel.
    explicit Live_Panel(Picture_Box* panel);

    // Lays the panel out to its present size.
    void Layout_Panel();

    // The panel timer of the tuning screen: 250 ms as laid out, stopped.
    Vb_Timer* tmr_Panel = nullptr;
    // The page and chip keys set it to 2: the next two ticks lay the panel out.
    int16_t Panel_Relayout_Count = 0;
    // The screen's page captions, rewritten at every tick.
    std::function<void()> Page_Captions;

    // The value label whose right edge gives the width of the command buttons.
    QLabel* Disp_Inj = nullptr;
    // The big value label; the page view sizes its font.
    QLabel* Big_Analog = nullptr;

    // How often the panel was laid out, and how often the timer ticked.
    int Layout_Runs = 0;
    int Tick_Runs = 0;

private:
    void tmr_Panel_Timer();
    void Redraw_Panel();

    Picture_Box* pic_Panel = nullptr;
};
