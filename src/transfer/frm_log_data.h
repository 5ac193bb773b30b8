#pragma once
// Uploads the ECU's log buffer into a text file: "P" on the main port, then
// one "." for each character on the own port, 53,249 in all.
#include "transfer/transfer_window.h"

class frm_Log_Data : public Transfer_Window {
    Q_OBJECT
public:
    static frm_Log_Data& Instance();

protected:
    Outcome Run_Transfer() override;
    void Data_Step(uint8_t byte) override;
    QString Progress_Caption() const override;
    int32_t Length() const override { return Ecu_Log_Length; }

private:
    frm_Log_Data();
};
