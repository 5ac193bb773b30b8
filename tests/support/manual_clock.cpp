/*
 * Destruction passes nullptr, not the clock set before, so don't nest these.
 */
#include "support/manual_clock.h"

Manual_Clock::Manual_Clock(const QDateTime& utc_start) : now_ms_(utc_start.toMSecsSinceEpoch()) { Set_Clock(this); }

Manual_Clock::~Manual_Clock() { Set_Clock(nullptr); }
