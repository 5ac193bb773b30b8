#pragma once
// The connection progress window takes 100 ms to show, as under a slow
// window system, for as long as this object lives.
#include <chrono>
#include <thread>
#include <QEvent>
#include <QObject>

#include "shell/frm_prog_connect.h"

struct Slow_Progress_Window : QObject {
    Slow_Progress_Window() { frm_Prog_Connect::Instance().installEventFilter(this); }
    ~Slow_Progress_Window() override { frm_Prog_Connect::Instance().removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++Shows;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    int Shows = 0;
};
