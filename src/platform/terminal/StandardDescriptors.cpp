#include "terminal/StandardDescriptors.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace zep {

namespace {

// Whether `fd` is closed, asked on its own.
bool isClosed(int fd) noexcept {
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void openNullOnClosedStandardDescriptors() noexcept {
    // One poll that does not wait asks after all three at once: a closed one comes back POLLNVAL.
    std::array<pollfd, 3> standard{{{.fd = STDIN_FILENO, .events = 0, .revents = 0},
                                    {.fd = STDOUT_FILENO, .events = 0, .revents = 0},
                                    {.fd = STDERR_FILENO, .events = 0, .revents = 0}}};
    const bool polled = poll(standard.data(), standard.size(), 0) >= 0;
    for (const pollfd& each : standard) {
        const bool closed = polled ? (each.revents & POLLNVAL) != 0 : isClosed(each.fd);
        if (!closed) continue;
        // open() takes the lowest free descriptor, which is this one.
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != each.fd) close(opened);
    }
}

}  // namespace zep
