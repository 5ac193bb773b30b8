#pragma once
// The tuning screen. For now the window itself: it opens, comes to the front
// on "Main"/"Start" and closes on "Close"; its graphs and keys come later.
#include "core/program_window.h"

class frm_Tuner : public Program_Window {
    Q_OBJECT
public:
    static frm_Tuner& Instance();

    void Process_Link_Data() override;

private:
    frm_Tuner();
};
