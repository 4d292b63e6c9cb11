#include "system/OrphanedGroup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "system/SignalSafeText.hpp"

namespace zep {
namespace {

// How far up the line of parents inside the group is followed.
constexpr int kMostAncestors = 16;

// The parent of `pid` from /proc/PID/stat (the field after the command's closing parenthesis
// and the state); 0 where it cannot be read.
pid_t parentOf(pid_t pid) noexcept {
    SignalSafeText<48> path;
    path.append("/proc/");
    appendDecimal(path, pid);
    path.append(std::string_view("/stat\0", 6));
    const int fd = ::open(path.view().data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::array<char, 512> buffer{};
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (count <= 0) return 0;
    const std::string_view stat(buffer.data(), static_cast<std::size_t>(count));
    const std::size_t close = stat.rfind(')');
    // ") S 1234 ": the state, then the parent.
    if (close == std::string_view::npos || close + 4 >= stat.size()) return 0;
    pid_t parent = 0;
    for (std::size_t at = close + 4; at < stat.size() && stat[at] >= '0' && stat[at] <= '9'; ++at)
        parent = parent * 10 + (stat[at] - '0');
    return parent;
}

}  // namespace

bool processGroupIsOrphaned() noexcept {
    const pid_t group = ::getpgrp();
    const pid_t session = ::getsid(0);
    pid_t ancestor = ::getppid();
    for (int step = 0; step < kMostAncestors && ancestor > 1 && ::getpgid(ancestor) == group;
         ++step)
        ancestor = parentOf(ancestor);
    if (ancestor <= 1) return true;
    return ::getsid(ancestor) != session || ::getpgid(ancestor) == group;
}

}  // namespace zep
