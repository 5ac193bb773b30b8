#pragma once
// The map-file save dialog. For now the window, its pausing of the other
// windows and a Cancel button; the recent list, Browse and the reading of
// the chips come later.
#include "core/program_window.h"

class QLabel;
class QPushButton;

class frm_File_Save : public Program_Window {
    Q_OBJECT
public:
    static frm_File_Save& Instance();

    // "Auto"/"Pause" closes the dialog; every other link is ignored.
    void Process_Link_Data() override;

    QLabel* lbl_Screen = nullptr;
    QPushButton* com_Cancel = nullptr;

protected:
    void On_Load() override;
    void On_Unload() override;

private:
    frm_File_Save();
};
