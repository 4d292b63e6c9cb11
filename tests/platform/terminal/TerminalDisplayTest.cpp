#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "core/Cp437.hpp"
#include "fakes/MiniTerminal.hpp"
#include "fakes/PseudoTerminal.hpp"
#include "screen/Screen.hpp"
#include "terminal/FieldLayout.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalDisplay.hpp"
#include "terminal/TerminalKeyboard.hpp"
#include "terminal/TerminalPainter.hpp"
#include "terminal/TerminalSession.hpp"
#include "terminal/TooSmallNotice.hpp"

namespace zep {
namespace {

using fakes::MiniTerminal;

constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};  // palette index -> ANSI

char32_t decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) return lead;
    char32_t point = lead & (0x3F >> (bytes.size() - 1));
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        point = (point << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    return point;
}

TerminalCapabilities xtermErasing(bool erasesInBackground) {
    TerminalCapabilities capabilities = capabilitiesFrom(std::nullopt, "xterm");
    capabilities.erasesInBackground = erasesInBackground;
    return capabilities;
}

// Whether the terminal shows the model's field where the layout puts it, rows 1..visible rows,
// glyphs and colours alike. A blank shows only its background, so its foreground and blinking
// are not compared.
::testing::AssertionResult showsField(const MiniTerminal& terminal, const Screen& screen,
                                      const FieldLayout& layout,
                                      GlyphSet glyphs = GlyphSet::Unicode) {
    for (int row = 1; row <= layout.visibleRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = screen.cell(row, column);
            const MiniTerminal::Cell& shown =
                terminal.at(row + layout.rowOffset, column + layout.columnOffset);
            const int colour = cell.foreground();
            const int foreground = (colour < 8 ? 30 : 90) + kAnsi[colour & 7];
            const int background = 40 + kAnsi[static_cast<std::size_t>(cell.background())];
            const bool blink = cell.blinks();
            const bool blank = cell.code == ' ' || cell.code == 0;
            if (shown.glyph != glyphBytes(glyphs, cell.code) || shown.background != background ||
                shown.dim || (!blank && (shown.foreground != foreground || shown.blink != blink))) {
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << column << " shows '" << shown.glyph << "' "
                       << shown.foreground << "/" << shown.background
                       << (shown.blink ? " blink" : "") << (shown.dim ? " dim" : "")
                       << ", the model holds code " << int{cell.code} << " attribute "
                       << int{cell.attribute};
            }
        }
    }
    if (!terminal.problems().empty()) {
        return ::testing::AssertionFailure() << "terminal problem: " << terminal.problems()[0];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsScreen(const MiniTerminal& terminal, const Screen& screen,
                                       int rows = kScreenRows,
                                       GlyphSet glyphs = GlyphSet::Unicode) {
    return showsField(terminal, screen, layoutOfWindow(kScreenColumns, rows), glyphs);
}

bool insideField(const FieldLayout& layout, int row, int column) {
    return row > layout.rowOffset && row <= layout.rowOffset + layout.visibleRows &&
           column > layout.columnOffset && column <= layout.columnOffset + kScreenColumns;
}

// Whether every cell outside the field still shows what it showed in `before`.
::testing::AssertionResult keepsSurroundings(const MiniTerminal& terminal,
                                             const MiniTerminal& before,
                                             const FieldLayout& layout) {
    for (int row = 1; row <= terminal.rows(); ++row) {
        for (int column = 1; column <= terminal.columns(); ++column) {
            if (insideField(layout, row, column)) continue;
            const MiniTerminal::Cell& now = terminal.at(row, column);
            const MiniTerminal::Cell& then = before.at(row, column);
            if (now.glyph != then.glyph || now.foreground != then.foreground ||
                now.background != then.background || now.dim != then.dim) {
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << column << " outside the field shows '"
                       << now.glyph << "', it showed '" << then.glyph << "'";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Paints every presentation into a terminal window that starts in the session's modes, with
// the window around the field cleared and framed as the display does it.
class PaintingDisplay : public Display {
public:
    explicit PaintingDisplay(int rows = kScreenRows,
                             TerminalCapabilities capabilities = xtermErasing(false),
                             GlyphSet glyphs = GlyphSet::Unicode, int columns = kScreenColumns)
        : painter(std::move(capabilities), glyphs),
          terminal(rows, columns),
          layout(layoutOfWindow(columns, rows)) {
        terminal.feed("\x1b[?25l\x1b[?7l");
        if (!layout.fillsWindow) terminal.feed(windowBackdrop(layout, glyphs));
        painter.setLayout(layout);
    }
    void present(const Screen& screen) override {
        last = std::string(painter.paint(screen));
        terminal.feed(last);
    }
    void beep() override { terminal.feed("\a"); }

    TerminalPainter painter;
    MiniTerminal terminal;
    FieldLayout layout;
    std::string last;
};

void drawScene(Screen& screen) {
    const Screen::Batch batch(screen);
    screen.clear();
    for (int code = 0; code < 256; ++code) {
        screen.placeCursor(1 + code / 16, 1 + code % 16);
        screen.setColour(code % 32, code / 16);
        screen.writeGlyphs(std::string(1, static_cast<char>(code)));
    }
    screen.setColour(7, 0);
    screen.moveCursor(12, 40);
    screen.writeLine("\x02");
}

TEST(GlyphBytes, EveryCodeIsItsGlyphInUtf8WithoutAControlByte) {
    for (int code = 0; code < 256; ++code) {
        const std::string_view bytes =
            glyphBytes(GlyphSet::Unicode, static_cast<std::uint8_t>(code));
        ASSERT_FALSE(bytes.empty()) << code;
        EXPECT_EQ(decodeUtf8(bytes), cp437ToUnicode(static_cast<std::uint8_t>(code))) << code;
        for (char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "code " << code << " sends byte " << int{b};
        }
    }
    EXPECT_EQ(glyphBytes(GlyphSet::Unicode, 1), "☺");
    EXPECT_EQ(glyphBytes(GlyphSet::Unicode, 19), "‼");
    EXPECT_EQ(glyphBytes(GlyphSet::Unicode, 130), "é");
}

TEST(GlyphBytes, TheAsciiSetSendsOnePrintableSevenBitByteForEveryCode) {
    for (int code = 0; code < 256; ++code) {
        const std::string_view bytes = glyphBytes(GlyphSet::Ascii, static_cast<std::uint8_t>(code));
        ASSERT_EQ(bytes.size(), 1U) << code;
        EXPECT_TRUE(bytes[0] >= 0x20 && bytes[0] <= 0x7e) << code;
        if (code >= 0x20 && code <= 0x7e) {
            EXPECT_EQ(bytes[0], static_cast<char>(code));
        }
    }
    // The game's own glyphs differ from each other and from a blank.
    const std::string own = {cp437ToAscii(1), cp437ToAscii(2), cp437ToAscii(3), cp437ToAscii(19)};
    EXPECT_EQ(own, "X@*!");
    EXPECT_EQ(glyphBytes(GlyphSet::Ascii, 130), "e");  // the nearest letter
    EXPECT_EQ(glyphBytes(GlyphSet::Ascii, 201), "+");
}

TEST(SgrParameters, FollowTheTextPaletteNotTheAnsiOrder) {
    struct Case {
        int foreground;
        int background;
        const char* sgr;
    };
    const Case cases[] = {
        {1, 0, "34;40"},    {4, 0, "31;40"},     {6, 0, "33;40"},  {3, 0, "36;40"},
        {8, 0, "90;40"},    {9, 0, "94;40"},     {14, 0, "93;40"}, {15, 1, "97;44"},
        {20, 0, "5;31;40"}, {31, 15, "5;97;47"}, {7, 12, "37;41"},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.setColour(c.foreground, c.background);
        EXPECT_EQ(sgrParameters(screen.attribute()), c.sgr)
            << "colour " << c.foreground << " on " << c.background;
    }
}

class PainterTest : public ::testing::Test {
protected:
    PaintingDisplay display;
    Screen screen{&display};
};

TEST_F(PainterTest, TheTerminalShowsTheWholeModelAfterTheFirstPresent) {
    drawScene(screen);
    EXPECT_TRUE(showsScreen(display.terminal, screen));
    EXPECT_FALSE(display.terminal.cursorVisible());
    EXPECT_FALSE(display.terminal.autowrap());
}

TEST_F(PainterTest, OnlyChangedCellsAreSent) {
    drawScene(screen);
    const int before = display.terminal.glyphsWritten();
    screen.moveCursor(20, 70);
    EXPECT_EQ(display.last, "");  // a hidden cursor moves nothing on the terminal
    screen.writeLine("\x03");
    EXPECT_EQ(display.terminal.glyphsWritten() - before, 1);
    screen.writeLine("");  // a line break changes no cell
    EXPECT_EQ(display.last, "");
    EXPECT_TRUE(showsScreen(display.terminal, screen));
}

TEST_F(PainterTest, ColoursAreSentOnlyWhenTheyChangeAndOnlyTheChangedPart) {
    drawScene(screen);
    screen.setColour(4);
    screen.moveCursor(20, 10);
    screen.writeLine("\x03");
    screen.moveCursor(20, 30);
    screen.writeLine("\x03");
    EXPECT_EQ(display.last.find('m'), std::string::npos) << display.last;
    screen.setColour(1);
    screen.moveCursor(20, 31);
    screen.writeLine("x");
    EXPECT_NE(display.last.find("\x1b[34m"), std::string::npos) << display.last;
    screen.setColour(20);
    screen.moveCursor(20, 32);
    screen.writeLine("\x13");
    EXPECT_NE(display.last.find("\x1b[5;31m"), std::string::npos) << display.last;
    screen.setColour(4);
    screen.moveCursor(20, 32);
    screen.writeLine("\x13");  // the same hazard, steady now
    EXPECT_NE(display.last.find("\x1b[25m"), std::string::npos) << display.last;
    EXPECT_TRUE(showsScreen(display.terminal, screen));
}

// The game erases a glyph and draws it one cell on, each by moveCursor + writeLine.
TEST_F(PainterTest, AMovedGlyphCostsAFewBytes) {
    const std::pair<int, int> steps[] = {{0, 1}, {0, -1},  {-1, 0}, {1, 0},
                                         {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    drawScene(screen);
    int row = 12;
    int column = 40;
    for (const auto& [down, right] : steps) {
        std::size_t bytes = 0;
        screen.moveCursor(row, column);
        screen.writeLine(" ");
        bytes += display.last.size();
        row += down;
        column += right;
        screen.moveCursor(row, column);
        screen.writeLine("\x02");
        EXPECT_LE(display.last.size(), 16U) << "drawing after a step " << down << "," << right;
        bytes += display.last.size();
        EXPECT_LE(bytes, 24U) << "the step " << down << "," << right;
        EXPECT_TRUE(showsScreen(display.terminal, screen));
    }
    screen.moveCursor(23, 78);  // a jump across the screen
    screen.writeLine("\x02");
    EXPECT_LE(display.last.size(), 16U);
}

// In a larger window a move costs what it costs at 80x25, but for longer numbers in an
// absolute move and a carriage return that no longer reaches the field's first column.
TEST(PainterInAWindow, AMovedGlyphCostsAtMostTheLongerMoveMore) {
    PaintingDisplay plain;
    PaintingDisplay moved(40, xtermErasing(false), GlyphSet::Unicode, 120);
    Screen plainScreen(&plain);
    Screen movedScreen(&moved);
    drawScene(plainScreen);
    drawScene(movedScreen);
    // Steps across the field, to its edges and back, and jumps.
    const std::pair<int, int> cells[] = {{12, 40}, {12, 41}, {13, 1},  {13, 2}, {14, 1},
                                         {25, 80}, {24, 79}, {1, 1},   {2, 80}, {3, 1},
                                         {1, 80},  {23, 78}, {22, 77}, {5, 5},  {12, 40}};
    std::size_t plainTotal = 0;
    std::size_t movedTotal = 0;
    for (const auto& [row, column] : cells) {
        for (Screen* screen : {&plainScreen, &movedScreen}) {
            screen->moveCursor(row, column);
            screen->write("\x02");
        }
        // CSI 3 digits ; 3 digits H against CR: at most the longest absolute move more.
        EXPECT_LE(moved.last.size(), plain.last.size() + std::string("\x1b[32;100H").size())
            << "to " << row << "," << column << ": " << moved.last;
        plainTotal += plain.last.size();
        movedTotal += moved.last.size();
        EXPECT_TRUE(showsField(moved.terminal, movedScreen, moved.layout));
    }
    EXPECT_LE(movedTotal, plainTotal + 2 * std::size(cells));
}

TEST_F(PainterTest, TheLastCellsNeverScrollTheTerminal) {
    drawScene(screen);
    for (const auto& [row, column] : {std::pair{25, 80}, std::pair{24, 80}, std::pair{25, 1}}) {
        screen.moveCursor(row, column);
        screen.write("\x02");
        EXPECT_TRUE(showsScreen(display.terminal, screen)) << row << "," << column;
    }
    screen.moveCursor(24, 1);
    screen.writeLine("scrolls the model, not the terminal");
    EXPECT_TRUE(showsScreen(display.terminal, screen));
}

TEST_F(PainterTest, TheCursorShowsAtTheModelsCursorWithItsShape) {
    struct Case {
        CursorShape shape;
        int column;
        int style;  // DECSCUSR: 3 blinking underline, 1 blinking block
        int shownColumn;
    };
    drawScene(screen);
    for (const Case& c :
         {Case{CursorShape::Underline, 10, 3, 10}, Case{CursorShape::HalfBlock, 81, 1, 80}}) {
        screen.placeCursor(7, c.column);
        screen.setCursorShape(c.shape);
        EXPECT_TRUE(display.terminal.cursorVisible());
        EXPECT_EQ(display.terminal.cursorStyle(), c.style);
        EXPECT_EQ(display.terminal.cursorRow(), 7);
        EXPECT_EQ(display.terminal.cursorColumn(), c.shownColumn);
    }
    screen.writeGlyphs("ab");  // drawing with the cursor shown puts it back after the text
    EXPECT_EQ(display.terminal.cursorRow(), 8);
    EXPECT_EQ(display.terminal.cursorColumn(), 3);
    EXPECT_TRUE(showsScreen(display.terminal, screen));
    screen.setCursorShape(CursorShape::Hidden);
    EXPECT_FALSE(display.terminal.cursorVisible());
}

TEST(PainterShapes, TheLinuxConsoleGetsItsOwnCursorShapes) {
    TerminalPainter painter(capabilitiesFrom(std::nullopt, "linux"));
    Screen screen;
    screen.setCursorShape(CursorShape::Underline);
    EXPECT_NE(std::string(painter.paint(screen)).find("\x1b[?2c"), std::string::npos);
    screen.setCursorShape(CursorShape::HalfBlock);
    const std::string halfBlock(painter.paint(screen));
    EXPECT_NE(halfBlock.find("\x1b[?4c"), std::string::npos);
    EXPECT_EQ(halfBlock.find(" q"), std::string::npos);
}

TEST(PainterRows, ATwentyFourRowTerminalShowsRowsOneToTwentyFour) {
    PaintingDisplay display(24);
    Screen screen(&display);
    drawScene(screen);
    const int before = display.terminal.glyphsWritten();
    screen.moveCursor(25, 1);
    screen.write("key labels");
    EXPECT_EQ(display.terminal.glyphsWritten(), before);
    screen.setCursorShape(CursorShape::Underline);  // on row 25, which is not shown
    EXPECT_FALSE(display.terminal.cursorVisible());
    EXPECT_TRUE(showsScreen(display.terminal, screen, 24));
}

TEST_F(PainterTest, InvalidatingRedrawsEverything) {
    drawScene(screen);
    display.terminal.scramble();
    display.painter.invalidate();
    screen.moveCursor(1, 1);
    screen.write("!");
    EXPECT_TRUE(showsScreen(display.terminal, screen));
}

// Where the terminal erases in the background colour, a whole frame is an erase and the cells
// that are not blank; elsewhere every cell is written.
TEST(PainterWholeFrames, EraseInTheGamesBackgroundAndWriteOnlyTheInk) {
    struct Case {
        bool erases;
        int glyphsOfFirstFrame;
    };
    for (const Case& c : {Case{true, 14}, Case{false, 2000}}) {
        PaintingDisplay display(kScreenRows, xtermErasing(c.erases));
        Screen screen(&display);
        {
            const Screen::Batch batch(screen);
            screen.setColour(1);  // blanks in another foreground look the same
            screen.clear();
            screen.moveCursor(2, 33);
            screen.write("| ZEP verze |");
            screen.moveCursor(25, 80);
            screen.write("\x03");
        }
        EXPECT_EQ(display.terminal.glyphsWritten(), c.glyphsOfFirstFrame) << c.erases;
        EXPECT_EQ(display.last.find("\x1b[2J") != std::string::npos, c.erases) << display.last;
        EXPECT_TRUE(showsScreen(display.terminal, screen));

        // A clear of a full screen is an erase again, not 2000 spaces.
        {
            const Screen::Batch batch(screen);
            for (int row = 1; row <= 24; ++row) {
                screen.moveCursor(row, 1);
                screen.write(std::string(80, 'x'));
            }
        }
        screen.clear();
        EXPECT_EQ(display.last.size() < 20, c.erases) << display.last.size();
        EXPECT_TRUE(showsScreen(display.terminal, screen));
    }
}

TEST(PainterWholeFrames, ABlankScreenInAnotherBackgroundIsErasedInThatBackground) {
    PaintingDisplay display(kScreenRows, xtermErasing(true));
    Screen screen(&display);
    screen.setColour(7, 1);
    screen.clear();
    EXPECT_EQ(display.terminal.glyphsWritten(), 0);
    EXPECT_NE(display.last.find("44m\x1b[2J"), std::string::npos) << display.last;
    EXPECT_TRUE(showsScreen(display.terminal, screen));
}

// Many random operations, each presented: the terminal must stay in step with the model,
// whatever cursor moves and colour changes the painter chose, erasing or not, wherever the
// field stands in the window; nothing outside the field is ever touched.
struct RandomCase {
    bool erasing;
    int columns;
    int rows;
    friend void PrintTo(const RandomCase& c, std::ostream* out) {
        *out << c.columns << "x" << c.rows << (c.erasing ? " erasing" : "");
    }
};

class PainterRandomTest : public ::testing::TestWithParam<RandomCase> {
protected:
    PaintingDisplay display{GetParam().rows, xtermErasing(GetParam().erasing), GlyphSet::Unicode,
                            GetParam().columns};
    MiniTerminal surroundings = display.terminal;
    Screen screen{&display};
};

INSTANTIATE_TEST_SUITE_P(Windows, PainterRandomTest,
                         ::testing::Values(RandomCase{false, 80, 25}, RandomCase{true, 80, 25},
                                           RandomCase{false, 100, 30}, RandomCase{true, 100, 30},
                                           RandomCase{true, 81, 26}, RandomCase{true, 121, 24},
                                           RandomCase{false, 120, 40}));

TEST_P(PainterRandomTest, RandomOperationsKeepTheTerminalInStep) {
    std::mt19937 random(20240611);  // NOLINT(cert-msc51-cpp): a fixed seed keeps it repeatable
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int step = 0; step < 3000; ++step) {
        switch (pick(0, 9)) {
            case 0:
                screen.setColour(pick(0, 31), pick(0, 15));
                break;
            case 1:
                screen.placeCursor(pick(1, 25), pick(1, 81));
                break;
            case 2:
                screen.setCursorShape(static_cast<CursorShape>(pick(0, 2)));
                break;
            case 3:
                if (pick(0, 20) == 0) screen.clear();
                if (pick(0, 50) == 0) display.painter.invalidate();
                break;
            case 4:
                screen.writeGlyphs(std::string(static_cast<std::size_t>(pick(1, 90)),
                                               static_cast<char>(pick(0, 255))));
                break;
            default: {
                screen.moveCursor(pick(1, 25), pick(1, 80));
                std::string text;
                for (int i = pick(1, 3); i > 0; --i)
                    text += static_cast<char>(pick(32, 255));
                screen.writeLine(text);
            }
        }
        const FieldLayout& layout = display.layout;
        ASSERT_TRUE(showsField(display.terminal, screen, layout)) << "after step " << step;
        ASSERT_TRUE(keepsSurroundings(display.terminal, surroundings, layout))
            << "after step " << step;
        const bool shown =
            screen.cursorShape() != CursorShape::Hidden && screen.cursorRow() <= layout.visibleRows;
        ASSERT_EQ(display.terminal.cursorVisible(), shown) << "after step " << step;
        if (shown) {
            ASSERT_EQ(display.terminal.cursorRow(), screen.cursorRow() + layout.rowOffset);
            ASSERT_EQ(display.terminal.cursorColumn(),
                      std::min(screen.cursorColumn(), 80) + layout.columnOffset);
        }
    }
}

TEST(FieldLayout, TheFieldStandsInTheMiddleFramedWhereTheFrameFits) {
    struct Case {
        int columns;
        int rows;
        int rowOffset;
        int columnOffset;
        int visibleRows;
        bool fillsWindow;
        bool framed;
    };
    const Case cases[] = {
        {80, 25, 0, 0, 25, true, false},   {80, 24, 0, 0, 24, true, false},
        {81, 26, 0, 0, 25, false, false},  {82, 26, 0, 1, 25, false, false},
        {81, 27, 1, 0, 25, false, false},  {82, 27, 1, 1, 25, false, true},
        {100, 30, 2, 10, 25, false, true}, {101, 31, 3, 10, 25, false, true},
        {120, 40, 7, 20, 25, false, true}, {100, 24, 0, 10, 24, false, false},
        {60, 20, 0, 0, 20, true, false},
    };
    for (const Case& c : cases) {
        const FieldLayout layout = layoutOfWindow(c.columns, c.rows);
        EXPECT_EQ(layout.rowOffset, c.rowOffset) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.columnOffset, c.columnOffset) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.visibleRows, c.visibleRows) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.fillsWindow, c.fillsWindow) << c.columns << "x" << c.rows;
        EXPECT_EQ(layout.framed, c.framed) << c.columns << "x" << c.rows;
    }
}

// The glyphs of a frame: its top-left corner, its rules and its sides.
struct FrameGlyphs {
    const char* corner;
    const char* horizontal;
    const char* vertical;
};

// What a backdrop shows at a cell: a blank, or where the field is framed the frame's rule, side
// or corner; the corners but the top-left one are taken as `shown` here and checked apart.
std::string backdropGlyphAt(const FieldLayout& layout, const FrameGlyphs& frame, int row,
                            int column, const std::string& shown) {
    const int top = layout.rowOffset;
    const int bottom = top + kScreenRows + 1;
    const int left = layout.columnOffset;
    const int right = left + kScreenColumns + 1;
    const bool onRule = (row == top || row == bottom) && column > left && column < right;
    const bool onSide = (column == left || column == right) && row > top && row < bottom;
    const bool corner = (row == top || row == bottom) && (column == left || column == right);
    std::string expected = " ";
    if (layout.framed && onRule) expected = frame.horizontal;
    if (layout.framed && onSide) expected = frame.vertical;
    if (layout.framed && corner) expected = row == top && column == left ? frame.corner : shown;
    return expected;
}

// The frame's glyphs at the field's edge, dim, and every other cell a blank in the terminal's
// own colours, the field's too (the painter draws it next).
TEST(WindowBackdrop, ClearsTheWindowInItsDefaultColoursAndFramesTheField) {
    struct Case {
        GlyphSet glyphs;
        int columns;
        int rows;
        FrameGlyphs frame;
    };
    for (const Case& c : {Case{GlyphSet::Unicode, 100, 30, {"┌", "─", "│"}},
                          Case{GlyphSet::Ascii, 82, 27, {"+", "-", "|"}},
                          Case{GlyphSet::Unicode, 81, 26, {nullptr, nullptr, nullptr}}}) {
        const FieldLayout layout = layoutOfWindow(c.columns, c.rows);
        MiniTerminal terminal(c.rows, c.columns);
        terminal.feed("\x1b[?7l\x1b[0;31;44m");
        terminal.feed(windowBackdrop(layout, c.glyphs));
        EXPECT_TRUE(terminal.problems().empty()) << terminal.problems()[0];
        const int top = layout.rowOffset;
        const int bottom = top + kScreenRows + 1;
        const int left = layout.columnOffset;
        const int right = left + kScreenColumns + 1;
        for (int row = 1; row <= c.rows; ++row) {
            for (int column = 1; column <= c.columns; ++column) {
                const MiniTerminal::Cell& cell = terminal.at(row, column);
                const std::string expected =
                    backdropGlyphAt(layout, c.frame, row, column, cell.glyph);
                ASSERT_EQ(cell.glyph, expected) << row << "," << column;
                ASSERT_EQ(cell.background, 49) << row << "," << column;
                ASSERT_EQ(cell.dim, expected != " ") << row << "," << column;
            }
        }
        if (layout.framed && c.glyphs == GlyphSet::Unicode) {
            EXPECT_EQ(terminal.text(bottom, left, left + 2), "└──");
            EXPECT_EQ(terminal.text(top, right - 1, right), "─┐");
            EXPECT_EQ(terminal.text(bottom, right, right), "┘");
        }
    }
}

TEST(TooSmallNotice, WordsAreBrokenBetweenWords) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a bb ccc", 4, {"a bb", "ccc"}},
        {"a bb ccc", 8, {"a bb ccc"}},
        {"  spaced   out  ", 6, {"spaced", "out"}},
        {"enlarge it", 3, {"enl", "arg", "e", "it"}},  // a word longer than a line is cut
        {"x", 0, {"x"}},
        {"", 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapWords(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(TooSmallNotice, IsCentredAndNeverCutsAWordAtTheWindowsEdge) {
    const std::string message =
        "zep needs a terminal of at least 80 columns and 24 rows (this one is 30 x 12). "
        "Please enlarge it.";
    MiniTerminal terminal(12, 30);
    terminal.feed("\x1b[?7l");
    terminal.feed(tooSmallNotice(30, 12));
    EXPECT_TRUE(terminal.problems().empty()) << terminal.problems()[0];
    std::vector<std::string> lines;
    int firstRow = 0;
    for (int row = 1; row <= 12; ++row) {
        const std::string text = terminal.text(row, 1, 30);
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        if (firstRow == 0) firstRow = row;
        const std::size_t end = text.find_last_not_of(' ');
        const std::size_t rightMargin = 29 - end;
        EXPECT_TRUE(start == rightMargin || start + 1 == rightMargin) << "row " << row << text;
        lines.push_back(text.substr(start, end - start + 1));
    }
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(firstRow, 5);  // four lines in the middle of twelve rows
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, message);
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_EQ(terminal.at(1, 1).background, 49);

    MiniTerminal tiny(2, 5);  // what does not fit is left out, nothing lands outside
    tiny.feed("\x1b[?7l");
    tiny.feed(tooSmallNotice(5, 2));
    EXPECT_TRUE(tiny.problems().empty());
    EXPECT_EQ(tiny.text(1, 1, 5), " zep ");
}

// --- on a pseudo-terminal ---

class TerminalOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(terminal_.open());
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    // Everything the terminal received so far; waits briefly for output still on its way.
    std::string output() const {
        std::string got;
        std::array<char, 4096> buffer{};
        pollfd in{master_, POLLIN, 0};
        while (poll(&in, 1, 100) > 0) {
            const ssize_t n = read(master_, buffer.data(), buffer.size());
            if (n <= 0) break;
            got.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

    void resizeTo(int columns, int rows) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
        kill(getpid(), SIGWINCH);
    }

    fakes::PseudoTerminal terminal_{fakes::PseudoTerminal::Mode::AsOpened};
    const int master_ = terminal_.master();
    const int slave_ = terminal_.slave();
};

TEST_F(TerminalOnPty, SessionSetsRawModeAndPutsTheTerminalBack) {
    termios before{};
    tcgetattr(slave_, &before);
    {
        TerminalSession session(slave_, slave_, xtermErasing(false));
        EXPECT_TRUE(session.inputIsTerminal());
        EXPECT_TRUE(session.outputIsTerminal());
        // The modes, then the question about the cursor style.
        EXPECT_EQ(output(), "\x1b[?25l\x1b[?7l\x1bP$q q\x1b\\");

        termios raw{};
        tcgetattr(slave_, &raw);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0U);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0U);
        EXPECT_EQ(raw.c_oflag & ONLCR, 0U);  // the painter's CR LF reaches the terminal as is
        EXPECT_EQ(raw.c_cc[VMIN], 0);
        EXPECT_EQ(raw.c_cc[VTIME], 0);

        session.setExitCursor(24, 1, false);
        session.restore();
        // No sequence was cut and the shape never set: neither CAN nor a shape.
        EXPECT_EQ(output(), "\x1b[0m\x1b[24;1H\x1b[?7h\x1b[?25h");
        session.restore();
    }
    EXPECT_EQ(output(), "");  // neither the second restore nor the destructor sends more
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

// The shape goes back as the terminal said it was, or to the terminal's own default, and only
// where the program set one.
TEST_F(TerminalOnPty, TheCursorStyleTheTerminalReportedIsPutBack) {
    struct Case {
        const char* term;
        std::optional<int> reported;
        bool shapeSet;
        const char* restored;
    };
    const Case cases[] = {
        {"xterm-256color", 2, true, "\x1b[2 q"},
        {"xterm-256color", 6, true, "\x1b[6 q"},
        {"xterm-256color", std::nullopt, true, "\x1b[0 q"},
        {"tmux-256color", std::nullopt, true, "\x1b[0 q"},  // not its "Se", a steady block
        {"linux", std::nullopt, true, "\x1b[?0c"},
        {"xterm-256color", 6, false, ""},
        {"tmux-256color", std::nullopt, false, ""},
        {"screen", std::nullopt, true, ""},  // no shapes at all
    };
    for (const Case& c : cases) {
        TerminalCapabilities capabilities = capabilitiesFrom(lookUpTerminfo(c.term), c.term);
        capabilities.enterAlternateScreen.clear();
        capabilities.leaveAlternateScreen.clear();
        TerminalSession session(slave_, slave_, capabilities);
        session.takeCursorStyle(c.reported);
        if (c.shapeSet) session.noteCursorShapeSet();
        (void)output();
        session.restore();
        EXPECT_EQ(output(), std::string("\x1b[0m") + c.restored + "\x1b[?7h\x1b[?25h")
            << c.term << (c.shapeSet ? " shape set" : "");
    }
    // A terminal without cursor shapes is not asked.
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    EXPECT_EQ(output(), "\x1b[?25l\x1b[?7l");
}

TEST_F(TerminalOnPty, FromThePendingWrapColumnTheCursorIsLeftOnTheRowBelow) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    (void)output();
    session.setExitCursor(12, 90, true);
    session.restore();
    // Column 1 first, so that the line feed needs no carriage return in any mode.
    EXPECT_EQ(output(), "\x1b[0m\x1b[12H\r\n\x1b[?7h\x1b[?25h");
}

// Where the terminal has one, the game draws on the alternate screen and leaves it at the end;
// on a pipe there is no screen to switch.
TEST_F(TerminalOnPty, TheGameDrawsOnTheAlternateScreenAndLeavesIt) {
    TerminalCapabilities capabilities;
    capabilities.enterAlternateScreen = "\x1b[?1049h";
    capabilities.leaveAlternateScreen = "\x1b[?1049l";
    {
        TerminalSession session(slave_, slave_, capabilities);
        EXPECT_TRUE(session.usesAlternateScreen());
        EXPECT_EQ(output(), "\x1b[?1049h\x1b[?25l\x1b[?7l");
        session.setExitCursor(12, 40, false);
        session.restore();
        EXPECT_EQ(output(), "\x1b[0m\x1b[?1049l\x1b[?7h\x1b[?25h");
    }
    std::array<int, 2> pipeFds{};
    ASSERT_EQ(pipe(pipeFds.data()), 0);
    {
        TerminalSession session(pipeFds[0], pipeFds[1], capabilities);
        EXPECT_FALSE(session.usesAlternateScreen());
    }
    std::array<char, 256> buffer{};
    const ssize_t n = read(pipeFds[0], buffer.data(), buffer.size());
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              "\x1b[?25l\x1b[?7l\x1b[0m\x1b[?7h\x1b[?25h");
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A program holding the session on the pseudo-terminal, in a child process that a SIGTERM
// ends; what the terminal received by then, read once the child has died of it.
class SignalOnPty : public TerminalOnPty {
protected:
    enum class Moment { BetweenWrites, QueueFull, DuringAWrite };

    std::string endBySignal(Moment moment) {
        const pid_t child = fork();
        if (child == 0) {
            TerminalSession session(slave_, slave_, TerminalCapabilities{});
            session.write("\x1b[1;1Hframe");
            if (moment == Moment::QueueFull) {
                // Output the terminal does not read, until not one byte more fits, and so for a
                // tenth of a second: the kernel moves queued bytes along a while, making room.
                const std::string path = "/proc/self/fd/" + std::to_string(slave_);
                const int quiet = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
                const std::string block(1024, 'x');
                pollfd room{quiet, POLLOUT, 0};
                do {
                    while (::write(quiet, block.data(), block.size()) > 0) {
                    }
                    while (::write(quiet, "x", 1) > 0) {
                    }
                } while (poll(&room, 1, 100) > 0);
            }
            if (moment == Moment::DuringAWrite) {
                session.write(std::string(std::size_t{1} << 20, 'y'));
                _exit(1);  // the whole megabyte went out: the signal never came during it
            }
            raise(SIGTERM);
            _exit(0);
        }
        std::string got;
        if (moment == Moment::DuringAWrite) {
            // The write has begun once its first bytes arrive; the rest cannot fit, since only
            // one buffer's worth is read at a time.
            std::array<char, 4096> buffer{};
            while (got.find('y') == std::string::npos) {
                pollfd in{master_, POLLIN, 0};
                if (poll(&in, 1, 1000) <= 0) break;
                const ssize_t n = read(master_, buffer.data(), buffer.size());
                if (n > 0) got.append(buffer.data(), static_cast<std::size_t>(n));
            }
            kill(child, SIGTERM);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        return got + output();
    }
};

TEST_F(SignalOnPty, BetweenWritesTheRestoreSendsNoCancel) {
    const std::string sent = endBySignal(Moment::BetweenWrites);
    EXPECT_TRUE(sent.ends_with("frame\x1b[0m\x1b[?7h\x1b[?25h")) << sent;
    EXPECT_EQ(sent.find('\x18'), std::string::npos);
}

// A terminal that has stopped reading: what it has not taken is discarded, so that the restore
// fits, and since that may cut a sequence, CAN goes first.
TEST_F(SignalOnPty, AFullOutputQueueIsDiscardedToMakeRoomForTheRestore) {
    const std::string sent = endBySignal(Moment::QueueFull);
    // The terminal may have lost what it had taken but not shown yet, the frame too.
    EXPECT_TRUE(sent.ends_with("\x18\x1b[0m\x1b[?7h\x1b[?25h")) << sent.size();
    EXPECT_LT(sent.size(), std::size_t{64} * 1024);
}

TEST_F(SignalOnPty, ASignalDuringAWriteCancelsTheSequenceItCut) {
    const std::string sent = endBySignal(Moment::DuringAWrite);
    ASSERT_NE(sent.find('y'), std::string::npos);
    EXPECT_TRUE(sent.ends_with("\x18\x1b[0m\x1b[?7h\x1b[?25h")) << sent.size();
}

// Output sent to a file: the restore a signal writes follows what was written, and does not
// overwrite the file's first bytes.
TEST_F(TerminalOnPty, ARestoreFromASignalIsAppendedToAFileOutput) {
    char path[] = "/tmp/zep-session-output-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    unlink(path);
    const pid_t child = fork();
    if (child == 0) {
        TerminalSession session(slave_, file, TerminalCapabilities{});
        session.write("frame");
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    std::array<char, 256> buffer{};
    const ssize_t n = pread(file, buffer.data(), buffer.size(), 0);
    close(file);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              "\x1b[?25l\x1b[?7lframe\x1b[0m\x1b[?7h\x1b[?25h");
}

TEST_F(TerminalOnPty, SessionOnPipesAssumesEightyByTwentyFive) {
    std::array<int, 2> pipeFds{};
    ASSERT_EQ(pipe(pipeFds.data()), 0);
    {
        TerminalSession session(pipeFds[0], pipeFds[1], xtermErasing(false));
        EXPECT_FALSE(session.inputIsTerminal());
        EXPECT_FALSE(session.outputIsTerminal());
        EXPECT_EQ(session.size().columns, 80);
        EXPECT_EQ(session.size().rows, 25);
    }
    std::array<char, 256> buffer{};
    const ssize_t n = read(pipeFds[0], buffer.data(), buffer.size());
    const std::string sent(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    // The same sequences, but no question: its answer would come to nobody.
    EXPECT_TRUE(sent.starts_with("\x1b[?25l\x1b[?7l\x1b[0m")) << sent;
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(TerminalOnPty, DisplayWritesTheScreenAndBeeps) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    MiniTerminal terminal;
    terminal.feed(output());
    drawScene(screen);
    terminal.feed(output());
    EXPECT_TRUE(showsScreen(terminal, screen));

    screen.beep();
    EXPECT_EQ(output(), "\a");
}

TEST_F(TerminalOnPty, WithAsciiGlyphsNoByteAboveSevenBitsIsSent) {
    TerminalSession session(slave_, slave_, xtermErasing(true));
    TerminalDisplay display(session, GlyphSet::Ascii);
    Screen screen(&display);
    drawScene(screen);
    screen.setKeyLabels(true);
    screen.placeCursor(7, 7);
    screen.setCursorShape(CursorShape::Underline);
    session.restore();
    const std::string sent = output();
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](char c) { return static_cast<unsigned char>(c) > 0x7f; }),
              0);
}

TEST_F(TerminalOnPty, AResizeRedrawsEverything) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    drawScene(screen);
    MiniTerminal terminal(30, 100);
    terminal.feed(output());

    resizeTo(100, 30);
    terminal.scramble();
    screen.moveCursor(5, 5);
    screen.write("!");
    terminal.feed(output());
    const FieldLayout layout = layoutOfWindow(100, 30);
    EXPECT_TRUE(showsField(terminal, screen, layout));
    // Around the field only the frame: nothing of what the window showed before is left.
    EXPECT_EQ(terminal.text(1, 1, 100), std::string(100, ' '));
    EXPECT_EQ(terminal.text(15, 1, 10), std::string(9, ' ') + "│");
    EXPECT_EQ(terminal.text(30, 1, 100), std::string(100, ' '));
}

TEST_F(TerminalOnPty, ATooSmallTerminalGetsAMessageAndDropsTheKeysTypedMeanwhile) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    drawScene(screen);
    (void)output();

    resizeTo(70, 20);
    auto presented = std::async(std::launch::async, [&screen] { screen.write("!"); });
    std::string sent;
    for (int i = 0; i < 50 && sent.find("enlarge it.") == std::string::npos; ++i) {
        sent += output();
    }
    MiniTerminal small(20, 70);
    small.feed(sent);
    EXPECT_EQ(small.text(10, 1, 70),
              " zep needs a terminal of at least 80 columns and 24 rows (this one is ");
    EXPECT_EQ(small.text(11, 1, 70),
              std::string(21, ' ') + "70 x 20). Please enlarge it." + std::string(21, ' '));
    EXPECT_EQ(presented.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    ASSERT_EQ(write(master_, "typed blind", 11), 11);

    resizeTo(80, 24);
    ASSERT_EQ(presented.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    MiniTerminal terminal(24, 80);
    terminal.feed("\x1b[?7l");
    terminal.feed(output());
    EXPECT_TRUE(showsScreen(terminal, screen, 24));
    std::array<char, 16> typed{};
    EXPECT_LE(read(slave_, typed.data(), typed.size()), 0) << "the keys typed blind are kept";
}

TEST_F(TerminalOnPty, WaitingForAKeyRedrawsAfterAResize) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    TerminalKeyboard keyboard(slave_);
    keyboard.setWaitHook([&display] { display.refreshIfResized(); });
    keyboard.setWakeSource(TerminalSession::wakeDescriptor());
    drawScene(screen);
    (void)output();

    auto key = std::async(std::launch::async, [&keyboard] { return keyboard.waitKey(); });
    resizeTo(80, 25);  // the same size: only the redraw shows that the wait saw it
    MiniTerminal terminal;
    terminal.feed("\x1b[?7l");
    std::string sent;
    for (int i = 0; i < 50 && sent.size() < 2000; ++i)
        sent += output();
    terminal.feed(sent);
    EXPECT_TRUE(showsScreen(terminal, screen));
    ASSERT_EQ(write(master_, "k", 1), 1);
    ASSERT_EQ(key.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(key.get(), "k");
}

// Ctrl+L, wired as the game wires it: whatever another program wrote over the window goes, in
// a window the field fills and in a larger one around it, while the keys around it stay keys.
TEST_F(TerminalOnPty, TheRedrawKeyRepaintsWhatAnotherProgramWroteOver) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        resizeTo(columns, rows);
        TerminalSession session(slave_, slave_, TerminalCapabilities{});
        TerminalDisplay display(session, GlyphSet::Unicode);
        Screen screen(&display);
        TerminalKeyboard keyboard(slave_);
        keyboard.setRedrawHook([&display] { display.redraw(); });
        drawScene(screen);
        MiniTerminal terminal(rows, columns);
        terminal.feed(output());

        terminal.scramble();
        terminal.feed("\x1b[1;1HBroadcast message from root");
        ASSERT_EQ(write(master_, "a\fb", 3), 3);
        Text keys;
        for (int i = 0; i < 100 && keys.size() < 2; ++i) {
            keys += keyboard.pollKey();
            if (keys.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(keys, "ab");
        terminal.feed(output());
        const FieldLayout layout = layoutOfWindow(columns, rows);
        EXPECT_TRUE(showsField(terminal, screen, layout));
        if (!layout.fillsWindow) {
            EXPECT_EQ(terminal.text(1, 1, columns),
                      std::string(static_cast<std::size_t>(columns), ' '));
        }
    }
}

}  // namespace
}  // namespace zep
