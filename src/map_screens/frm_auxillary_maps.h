#pragma once
// The auxiliary maps screen. For now the window and its answers to the
// links; its graph, keys and editing come later.
#include "core/program_window.h"

class QLabel;

class frm_Auxillary_Maps : public Program_Window {
    Q_OBJECT
public:
    static frm_Auxillary_Maps& Instance();

    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool Refresh_Only = false) override;
    void Process_Link_Data() override;
    // Each opening starts the screen afresh: a window closed while paused
    // must not come back paused.
    void On_Load() override { Stopped = false; }

private:
    frm_Auxillary_Maps();
    // What the screen does when it becomes the active one again.
    void Activate_Screen();

    QLabel* lbl_Screen = nullptr;
};
