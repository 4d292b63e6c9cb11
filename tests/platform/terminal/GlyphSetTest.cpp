/*
 * Checks the bytes sent for each of the 256 character codes in both glyph sets. The Unicode set is
 * decoded back to a code point and compared with the code page table, while the ASCII set must
 * give one printable byte per code. A few literal glyphs pin both mappings independently of those
 * tables.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Cp437.hpp"
#include "terminal/GlyphSet.hpp"

namespace zep {
namespace {

// Expects one whole, non-empty sequence and does not validate it. The mask keeps the lead byte's
// payload: for "é" (C3 A9), 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
char32_t decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) return lead;
    char32_t point = lead & (0x3F >> (bytes.size() - 1));
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        point = (point << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    return point;
}

TEST(GlyphBytes, EveryCodeIsItsGlyphInUtf8WithoutAControlByte) {
    for (int code = 0; code < 256; ++code) {
        const std::string_view bytes =
            glyphBytes(GlyphSet::Unicode, static_cast<std::uint8_t>(code));
        // Stops the test here on an empty view, because decodeUtf8 reads the first byte
        // unconditionally.
        ASSERT_FALSE(bytes.empty()) << code;
        EXPECT_EQ(decodeUtf8(bytes), cp437ToUnicode(static_cast<std::uint8_t>(code))) << code;
        for (char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "code " << code << " sends byte " << int{b};
        }
    }
    EXPECT_EQ(glyphBytes(GlyphSet::Unicode, 1), "☺");
    EXPECT_EQ(glyphBytes(GlyphSet::Unicode, 19), "‼");
    EXPECT_EQ(glyphBytes(GlyphSet::Unicode, 130), "é");
}

TEST(GlyphBytes, TheAsciiSetSendsOnePrintableSevenBitByteForEveryCode) {
    // The counter is an int because a std::uint8_t would wrap at 255 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        const std::string_view bytes = glyphBytes(GlyphSet::Ascii, static_cast<std::uint8_t>(code));
        ASSERT_EQ(bytes.size(), 1U) << code;
        EXPECT_TRUE(bytes[0] >= 0x20 && bytes[0] <= 0x7e) << code;
        if (code >= 0x20 && code <= 0x7e) {
            EXPECT_EQ(bytes[0], static_cast<char>(code));
        }
    }
    // The game's own glyphs differ from each other and from a blank.
    const std::string own = {cp437ToAscii(1), cp437ToAscii(2), cp437ToAscii(3), cp437ToAscii(19)};
    EXPECT_EQ(own, "X@*!");
    EXPECT_EQ(glyphBytes(GlyphSet::Ascii, 130), "e");  // the nearest letter
    EXPECT_EQ(glyphBytes(GlyphSet::Ascii, 201), "+");
}

}  // namespace
}  // namespace zep
