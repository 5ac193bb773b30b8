#pragma once
// The viewer of the real-time log. For now the window and its answer to the
// main window's link; loading and drawing the log come later.
#include "core/program_window.h"

class QLabel;

class frm_Log : public Program_Window {
    Q_OBJECT
public:
    static frm_Log& Instance();

    // Acts on "Main" links only; broadcasts leave the viewer as it is.
    void Process_Link_Data() override;

private:
    frm_Log();

    QLabel* lbl_Screen = nullptr;
};
