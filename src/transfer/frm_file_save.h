#pragma once
// The map-file save dialog: reads the ECU's chips into map files, one ".map"
// file for a single-chip ECU, three files of one base name (".kvt", ".kvf",
// ".kva") for the three-chip ECU, each chip selected before its read.
#include "transfer/transfer_dialog.h"

class frm_File_Save : public Transfer_Dialog {
    Q_OBJECT
public:
    static frm_File_Save& Instance();

    QPushButton* com_Save = nullptr; // the action button

protected:
    Browse_Values Browse_Settings() const override;
    void Run_Action() override;
    void Run_Sequence() override;

private:
    frm_File_Save();
    // The overwrite question; true to go on.
    bool May_Overwrite(const QString& name);
    // Makes the name's folders and hands it to the chip read.
    enum class Step { Go_On, Stop };
    Step Save_Chip(const QString& name, int chip_index);
    // A dialog loaded again for a later chip must not stay hidden and loaded.
    void Close_If_Hidden();
};
