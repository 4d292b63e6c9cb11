#pragma once

namespace zep {

// Opens the file behind `fd` a second time, non-blocking and close-on-exec, with `accessMode`
// (O_RDONLY or O_WRONLY): the flags are the new descriptor's own, so a shell that shares `fd`
// never sees them. Meant for terminals, where a read or write must never wait; -1 when the file
// cannot be opened again.
int openNonBlockingTwin(int fd, int accessMode);

}  // namespace zep
