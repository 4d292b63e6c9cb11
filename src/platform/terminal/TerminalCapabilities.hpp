#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keydecoder/TerminalKeys.hpp"

namespace zep {

// The sequences that set the cursor's shape, and whether the terminal can be asked for its
// own (DECRQSS for DECSCUSR). Empty strings: the terminal has no cursor shapes.
struct CursorShapes {
    std::string underline;
    std::string block;
    // The terminal's own default shape, sent at exit when the shape it had is unknown: DECSCUSR
    // 0 where the shapes are DECSCUSR's (terminfo's "Se" is a fixed shape in many entries).
    std::string reset;
    bool canAsk = false;
    // The terminal's own cursor may not show the shapes (rxvt-unicode's is black on the black
    // field, mlterm has no underline): it stays hidden, and the cell under the cursor is drawn
    // underlined, or in reverse video for the block, instead.
    bool marksCell = false;
};

// What the program needs to know of its terminal beyond the common ANSI sequences.
struct TerminalCapabilities {
    // The erase sequences fill with the current background colour (terminfo "bce"), so that a
    // whole frame can be erased in the game's background instead of written blank by blank.
    bool erasesInBackground = false;
    // ECH erases a run of cells in a row (terminfo "ech"), so that the field's rows can be
    // erased beside the window's own colours; REP repeats the one-byte glyph just written
    // ("rep"), so that a run of it is sent once.
    bool erasesCharacters = false;
    bool repeatsGlyphs = false;
    CursorShapes cursor;
    // Enter and leave the alternate screen (terminfo "smcup" and "rmcup"); empty where the
    // terminal has none, and the game then draws on the shell's screen.
    std::string enterAlternateScreen;
    std::string leaveAlternateScreen;
    // The terminal may take those sequences without having an alternate screen (GNU screen,
    // whose "altscreen" is off unless configured): after leaving it the cursor is placed as on
    // a terminal without one.
    bool alternateScreenMayBeIgnored = false;
    // The keys as the terminal's entry says it sends them, for the key decoder.
    std::vector<TerminalKey> keys;
};

// The longest alternate-screen sequence the game takes: the signal handlers send them from
// buffers of fixed size, and no terminal's is near this long.
inline constexpr std::size_t kLongestScreenSequence = 63;

// The facts of one terminfo entry that the capabilities are made from.
struct TerminfoEntry {
    bool backColourErase = false;
    // "ech" and "rep" are there, in the ECMA-48 form the program sends
    bool eraseCharacters = false;
    bool repeatCharacter = false;
    // "Ss" filled in for a blinking underline (3) and a blinking block (1)
    std::optional<std::string> underlineStyle;
    std::optional<std::string> blockStyle;
    std::optional<std::string> resetCursorStyle;      // "Se"
    std::optional<std::string> normalCursor;          // "cnorm"
    std::optional<std::string> enterAlternateScreen;  // "smcup"
    std::optional<std::string> leaveAlternateScreen;  // "rmcup"
    std::vector<TerminalKey> keys;                    // those of kTerminfoKeyNames it has
};

// Capabilities from an entry; without one (TERM unset or unknown) an xterm-compatible terminal
// is assumed that may not erase in the background colour and has no alternate screen, or the
// Linux console when TERM starts with "linux".
TerminalCapabilities capabilitiesFrom(const std::optional<TerminfoEntry>& entry,
                                      std::string_view term);

// A parameterised terminfo string filled in with one number (as tiparm does), or nullopt where
// the string takes anything else (a string, a second parameter) or is no well-formed one.
std::optional<std::string> filledWithNumber(const std::string& capability, int number);

// Looks the terminal up in the terminfo database (libtinfo); nullopt when it is not there.
std::optional<TerminfoEntry> lookUpTerminfo(const char* term);

// Whether GNU screen may be the terminal: TERM names one of its entries and the program runs
// inside a screen session (STY set). (TMUX says nothing here: a screen started inside tmux has
// it too, and a tmux inside screen that names itself "screen" only gets its cursor placed.)
bool gnuScreenMayBeTheTerminal(std::string_view term, bool insideScreen) noexcept;

// The capabilities of the terminal that TERM names.
TerminalCapabilities capabilitiesOfTerminal();

}  // namespace zep
