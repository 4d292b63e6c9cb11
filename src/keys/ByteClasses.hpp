#pragma once

namespace zep::keybyte {

// The bytes the decoder tells apart, named once for the sequences, the control strings and
// the skipping of overlong ones.

inline constexpr char kEscape = '\x1b';
inline constexpr char kBell = '\x07';
inline constexpr char kCancel = '\x18';
inline constexpr char kSubstitute = '\x1a';
inline constexpr unsigned char kDelete = 127;

// The C0 controls and Delete: typed as keys of their own, never as text.
constexpr bool isControl(unsigned char byte) noexcept {
    return byte < 0x20 || byte == kDelete;
}

constexpr bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// A control sequence is parameter bytes, then intermediate bytes, then one final byte.
constexpr bool isParameter(char c) noexcept {
    return c >= 0x30 && c <= 0x3f;
}
constexpr bool isIntermediate(char c) noexcept {
    return c >= 0x20 && c <= 0x2f;
}
constexpr bool isFinal(char c) noexcept {
    return c >= 0x40 && c <= 0x7e;
}

// '$' is an intermediate byte, but rxvt ends its Shift forms with it: it ends a sequence.
constexpr bool endsSequence(char c) noexcept {
    return isFinal(c) || c == '$';
}
constexpr bool continuesSequence(char c) noexcept {
    return (isParameter(c) || isIntermediate(c)) && c != '$';
}

// The letters after Escape that open a control string: DCS, SOS, OSC, APC and PM. DCS and SOS
// are also Alt+P and Alt+X, told apart by the byte after them.
constexpr bool opensAltLetterString(char c) noexcept {
    return c == 'P' || c == 'X';
}
constexpr bool opensString(char c) noexcept {
    return opensAltLetterString(c) || c == ']' || c == '_' || c == '^';
}

// What a DCS or SOS reply begins with: a parameter or intermediate byte.
constexpr bool beginsReply(char c) noexcept {
    return isParameter(c) || isIntermediate(c);
}

// Where a control string stops: BEL ends it, CAN and SUB cut it, and an Escape either ends
// it (ESC \) or starts what comes next.
constexpr bool stopsString(char c) noexcept {
    return c == kEscape || c == kBell || c == kCancel || c == kSubstitute;
}

}  // namespace zep::keybyte
