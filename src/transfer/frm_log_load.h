#pragma once
// The uploaded-log picker. For now the window, its pausing of the other
// windows and a Cancel button; the recent list, Browse and opening the
// log viewer come later.
#include "core/program_window.h"

class QLabel;
class QPushButton;

class frm_Log_Load : public Program_Window {
    Q_OBJECT
public:
    static frm_Log_Load& Instance();

    // "Auto"/"Pause" closes the dialog; every other link is ignored.
    void Process_Link_Data() override;

    QLabel* lbl_Screen = nullptr;
    QPushButton* com_Cancel = nullptr;

protected:
    void On_Load() override;
    void On_Unload() override;

private:
    frm_Log_Load();
};
