#pragma once

#include <sys/types.h>

#include <string_view>

namespace zep {

// Writes every byte of `bytes` at `offset` on, through short writes and interruptions; the errno
// of a failure (ENOSPC for a medium that takes no more), or 0.
int writeAllAt(int fd, std::string_view bytes, off_t offset);

// Syncs the file to its medium; the errno of a failure, or 0. A file system that cannot sync
// (EINVAL) has nothing to report.
int syncFile(int fd);

}  // namespace zep
