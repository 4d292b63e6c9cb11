#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/Text.hpp"

namespace zep {

// Scan codes of the standard PC keyboard for the keys that come out as extended keys, alone
// and with Shift, Ctrl or Alt. An extended key's text is the byte 0 followed by its scan code.
enum class ScanCode : std::uint8_t {
    None = 0,  // the combination has no scan code
    AltEscape = 1,
    CtrlAt = 3,  // Ctrl+@ or Ctrl+Space, which a terminal sends as the byte 0
    AltBackspace = 14,
    ShiftTab = 15,
    AltQ = 16,  // the letter row Q to P: 16 to 25
    AltRightBracket = 27,
    AltEnter = 28,
    AltA = 30,  // the letter row A to L: 30 to 38
    AltBackslash = 43,
    AltZ = 44,  // the letter row Z to M: 44 to 50
    F1 = 59,    // F1 to F10: 59 to 68
    F10 = 68,
    Home = 71,
    Up = 72,
    PgUp = 73,
    Left = 75,
    Right = 77,
    End = 79,
    Down = 80,
    PgDn = 81,
    Ins = 82,
    Del = 83,
    ShiftF1 = 84,  // Shift+F1 to Shift+F10: 84 to 93
    CtrlF1 = 94,   // Ctrl+F1 to Ctrl+F10: 94 to 103
    AltF1 = 104,   // Alt+F1 to Alt+F10: 104 to 113
    CtrlLeft = 115,
    CtrlRight = 116,
    CtrlEnd = 117,
    CtrlPgDn = 118,
    CtrlHome = 119,
    Alt1 = 120,  // Alt with the digits 1 to 9: 120 to 128
    Alt0 = 129,
    AltMinus = 130,
    AltEquals = 131,
    CtrlPgUp = 132,
    F11 = 133,
    F12 = 134,
    ShiftF11 = 135,
    ShiftF12 = 136,
    CtrlF11 = 137,
    CtrlF12 = 138,
    AltF11 = 139,
    AltF12 = 140,
    CtrlUp = 141,
    CtrlDown = 145,
    CtrlIns = 146,
    CtrlDel = 147,
    AltHome = 151,
    AltUp = 152,
    AltPgUp = 153,
    AltLeft = 155,
    AltRight = 157,
    AltEnd = 159,
    AltDown = 160,
    AltPgDn = 161,
    AltIns = 162,
    AltDel = 163,
    AltTab = 165,
    // No key of the keyboard: a character that came as text but that no key text can carry
    // (one code page 437 has no glyph for), or whose glyph is that of a control code and must
    // not act as one. The line editor refuses it; play takes it as any key but an arrow.
    Untypable = 255,
};

// The scan code `offset` places after `first`, for the runs of keys noted above.
constexpr ScanCode scanCodeAfter(ScanCode first, int offset) noexcept {
    return static_cast<ScanCode>(static_cast<int>(first) + offset);
}

// The key text of an extended key.
inline Text extendedKey(ScanCode code) {
    return Text{'\0', static_cast<char>(code)};
}

// Key texts by name, for comparing keys and for scripting them.
namespace keys {

namespace detail {
template <ScanCode code>
inline constexpr std::array<char, 2> kExtendedBytes{'\0', static_cast<char>(code)};
}  // namespace detail

template <ScanCode code>
inline constexpr std::string_view kExtended{detail::kExtendedBytes<code>.data(), 2};

inline constexpr std::string_view kUp = kExtended<ScanCode::Up>;
inline constexpr std::string_view kDown = kExtended<ScanCode::Down>;
inline constexpr std::string_view kLeft = kExtended<ScanCode::Left>;
inline constexpr std::string_view kRight = kExtended<ScanCode::Right>;
inline constexpr std::string_view kHome = kExtended<ScanCode::Home>;
inline constexpr std::string_view kEnd = kExtended<ScanCode::End>;
inline constexpr std::string_view kPgUp = kExtended<ScanCode::PgUp>;
inline constexpr std::string_view kPgDn = kExtended<ScanCode::PgDn>;
inline constexpr std::string_view kIns = kExtended<ScanCode::Ins>;
inline constexpr std::string_view kDel = kExtended<ScanCode::Del>;
inline constexpr std::string_view kCtrlLeft = kExtended<ScanCode::CtrlLeft>;
inline constexpr std::string_view kCtrlRight = kExtended<ScanCode::CtrlRight>;
inline constexpr std::string_view kCtrlHome = kExtended<ScanCode::CtrlHome>;
inline constexpr std::string_view kCtrlEnd = kExtended<ScanCode::CtrlEnd>;
inline constexpr std::string_view kCtrlPgUp = kExtended<ScanCode::CtrlPgUp>;
inline constexpr std::string_view kCtrlPgDn = kExtended<ScanCode::CtrlPgDn>;
inline constexpr std::string_view kShiftTab = kExtended<ScanCode::ShiftTab>;
inline constexpr std::string_view kF1 = kExtended<ScanCode::F1>;
inline constexpr std::string_view kF10 = kExtended<ScanCode::F10>;
inline constexpr std::string_view kF11 = kExtended<ScanCode::F11>;
inline constexpr std::string_view kF12 = kExtended<ScanCode::F12>;
inline constexpr std::string_view kAltUp = kExtended<ScanCode::AltUp>;
inline constexpr std::string_view kAltBackspace = kExtended<ScanCode::AltBackspace>;
inline constexpr std::string_view kAltEnter = kExtended<ScanCode::AltEnter>;
inline constexpr std::string_view kAltEscape = kExtended<ScanCode::AltEscape>;
inline constexpr std::string_view kAltTab = kExtended<ScanCode::AltTab>;
inline constexpr std::string_view kUntypable = kExtended<ScanCode::Untypable>;

// Character keys with a meaning of their own.
inline constexpr std::string_view kEnter{"\r"};
inline constexpr std::string_view kEscape{"\x1b"};
inline constexpr std::string_view kBackspace{"\b"};
inline constexpr std::string_view kTab{"\t"};
inline constexpr std::string_view kCtrlC{"\x03"};
inline constexpr std::string_view kCtrlJ{"\n"};
inline constexpr std::string_view kCtrlT{"\x14"};

}  // namespace keys

}  // namespace zep
