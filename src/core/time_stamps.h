#pragma once
// Time stamps and the elapsed-time record every wait of the program polls.
#include "platform/clock.h"

// The time since `start`, from the time-of-day fields alone: the first four
// fields are 0, then hours, minutes, seconds and milliseconds. Callers test
// one field, never a total. Across midnight UTC the hours come out as -24.
SYSTEMTIME Time_Elapsed(const SYSTEMTIME& start);

// The program's own waits count one field of the elapsed time against a
// limit: "the seconds field above 0" lasts anywhere from one to two seconds,
// "the milliseconds field above 200" resets at each whole second. Such a
// wait is written with this helper, so that it says what it counts; every
// other wait reads the monotonic clock (ecu/deadline.h).
enum class Elapsed_Field { Milliseconds, Seconds };
bool Elapsed_Field_Above(const SYSTEMTIME& start, Elapsed_Field field, int limit);
