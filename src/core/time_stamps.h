#pragma once
// Time stamps and the elapsed-time record every wait of the program polls.
#include "platform/clock.h"

// The time since `start`, from the time-of-day fields alone: the first four
// fields are 0, then hours, minutes, seconds and milliseconds. Callers test
// one field, never a total. Across midnight UTC the hours come out as -24.
SYSTEMTIME Time_Elapsed(const SYSTEMTIME& start);
