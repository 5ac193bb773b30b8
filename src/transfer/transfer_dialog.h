#pragma once
// A file dialog that hands its file to a transfer window: the map-file
// dialogs and the ECU-log upload target.
#include "core/file_dialog_frame.h"
#include "ecu/ecu_commands.h"
#include "transfer/transfer_access.h"

// The values of the two save dialogs (map files and the ECU's log), which
// make names of these extensions.
File_Dialog_Values Save_Dialog_Values(const QStringList& name_extensions);

class Transfer_Dialog : public File_Dialog_Frame {
    Q_OBJECT
protected:
    explicit Transfer_Dialog(const File_Dialog_Values& values);
    void On_Load() override;

    // Runs the dialog's sequence holding the line as the exchange `exchange`,
    // from its first chip command to the "C" after its last chip: no key,
    // menu or window reaches the ECU between. Refused with a beep while
    // another exchange holds the line; nothing is sent once the dialog's
    // connection was lost. Afterwards the ECU is brought back to the chip and
    // page it showed before.
    void Run_Holding_The_Line(const QString& exchange);
    // The dialog's reads or writes, run while it holds the line.
    virtual void Run_Sequence() = 0;

    enum class Hand_Over_Result { Done, Failed, Connection_Lost, No_Window };
    // Hands `name` to the transfer window on a link (source, "Start"); the
    // dialog closes before the transfer runs. A completed transfer puts the
    // name at the head of the recent list. Returns how the transfer ended.
    Hand_Over_Result Hand_Over(const QString& source, const QString& name, Transfer_Kind kind);

private:
    // Whether the connection the dialog was opened on still stands; when it
    // was lost meanwhile (even if another has been made since), the user is
    // told and nothing may be sent.
    bool Connection_Kept();

    // The chip and page the ECU shows now, before a sequence moves it.
    static Shown_Place Place_Now();
    // Brings the ECU back there after the sequence (the reads and writes end
    // on the configuration page, another chip's maybe), so the screen that
    // opened the dialog edits what it shows.
    static void Return_To(const Shown_Place& place);

    uint32_t connection_ = 0;
};
