#pragma once

#include <optional>

namespace zep {

// The plain ASCII letter of a Latin letter with a diacritic (Č → C, ř → r, ů → u), for the
// letters code page 437 has no glyph for; a name typed with them keeps every letter. Nothing
// for characters that are no such letter.
std::optional<char> baseLetter(char32_t character) noexcept;

}  // namespace zep
