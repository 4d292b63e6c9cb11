#pragma once

#include <chrono>
#include <string>

#include "recordfile/Descriptor.hpp"

namespace zep {

// An exclusive advisory lock on a directory, held while the guard lives, so that programs
// sharing the directory take turns at a file in it that they replace by renaming. The lock is on
// the directory's own descriptor: no lock file appears. Where the directory cannot be opened or
// its file system has no locks, nothing is held and the work goes on without.
class DirectoryLock {
public:
    // Another game holds the lock for a read and a write of two short lines: milliseconds, or
    // up to two seconds while it reads again through a failure that may pass. A lock held far
    // longer is no game's turn (anyone who may read the directory can take it), so the wait for
    // it ends, and the work goes on as where there are no locks.
    static constexpr std::chrono::milliseconds kPatience{5000};

    // Waits for the lock while another holder keeps it, at most `patience`.
    explicit DirectoryLock(const std::string& directory,
                           std::chrono::milliseconds patience = kPatience);
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock() = default;  // closing the descriptor releases the lock

    [[nodiscard]] bool held() const noexcept { return directory_.isOpen(); }

private:
    Descriptor directory_;
};

}  // namespace zep
