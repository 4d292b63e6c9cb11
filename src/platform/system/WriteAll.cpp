/*
 * Two loops that push bytes through short writes: one waits for room as long as it takes, the
 * other spends a limited budget on waiting.
 */
#include "system/WriteAll.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zep {

namespace {

// How long one wait for room lasts before the write is tried again.
constexpr int kRoomWaitMs = 100;

}  // namespace

void writeAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, kRoomWaitMs);
        } else if (written == 0 || errno != EINTR) {
            // Zero is tested before errno, which a write sets only when it returns -1.
            return;
        }
    }
}

void writeWithoutBlocking(int fd, std::string_view bytes, int budgetMs) noexcept {
    int waitedMs = 0;
    constexpr int kStepMs = 10;
    while (!bytes.empty()) {
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, kStepMs) <= 0 || (out.revents & POLLOUT) == 0) {
            // Only rounds without room count, a full step each even if poll returned early, and
            // progress doesn't reset the sum: a budget of 25 ends at the third such round.
            waitedMs += kStepMs;
            if (waitedMs >= budgetMs) return;
            continue;
        }
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

}  // namespace zep
