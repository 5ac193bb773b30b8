#pragma once
// The viewer of an uploaded ECU log. For now the window and its answers to
// the links; reading the log and its charts come later.
#include "core/program_window.h"

class QLabel;

class frm_Logged_Maps : public Program_Window {
    Q_OBJECT
public:
    static frm_Logged_Maps& Instance();

    bool Has_Data_Ready() const override { return true; }
    void Data_Ready(bool Refresh_Only = false) override;
    void Process_Link_Data() override;

private:
    frm_Logged_Maps();
    // What the viewer does when it becomes the active one again.
    void Activate_Viewer();

    QLabel* lbl_Screen = nullptr;
};
