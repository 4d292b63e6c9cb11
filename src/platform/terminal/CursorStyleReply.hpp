#pragma once

#include <optional>
#include <string_view>

namespace zep {

// The terminal's answer to sequences::kCursorStyleQuery, ESC P 1 $ r N SP q ESC \, or
// ESC P 0 $ r ESC \ from a terminal that cannot tell: the DECSCUSR number, or nothing when it
// did not say.
struct CursorStyleReply {
    std::optional<int> style;
};

// Reads the content of a DCS string (between ESC P and ESC \, as the key decoder hands it over)
// as the answer to the question; nothing when it answers something else.
std::optional<CursorStyleReply> readCursorStyleReply(std::string_view content) noexcept;

}  // namespace zep
