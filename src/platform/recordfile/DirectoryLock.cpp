#include "recordfile/DirectoryLock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace zep {
namespace {

// How often a waiter asks again: short beside a turn, long beside the cost of asking.
constexpr std::chrono::milliseconds kRetryPause{5};

}  // namespace

DirectoryLock::DirectoryLock(const std::string& directory, std::chrono::milliseconds patience)
    : directory_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!directory_.isOpen()) return;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(directory_.get(), LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        // No locks here (EOPNOTSUPP, ENOLCK, ...), or a holder that keeps it beyond any turn.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kRetryPause);
    }
    directory_ = Descriptor();  // the descriptor goes, and with it the claim
}

}  // namespace zep
