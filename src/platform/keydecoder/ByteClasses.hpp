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

// The 8-bit (C1) forms of the string openers: the letter after Escape plus 0x40 (0x90 DCS,
// 0x98 SOS, 0x9d OSC, 0x9e PM, 0x9f APC), and ST (0x9c) that ends a string. In UTF-8 a terminal
// sends them as the two bytes of their code point, 0xc2 and the byte.
inline constexpr unsigned char kC1Offset = 0x40;
inline constexpr unsigned char kC1DeviceControl = 0x90;
inline constexpr unsigned char kC1StringTerminator = 0x9c;
inline constexpr unsigned char kUtf8C1Lead = 0xc2;

// The letter whose string the C1 byte opens, or 0 for none.
constexpr char c1StringLetter(unsigned char byte) noexcept {
    const auto letter = static_cast<char>(byte - kC1Offset);
    return byte >= 0x80 && byte < 0xa0 && opensString(letter) ? letter : '\0';
}

// What a DCS or SOS reply begins with: a parameter or intermediate byte.
constexpr bool beginsReply(char c) noexcept {
    return isParameter(c) || isIntermediate(c);
}

// Where a control string stops: BEL ends it, CAN and SUB cut it, and an Escape either ends
// it (ESC \) or starts what comes next.
constexpr bool stopsString(char c) noexcept {
    return c == kEscape || c == kBell || c == kCancel || c == kSubstitute ||
           static_cast<unsigned char>(c) == kC1StringTerminator;
}

}  // namespace zep::keybyte
