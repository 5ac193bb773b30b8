#pragma once
// The ECU-log target dialog: asks for the ".kvl" file the ECU's log buffer is
// uploaded into and hands it to the upload window. The log lives on the aux
// chip: the upload runs only while the ECU shows it.
#include "transfer/transfer_dialog.h"

class frm_Log_Save : public Transfer_Dialog {
    Q_OBJECT
public:
    static frm_Log_Save& Instance();

    QPushButton* com_Save = nullptr; // the action button

protected:
    Browse_Values Browse_Settings() const override;
    void Run_Action() override;
    void Run_Sequence() override;

private:
    frm_Log_Save();
};
