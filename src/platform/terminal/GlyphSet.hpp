#pragma once

#include <cstdint>
#include <string_view>

namespace zep {

// How the code page's glyphs reach the terminal: as their Unicode characters in UTF-8, or as
// 7-bit ASCII stand-ins for a terminal whose character set is not UTF-8.
enum class GlyphSet { Unicode, Ascii };

// The glyph set a character set allows (as charsetOfLocale reads it): Unicode for UTF-8, ASCII
// for anything else.
GlyphSet glyphSetOfCharset(std::string_view charset) noexcept;

// The bytes that show code page 437 code `code` in the glyph set: never a control byte, and in
// the ASCII set never a byte above 0x7f.
std::string_view glyphBytes(GlyphSet glyphs, std::uint8_t code) noexcept;

}  // namespace zep
