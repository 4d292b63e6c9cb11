#include "keydecoder/ControlString.hpp"

#include "keydecoder/ByteClasses.hpp"

namespace zep {

namespace {

struct Opener {
    std::size_t length = 0;  // 0: none
    char letter = '\0';      // the letter after Escape in the 7-bit form
};

unsigned char byteAt(std::string_view bytes, std::size_t index) noexcept {
    return index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0;
}

// The opener at the front of `bytes`, of whichever form; the C1 form in UTF-8 is taken only
// there, where 0xc2 cannot be a character of its own.
Opener openerOf(std::string_view bytes, InputEncoding encoding) noexcept {
    const unsigned char first = byteAt(bytes, 0);
    if (first == static_cast<unsigned char>(keybyte::kEscape)) {
        if (bytes.size() > 1 && keybyte::opensString(bytes[1])) return {2, bytes[1]};
        return {};
    }
    if (const char letter = keybyte::c1StringLetter(first)) return {1, letter};
    if (first == keybyte::kUtf8C1Lead && encoding == InputEncoding::Utf8) {
        if (const char letter = keybyte::c1StringLetter(byteAt(bytes, 1))) return {2, letter};
    }
    return {};
}

KeyMatch ended(std::string_view bytes, Opener opener, std::size_t end, std::size_t contentEnd) {
    KeyMatch match = KeyMatch::complete(end);
    if (opener.letter == 'P') {
        match.deviceReply = bytes.substr(opener.length, contentEnd - opener.length);
    }
    return match;
}

}  // namespace

bool startsControlString(std::string_view bytes, InputEncoding encoding) noexcept {
    const Opener opener = openerOf(bytes, encoding);
    if (opener.length == 0) return false;
    // ESC P and ESC X are also keys (Alt+P, Alt+X); in UTF-8 a lone C1 byte is also a stray
    // byte of broken text. Both open a string only before what a reply begins with.
    const bool ambiguous = bytes[0] == keybyte::kEscape
                               ? keybyte::opensAltLetterString(opener.letter)
                               : opener.length == 1 && encoding == InputEncoding::Utf8;
    if (!ambiguous) return true;
    return bytes.size() > opener.length && keybyte::beginsReply(bytes[opener.length]);
}

bool awaitsControlStringStart(std::string_view bytes, InputEncoding encoding) noexcept {
    return bytes.size() == 1 && encoding == InputEncoding::Utf8 &&
           keybyte::c1StringLetter(byteAt(bytes, 0)) != '\0';
}

KeyMatch matchControlString(std::string_view bytes) {
    // The form was settled by startsControlString; UTF-8 is the one encoding of all three.
    const Opener opener = openerOf(bytes, InputEncoding::Utf8);
    for (std::size_t index = opener.length; index < bytes.size(); ++index) {
        const char c = bytes[index];
        const auto byte = static_cast<unsigned char>(c);
        if (c == keybyte::kEscape) {
            if (index + 1 == bytes.size()) break;
            if (bytes[index + 1] == '\\') return ended(bytes, opener, index + 2, index);
            // Any other Escape cuts the string and starts what comes next.
            return KeyMatch::invalid(index);
        }
        if (byte == keybyte::kC1StringTerminator) return ended(bytes, opener, index + 1, index);
        if (byte == keybyte::kUtf8C1Lead &&
            byteAt(bytes, index + 1) == keybyte::kC1StringTerminator)
            return ended(bytes, opener, index + 2, index);
        if (c == keybyte::kBell) return ended(bytes, opener, index + 1, index);
        if (c == keybyte::kCancel || c == keybyte::kSubstitute) return KeyMatch::invalid(index + 1);
    }
    if (bytes.size() > kMaxControlStringLength) {
        return {KeyMatch::Kind::LongString, bytes.size(), {}, std::nullopt, false};
    }
    return KeyMatch::partial();
}

bool mayBecomeDeviceReply(std::string_view bytes, InputEncoding encoding) noexcept {
    const unsigned char first = byteAt(bytes, 0);
    if (bytes.size() == 1) {
        return first == static_cast<unsigned char>(keybyte::kEscape) ||
               first == keybyte::kC1DeviceControl ||
               (first == keybyte::kUtf8C1Lead && encoding == InputEncoding::Utf8);
    }
    const Opener opener = openerOf(bytes, encoding);
    if (opener.letter != 'P') return false;
    return bytes.size() == opener.length || startsControlString(bytes, encoding);
}

}  // namespace zep
