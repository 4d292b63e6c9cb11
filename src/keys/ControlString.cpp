#include "keys/ControlString.hpp"

namespace zep {

namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';
constexpr char kCancel = '\x18';
constexpr char kSubstitute = '\x1a';
constexpr std::size_t kIntroLength = 2;  // Escape and the string's letter

bool isAltLetterIntroducer(char c) noexcept {
    return c == 'P' || c == 'X';
}

bool isIntroducer(char c) noexcept {
    return isAltLetterIntroducer(c) || c == ']' || c == '_' || c == '^';
}

// Parameter and intermediate bytes, with which every DCS and SOS reply begins.
bool beginsReply(char c) noexcept {
    return c >= 0x20 && c <= 0x3f;
}

KeyMatch ended(std::string_view bytes, std::size_t end, std::size_t contentEnd) {
    KeyMatch match{KeyMatch::Kind::Complete, end, {}, std::nullopt};
    if (bytes[1] == 'P') match.deviceReply = bytes.substr(kIntroLength, contentEnd - kIntroLength);
    return match;
}

}  // namespace

bool startsControlString(std::string_view bytes) noexcept {
    if (bytes.size() < kIntroLength || bytes[0] != kEscape || !isIntroducer(bytes[1])) return false;
    if (!isAltLetterIntroducer(bytes[1])) return true;
    return bytes.size() > kIntroLength && beginsReply(bytes[kIntroLength]);
}

KeyMatch matchControlString(std::string_view bytes) {
    for (std::size_t index = kIntroLength; index < bytes.size(); ++index) {
        const char c = bytes[index];
        if (c == kEscape) {
            if (index + 1 == bytes.size()) break;
            if (bytes[index + 1] == '\\') return ended(bytes, index + 2, index);
            // Any other Escape cuts the string and starts what comes next.
            return {KeyMatch::Kind::Invalid, index, {}, std::nullopt};
        }
        if (c == kBell) return ended(bytes, index + 1, index);
        if (c == kCancel || c == kSubstitute) {
            return {KeyMatch::Kind::Invalid, index + 1, {}, std::nullopt};
        }
    }
    if (bytes.size() > kMaxControlStringLength) {
        return {KeyMatch::Kind::LongString, bytes.size(), {}, std::nullopt};
    }
    return {KeyMatch::Kind::Partial, 0, {}, std::nullopt};
}

}  // namespace zep
