#pragma once
// The default logging path dialog. For now the window, its pausing of the
// other windows, the opener's wait and a Cancel button; the path box, Browse
// and storing the path come later.
#include "core/program_window.h"

class QLabel;
class QPushButton;

class frm_Log_Path : public Program_Window {
    Q_OBJECT
public:
    static frm_Log_Path& Instance();

    // "Main"/"Start" returns only once the dialog has closed; "Auto"/"Pause"
    // closes it; every other link is ignored.
    void Process_Link_Data() override;

    QLabel* lbl_Screen = nullptr;
    QPushButton* com_Cancel = nullptr;

protected:
    void On_Load() override;
    void On_Unload() override;

private:
    frm_Log_Path();
    // Holds the opener until the dialog has closed, then releases its link.
    void Wait_Until_Closed();

    bool Dialog_Closed = true;
};
