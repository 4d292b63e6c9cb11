#include "keydecoder/KeySequences.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/Keys.hpp"
#include "keydecoder/ByteClasses.hpp"
#include "keydecoder/ControlString.hpp"
#include "keydecoder/DeviceAttributes.hpp"
#include "keydecoder/TypedText.hpp"

namespace zep {

namespace {

constexpr std::size_t kIntroLength = 2;  // Escape and '[' or 'O'

// The keys that terminals send as sequences, and their scan codes alone and with each modifier
// (0: that combination has no scan code). When several modifiers are held, Alt wins over Ctrl
// and Ctrl over Shift, as on the PC keyboard; Shift leaves the cursor block as it is.
enum class NamedKey : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    ShiftTab
};

struct ScanCodes {
    ScanCode plain;
    ScanCode shift;
    ScanCode ctrl;
    ScanCode alt;
};

constexpr ScanCodes functionKey(int index) {
    return {scanCodeAfter(ScanCode::F1, index), scanCodeAfter(ScanCode::ShiftF1, index),
            scanCodeAfter(ScanCode::CtrlF1, index), scanCodeAfter(ScanCode::AltF1, index)};
}

constexpr ScanCodes cursorKey(ScanCode plain, ScanCode ctrl, ScanCode alt) {
    return {plain, plain, ctrl, alt};
}

using enum ScanCode;

// In the order of NamedKey.
constexpr std::array<ScanCodes, 23> kScanCodes = {{
    cursorKey(Up, CtrlUp, AltUp),
    cursorKey(Down, CtrlDown, AltDown),
    cursorKey(Left, CtrlLeft, AltLeft),
    cursorKey(Right, CtrlRight, AltRight),
    cursorKey(Home, CtrlHome, AltHome),
    cursorKey(End, CtrlEnd, AltEnd),
    cursorKey(PgUp, CtrlPgUp, AltPgUp),
    cursorKey(PgDn, CtrlPgDn, AltPgDn),
    cursorKey(Ins, CtrlIns, AltIns),
    cursorKey(Del, CtrlDel, AltDel),
    functionKey(0),
    functionKey(1),
    functionKey(2),
    functionKey(3),
    functionKey(4),
    functionKey(5),
    functionKey(6),
    functionKey(7),
    functionKey(8),
    functionKey(9),
    {F11, ShiftF11, CtrlF11, AltF11},
    {F12, ShiftF12, CtrlF12, AltF12},
    {ShiftTab, ShiftTab, None, AltTab},
}};
static_assert(kScanCodes.size() == static_cast<std::size_t>(NamedKey::ShiftTab) + 1);

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

constexpr Modifiers kNone{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};

// Final letters of ESC [ x and ESC O x, the same in both cursor-key modes. 'E' (the keypad's
// centre) is known but gives no key.
constexpr std::array<std::pair<char, NamedKey>, 11> kLetterKeys = {{
    {'A', NamedKey::Up},
    {'B', NamedKey::Down},
    {'C', NamedKey::Right},
    {'D', NamedKey::Left},
    {'H', NamedKey::Home},
    {'F', NamedKey::End},
    {'P', NamedKey::F1},
    {'Q', NamedKey::F2},
    {'R', NamedKey::F3},
    {'S', NamedKey::F4},
    {'Z', NamedKey::ShiftTab},
}};

// Numbers of ESC [ n ~: the vt220 forms of xterm, tmux and the Linux console, with rxvt's
// Home and End (7, 8) and its F1 to F4 (11 to 14) as variants.
constexpr std::array<std::pair<int, NamedKey>, 20> kNumberedKeys = {{
    {1, NamedKey::Home},   {2, NamedKey::Insert},   {3, NamedKey::Delete}, {4, NamedKey::End},
    {5, NamedKey::PageUp}, {6, NamedKey::PageDown}, {7, NamedKey::Home},   {8, NamedKey::End},
    {11, NamedKey::F1},    {12, NamedKey::F2},      {13, NamedKey::F3},    {14, NamedKey::F4},
    {15, NamedKey::F5},    {17, NamedKey::F6},      {18, NamedKey::F7},    {19, NamedKey::F8},
    {20, NamedKey::F9},    {21, NamedKey::F10},     {23, NamedKey::F11},   {24, NamedKey::F12},
}};

// st's editing keys outside keypad-transmit mode (which the game does not turn on), sent as the
// screen-editing sequences they stand for: set insert mode (ESC [ 4 h) for Ins, delete a
// character for Del, erase or insert and delete lines for their Shift and Ctrl forms.
struct EditingFunctionKey {
    std::string_view parameters;
    char final;
    NamedKey key;
    Modifiers modifiers;
};

constexpr std::array<EditingFunctionKey, 8> kEditingFunctionKeys = {{
    {"4", 'h', NamedKey::Insert, kNone},
    {"", 'P', NamedKey::Delete, kNone},
    {"2", 'K', NamedKey::Delete, kShift},
    {"", 'M', NamedKey::Delete, kCtrl},
    {"", 'L', NamedKey::Insert, kCtrl},
    {"", 'J', NamedKey::End, kCtrl},
    {"", 'K', NamedKey::End, kShift},
    {"2", 'J', NamedKey::Home, kShift},
}};

// The PC keyboard's letter rows, whose scan codes Alt with a letter gives.
constexpr std::array<std::pair<std::string_view, ScanCode>, 3> kLetterRows = {{
    {"qwertyuiop", AltQ},
    {"asdfghjkl", AltA},
    {"zxcvbnm", AltZ},
}};

unsigned char byteAt(std::string_view bytes, std::size_t index) {
    return static_cast<unsigned char>(bytes[index]);
}

// An unfinished sequence waits for its end, unless it has grown too long to be a key: then its
// bytes are dropped, and so is the rest of it as it comes.
KeyMatch waitForMore(std::string_view bytes) {
    if (bytes.size() <= kMaxSequenceLength) return KeyMatch::partial();
    return {KeyMatch::Kind::LongSequence, bytes.size(), {}, std::nullopt, false};
}

Text extended(ScanCode scanCode) {
    if (scanCode == None) return {};
    return extendedKey(scanCode);
}

Text keyText(NamedKey key, Modifiers modifiers) {
    const ScanCodes& codes = kScanCodes.at(static_cast<std::size_t>(key));
    if (modifiers.alt) return extended(codes.alt);
    if (modifiers.ctrl) return extended(codes.ctrl);
    return extended(modifiers.shift ? codes.shift : codes.plain);
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8 (Meta counts as Alt).
Text withXtermModifier(NamedKey key, int parameter) {
    if (parameter < 1 || parameter > 16) return {};
    const int bits = parameter - 1;
    return keyText(key,
                   {.shift = (bits & 1) != 0, .alt = (bits & 10) != 0, .ctrl = (bits & 4) != 0});
}

std::optional<NamedKey> letterKey(char final) {
    for (const auto& [letter, key] : kLetterKeys) {
        if (letter == final) return key;
    }
    return std::nullopt;
}

std::optional<NamedKey> numberedKey(int number) {
    for (const auto& [value, key] : kNumberedKeys) {
        if (value == number) return key;
    }
    return std::nullopt;
}

NamedKey functionKeyName(std::uint8_t index) {
    return static_cast<NamedKey>(static_cast<std::uint8_t>(NamedKey::F1) + index);
}

// rxvt's lower-case arrows: a b c d for Up Down Right Left.
NamedKey rxvtArrow(char final) {
    return *letterKey(static_cast<char>(final - 'a' + 'A'));
}

bool isRxvtArrow(char final) {
    return final >= 'a' && final <= 'd';
}

// A field of numeric parameters; an empty field means 1.
std::optional<int> parseNumber(std::string_view field) {
    constexpr int kLimit = 10000;  // far beyond any key's number; keeps the sum from overflowing
    int value = 0;
    if (field.empty()) return 1;
    for (const char c : field) {
        if (!keybyte::isDigit(c)) return std::nullopt;
        value = std::min(value * 10 + (c - '0'), kLimit);
    }
    return value;
}

// Up to two numeric parameters separated by ';'. Private forms ('<', '?' ...) are not keys.
struct Parameters {
    std::array<int, 2> values{1, 1};
    std::size_t count = 0;
};

std::optional<Parameters> parseParameters(std::string_view text) {
    Parameters parameters;
    if (text.empty()) return parameters;
    for (;;) {
        if (parameters.count == parameters.values.size()) return std::nullopt;
        const std::size_t separator = text.find(';');
        const auto value = parseNumber(text.substr(0, separator));
        if (!value) return std::nullopt;
        parameters.values.at(parameters.count++) = *value;
        if (separator == std::string_view::npos) return parameters;
        text.remove_prefix(separator + 1);
    }
}

// ESC [ x, ESC [ 1 x or ESC [ 1 ; m x.
Text letterSequenceKey(NamedKey key, const Parameters& parameters) {
    if (parameters.count == 0) return keyText(key, kNone);
    if (parameters.values[0] != 1) return {};
    return parameters.count == 1 ? keyText(key, kNone)
                                 : withXtermModifier(key, parameters.values[1]);
}

// ESC [ n ~ and ESC [ n ; m ~, and rxvt's ESC [ n ^ (Ctrl), $ (Shift) and @ (Ctrl+Shift).
Text numberedSequenceKey(const Parameters& parameters, char final) {
    if (parameters.count == 0) return {};
    const auto key = numberedKey(parameters.values[0]);
    if (!key) return {};
    if (final == '~') {
        return parameters.count == 1 ? keyText(*key, kNone)
                                     : withXtermModifier(*key, parameters.values[1]);
    }
    if (parameters.count != 1) return {};
    switch (final) {
        case '^':
            return keyText(*key, kCtrl);
        case '$':
            return keyText(*key, kShift);
        case '@':
            return keyText(*key, kCtrlShift);
        default:
            return {};
    }
}

Text controlSequenceKey(std::string_view parameterText, char final) {
    for (const EditingFunctionKey& editing : kEditingFunctionKeys) {
        if (editing.final == final && editing.parameters == parameterText) {
            return keyText(editing.key, editing.modifiers);
        }
    }
    const auto parameters = parseParameters(parameterText);
    if (!parameters) return {};
    if (isRxvtArrow(final)) {
        return parameters->count == 0 ? keyText(rxvtArrow(final), kShift) : Text{};
    }
    if (const auto key = letterKey(final)) return letterSequenceKey(*key, *parameters);
    return numberedSequenceKey(*parameters, final);
}

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
KeyMatch matchLinuxFunctionKey(std::string_view bytes) {
    constexpr std::size_t kLength = 4;
    if (bytes.size() < kLength) return KeyMatch::partial();
    const char final = bytes[kLength - 1];
    if (final >= 'A' && final <= 'E') {
        const auto index = static_cast<std::uint8_t>(final - 'A');
        return KeyMatch::complete(kLength, keyText(functionKeyName(index), kNone));
    }
    if (keybyte::isFinal(final)) return KeyMatch::complete(kLength, {});
    return KeyMatch::invalid(kLength - 1);
}

// Where the parts of a sequence after ESC [ or ESC O end: its parameter bytes, then its
// intermediate bytes (parameter bytes among them are malformed, but belong to the sequence all
// the same), then one final byte at `end`, or `end` is the size while the final byte is still
// to come. '$' ends a sequence too: rxvt sends it as the final byte of Shift forms.
struct SequenceParts {
    std::size_t parametersEnd;
    std::size_t end;
};

SequenceParts sequenceParts(std::string_view bytes) {
    std::size_t end = kIntroLength;
    while (end < bytes.size() && keybyte::isParameter(bytes[end]))
        ++end;
    const std::size_t parametersEnd = end;
    while (end < bytes.size() && keybyte::continuesSequence(bytes[end]))
        ++end;
    return {parametersEnd, end};
}

// A sequence that has no key: unfinished, cut by a stray byte (what came before it is dropped
// and the byte is decoded on its own), with intermediates, or longer than any key's, which is
// dropped whole however it arrives. Nothing when the sequence may be a key.
std::optional<KeyMatch> sequenceWithoutKey(std::string_view bytes, const SequenceParts& parts) {
    if (parts.end == bytes.size()) return waitForMore(bytes);
    const char final = bytes[parts.end];
    if (!keybyte::endsSequence(final)) return KeyMatch::invalid(parts.end);
    if (parts.end > kMaxSequenceLength || parts.end != parts.parametersEnd) {
        return KeyMatch::complete(parts.end + 1, {});
    }
    return std::nullopt;
}

KeyMatch matchControlSequence(std::string_view bytes) {
    if (bytes.size() == kIntroLength) return KeyMatch::partial();
    if (bytes[kIntroLength] == '[') return matchLinuxFunctionKey(bytes);
    const SequenceParts parts = sequenceParts(bytes);
    if (auto match = sequenceWithoutKey(bytes, parts)) return *std::move(match);
    const auto parameterText = bytes.substr(kIntroLength, parts.parametersEnd - kIntroLength);
    if (isDeviceAttributesAnswer(parameterText, bytes[parts.end])) {
        KeyMatch answer = KeyMatch::complete(parts.end + 1);
        answer.deviceAttributes = true;
        return answer;
    }
    return KeyMatch::complete(parts.end + 1, controlSequenceKey(parameterText, bytes[parts.end]));
}

// Alt with a letter, a digit, '-' or '='; 0 for any other character.
ScanCode altScanCode(char c) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower >= 'a' && lower <= 'z') {
        for (const auto& [row, first] : kLetterRows) {
            const std::size_t at = row.find(lower);
            if (at != std::string_view::npos) return scanCodeAfter(first, static_cast<int>(at));
        }
    }
    if (c >= '1' && c <= '9') return scanCodeAfter(Alt1, c - '1');
    switch (c) {
        case '0':
            return Alt0;
        case '-':
            return AltMinus;
        case '=':
            return AltEquals;
        default:
            return None;
    }
}

// The keypad in application mode: ESC O M is Enter, ESC O j to ESC O y are * + , - . / 0-9.
char keypadCharacter(char final) {
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    if (final == 'M') return '\r';
    if (final == 'X') return '=';
    if (final >= 'j' && final <= 'y') return kKeypad[static_cast<std::size_t>(final - 'j')];
    return 0;
}

// ESC O x in application cursor mode; with a modifier, old xterm's ESC O m x and the
// ESC O 1 ; m x of older VTE and mlterm; rxvt's ESC O a to ESC O d for Ctrl with an arrow.
Text singleShiftKey(std::string_view parameterText, char final) {
    if (!parameterText.empty()) {
        const auto key = letterKey(final);
        if (!key) return {};
        if (parameterText.find(';') == std::string_view::npos) {
            return withXtermModifier(*key, parseNumber(parameterText).value_or(0));
        }
        const auto parameters = parseParameters(parameterText);
        return parameters ? letterSequenceKey(*key, *parameters) : Text{};
    }
    if (isRxvtArrow(final)) return keyText(rxvtArrow(final), kCtrl);
    if (const char c = keypadCharacter(final)) return Text(1, c);
    if (const auto key = letterKey(final)) return keyText(*key, kNone);
    return {};
}

KeyMatch matchSingleShift(std::string_view bytes) {
    if (bytes.size() == kIntroLength) return KeyMatch::partial();
    // Escape and 'O' before a byte that starts no sequence: Alt+O.
    const char next = bytes[kIntroLength];
    if (!keybyte::isParameter(next) && !keybyte::isFinal(next)) {
        return KeyMatch::complete(kIntroLength, extended(altScanCode('O')));
    }
    const SequenceParts parts = sequenceParts(bytes);
    if (auto match = sequenceWithoutKey(bytes, parts)) return *std::move(match);
    const auto parameterText = bytes.substr(kIntroLength, parts.parametersEnd - kIntroLength);
    return KeyMatch::complete(parts.end + 1, singleShiftKey(parameterText, bytes[parts.end]));
}

// Alt with a control key: Backspace, Enter and Escape have Alt forms of their own, and the
// Linux console sends Shift+Tab as Escape and Tab. Ctrl with a letter takes Alt's code for the
// letter, since Alt wins over Ctrl; so do the Ctrl combinations on 2, 6, backslash, ']' and '-'.
ScanCode altControlScanCode(unsigned char byte) {
    switch (byte) {
        case '\b':
        case keybyte::kDelete:
            return AltBackspace;
        case '\t':
            return ShiftTab;
        case '\r':
            return AltEnter;
        case keybyte::kEscape:
            return AltEscape;
        case 0:
            return altScanCode('2');
        case 28:
            return AltBackslash;
        case 29:
            return AltRightBracket;
        case 30:
            return altScanCode('6');
        case 31:
            return AltMinus;
        default:
            return altScanCode(static_cast<char>('a' + byte - 1));
    }
}

// The Alt form of a key that came from a sequence: the same key's Alt scan code, or Alt with
// the character for a keypad key. Empty when the combination has no scan code.
Text altForm(const Text& key) {
    if (key.size() == 1) {
        const auto byte = static_cast<unsigned char>(key[0]);
        return extended(keybyte::isControl(byte) ? altControlScanCode(byte) : altScanCode(key[0]));
    }
    if (key.size() != 2) return {};
    const auto code = static_cast<ScanCode>(key[1]);
    for (const ScanCodes& codes : kScanCodes) {
        if (code == codes.plain || code == codes.shift || code == codes.ctrl || code == codes.alt)
            return extended(codes.alt);
    }
    return key;
}

// A match one Escape longer, for the Alt form of what follows the Escape.
KeyMatch withAlt(KeyMatch match) {
    if (match.kind == KeyMatch::Kind::Partial) return match;
    if (match.kind != KeyMatch::Kind::Complete) {
        ++match.length;
        return match;
    }
    return KeyMatch::complete(match.length + 1, altForm(match.key));
}

KeyMatch matchEscape(std::string_view bytes, const TerminalKeys& keys);

// Escape before a complete sequence is the Alt form of its key, as iTerm2, rxvt and the Linux
// console send Alt (or Meta) with a cursor or function key. Before a control string or a
// sequence with private parameters (ESC [ ?, never a key) it is the Escape key, typed as the
// terminal's reply came; before anything else two Escapes are Alt+Escape.
KeyMatch matchEscapeAfterEscape(std::string_view bytes, const TerminalKeys& keys) {
    const std::string_view inner = bytes.substr(1);
    if (inner.size() == 1) return KeyMatch::partial();
    if (inner.starts_with("\x1b[?")) return KeyMatch::complete(1, Text(1, keybyte::kEscape));
    if (inner[1] == '[' || inner[1] == 'O' || keys.match(inner)) {
        return withAlt(matchEscape(inner, keys));
    }
    if (keybyte::opensString(inner[1])) return KeyMatch::complete(1, Text(1, keybyte::kEscape));
    return KeyMatch::complete(2, extended(AltEscape));
}

// Escape starts a sequence, or with a control key, a letter, a digit, '-' or '=' is Alt with
// that key; before anything else it is the Escape key on its own, and the next byte is a key
// of its own.
KeyMatch matchEscape(std::string_view bytes, const TerminalKeys& keys) {
    if (bytes.size() == 1) return KeyMatch::partial();
    if (auto own = keys.match(bytes)) return *std::move(own);
    const char next = bytes[1];
    if (next == '[') return matchControlSequence(bytes);
    if (next == 'O') return matchSingleShift(bytes);
    if (next == keybyte::kEscape) return matchEscapeAfterEscape(bytes, keys);
    if (keybyte::opensString(next)) {
        if (startsControlString(bytes, InputEncoding::Ascii)) return matchControlString(bytes);
        if (bytes.size() == 2)
            return KeyMatch::partial();  // a reply may follow, or it is Alt+P or Alt+X
    }
    if (next == '\\')
        return KeyMatch::complete(2, {});  // the end of a string whose start was dropped
    if (keybyte::isControl(static_cast<unsigned char>(next))) {
        return KeyMatch::complete(2,
                                  extended(altControlScanCode(static_cast<unsigned char>(next))));
    }
    if (const ScanCode scanCode = altScanCode(next); scanCode != None) {
        return KeyMatch::complete(2, extended(scanCode));
    }
    return KeyMatch::complete(1, Text(1, keybyte::kEscape));
}

// A byte below 128 other than Escape. Backspace is 8 whether the terminal sends 127 or 8.
Text singleByteKey(unsigned char byte) {
    if (byte == 0) return extended(CtrlAt);
    if (byte == keybyte::kDelete) return Text(1, '\b');
    return Text(1, static_cast<char>(byte));
}

}  // namespace

KeyMatch matchKey(std::string_view bytes, InputEncoding encoding, const TerminalKeys& keys) {
    const unsigned char first = byteAt(bytes, 0);
    if (first == keybyte::kEscape) return matchEscape(bytes, keys);
    if (first < 0x80) return KeyMatch::complete(1, singleByteKey(first));
    if (startsControlString(bytes, encoding)) return matchControlString(bytes);
    if (awaitsControlStringStart(bytes, encoding)) return KeyMatch::partial();
    return matchTypedText(bytes, encoding);
}

KeyMatch resolveCutSequence(std::string_view bytes) {
    if (bytes.size() > 1 && bytes[0] == keybyte::kEscape && bytes[1] == keybyte::kEscape) {
        return withAlt(resolveCutSequence(bytes.substr(1)));
    }
    if (bytes.size() == 1 && bytes[0] == keybyte::kEscape)
        return KeyMatch::complete(1, Text(1, keybyte::kEscape));
    if (bytes.size() == 2 && bytes[0] == keybyte::kEscape && bytes[1] != '[') {
        const ScanCode scanCode = altScanCode(bytes[1]);
        return scanCode != None ? KeyMatch::complete(2, extended(scanCode))
                                : KeyMatch::complete(1, Text(1, keybyte::kEscape));
    }
    return KeyMatch::invalid(bytes.size());
}

KeyMatch resolveHeldReply(std::string_view bytes) {
    if (bytes[0] != keybyte::kEscape) {
        // A C1 opener is no key; 0xc2 before it is the first of its two bytes in UTF-8.
        const bool twoBytes = bytes.size() > 1 && byteAt(bytes, 0) == keybyte::kUtf8C1Lead;
        return KeyMatch::invalid(twoBytes ? 2 : 1);
    }
    if (bytes.size() > 2) return KeyMatch::complete(2, extended(altScanCode(bytes[1])));
    return resolveCutSequence(bytes);
}

}  // namespace zep
