/*
 * Folds repeated announcement requests into one queued call, which asks only the first caller's
 * `still_due`.
 */
#include "ecu/ecu_port.h"

#include <QMetaObject>

void Ecu_Port::Announce_Later(std::function<bool()> still_due)
{
    if (announce_pending_)
        return;
    announce_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, still_due = std::move(still_due)] {
            // Cleared before the emit, so a slot it runs can queue the next announcement.
            announce_pending_ = false;
            if (still_due())
                emit Data_Arrived();
        },
        Qt::QueuedConnection);
}
