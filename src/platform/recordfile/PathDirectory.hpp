#pragma once

#include <string>
#include <string_view>

namespace zep {

// The directory part of `path` with its final slash ("games/" of "games/rekord.dat"); empty for
// a bare name, which lies in the current directory.
std::string directoryPart(std::string_view path);

// The directory that holds `path`, as a name to open: "." for a bare name.
std::string directoryToOpen(std::string_view path);

}  // namespace zep
