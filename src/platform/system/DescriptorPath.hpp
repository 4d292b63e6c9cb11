#pragma once

#include <string>

namespace zep {

// The path under /proc that names the file open on `fd`: opening it opens that file anew, with
// flags of its own, and linking it names a file that has no name yet.
std::string descriptorPath(int fd);

}  // namespace zep
