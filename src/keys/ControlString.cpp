/*
 * Scans a control string from its introducer to whatever stops it, keeping no state, so an
 * unfinished string is scanned again from the start once more bytes arrive.
 */
#include "keys/ControlString.hpp"

#include "keys/ByteClasses.hpp"

namespace zep {

namespace {

constexpr std::size_t kIntroLength = 2;  // Escape and the string's letter

KeyMatch ended(std::string_view bytes, std::size_t end, std::size_t contentEnd) {
    KeyMatch match = KeyMatch::complete(end);
    if (bytes[1] == 'P') match.deviceReply = bytes.substr(kIntroLength, contentEnd - kIntroLength);
    return match;
}

}  // namespace

bool startsControlString(std::string_view bytes) noexcept {
    if (bytes.size() < kIntroLength || bytes[0] != keybyte::kEscape ||
        !keybyte::opensString(bytes[1])) {
        return false;
    }
    if (!keybyte::opensAltLetterString(bytes[1])) return true;
    return bytes.size() > kIntroLength && keybyte::beginsReply(bytes[kIntroLength]);
}

KeyMatch matchControlString(std::string_view bytes) {
    for (std::size_t index = kIntroLength; index < bytes.size(); ++index) {
        const char c = bytes[index];
        if (c == keybyte::kEscape) {
            if (index + 1 == bytes.size()) break;
            if (bytes[index + 1] == '\\') return ended(bytes, index + 2, index);
            // Any other Escape cuts the string and starts what comes next.
            return KeyMatch::invalid(index);
        }
        if (c == keybyte::kBell) return ended(bytes, index + 1, index);
        if (c == keybyte::kCancel || c == keybyte::kSubstitute) return KeyMatch::invalid(index + 1);
    }
    // Checked only after the scan, so a longer string that has already ended still matches whole.
    if (bytes.size() > kMaxControlStringLength) {
        return {KeyMatch::Kind::LongString, bytes.size(), {}, std::nullopt};
    }
    return KeyMatch::partial();
}

}  // namespace zep
