#pragma once
// A file dialog that hands its file to a transfer window: the map-file
// dialogs and the ECU-log upload target.
#include <optional>

#include "core/file_dialog_frame.h"
#include "ecu/ecu_model.h"
#include "transfer/transfer_access.h"

// The values of the two save dialogs (map files and the ECU's log), which
// make names of these extensions.
File_Dialog_Values Save_Dialog_Values(const QStringList& name_extensions);

class Transfer_Dialog : public File_Dialog_Frame {
    Q_OBJECT
public:
    // Notes where the ECU stands now (chip, page and cursor cell), the place
    // the screen that opens the dialog shows, as the place the dialog's
    // sequence ends on: for a command that moves the ECU before it opens the
    // dialog (the upload's switch to the aux chip). Without it the sequence
    // ends where the ECU stood as it began. Forgotten when the dialog closes
    // without running its sequence; while it is open, the first one stays.
    void Keep_Return_Place();

protected:
    explicit Transfer_Dialog(const File_Dialog_Values& values);
    void On_Load() override;
    void On_Unload() override;

    // Runs the dialog's sequence holding the line as the exchange `exchange`,
    // from its first chip command to the "C" after its last chip: no key,
    // menu or window reaches the ECU between. Refused with a beep while
    // another exchange holds the line; nothing is sent once the dialog's
    // connection was lost. Afterwards, still holding the line, the ECU is
    // brought back to the chip, page and cursor cell it showed before (or
    // the kept place), until its frames show all three: the screen that
    // opened the dialog edits what it shows with its next key.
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

    // The chip, page and cursor the ECU shows now, once no chip or page
    // command is on its way (waited for as long as the line's commands take
    // to show); the newest frame's when none settles; none before any frame.
    static std::optional<Ecu_Place> Place_Now();
    // Brings the ECU back there after the sequence (the reads and writes end
    // on the configuration page, another chip's maybe, and an ECU may put its
    // cursor home): its chip, then its page, then its cursor, each sent once
    // the frames show the one before, until a frame shows all three with
    // nothing on its way. Gives up after a few seconds in which the line
    // carried frames for as long (half a minute at most), or once the
    // dialog's connection is gone.
    void Return_To(const Ecu_Place& place);
    // One look: whether the newest frame shows `place` with nothing on its
    // way; otherwise the next command that takes the ECU there is sent,
    // unless one is on its way.
    static bool Back_At(const Ecu_Place& place);

    uint32_t connection_ = 0;
    std::optional<Ecu_Place> kept_place_;
};
