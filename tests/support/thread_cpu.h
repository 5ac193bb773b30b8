#pragma once
// CPU time the calling thread has used, for benchmarks that measure the
// user-interface thread alone.
#include <ctime>

inline double Thread_Cpu_Seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
