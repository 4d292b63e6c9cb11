#include "terminal/TerminalCapabilities.hpp"

#include <curses.h>
#include <term.h>

#include <cstdint>
#include <cstdlib>

#include "terminal/Sequences.hpp"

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
            std::string(kDecscusrDefault), true};
}

// The Linux console's own sequences; it would print part of DECSCUSR as text.
CursorShapes linuxConsoleShapes() {
    return {std::string(sequences::kConsoleUnderlineCursor),
            std::string(sequences::kConsoleBlockCursor),
            std::string(sequences::kConsoleDefaultCursor), false};
}

std::optional<std::string> stringCapability(const char* name) {
    // tigetstr takes a char*: the name is not changed.
    const char* value =
        tigetstr(const_cast<char*>(name));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    // (char*)-1 marks a name that is no string capability, nullptr one the entry lacks.
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return std::nullopt;
    return std::string(value);
}

}  // namespace

TerminalCapabilities capabilitiesFrom(const std::optional<TerminfoEntry>& entry,
                                      std::string_view term) {
    TerminalCapabilities capabilities;
    if (!entry) {
        capabilities.cursor = term.starts_with("linux") ? linuxConsoleShapes() : decscusrShapes();
        return capabilities;
    }
    capabilities.erasesInBackground = entry->backColourErase;
    if (entry->underlineStyle && entry->blockStyle) {
        // The shapes are DECSCUSR's when Ss is: only then does the terminal answer DECRQSS.
        const bool decscusr = *entry->underlineStyle == kDecscusrUnderline;
        capabilities.cursor = {*entry->underlineStyle, *entry->blockStyle,
                               decscusr ? std::string(kDecscusrDefault)
                                        : entry->resetCursorStyle.value_or(std::string()),
                               decscusr};
    } else if (entry->normalCursor &&
               entry->normalCursor->find(sequences::kConsoleDefaultCursor) != std::string::npos) {
        capabilities.cursor = linuxConsoleShapes();
    }
    // Both or neither: a terminal must be able to leave the screen it entered. They are sent
    // as they stand, so a sequence with a padding delay ("$<5>") or one too long to send whole
    // from a signal handler is not used.
    if (usableScreenSequence(entry->enterAlternateScreen) &&
        usableScreenSequence(entry->leaveAlternateScreen)) {
        capabilities.enterAlternateScreen = *entry->enterAlternateScreen;
        capabilities.leaveAlternateScreen = *entry->leaveAlternateScreen;
    }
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
    if (const auto style = stringCapability("Ss")) {
        entry.underlineStyle = tiparm(style->c_str(), 3);
        entry.blockStyle = tiparm(style->c_str(), 1);
    }
    entry.resetCursorStyle = stringCapability("Se");
    entry.normalCursor = stringCapability("cnorm");
    entry.enterAlternateScreen = stringCapability("smcup");
    entry.leaveAlternateScreen = stringCapability("rmcup");
    del_curterm(cur_term);
    return entry;
}

TerminalCapabilities capabilitiesOfTerminal() {
    const char* term = std::getenv("TERM");  // NOLINT(concurrency-mt-unsafe)
    return capabilitiesFrom(lookUpTerminfo(term), term != nullptr ? term : "");
}

}  // namespace zep
