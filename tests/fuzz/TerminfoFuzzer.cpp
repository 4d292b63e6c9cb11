// What a terminfo entry holds: the strings and the flag the game reads from one. Whatever they
// are, filling in the cursor style and making the game's capabilities must not crash, and what
// the game takes must stay within what it can send. The entry is given as its strings, not as a
// compiled file: reading that file is libtinfo's work, and its reader is not the game's code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/TerminalCapabilities.hpp"

// Input layout:
//   byte 0  bit 0 the entry has "bce"; bits 1-5 which of the five strings it has
//   then the five strings, each ended by a NUL byte: Ss, Se, cnorm, smcup, rmcup
namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "terminfo fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned flags = data[0];
    std::array<std::optional<std::string>, 5> strings;
    for (std::size_t index = 0; index < strings.size(); ++index) {
        const std::size_t end = rest.find('\0');
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if ((flags & (2U << index)) != 0) strings.at(index) = std::string(text);
    }
    zep::TerminfoEntry entry;
    entry.backColourErase = (flags & 1U) != 0;
    // As the lookup fills in "Ss" for the two shapes the game draws.
    if (const auto& style = strings[0]) {
        entry.underlineStyle = zep::filledWithNumber(*style, 3);
        entry.blockStyle = zep::filledWithNumber(*style, 1);
        if (entry.underlineStyle.has_value() != entry.blockStyle.has_value()) {
            fail("a cursor style is filled in for one number and not for another");
        }
    }
    entry.resetCursorStyle = strings[1];
    entry.normalCursor = strings[2];
    entry.enterAlternateScreen = strings[3];
    entry.leaveAlternateScreen = strings[4];
    const zep::TerminalCapabilities capabilities = zep::capabilitiesFrom(entry, "zepfuzz");
    if (capabilities.enterAlternateScreen.size() > zep::kLongestScreenSequence ||
        capabilities.leaveAlternateScreen.size() > zep::kLongestScreenSequence) {
        fail("an alternate-screen sequence too long for the signal handlers was taken");
    }
    if (capabilities.enterAlternateScreen.empty() != capabilities.leaveAlternateScreen.empty()) {
        fail("the alternate screen is entered without a way to leave it, or left without one");
    }
    return 0;
}
