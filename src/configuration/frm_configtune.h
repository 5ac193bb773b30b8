#pragma once
// The configuration screen. For now the window and its answers to the
// broadcasts; its tabs, items and the writing of the settings come later.
#include "core/program_window.h"

class QLabel;

class frm_Configtune : public Program_Window {
    Q_OBJECT
public:
    static frm_Configtune& Instance();

    void Process_Link_Data() override;

private:
    frm_Configtune();
    // Leaves the screen without applying: the other windows are told the
    // configuration is back as it was, then the screen unloads.
    void Cancel_Screen();
    // What the screen does when it becomes the active one again.
    void Activate_Screen();

    QLabel* lbl_Screen = nullptr;
};
