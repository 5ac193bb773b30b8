#include "transfer/chip_selection.h"

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"

namespace {

bool Connected() { return Connection.Connection_State == State_Connected; }

// Serves the event queue (and so the receive event, which alone changes the
// chip code) for `ms`, or until the connection is gone. The whole pause is
// kept even when the chip shows early: the ECU is given it to settle on the
// new chip before a transfer starts.
void Wait_After_Chip_Command(int ms)
{
    const int64_t start = Now_Utc_Ms();
    while (Connected()) {
        const int64_t elapsed = Now_Utc_Ms() - start;
        if (elapsed < 0 || elapsed >= ms)
            return;
        Yield_Events();
        Sleep_Ms(5);
    }
}

} // namespace

Chip_Selection Select_Map_Chip(const Map_Chip& chip)
{
    // The trig command goes out at least once: a 10 is also what an ECU that
    // has not been switched yet shows.
    bool send = chip.Code == Chip_Trig;
    for (int tries = 0; send || Live_Frame.Chip_Code != chip.Code; ++tries) {
        send = false;
        if (!Connected())
            return Chip_Selection::Connection_Lost;
        if (tries == Chip_Command_Tries)
            return Chip_Selection::No_Answer;
        Send_Command(chip.Command);
        Wait_After_Chip_Command(Chip_Command_Interval_Ms);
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
