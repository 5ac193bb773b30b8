#pragma once
// The map-file load dialog: writes map files into the ECU's chips, one ".map"
// file for a single-chip ECU, the three files of one base name for the
// three-chip ECU, each chip selected before its write. Afterwards the setup
// is read again and the screen that opened the dialog is told to reset.
#include "transfer/transfer_dialog.h"

class frm_File_Load : public Transfer_Dialog {
    Q_OBJECT
public:
    static frm_File_Load& Instance();

    QPushButton* com_Load = nullptr; // the action button

protected:
    Browse_Values Browse_Settings() const override;
    void Run_Action() override;
    void Run_Sequence() override;

private:
    frm_File_Load();
    // The name built by the naming rule into the box; false (and the box
    // that says so) when no such file exists.
    bool Exists(const QString& name);
    // False when the load must stop.
    bool Load_Chip(const QString& name, int chip_index);
    void End_Steps();
};
