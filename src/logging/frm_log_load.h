#pragma once
// The ECU-log file dialog: picks an uploaded ECU-log file (".kvl") and opens
// the ECU log viewer on it.
#include "core/file_dialog_frame.h"

class frm_Log_Load : public File_Dialog_Frame {
    Q_OBJECT
public:
    static frm_Log_Load& Instance();

    QPushButton* com_Load = nullptr; // the action button

protected:
    Browse_Values Browse_Settings() const override;
    void Run_Action() override;

private:
    frm_Log_Load();
};
