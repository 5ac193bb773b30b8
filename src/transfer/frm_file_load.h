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
    enum class File_Check { Sound, Missing, Damaged };
    // Puts the name built by the naming rule into the box and reads the file
    // whole. A missing file and a damaged one (no readable regular file, or
    // no complete chip image) get the box that says so.
    File_Check Check_File(const QString& name);
    // False when the load must stop.
    bool Load_Chip(const QString& name, int chip_index);
    void End_Steps();
};
