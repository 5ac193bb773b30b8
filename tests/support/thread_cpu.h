#pragma once
// CPU time the calling thread has used, for benchmarks that measure the
// user-interface thread alone.
#include <ctime>
#include <sys/resource.h>

inline double Thread_Cpu_Seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// How often the calling thread has slept and been woken so far (its
// voluntary context switches): each wake of an idle program costs more than
// the little work it usually brings.
inline long Thread_Wakes()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}
