#pragma once

#include <cstdint>
#include <optional>

namespace zep {

// The Unicode character that shows code page 437 code `code` as its glyph: every code has a
// printable glyph, the codes below 32 and 127 included (1 is U+263A, 127 is U+2302). Code 0
// and 255 show as blanks.
char32_t cp437ToUnicode(std::uint8_t code) noexcept;

// A printable 7-bit character (32 to 126) that stands in for the glyph of `code` where the
// terminal cannot show it: printable ASCII stands for itself, the game's chaser (1), player (2),
// heart (3) and hazard (19) get 'X', '@', '*' and '!', the rest the nearest ASCII character.
char cp437ToAscii(std::uint8_t code) noexcept;

// The code page 437 code whose glyph is `character`, if there is one. Printable ASCII maps to
// itself; the glyphs of codes 1 to 31 and 127 map back to those codes.
std::optional<std::uint8_t> unicodeToCp437(char32_t character) noexcept;

}  // namespace zep
