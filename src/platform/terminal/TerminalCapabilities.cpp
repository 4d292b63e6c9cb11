#include "terminal/TerminalCapabilities.hpp"

#include <curses.h>
#include <term.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "terminal/Sequences.hpp"
#include "terminal/TerminfoKeys.hpp"

// term.h defines its capabilities as macros with common names; none is used here.
#undef lines
#undef columns

namespace zep {
namespace {

constexpr std::string_view kDecscusrUnderline = sequences::kBlinkingUnderlineCursor.view();
constexpr std::string_view kDecscusrBlock = sequences::kBlinkingBlockCursor.view();

bool usableScreenSequence(const std::optional<std::string>& sequence) {
    return sequence && !sequence->empty() && sequence->size() <= kLongestScreenSequence &&
           sequence->find("$<") == std::string::npos;
}
constexpr std::string_view kDecscusrDefault = sequences::kDefaultCursorStyle.view();

CursorShapes decscusrShapes() {
    return {std::string(kDecscusrUnderline), std::string(kDecscusrBlock),
            std::string(kDecscusrDefault), true, false};
}

// The Linux console's own sequences; it would print part of DECSCUSR as text.
CursorShapes linuxConsoleShapes() {
    return {std::string(sequences::kConsoleUnderlineCursor),
            std::string(sequences::kConsoleBlockCursor),
            std::string(sequences::kConsoleDefaultCursor), false, false};
}

// Terminals whose entries lack "Ss", by the start of their TERM, where the game's two shapes can
// be shown all the same. kitty takes DECSCUSR and answers DECRQSS. rxvt-unicode takes DECSCUSR
// too, but draws the cursor in its default foreground, black on the black field in its default
// colours, and neither answers nor resets a change of the cursor's colour; mlterm shows no
// underline cursor, only the block. In those two the cell under the cursor is marked instead. A
// short list rather than an answer of theirs: their device attributes do not tell cursor shapes
// apart, only kitty says its version, and TERM is known before the first frame.
constexpr std::array<std::string_view, 1> kDecscusrFamilies = {"xterm-kitty"};
constexpr std::array<std::string_view, 2> kMarkedCursorFamilies = {"rxvt-unicode", "mlterm"};

std::optional<CursorShapes> familyShapes(std::string_view term) {
    for (const std::string_view family : kMarkedCursorFamilies) {
        if (!term.starts_with(family)) continue;
        CursorShapes marked;
        marked.marksCell = true;
        return marked;
    }
    for (const std::string_view family : kDecscusrFamilies) {
        if (term.starts_with(family)) return decscusrShapes();
    }
    return std::nullopt;
}

std::optional<std::string> stringCapability(const char* name) {
    // tigetstr takes a char*: the name is not changed.
    const char* value =
        tigetstr(const_cast<char*>(name));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    // (char*)-1 marks a name that is no string capability, nullptr one the entry lacks.
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return std::nullopt;
    return std::string(value);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The digits at `at` in `code`, at most `most` of them; their count, or nullopt for more.
std::optional<std::size_t> digitsAt(std::string_view code, std::size_t at, std::size_t most) {
    std::size_t count = 0;
    while (at + count < code.size() && isDigit(code[at + count]))
        ++count;
    if (count > most) return std::nullopt;
    return count;
}

// A constant, {nn}: its length, or 0.
std::size_t constantLength(std::string_view code) {
    constexpr std::size_t kMostDigits = 9;
    const auto digits = digitsAt(code, 1, kMostDigits);
    if (!digits || *digits == 0 || 1 + *digits >= code.size() || code[1 + *digits] != '}') return 0;
    return *digits + 2;
}

// A formatted number, [:][flags][width][.precision] and a conversion: its length, or 0. The
// width and precision stay short: tiparm allocates to fit them.
std::size_t formattedNumberLength(std::string_view code) {
    constexpr std::size_t kMostDigits = 2;
    std::size_t at = code.front() == ':' ? 1 : 0;
    while (at < code.size() && std::string_view("-+# ").find(code[at]) != std::string_view::npos)
        ++at;
    const auto width = digitsAt(code, at, kMostDigits);
    if (!width) return 0;
    at += *width;
    if (at < code.size() && code[at] == '.') {
        const auto precision = digitsAt(code, at + 1, kMostDigits);
        if (!precision) return 0;
        at += 1 + *precision;
    }
    return at < code.size() && std::string_view("doxX").find(code[at]) != std::string_view::npos
               ? at + 1
               : 0;
}

// One %-code of a parameterised string at the front of `code` (just past the '%'): its length,
// or 0 where it is not one the game can let tiparm run. Parameters other than the first, and the
// string operations (%s, %l), take what the game does not pass: tiparm would read a pointer
// from a number. Every code is checked to its end, since tiparm reads on past a cut one.
std::size_t numericCodeLength(std::string_view code) {
    constexpr std::string_view kOperators = "%c+-*/m&|^=<>AO!~i?te;";
    if (code.empty()) return 0;
    switch (code[0]) {
        case 'p':
            return code.size() > 1 && code[1] == '1' ? 2 : 0;
        case 'P':
        case 'g':
            return code.size() > 1 && isLetter(code[1]) ? 2 : 0;
        case '\'':
            return code.size() > 2 && code[1] != '\0' && code[2] == '\'' ? 3 : 0;
        case '{':
            return constantLength(code);
        default:
            if (kOperators.find(code[0]) != std::string_view::npos) return 1;
            return formattedNumberLength(code);
    }
}

bool takesOneNumber(std::string_view capability) {
    for (std::size_t at = capability.find('%'); at != std::string_view::npos;
         at = capability.find('%', at)) {
        const std::size_t length = numericCodeLength(capability.substr(at + 1));
        if (length == 0) return false;
        at += 1 + length;
    }
    return true;
}

}  // namespace

std::optional<std::string> filledWithNumber(const std::string& capability, int number) {
    if (!takesOneNumber(capability)) return std::nullopt;
    // Every parameter tiparm may read is given: a string that pops more than it pushed takes
    // them in order, as termcap's did.
    const char* filled = tiparm(capability.c_str(), number, 0, 0, 0, 0, 0, 0, 0, 0);
    if (filled == nullptr) return std::nullopt;
    return std::string(filled);
}

TerminalCapabilities capabilitiesFrom(const std::optional<TerminfoEntry>& entry,
                                      std::string_view term) {
    TerminalCapabilities capabilities;
    if (!entry) {
        capabilities.cursor = term.starts_with("linux") ? linuxConsoleShapes() : decscusrShapes();
        return capabilities;
    }
    capabilities.erasesInBackground = entry->backColourErase;
    capabilities.erasesCharacters = entry->eraseCharacters;
    capabilities.repeatsGlyphs = entry->repeatCharacter;
    if (entry->underlineStyle && entry->blockStyle) {
        // The shapes are DECSCUSR's when Ss is: only then does the terminal answer DECRQSS.
        const bool decscusr = *entry->underlineStyle == kDecscusrUnderline;
        capabilities.cursor = {*entry->underlineStyle, *entry->blockStyle,
                               decscusr ? std::string(kDecscusrDefault)
                                        : entry->resetCursorStyle.value_or(std::string()),
                               decscusr, false};
    } else if (entry->normalCursor &&
               entry->normalCursor->find(sequences::kConsoleDefaultCursor) != std::string::npos) {
        capabilities.cursor = linuxConsoleShapes();
    } else if (auto shapes = familyShapes(term)) {
        capabilities.cursor = *std::move(shapes);
    }
    // Both or neither: a terminal must be able to leave the screen it entered. They are sent
    // as they stand, so a sequence with a padding delay ("$<5>") or one too long to send whole
    // from a signal handler is not used.
    if (usableScreenSequence(entry->enterAlternateScreen) &&
        usableScreenSequence(entry->leaveAlternateScreen)) {
        capabilities.enterAlternateScreen = *entry->enterAlternateScreen;
        capabilities.leaveAlternateScreen = *entry->leaveAlternateScreen;
    }
    capabilities.keys = entry->keys;
    return capabilities;
}

std::optional<TerminfoEntry> lookUpTerminfo(const char* term) {
    if (term == nullptr || *term == '\0') return std::nullopt;
    int status = 0;
    // A descriptor of -1: only the entry is wanted, not the size of any terminal.
    if (setupterm(term, -1, &status) != OK) return std::nullopt;
    TerminfoEntry entry;
    entry.backColourErase =
        tigetflag(const_cast<char*>("bce")) > 0;  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    // Other forms of these two would need their strings filled in; no common entry has one.
    entry.eraseCharacters = stringCapability("ech") == "\x1b[%p1%dX";
    entry.repeatCharacter = stringCapability("rep") == "%p1%c\x1b[%p2%{1}%-%db";
    if (const auto style = stringCapability("Ss")) {
        entry.underlineStyle = filledWithNumber(*style, 3);
        entry.blockStyle = filledWithNumber(*style, 1);
    }
    entry.resetCursorStyle = stringCapability("Se");
    entry.normalCursor = stringCapability("cnorm");
    entry.enterAlternateScreen = stringCapability("smcup");
    entry.leaveAlternateScreen = stringCapability("rmcup");
    for (const TerminfoKeyName& key : kTerminfoKeyNames) {
        if (auto sequence = stringCapability(key.name)) {
            entry.keys.push_back({std::move(*sequence), extendedKey(key.scanCode)});
        }
    }
    del_curterm(cur_term);
    return entry;
}

bool gnuScreenMayBeTheTerminal(std::string_view term, bool insideScreen) noexcept {
    return term.starts_with("screen") && insideScreen;
}

TerminalCapabilities capabilitiesOfTerminal() {
    const char* term = std::getenv("TERM");  // NOLINT(concurrency-mt-unsafe)
    TerminalCapabilities capabilities =
        capabilitiesFrom(lookUpTerminfo(term), term != nullptr ? term : "");
    capabilities.alternateScreenMayBeIgnored =
        !capabilities.enterAlternateScreen.empty() &&
        gnuScreenMayBeTheTerminal(term != nullptr ? term : "",
                                  std::getenv("STY") != nullptr);  // NOLINT(concurrency-mt-unsafe)
    return capabilities;
}

}  // namespace zep
