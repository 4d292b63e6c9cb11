/*
 * Writes and syncs through a descriptor, returning errno values so that callers choose how to
 * recover.
 */
#include "recordfile/FileWrites.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zep {

int writeAllAt(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // After 3 of 10 bytes, the next call writes 7 at offset + 3; the descriptor's own position
        // stays put.
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;  // the medium takes no more
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int syncFile(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

}  // namespace zep
