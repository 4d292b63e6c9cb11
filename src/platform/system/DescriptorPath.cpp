/*
 * Formats the descriptor's /proc path without checking that it is open.
 */
#include "system/DescriptorPath.hpp"

namespace zep {

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace zep
