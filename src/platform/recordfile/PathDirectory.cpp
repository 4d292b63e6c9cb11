/*
 * Cuts paths as text, without asking the file system.
 */
#include "recordfile/PathDirectory.hpp"

namespace zep {

std::string directoryPart(std::string_view path) {
    const auto slash = path.rfind('/');
    // Keeping the slash makes "/rekord.dat" give "/", not an empty string.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string directoryToOpen(std::string_view path) {
    std::string directory = directoryPart(path);
    return directory.empty() ? "." : directory;
}

}  // namespace zep
