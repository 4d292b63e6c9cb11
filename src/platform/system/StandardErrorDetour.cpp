#include "system/StandardErrorDetour.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "system/WriteAll.hpp"

namespace zep {
namespace {

// Read by the terminal's signal handlers. Set while no detour is in place (the handlers then
// find -1 or the caller's own standard error), and closed only after the handlers are gone.
int callersError = -1;
int detour = -1;

// Opens the log for appending, only where it is a regular file: a symbolic link is not
// followed, and a FIFO or device is never waited on (O_NONBLOCK, cleared once it is known to be
// a file). Returns the descriptor, or -1 with the reason in `why`.
int openLog(const char* logPath, std::string& why) {
    constexpr int kLogFlags =
        O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const int fd = ::open(logPath, kLogFlags, 0600);
    if (fd < 0) {
        // ELOOP is the link O_NOFOLLOW refused; ENXIO a FIFO nobody reads.
        const int error = errno;
        why = error == ELOOP   ? "it is a symbolic link"
              : error == ENXIO ? "it is not a regular file"
                               : std::strerror(error);  // NOLINT(concurrency-mt-unsafe)
        return -1;
    }
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const int flags = regular ? fcntl(fd, F_GETFL) : -1;
    if (!regular || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        why = "it is not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace

void prepareStandardErrorDetour(const char* logPath) noexcept {
    endStandardErrorDetour();
    bool named = logPath != nullptr && *logPath != '\0';
    if (named) {
        std::string why;
        detour = openLog(logPath, why);
        if (detour < 0) {
            // Said once, while standard error is still the caller's; then the game goes on as
            // without a log.
            writeAll(STDERR_FILENO,
                     std::string("zep: ZEP_LOG is not used: ") + logPath + ": " + why + "\n");
            named = false;
        }
    }
    if (!named && isatty(STDERR_FILENO) != 1) return;
    callersError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (callersError < 0) {
        endStandardErrorDetour();
        return;
    }
    // Nothing but the game may write on the terminal's screen.
    if (detour < 0) detour = ::open("/dev/null", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (detour < 0) {
        close(callersError);
        callersError = -1;
    }
}

void turnStandardErrorAside() noexcept {
    if (detour >= 0) dup2(detour, STDERR_FILENO);
}

void turnStandardErrorBack() noexcept {
    if (callersError >= 0) dup2(callersError, STDERR_FILENO);
}

void endStandardErrorDetour() noexcept {
    turnStandardErrorBack();
    for (int* fd : {&detour, &callersError}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

}  // namespace zep
