/*
 * Carries wakeups as bytes in a non-blocking pipe; ends of -1 make waking and closing do nothing.
 */
#include "system/WakePipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace zep {

WakePipe openWakePipe() noexcept {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) return {};
    return {ends[0], ends[1]};
}

void closeWakePipe(WakePipe& pipe) noexcept {
    for (int* end : {&pipe.readEnd, &pipe.writeEnd}) {
        if (*end >= 0) ::close(*end);
        *end = -1;
    }
}

void wake(const WakePipe& pipe) noexcept {
    if (pipe.writeEnd >= 0) (void)!::write(pipe.writeEnd, "r", 1);
}

void drainWakeups(int readEnd) noexcept {
    std::array<char, 64> sink{};
    // Ends when the empty pipe fails with EAGAIN; on a blocking end this last read would hang.
    while (::read(readEnd, sink.data(), sink.size()) > 0) {
    }
}

}  // namespace zep
