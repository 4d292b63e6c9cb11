#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "fakes/MiniTerminal.hpp"
#include "screen/Display.hpp"
#include "screen/Screen.hpp"
#include "terminal/FieldLayout.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/PaintedScreen.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalPainter.hpp"

namespace zep {
namespace {

using fakes::MiniTerminal;
using painted::drawScene;
using painted::showsField;
using painted::showsScreen;
using painted::xtermErasing;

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

// How the terminal erases: not in the background (it paints), in it, or in it with ECH too.
enum class Erasing { None, Whole, Runs };

TerminalCapabilities capabilitiesErasing(Erasing erasing) {
    return erasing == Erasing::Runs ? painted::xtermErasingRuns()
                                    : xtermErasing(erasing == Erasing::Whole);
}

// Paints every presentation into a terminal window that starts in the session's modes.
class PaintingDisplay : public Display {
public:
    explicit PaintingDisplay(int rows = kScreenRows,
                             const TerminalCapabilities& capabilities = xtermErasing(false),
                             GlyphSet glyphs = GlyphSet::Unicode, int columns = kScreenColumns)
        : painter(capabilities, glyphs),
          terminal(rows, columns),
          layout(layoutOfWindow(columns, rows)) {
        terminal.feed("\x1b[?25l\x1b[?7l");
        if (!capabilities.erasesInBackground) terminal.eraseInDefaultColours();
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

// Whole numbers from low to high drawn from a fixed seed, so that a random test repeats.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : random_(seed) {}
    int operator()(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

private:
    std::mt19937 random_;
};

// The cells the terminal shows underlined or in reverse video, as "row,column" texts.
std::vector<std::string> markedCells(const MiniTerminal& terminal) {
    std::vector<std::string> marked;
    for (int row = 1; row <= terminal.rows(); ++row) {
        for (int column = 1; column <= terminal.columns(); ++column) {
            const MiniTerminal::Cell& cell = terminal.at(row, column);
            if (cell.underline || cell.reverse) {
                marked.push_back(std::to_string(row) + "," + std::to_string(column) +
                                 (cell.reverse ? " reverse" : " underline"));
            }
        }
    }
    return marked;
}

// Where the terminal's own cursor may not show on black, it stays hidden and the cell under the
// cursor is marked for its shape instead, moves with it, and is put back when the cursor hides;
// a frame that changes nothing sends nothing.
TEST(PainterShapes, MarksTheCellUnderTheCursorWhereTheTerminalsCursorMayNotShow) {
    TerminfoEntry withoutStyle;
    PaintingDisplay display(kScreenRows, capabilitiesFrom(withoutStyle, "rxvt-unicode-256color"));
    Screen screen(&display);
    drawScene(screen);
    screen.setColour(1, 0);
    screen.placeCursor(17, 16);
    screen.setCursorShape(CursorShape::Underline);
    EXPECT_EQ(markedCells(display.terminal), (std::vector<std::string>{"17,16 underline"}));
    EXPECT_FALSE(display.terminal.cursorVisible());
    EXPECT_EQ(display.painter.hasSetCursorShape(), false);
    EXPECT_EQ(display.painter.paint(screen), "");
    screen.writeGlyphs("ab");
    EXPECT_EQ(markedCells(display.terminal), (std::vector<std::string>{"17,18 underline"}));
    screen.setCursorShape(CursorShape::HalfBlock);
    EXPECT_EQ(markedCells(display.terminal), (std::vector<std::string>{"17,18 reverse"}));
    EXPECT_EQ(display.terminal.cursorRow(), 17);
    EXPECT_EQ(display.terminal.cursorColumn(), 18);
    display.painter.invalidate();
    screen.placeCursor(17, 81);
    EXPECT_EQ(markedCells(display.terminal), (std::vector<std::string>{"17,80 reverse"}));
    screen.setCursorShape(CursorShape::Hidden);
    EXPECT_EQ(markedCells(display.terminal), std::vector<std::string>{});
    EXPECT_TRUE(showsScreen(display.terminal, screen));
}

// However the screen changes under it, the only marked cell is the visible cursor's.
TEST(PainterShapes, LeavesNoMarkBehindTheCursor) {
    TerminfoEntry withoutStyle;
    PaintingDisplay display(kScreenRows, capabilitiesFrom(withoutStyle, "rxvt-unicode"));
    Screen screen(&display);
    Draws pick(20270104);
    for (int step = 0; step < 2000; ++step) {
        switch (pick(0, 5)) {
            case 0:
                screen.setCursorShape(static_cast<CursorShape>(pick(0, 2)));
                break;
            case 1:
                screen.placeCursor(pick(1, 25), pick(1, 81));
                break;
            case 2:
                if (pick(0, 10) == 0) screen.clear();
                if (pick(0, 10) == 0) display.painter.invalidate();
                break;
            default:
                screen.writeGlyphs(std::string(static_cast<std::size_t>(pick(1, 30)), 'x'));
        }
        std::vector<std::string> expected;
        if (screen.cursorShape() != CursorShape::Hidden) {
            expected.push_back(
                std::to_string(screen.cursorRow()) + "," +
                std::to_string(std::min(screen.cursorColumn(), kScreenColumns)) +
                (screen.cursorShape() == CursorShape::Underline ? " underline" : " reverse"));
        }
        ASSERT_EQ(markedCells(display.terminal), expected) << "after step " << step;
        ASSERT_TRUE(showsScreen(display.terminal, screen)) << "after step " << step;
    }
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

// In a window larger than the field, a terminal that erases in the background has the field's
// rows erased, with ECH or, where they reach the window's right edge, to the line's end; the
// frame's 214 glyphs and the ink are all that is written. Any other terminal gets every cell.
TEST(PainterWholeFrames, InALargerWindowTheFieldsRowsAreErasedWhereTheTerminalCan) {
    struct Case {
        Erasing erasing;
        int columns;
        int rows;
        int glyphsOfFirstFrame;
        const char* rowErase;
    };
    const Case cases[] = {
        {Erasing::Runs, 120, 40, 214 + 14, "\x1b[80X"},
        {Erasing::Runs, 81, 26, 14, "\x1b[80X"},
        {Erasing::Whole, 80, 30, 14, "\x1b[K"},
        {Erasing::Runs, 80, 30, 14, "\x1b[K"},
        {Erasing::Whole, 120, 40, 214 + 2000, nullptr},
        {Erasing::None, 120, 40, 214 + 2000, nullptr},
        {Erasing::None, 80, 30, 2000, nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                                 " erasing " + std::to_string(static_cast<int>(c.erasing));
        PaintingDisplay display(c.rows, capabilitiesErasing(c.erasing), GlyphSet::Unicode,
                                c.columns);
        Screen screen(&display);
        {
            const Screen::Batch batch(screen);
            screen.clear();
            screen.moveCursor(2, 33);
            screen.write("| ZEP verze |");
            screen.moveCursor(25, 80);
            screen.write("\x03");
        }
        EXPECT_EQ(display.terminal.glyphsWritten(), c.glyphsOfFirstFrame) << name;
        if (c.rowErase != nullptr) {
            EXPECT_NE(display.last.find(c.rowErase), std::string::npos) << name;
        }
        EXPECT_TRUE(showsField(display.terminal, screen, display.layout)) << name;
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
    Erasing erasing;
    int columns;
    int rows;
    friend void PrintTo(const RandomCase& c, std::ostream* out) {
        static constexpr std::array<const char*, 3> kNames = {"", " erasing", " erasing runs"};
        *out << c.columns << "x" << c.rows << kNames[static_cast<std::size_t>(c.erasing)];
    }
};

class PainterRandomTest : public ::testing::TestWithParam<RandomCase> {
protected:
    PaintingDisplay display{GetParam().rows, capabilitiesErasing(GetParam().erasing),
                            GlyphSet::Unicode, GetParam().columns};
    Screen screen{&display};
};

INSTANTIATE_TEST_SUITE_P(
    Windows, PainterRandomTest,
    ::testing::Values(RandomCase{Erasing::None, 80, 25}, RandomCase{Erasing::Whole, 80, 25},
                      RandomCase{Erasing::None, 100, 30}, RandomCase{Erasing::Whole, 100, 30},
                      RandomCase{Erasing::Runs, 100, 30}, RandomCase{Erasing::Whole, 81, 26},
                      RandomCase{Erasing::Runs, 81, 26}, RandomCase{Erasing::Whole, 80, 30},
                      RandomCase{Erasing::Whole, 121, 24}, RandomCase{Erasing::None, 120, 40},
                      RandomCase{Erasing::Runs, 82, 27}));

TEST_P(PainterRandomTest, RandomOperationsKeepTheTerminalInStep) {
    Draws pick(20240611);
    // The window around the field as the first frame left it, cleared and framed; a redraw
    // draws it again the same.
    screen.clear();
    const MiniTerminal surroundings = display.terminal;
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

}  // namespace
}  // namespace zep
