/*
 * Turns the 256 codes of code page 437 into the bytes that show them on a terminal, through two
 * tables, one in UTF-8 and one in ASCII. Each table is built at its first lookup and then kept, so
 * later lookups only index it. The character set's name picks the glyph set, which then selects
 * the table for each code.
 */
#include "terminal/GlyphSet.hpp"

#include <array>

#include "core/Cp437.hpp"
#include "terminal/LocaleCharset.hpp"

namespace zep {
namespace {

// Entries have no terminating zero: only the first `length` bytes of the four count.
struct GlyphTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
};

// A code point that a terminal would act on instead of showing (C0, DEL, C1) or that UTF-8
// cannot carry is shown as '?': the grid must never reach the terminal as control codes.
bool isShowable(char32_t point) noexcept {
    return point >= 0x20 && !(point >= 0x7F && point <= 0x9F) &&
           !(point >= 0xD800 && point <= 0xDFFF) && point <= 0x10FFFF;
}

// Returns the number of bytes written. It checks nothing itself, so surrogates and points above
// 0x10FFFF must be replaced beforehand. U+2588, for example, takes the three-byte branch and gives
// E2 96 88.
std::size_t encodeUtf8(char32_t point, std::array<char, 4>& out) noexcept {
    auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
    if (point < 0x80) {
        out[0] = byte(point);
        return 1;
    }
    if (point < 0x800) {
        out[0] = byte(0xC0 | (point >> 6));
        out[1] = byte(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < 0x10000) {
        out[0] = byte(0xE0 | (point >> 12));
        out[1] = byte(0x80 | ((point >> 6) & 0x3F));
        out[2] = byte(0x80 | (point & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (point >> 18));
    out[1] = byte(0x80 | ((point >> 12) & 0x3F));
    out[2] = byte(0x80 | ((point >> 6) & 0x3F));
    out[3] = byte(0x80 | (point & 0x3F));
    return 4;
}

const GlyphTable& unicodeTable() {
    static const GlyphTable table = [] {
        GlyphTable built;
        for (int code = 0; code < 256; ++code) {
            char32_t point = cp437ToUnicode(static_cast<std::uint8_t>(code));
            // Replaced before encoding, so that the stored length matches the '?'.
            if (!isShowable(point)) point = U'?';
            const auto index = static_cast<std::size_t>(code);
            built.length[index] = static_cast<std::uint8_t>(encodeUtf8(point, built.bytes[index]));
        }
        return built;
    }();
    return table;
}

const GlyphTable& asciiTable() {
    static const GlyphTable table = [] {
        GlyphTable built;
        for (int code = 0; code < 256; ++code) {
            const auto index = static_cast<std::size_t>(code);
            built.bytes[index][0] = cp437ToAscii(static_cast<std::uint8_t>(code));
            built.length[index] = 1;
        }
        return built;
    }();
    return table;
}

}  // namespace

GlyphSet glyphSetOfCharset(std::string_view charset) noexcept {
    return isUtf8Charset(charset) ? GlyphSet::Unicode : GlyphSet::Ascii;
}

std::string_view glyphBytes(GlyphSet glyphs, std::uint8_t code) noexcept {
    const GlyphTable& table = glyphs == GlyphSet::Ascii ? asciiTable() : unicodeTable();
    // The view points into a static table, so it stays valid after the call.
    return {table.bytes[code].data(), table.length[code]};
}

}  // namespace zep
