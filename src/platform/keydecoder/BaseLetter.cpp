#include "keydecoder/BaseLetter.hpp"

#include <string_view>

namespace zep {

namespace {

// The base letters of U+00C0 to U+017F (Latin-1's letters and Latin Extended-A), 32 a row; a
// space where the character has none (Æ, ×, Þ, ß, Ĳ, ĸ, Ŋ, Œ and the like).
constexpr char32_t kFirst = 0xc0;
constexpr std::string_view kBaseLetters =
    "AAAAAA CEEEEIIIIDNOOOOO OUUUUY  "   // U+00C0 À to U+00DF ß
    "aaaaaa ceeeeiiiidnooooo ouuuuy y"   // U+00E0 à to U+00FF ÿ
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"   // U+0100 Ā to U+011F ğ
    "GgGgHhHhIiIiIiIiIi  JjKk LlLlLlL"   // U+0120 Ġ to U+013F Ŀ
    "lLlNnNnNnn  OoOoOo  RrRrRrSsSsSs"   // U+0140 ŀ to U+015F ş
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";  // U+0160 Š to U+017F ſ

}  // namespace

std::optional<char> baseLetter(char32_t character) noexcept {
    if (character < kFirst || character - kFirst >= kBaseLetters.size()) return std::nullopt;
    const char letter = kBaseLetters[character - kFirst];
    if (letter == ' ') return std::nullopt;
    return letter;
}

}  // namespace zep
