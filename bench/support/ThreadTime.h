// The processor time of the calling thread, by which the benchmarks that alternate two pieces of work time
// each: on a shared machine the time the thread waited for a processor then counts for neither.
#pragma once

#include <ctime>

namespace Kestravion::Bench {

inline double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

} // namespace Kestravion::Bench
