#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <optional>
#include <set>

#include "core/Cp437.hpp"

namespace zep {
namespace {

struct Glyph {
    std::uint8_t code;
    char32_t character;
};

TEST(Cp437Test, ShowsTheGlyphsTheGameAndTheEditorNeed) {
    const Glyph glyphs[] = {
        {1, U'\u263A'},   {2, U'\u263B'},   {3, U'\u2665'},   {19, U'\u203C'},  {0, U' '},
        {32, U' '},       {65, U'A'},       {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'},
        {155, U'\u00A2'}, {158, U'\u20A7'}, {176, U'\u2591'}, {179, U'\u2502'}, {201, U'\u2554'},
        {219, U'\u2588'}, {224, U'\u03B1'}, {225, U'\u00DF'}, {230, U'\u00B5'}, {249, U'\u2219'},
        {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const auto& [code, character] : glyphs) {
        EXPECT_EQ(cp437ToUnicode(code), character) << "code " << int{code};
    }
}

// A control character in the output would act on the terminal instead of showing.
TEST(Cp437Test, EveryCodeButTheBlanksHasItsOwnPrintableGlyph) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const char32_t c = cp437ToUnicode(static_cast<std::uint8_t>(code));
        if (code == 0 || code == 32 || code == 255) continue;
        EXPECT_GT(c, U' ') << "code " << code;
        EXPECT_FALSE(c >= 0x7F && c <= 0xA0) << "code " << code;
        EXPECT_TRUE(seen.insert(c).second) << "code " << code << " repeats a glyph";
    }
}

TEST(Cp437Test, EveryGlyphLeadsBackToItsCode) {
    for (int code = 1; code < 256; ++code) {
        const auto back = unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code);
    }
}

TEST(Cp437Test, BlanksAndUnknownCharacters) {
    EXPECT_EQ(unicodeToCp437(U' '), std::optional<std::uint8_t>{32});
    EXPECT_EQ(unicodeToCp437(U'\u00A0'), std::optional<std::uint8_t>{255});
    for (const char32_t unknown : {U'\u20AC', U'\u4E00', U'\u007F', U'\U0001F600'}) {
        EXPECT_FALSE(unicodeToCp437(unknown).has_value())
            << std::hex << static_cast<std::uint32_t>(unknown);
    }
}

}  // namespace
}  // namespace zep
