#include "sounddevices/PipeTickSleep.hpp"

#include <poll.h>

#include <cstdint>
#include <ctime>

#include "system/MonotonicTime.hpp"

namespace zep {

void PipeTickSleep::sleepFor(std::chrono::nanoseconds span) noexcept {
    if (span <= std::chrono::nanoseconds::zero()) return;
    const auto count = static_cast<std::uint64_t>(span.count());
    const timespec timeout{static_cast<std::time_t>(count / kNanosecondsPerSecond),
                           static_cast<long>(count % kNanosecondsPerSecond)};
    if (pipe_.readEnd < 0) {
        // Relative as well; nothing interrupts it, and the caller's loop checks what changed.
        (void)nanosleep(&timeout, nullptr);
        return;
    }
    pollfd readable{pipe_.readEnd, POLLIN, 0};
    // A signal that cuts the poll short is a spurious wake-up, which the caller's loop absorbs.
    if (ppoll(&readable, 1, &timeout, nullptr) > 0) drainWakeups(pipe_.readEnd);
}

}  // namespace zep
