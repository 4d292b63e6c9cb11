#include "records/DirectoryLock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace zep {

DirectoryLock::DirectoryLock(const std::string& directory)
    : directory_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!directory_.isOpen()) return;
    int result = 0;
    do {
        result = ::flock(directory_.get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    // No locks here (EOPNOTSUPP, ENOLCK, ...): the descriptor goes, and with it the claim.
    if (result != 0) directory_ = Descriptor();
}

}  // namespace zep
