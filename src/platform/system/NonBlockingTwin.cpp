/*
 * Reopens a descriptor's file through its /proc path, since dup() would share the status flags.
 */
#include "system/NonBlockingTwin.hpp"

#include <fcntl.h>

#include "system/DescriptorPath.hpp"

namespace zep {

int openNonBlockingTwin(int fd, int accessMode) {
    return ::open(descriptorPath(fd).c_str(), accessMode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace zep
