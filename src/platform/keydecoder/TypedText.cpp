#include "keydecoder/TypedText.hpp"

#include <array>
#include <cstddef>

#include "core/Cp437.hpp"
#include "core/Keys.hpp"
#include "keydecoder/BaseLetter.hpp"
#include "keydecoder/ByteClasses.hpp"

namespace zep {

namespace {

unsigned char byteAt(std::string_view bytes, std::size_t index) {
    return static_cast<unsigned char>(bytes[index]);
}

Text untypable() {
    return extendedKey(ScanCode::Untypable);
}

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// Continuation bytes; the second byte's range also rules out overlong forms, surrogates and
// characters beyond U+10FFFF.
bool continuesUtf8(unsigned char lead, std::size_t index, unsigned char byte) {
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (index == 1) {
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    }
    return byte >= low && byte <= high;
}

// A character typed as text: its code page 437 code, or for a letter the code page lacks its
// base letter, so that no letter of a name is lost; any other character cannot be typed. Nor
// can a glyph of a control code (♥ is the glyph of 3, Ctrl+C): text never acts as a control
// key, only the control bytes themselves do.
Text typedCharacterKey(char32_t character) {
    if (const auto code = unicodeToCp437(character)) {
        return keybyte::isControl(*code) ? untypable() : Text(1, static_cast<char>(*code));
    }
    if (const auto letter = baseLetter(character)) return Text(1, *letter);
    return untypable();
}

KeyMatch matchUtf8(std::string_view bytes) {
    const unsigned char lead = byteAt(bytes, 0);
    const std::size_t length = utf8Length(lead);
    if (length == 0) return KeyMatch::invalid(1);
    auto character = static_cast<char32_t>(lead & (0x7fU >> length));
    for (std::size_t index = 1; index < length; ++index) {
        if (index == bytes.size()) return KeyMatch::partial();
        const unsigned char byte = byteAt(bytes, index);
        if (!continuesUtf8(lead, index, byte)) return KeyMatch::invalid(index);
        character = (character << 6U) | (byte & 0x3fU);
    }
    return KeyMatch::complete(length, typedCharacterKey(character));
}

// The character of an ISO-8859-15 byte: Latin-1's, but for the eight places where it differs.
char32_t latin9Character(unsigned char byte) {
    struct Replaced {
        unsigned char byte;
        char32_t character;
    };
    static constexpr std::array<Replaced, 8> kReplaced = {{{0xa4, U'\u20ac'},
                                                           {0xa6, U'\u0160'},
                                                           {0xa8, U'\u0161'},
                                                           {0xb4, U'\u017d'},
                                                           {0xb8, U'\u017e'},
                                                           {0xbc, U'\u0152'},
                                                           {0xbd, U'\u0153'},
                                                           {0xbe, U'\u0178'}}};
    for (const Replaced& replaced : kReplaced) {
        if (replaced.byte == byte) return replaced.character;
    }
    return byte;
}

}  // namespace

KeyMatch matchTypedText(std::string_view bytes, InputEncoding encoding) {
    const unsigned char first = byteAt(bytes, 0);
    switch (encoding) {
        case InputEncoding::Utf8:
            return matchUtf8(bytes);
        case InputEncoding::Latin1:
            // Latin-1's characters are the first 256 of Unicode; a C1 control has no glyph.
            return KeyMatch::complete(1, typedCharacterKey(first));
        case InputEncoding::Latin9:
            return KeyMatch::complete(1, typedCharacterKey(latin9Character(first)));
        case InputEncoding::Ascii:
            break;
    }
    // No character of the set: the key a line editor beeps at, so that nothing typed is lost.
    return KeyMatch::complete(1, untypable());
}

}  // namespace zep
