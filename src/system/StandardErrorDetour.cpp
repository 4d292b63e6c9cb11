#include "system/StandardErrorDetour.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>

namespace zep {
namespace {

// Read by the terminal's signal handlers. Set while no detour is in place (the handlers then
// find -1 or the caller's own standard error), and closed only after the handlers are gone.
int callersError = -1;
int detour = -1;

}  // namespace

void prepareStandardErrorDetour(const char* logPath) noexcept {
    endStandardErrorDetour();
    const bool named = logPath != nullptr && *logPath != '\0';
    if (!named && isatty(STDERR_FILENO) != 1) return;
    callersError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (callersError < 0) return;
    constexpr int kLogFlags = O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC;
    if (named) detour = ::open(logPath, kLogFlags, 0600);
    // A log that cannot be opened must not put the library's words back on the screen.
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
