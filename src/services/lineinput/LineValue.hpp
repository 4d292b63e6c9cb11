#pragma once

#include <optional>
#include <string_view>

#include "core/Text.hpp"

namespace zep {

// The value of a typed line: leading spaces skipped, a double-quoted text taken as it stands,
// otherwise the text up to the end with trailing spaces removed. Empty when the line must be
// typed again because something other than spaces follows the value (a comma, or characters
// after the closing quote).
std::optional<Text> lineValue(std::string_view line);

}  // namespace zep
