#pragma once
// Uploads the ECU's log buffer into a text file: "P", then one "." for each
// character, 53,249 in all.
#include "transfer/read_window.h"

class frm_Log_Data : public Read_Window {
    Q_OBJECT
public:
    static frm_Log_Data& Instance();

protected:
    QString Progress_Caption() const override;

private:
    frm_Log_Data();
};
