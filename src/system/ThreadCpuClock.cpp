/*
 * Widens seconds and nanoseconds to double before combining them into one nanosecond count.
 */
#include "system/ThreadCpuClock.hpp"

#include <ctime>

namespace zep {

double ThreadCpuClock::nanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

}  // namespace zep
