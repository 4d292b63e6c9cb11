#pragma once

#include <initializer_list>
#include <string_view>

#include "system/SignalSafeText.hpp"

// Every sequence the program sends to its terminal, or asks it with, written once. The
// builders append to a std::string or a SignalSafeText alike, so that signal handlers can use
// them; none allocates on its own.
namespace zep::sequences {

// A short sequence held by value, such as one made at compile time.
using Short = SignalSafeText<32>;

// The control sequence introducer, ESC [, that most sequences below start with.
inline constexpr std::string_view kCsi = "\x1b[";
// CAN: a terminal abandons an escape sequence in progress, e.g. one a signal cut in half.
inline constexpr std::string_view kCancel = "\x18";
// BEL: the terminal's beep.
inline constexpr std::string_view kBell = "\a";

// SGR 0: normal attributes, default colours.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
// SGR 2: dim (faint) text in the current colours, for what stands beside the game's field.
inline constexpr std::string_view kDim = "\x1b[2m";
// SGR parameters that mark the cell under the cursor where the terminal's own cursor may not
// show: underlined for the underline cursor, reverse video for the block.
inline constexpr std::string_view kUnderlinedParameter = "4";
inline constexpr std::string_view kReverseVideoParameter = "7";
// DECTCEM: the cursor hidden, and shown.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECAWM: autowrap off (a character in the last column leaves the cursor there), and on.
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
// CUP without parameters: the cursor to row 1, column 1.
inline constexpr std::string_view kCursorHome = "\x1b[H";
// ED 2: the whole screen erased, in the current background colour where the terminal has bce.
inline constexpr std::string_view kEraseScreen = "\x1b[2J";
// EL: the cursor's row erased from the cursor to the window's edge; the cursor stays.
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";
// IND and RI: the cursor one row down, or up, in its column (they scroll only at the window's
// bottom or top row, which the moves that use them never leave).
inline constexpr std::string_view kIndex =
    "\x1b"
    "D";
inline constexpr std::string_view kReverseIndex =
    "\x1b"
    "M";
// DECRQSS for DECSCUSR: asks the terminal for its cursor style (the answer is a DCS string).
inline constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
// DA1: asks for the primary device attributes. Practically every terminal and multiplexer
// answers it (ESC [ ? ... c), so sent after another query its answer says that the answer to
// that one, if any, has come.
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
// What ends DECSCUSR's number, and ends it again in the terminal's answer to the query.
inline constexpr std::string_view kCursorStyleFinal = " q";

// The Linux console's cursor shapes (its own sequence; it would print part of DECSCUSR):
// underline, full block and its default.
inline constexpr std::string_view kConsoleUnderlineCursor = "\x1b[?2c";
inline constexpr std::string_view kConsoleBlockCursor = "\x1b[?4c";
inline constexpr std::string_view kConsoleDefaultCursor = "\x1b[?0c";

// The final bytes of the cursor's moves by number: CUU, CUD, CUF and CUB move it up, down, right
// and left by n cells; CHA takes it to column n of its row, and CUP to a row and column (with
// the row alone, to column 1 of row n).
inline constexpr char kCursorUp = 'A';
inline constexpr char kCursorDown = 'B';
inline constexpr char kCursorRight = 'C';
inline constexpr char kCursorLeft = 'D';
inline constexpr char kCursorToColumn = 'G';
inline constexpr char kCursorPosition = 'H';
// ECH erases n cells from the cursor on, which stays where it is; REP writes the glyph just
// written n times more.
inline constexpr char kEraseCharacters = 'X';
inline constexpr char kRepeatGlyph = 'b';

// CSI n <final>.
template <class Text>
constexpr void appendCsiNumber(Text& out, int number, char final) {
    out.append(kCsi);
    appendDecimal(out, number);
    out.append(std::string_view(&final, 1));
}

// CSI n <final>, with n left out where it is 1, the default of the moves up, down, right, left.
template <class Text>
constexpr void appendCsiCount(Text& out, int count, char final) {
    if (count != 1) {
        appendCsiNumber(out, count, final);
    } else {
        out.append(kCsi);
        out.append(std::string_view(&final, 1));
    }
}

// CUP: the cursor to (row, column), both 1-based.
template <class Text>
constexpr void appendCursorPosition(Text& out, int row, int column) {
    out.append(kCsi);
    appendDecimal(out, row);
    out.append(";");
    appendDecimal(out, column);
    out.append(std::string_view(&kCursorPosition, 1));
}

// SGR with the given parameters, e.g. "5;31;40" for blinking red on black.
template <class Text>
constexpr void appendGraphicRendition(Text& out, std::string_view parameters) {
    out.append(kCsi);
    out.append(parameters);
    out.append("m");
}

// DECSCUSR: the cursor's style by number (0 the terminal's default, 1 a blinking block, 3 a
// blinking underline, ...).
template <class Text>
constexpr void appendCursorStyle(Text& out, int style) {
    out.append(kCsi);
    appendDecimal(out, style);
    out.append(kCursorStyleFinal);
}

constexpr Short cursorStyle(int style) {
    Short text;
    appendCursorStyle(text, style);
    return text;
}

// Sequences sent together, made into one so that they go out in one write.
constexpr Short joined(std::initializer_list<std::string_view> parts) {
    Short text;
    for (const std::string_view part : parts)
        text.append(part);
    return text;
}

// DECSCUSR's blinking underline (the editor's cursor), blinking block and default.
inline constexpr Short kBlinkingUnderlineCursor = cursorStyle(3);
inline constexpr Short kBlinkingBlockCursor = cursorStyle(1);
inline constexpr Short kDefaultCursorStyle = cursorStyle(0);

// The questions asked at start: the cursor style, then device attributes to mark their end.
inline constexpr Short kCursorStyleQuestions = joined({kCursorStyleQuery, kDeviceAttributesQuery});
// The program's modes: the cursor hidden, autowrap off; and the terminal's usual ones back.
inline constexpr Short kEnterModes = joined({kHideCursor, kAutowrapOff});
inline constexpr Short kLeaveModes = joined({kAutowrapOn, kShowCursor});
// A clean screen: normal attributes, cursor home, everything erased.
inline constexpr Short kClearScreen = joined({kResetAttributes, kCursorHome, kEraseScreen});
// The whole window erased in the terminal's own default colours, the cursor left where it is.
inline constexpr Short kEraseInDefaultColours = joined({kResetAttributes, kEraseScreen});

}  // namespace zep::sequences
