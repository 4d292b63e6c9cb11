#pragma once

#include <string>

#include "records/Descriptor.hpp"

namespace zep {

// An exclusive advisory lock on a directory, held while the guard lives, so that programs
// sharing the directory take turns at a file in it that they replace by renaming. The lock is on
// the directory's own descriptor: no lock file appears. Where the directory cannot be opened or
// its file system has no locks, nothing is held and the work goes on without.
class DirectoryLock {
public:
    // Waits for the lock as long as another holder keeps it.
    explicit DirectoryLock(const std::string& directory);
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock() = default;  // closing the descriptor releases the lock

    [[nodiscard]] bool held() const noexcept { return directory_.isOpen(); }

private:
    Descriptor directory_;
};

}  // namespace zep
