#include "core/Cp437.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zep {

namespace {

// The glyph of every code, sixteen codes a row. Code 0 shows as a blank and 255 as a no-break
// space, which terminals draw as a blank too.
constexpr std::u32string_view kGlyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

static_assert(kGlyphs.size() == 256);

// The 7-bit stand-in of every code, sixteen codes a row, for terminals that cannot show the
// glyphs. The game's own four are chosen to be told apart at a glance: the chaser 'X', the
// player '@', a heart '*' and a hazard '!'; the rest is the nearest ASCII character.
constexpr std::string_view kAsciiStandIns =
    " X@*+%^o#o#oodd*"
    "><|!PS=|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ":%#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_||\""
    "aBGnEoutOOOd8oen"
    "=+><||/~o..vn2# ";

static_assert(kAsciiStandIns.size() == 256);

struct Reverse {
    char32_t character;
    std::uint8_t code;
};

// Glyphs sorted by character for a binary search. Code 0 is left out: its blank belongs to 32.
constexpr auto kReverse = [] {
    std::array<Reverse, 255> table{};
    for (std::size_t code = 1; code < 256; ++code) {
        table.at(code - 1) = Reverse{kGlyphs.at(code), static_cast<std::uint8_t>(code)};
    }
    std::sort(table.begin(), table.end(),
              [](const Reverse& a, const Reverse& b) { return a.character < b.character; });
    return table;
}();

constexpr bool allDistinct() {
    for (std::size_t i = 1; i < kReverse.size(); ++i) {
        if (kReverse.at(i - 1).character == kReverse.at(i).character) return false;
    }
    return true;
}

static_assert(allDistinct(), "two codes share one glyph");

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) noexcept {
    return kGlyphs[code];
}

char cp437ToAscii(std::uint8_t code) noexcept {
    return kAsciiStandIns[code];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t character) noexcept {
    // Printable ASCII is by far the most common typed character.
    if (character >= U' ' && character <= U'~') return static_cast<std::uint8_t>(character);
    const auto* found = std::lower_bound(
        kReverse.begin(), kReverse.end(), character,
        [](const Reverse& entry, char32_t wanted) { return entry.character < wanted; });
    if (found == kReverse.end() || found->character != character) return std::nullopt;
    return found->code;
}

}  // namespace zep
