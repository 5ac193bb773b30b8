#include "transfer/chip_selection.h"

#include <algorithm>

#include "core/shutdown.h"
#include "ecu/connection.h"
#include "ecu/deadline.h"
#include "ecu/ecu_model.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"

namespace {

constexpr int Fresh_Frame_Wait_Ms = 1000;

// The program's end counts as the connection's: no chip is selected for a
// transfer that will never run.
bool Connected() { return Connection.Connection_State == State_Connected && !End_Requested(); }

// Serves the event queue (and so the receive event, which alone takes frames)
// until the chip command's effect shows, or it is lost, or `until` (never
// before the line's settle time) passes, or the connection is gone.
void Wait_For_Chip_Command(uint64_t id, Deadline until)
{
    const Deadline limit = until.Or_Later(Settle_Deadline());
    while (Connected() && Link_Model().Outcome(id) == Command_Outcome::In_Flight && !limit.Passed())
        Serve_Frames();
}

// Whether a frame taken after `since`, with no chip or page command on its
// way, shows the chip: a frame read before a key's chip command, or one still
// on its way when a switch went out, shows where the ECU was, not where it is.
bool Chip_Confirmed(uint8_t code, uint64_t since)
{
    return !Link_Model().Selecting() && Frame_Taken_Since(since) && Shows_Chip(code, Link_Model().Place().Chip);
}

// Serves the event queue until a frame sent after `since` is taken, or
// `until` passes (the watchdog judges a line that brings none).
void Wait_For_Fresh_Frame(uint64_t since, Deadline until)
{
    while (Connected() && !Frame_Taken_Since(since) && !until.Passed())
        Serve_Frames();
}

} // namespace

void Serve_Frames()
{
    // The pause lets the line bring the next frame; frames that already wait
    // (a backlog after a transfer or a file written) are taken one after the
    // other, or a wait for a fresh one would trail the line by many frames.
    const uint64_t taken = Live_End().Bytes_Taken();
    Yield_Events();
    if (Live_End().Bytes_Taken() == taken || !Live_End().Holds(Frame_Length))
        Sleep_Ms(1);
}

Chip_Selection Select_Map_Chip(const Map_Chip& chip)
{
    // Judged on a frame sent after now: the frame last drawn may be older
    // than a chip command that went out since.
    const uint64_t since = Stream_Mark();
    Wait_For_Fresh_Frame(since, Deadline::In(Fresh_Frame_Wait_Ms));
    // The trig command goes out at least once: a 10 is also what an ECU that
    // has not been switched yet shows.
    bool send = chip.Code == Chip_Trig;
    for (int tries = 0; send || !Chip_Confirmed(chip.Code, since); ++tries) {
        send = false;
        if (!Connected())
            return Chip_Selection::Connection_Lost;
        if (tries == Chip_Command_Tries)
            return Chip_Selection::No_Answer;
        const uint64_t id = Send_Tracked(chip.Command);
        if (id != 0)
            Wait_For_Chip_Command(id, Deadline::In(Chip_Command_Interval_Ms));
    }
    return Connected() ? Chip_Selection::Selected : Chip_Selection::Connection_Lost;
}

QString Chip_Selection_Failure_Text(Chip_Selection result, const Map_Chip& chip, const QString& action)
{
    const QString name = QString::fromLatin1(chip.Name);
    if (result == Chip_Selection::Connection_Lost)
        return QStringLiteral("The connection to the ECU was lost before the %1 chip could be selected. The %2 was stopped.")
            .arg(name, action);
    return QStringLiteral("The ECU did not switch to the %1 chip (chip code %2) within 5 seconds. The %3 was stopped.")
        .arg(name, QString::number(chip.Code), action);
}
