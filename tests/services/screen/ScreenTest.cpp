/*
 * Drives a 25 by 80 text screen through its public calls and checks the cells, cursor, colours and
 * scrolling it reports, with a recording display counting presents and beeps. Rows and columns are
 * numbered from 1, and column 81 means that a row is full and the move to the next one is still
 * pending. Tests that share a setup use the fixture's display and screen, while table-driven tests
 * build a fresh screen per case where state could carry over. Taking a snapshot before and after a
 * call shows that a refused or neutral call left the screen as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ProgramError.hpp"
#include "fakes/RecordingDisplay.hpp"
#include "screen/Screen.hpp"

namespace zep {
namespace {

// Row texts come back at full width, so expected values are filled with spaces to 80 characters. A
// longer text would be cut by the same resize.
std::string padded(std::string text) {
    text.resize(kScreenColumns, ' ');
    return text;
}

// Everything an operation may change, so that a refused one can be shown to change nothing.
struct Snapshot {
    // Index 0 holds screen row 1. The cursor shape is not part of the snapshot, so a test that
    // cares about it has to compare it separately.
    std::array<ScreenRow, kScreenRows> rows;
    int cursorRow;
    int cursorColumn;
    int foreground;
    int background;
    std::uint8_t attribute;
    bool keyLabels;
    // The defaulted comparison goes member by member, so two snapshots are equal only if each
    // cell, the cursor and the colours all agree.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const Screen& screen) {
    Snapshot s{{},
               screen.cursorRow(),
               screen.cursorColumn(),
               screen.foreground(),
               screen.background(),
               screen.attribute(),
               screen.keyLabelsShown()};
    for (int r = 1; r <= kScreenRows; ++r) {
        // Screen rows count from 1 and the array from 0, hence the shift. The checked access
        // throws if the two ranges ever drift apart.
        s.rows.at(static_cast<std::size_t>(r - 1)) = screen.row(r);
    }
    return s;
}

class ScreenTest : public testing::Test {
protected:
    // A screen with "row N" written at the start of every row N, in the start colour.
    void labelRows() {
        // The loop includes row 25, which moveCursor accepts only while the key labels are off.
        // Call this before changing the colour if the labels should carry the start colour.
        for (int r = 1; r <= kScreenRows; ++r) {
            screen.moveCursor(r, 1);
            screen.write("row " + std::to_string(r));
        }
    }

    void expectCursorAt(int row, int column) const {
        EXPECT_EQ(screen.cursorRow(), row);
        EXPECT_EQ(screen.cursorColumn(), column);
    }

    // The screen keeps a pointer to the display, so the display is declared first: members are
    // built in this order and destroyed in reverse, which keeps the pointer valid for the screen's
    // whole life.
    fakes::RecordingDisplay display;
    Screen screen{&display};
};

// The present count of zero also shows that building a screen with a display attached draws
// nothing by itself.
TEST_F(ScreenTest, StartsInLightGreyOnBlackWithHiddenCursorAndNoKeyLabels) {
    EXPECT_EQ(screen.foreground(), 7);
    EXPECT_EQ(screen.background(), 0);
    EXPECT_EQ(screen.attribute(), 0x07);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
    EXPECT_FALSE(screen.keyLabelsShown());
    EXPECT_EQ(display.presents, 0);
}

// The low four bits hold the foreground modulo 16, bits 4 to 6 the background modulo 8, and bit 7
// is set for foregrounds from 16 up. For 27 on 3, 27 - 16 = 11 gives 0x0B, the background gives
// 0x30 and blinking 0x80, together 0xBB. The getters still return the numbers as they were passed,
// so a background of 9 reads back as 9 although it shows as 1.
TEST(ScreenColourTest, AttributeCombinesBlinkBackgroundAndForeground) {
    struct Case {
        int foreground;
        int background;
        std::uint8_t attribute;
    };
    const Case cases[] = {
        {7, 0, 0x07},  {4, 0, 0x04}, {20, 0, 0x84}, {16, 0, 0x80}, {31, 15, 0xFF},
        {15, 7, 0x7F}, {1, 9, 0x11}, {0, 8, 0x00},  {12, 4, 0x4C}, {27, 3, 0xBB},
    };
    // One screen can serve all cases because each sets both colours, leaving nothing over from the
    // case before.
    Screen screen;
    for (const auto& c : cases) {
        screen.setColour(c.foreground, c.background);
        EXPECT_EQ(screen.attribute(), c.attribute) << c.foreground << " on " << c.background;
        EXPECT_EQ(screen.foreground(), c.foreground);
        EXPECT_EQ(screen.background(), c.background);
    }
}

// The expected value is blinking 0x80, background 3 shifted to 0x30, and foreground 20 - 16 = 4,
// which makes 0xB4.
TEST_F(ScreenTest, OneArgumentColourKeepsTheBackground) {
    screen.setColour(7, 3);
    screen.setColour(20);
    EXPECT_EQ(screen.background(), 3);
    EXPECT_EQ(screen.attribute(), 0x80 + 0x30 + 4);
}

// A cell keeps the attribute it was written with. Setting a colour affects what is written next
// and does not repaint what is already there.
TEST_F(ScreenTest, ColourHoldsForLaterCharactersOnly) {
    screen.setColour(20);
    screen.moveCursor(10, 10);
    screen.writeLine("\x13");
    EXPECT_EQ(screen.cell(10, 10), (Cell{19, 0x84}));  // blinking red

    screen.setColour(4);
    EXPECT_EQ(screen.cell(10, 10).attribute, 0x84);
    // The earlier writeLine moved the cursor to the start of row 11, so it has to be put back to
    // overwrite the same cell.
    screen.moveCursor(10, 10);
    screen.writeLine("\x13");
    EXPECT_EQ(screen.cell(10, 10), (Cell{19, 0x04}));  // steady red
}

// --- limits ---

struct LimitCase {
    const char* name;
    std::function<void(Screen&)> call;
    bool accepted;
    // Left out by most cases. When true, row 25 belongs to the key labels and the cursor's last
    // permitted row drops to 24.
    bool keyLabels = false;
};

// The table probes both sides of each limit: rows 1 to 25 (24 with key labels) and columns 1 to 80
// for moveCursor, foreground 0 to 31, background 0 to 15, and text mode 0 alone. placeCursor also
// takes column 81, the pending wrap, but not 82.
TEST(ScreenLimitTest, CallsOutsideTheLimitsRaiseError5AndChangeNothing) {
    const LimitCase cases[] = {
        {"moveCursor(25, 1)", [](Screen& s) { s.moveCursor(25, 1); }, true},
        {"moveCursor(24, 80)", [](Screen& s) { s.moveCursor(24, 80); }, true},
        {"moveCursor(0, 5)", [](Screen& s) { s.moveCursor(0, 5); }, false},
        {"moveCursor(26, 5)", [](Screen& s) { s.moveCursor(26, 5); }, false},
        {"moveCursor(5, 0)", [](Screen& s) { s.moveCursor(5, 0); }, false},
        {"moveCursor(5, 81)", [](Screen& s) { s.moveCursor(5, 81); }, false},
        {"moveCursor(25, 1), key labels on", [](Screen& s) { s.moveCursor(25, 1); }, false, true},
        {"moveCursor(24, 1), key labels on", [](Screen& s) { s.moveCursor(24, 1); }, true, true},
        {"setColour(0)", [](Screen& s) { s.setColour(0); }, true},
        {"setColour(31, 15)", [](Screen& s) { s.setColour(31, 15); }, true},
        {"setColour(32)", [](Screen& s) { s.setColour(32); }, false},
        {"setColour(-1)", [](Screen& s) { s.setColour(-1); }, false},
        {"setColour(7, 16)", [](Screen& s) { s.setColour(7, 16); }, false},
        {"setColour(7, -1)", [](Screen& s) { s.setColour(7, -1); }, false},
        {"setColour(32, 0)", [](Screen& s) { s.setColour(32, 0); }, false},
        {"selectTextMode(0)", [](Screen& s) { s.selectTextMode(0); }, true},
        {"selectTextMode(1)", [](Screen& s) { s.selectTextMode(1); }, false},
        {"selectTextMode(-1)", [](Screen& s) { s.selectTextMode(-1); }, false},
        {"placeCursor(25, 81)", [](Screen& s) { s.placeCursor(25, 81); }, true},
        {"placeCursor(0, 1)", [](Screen& s) { s.placeCursor(0, 1); }, false},
        {"placeCursor(5, 82)", [](Screen& s) { s.placeCursor(5, 82); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::RecordingDisplay display;
        Screen screen;
        // Colour, position and content all differ from a new screen's, so a refused call that
        // reset one of them would show up in the snapshot.
        screen.setColour(2, 1);
        screen.moveCursor(7, 9);
        screen.write("x");
        screen.setKeyLabels(c.keyLabels);
        // Attached only after the preparation, so the present count covers nothing but the call
        // under test.
        screen.setDisplay(&display);
        const Snapshot before = snapshot(screen);
        if (c.accepted) {
            // Accepted calls are meant to change the screen, so they are checked for their single
            // present and skip the comparison below.
            EXPECT_NO_THROW(c.call(screen));
            EXPECT_EQ(display.presents, 1);
            continue;
        }
        try {
            c.call(screen);
            // Records a failure without leaving the test, so the state and present checks below
            // still run for this case.
            ADD_FAILURE() << "accepted";
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.number(), error::IllegalFunctionCall);
        }
        EXPECT_TRUE(snapshot(screen) == before);
        EXPECT_EQ(display.presents, 0);
    }
}

// --- writing, and texts that start on a new line when they do not fit ---

enum class How { Write, WriteLine, WriteCharacters };

struct WriteCase {
    const char* name;
    How how;
    // The start position goes through placeCursor, so a column of 81 starts the case with a wrap
    // pending.
    int row;
    int column;
    int length;
    int firstRow;  // where the first character lands
    int firstColumn;
    int endRow;
    int endColumn;
};

// write and writeLine begin on a new row when the text does not fit in the rest of the current
// one. From column 52 there are 29 columns left, so 29 characters stay and leave the cursor at 81,
// while 30 start at 17,1. A text of 100 from column 10 also starts afresh at 6,1, fills that row
// and puts 20 on row 7, ending at column 21. writeCharacters does not move first: 20 from column
// 70 put 11 on row 5 and 9 on row 6.
TEST(ScreenWriteTest, TextsStartWhereTheyFitAndLeaveTheCursorAfterThem) {
    const WriteCase cases[] = {
        {"30 characters do not fit from 52", How::Write, 16, 52, 30, 17, 1, 17, 31},
        {"29 characters fit from 52", How::Write, 16, 52, 29, 16, 52, 16, 81},
        {"one character in column 80", How::Write, 5, 80, 1, 5, 80, 5, 81},
        {"two characters from column 80", How::Write, 5, 80, 2, 6, 1, 6, 3},
        {"pending wrap moves on first", How::Write, 5, 81, 1, 6, 1, 6, 2},
        {"long text from column 1 wraps", How::Write, 5, 1, 100, 5, 1, 6, 21},
        {"long text starts in column 1", How::Write, 5, 10, 100, 6, 1, 7, 21},
        {"glyph at 23,78 lands on row 24", How::WriteLine, 23, 78, 1, 23, 78, 24, 1},
        {"80 characters fill one row", How::WriteLine, 1, 1, 80, 1, 1, 2, 1},
        {"line that does not fit", How::WriteLine, 3, 75, 10, 4, 1, 5, 1},
        {"line from pending wrap", How::WriteLine, 3, 81, 3, 4, 1, 5, 1},
        {"prompt is not moved to fit", How::WriteCharacters, 5, 70, 20, 5, 70, 6, 10},
        {"prompt into column 80", How::WriteCharacters, 5, 60, 21, 5, 60, 5, 81},
        {"prompt from pending wrap", How::WriteCharacters, 5, 81, 2, 6, 1, 6, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        // placeCursor is needed here because moveCursor refuses column 81.
        screen.placeCursor(c.row, c.column);
        std::string text(static_cast<std::size_t>(c.length), '-');
        // The marker tells the first character from the dashes after it, so its landing cell can
        // be checked. It needs a length of at least 1, which each case in the table has.
        text.front() = 'X';
        switch (c.how) {
            case How::Write:
                screen.write(text);
                break;
            case How::WriteLine:
                screen.writeLine(text);
                break;
            case How::WriteCharacters:
                screen.writeCharacters(text);
                break;
        }
        EXPECT_EQ(screen.cell(c.firstRow, c.firstColumn).code, 'X');
        EXPECT_EQ(screen.cursorRow(), c.endRow);
        EXPECT_EQ(screen.cursorColumn(), c.endColumn);
        // The cases end on row 24 at the latest, so a count above zero would mean that a scroll
        // came too early.
        EXPECT_EQ(screen.scrollCount(), 0);
    }
}

// An empty text does not complete a pending wrap either: the cursor stays at column 81 instead of
// moving to the next row.
TEST_F(ScreenTest, EmptyTextWritesNothingAndTriggersNothing) {
    screen.placeCursor(5, 81);
    screen.write("");
    expectCursorAt(5, 81);
    screen.moveCursor(5, 40);
    screen.write("");
    expectCursorAt(5, 40);
}

// After 80 characters the wrap is only pending, so the empty line's break uses it up and goes to
// 4,1. Had the cursor already moved to row 4, the break would have skipped to row 5 and left a
// blank row.
TEST_F(ScreenTest, EightyCharactersThenAnEmptyLineLeaveNoBlankRow) {
    screen.moveCursor(3, 1);
    screen.write(std::string(80, 'a'));
    expectCursorAt(3, 81);
    screen.writeLine("");
    expectCursorAt(4, 1);
    screen.write("b");
    EXPECT_EQ(screen.cell(4, 1).code, 'b');
}

// Ten characters from column 71 end exactly in column 80. Moving the cursor there drops the
// pending wrap, so the Z replaces the 9 in place rather than landing at 6,1.
TEST_F(ScreenTest, MoveCursorEndsThePendingWrap) {
    screen.moveCursor(5, 71);
    screen.write("0123456789");
    expectCursorAt(5, 81);
    screen.moveCursor(5, 80);
    screen.write("Z");
    EXPECT_EQ(screen.cell(5, 80).code, 'Z');
    EXPECT_EQ(screen.cell(6, 1).code, ' ');
}

// --- scrolling ---

TEST_F(ScreenTest, LineOnRow24ScrollsRowsOneTo24AndKeepsRow25) {
    labelRows();
    // Set after the labels are written, so that 0x17 on the new bottom row can only come from the
    // current colour.
    screen.setColour(7, 1);
    screen.moveCursor(24, 10);
    // The text goes in at column 10, after the six characters of the label and three blanks. The
    // line break that follows then lifts the finished row 24 to row 23.
    screen.writeLine("end");

    EXPECT_EQ(screen.rowText(1), padded("row 2"));
    EXPECT_EQ(screen.rowText(23), padded("row 24   end"));
    EXPECT_EQ(screen.rowText(24), padded(""));
    EXPECT_EQ(screen.cell(24, 1).attribute, 0x17);  // the blank row takes the current colour
    EXPECT_EQ(screen.rowText(25), padded("row 25"));
    expectCursorAt(24, 1);
    EXPECT_EQ(screen.scrollCount(), 1);
}

// Row 25 lies outside the scrolling area. A break from there shifts rows 1 to 24 up, just as one
// on row 24 does, and moves the cursor into that area.
TEST_F(ScreenTest, LineBreakOnRow25ScrollsTheSameRowsAndLandsOnRow24) {
    labelRows();
    screen.moveCursor(25, 10);
    screen.lineBreak();

    EXPECT_EQ(screen.rowText(1), padded("row 2"));
    EXPECT_EQ(screen.rowText(23), padded("row 24"));
    EXPECT_EQ(screen.rowText(24), padded(""));
    EXPECT_EQ(screen.rowText(25), padded("row 25"));
    expectCursorAt(24, 1);
}

// The a and b take columns 79 and 80, and the c forces the wrap that scrolls them to row 23. The
// substring starts at index 78, which is column 79.
TEST_F(ScreenTest, WrappingPastRow24Scrolls) {
    screen.moveCursor(24, 79);
    screen.writeCharacters("abc");
    EXPECT_EQ(screen.rowText(23).substr(78), "ab");
    EXPECT_EQ(screen.rowText(24), padded("c"));
    expectCursorAt(24, 2);
    EXPECT_EQ(screen.scrollCount(), 1);
}

// --- clear and text mode ---

TEST_F(ScreenTest, ClearBlanksEveryCellInTheCurrentColourAndHomesTheCursor) {
    labelRows();
    // Starts with a wrap pending, so homing the cursor must drop that too.
    screen.placeCursor(12, 81);
    screen.setColour(1);
    screen.clear();
    for (int r = 1; r <= kScreenRows; ++r) {
        // The assertion in this loop stops the test at the first wrong cell, instead of reporting
        // up to 2000 of them.
        for (const Cell& c : screen.row(r))
            ASSERT_EQ(c, (Cell{' ', 0x01})) << "row " << r;
    }
    expectCursorAt(1, 1);

    screen.setColour(7, 1);
    screen.clear();
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 0x17}));
}

// Shape and colour are first moved away from their starting values, so that a mode call which
// reset the screen would be noticed. The shape gets its own check because the snapshot does not
// hold it.
TEST_F(ScreenTest, TextModeZeroChangesNothing) {
    screen.clear();
    screen.setColour(20);
    screen.setCursorShape(CursorShape::Underline);
    const Snapshot before = snapshot(screen);
    screen.selectTextMode(0);
    EXPECT_TRUE(snapshot(screen) == before);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Underline);
    expectCursorAt(1, 1);
    EXPECT_EQ(screen.attribute(), 0x84);
    EXPECT_EQ(screen.rowText(1), padded(""));
}

// --- control codes ---

struct ControlCase {
    std::uint8_t code;
    int row;
    int column;
    int endRow;
    int endColumn;
};

// Codes 10 and 13 both go to the start of the next row, and 11 goes home. Code 28 moves right and
// 29 left, running over row ends but stopping at 24,80 and 1,1; 30 moves up and 31 down, stopping
// at rows 1 and 24. On row 25 these four do not leave the row. With a wrap pending, left, up and
// down act from column 80, so 31 from 5,81 gives 6,80, while right completes the wrap to 6,1.
TEST(ScreenControlTest, CursorControlCodesMoveTheCursorWithinTheirEdges) {
    const ControlCase cases[] = {
        {7, 5, 10, 5, 10},    {10, 5, 10, 6, 1},    {13, 5, 10, 6, 1},    {11, 5, 10, 1, 1},
        {28, 5, 10, 5, 11},   {28, 5, 80, 6, 1},    {28, 23, 80, 24, 1},  {28, 24, 80, 24, 80},
        {28, 25, 80, 25, 80}, {28, 5, 81, 6, 1},    {28, 24, 81, 24, 80}, {29, 5, 10, 5, 9},
        {29, 5, 1, 4, 80},    {29, 1, 1, 1, 1},     {29, 25, 1, 25, 1},   {29, 24, 1, 23, 80},
        {29, 5, 81, 5, 80},   {30, 5, 10, 4, 10},   {30, 1, 10, 1, 10},   {30, 25, 10, 25, 10},
        {30, 24, 10, 23, 10}, {30, 5, 81, 4, 80},   {31, 5, 10, 6, 10},   {31, 23, 10, 24, 10},
        {31, 24, 10, 24, 10}, {31, 25, 10, 25, 10}, {31, 5, 81, 6, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << int{c.code} << " from " << c.row << "," << c.column);
        fakes::RecordingDisplay display;
        Screen screen{&display};
        screen.placeCursor(c.row, c.column);
        const Snapshot before = snapshot(screen);
        screen.writeCharacters(std::string(1, static_cast<char>(c.code)));
        EXPECT_EQ(screen.cursorRow(), c.endRow);
        EXPECT_EQ(screen.cursorColumn(), c.endColumn);
        // Only the cells are compared, since the cursor is expected to move.
        EXPECT_TRUE(snapshot(screen).rows == before.rows);
        EXPECT_EQ(display.beeps, c.code == 7 ? 1 : 0);
    }
}

// Tab stops lie at columns 1, 9, 17 and so on, eight apart, with 81 as the last. From column 75
// that takes 8 - (74 modulo 8) = 6 spaces and leaves a wrap pending. From 81 the wrap is completed
// first, so all eight spaces go on row 6.
TEST(ScreenControlTest, TabWritesSpacesToTheNextTabStop) {
    struct Case {
        int column;
        int spaces;
        int endRow;
        int endColumn;
    };
    const Case cases[] = {{1, 8, 5, 9},   {8, 1, 5, 9},   {9, 8, 5, 17},
                          {75, 6, 5, 81}, {80, 1, 5, 81}, {81, 8, 6, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from column " << c.column);
        Screen screen;
        // Filling both rows with another character and then changing the colour makes the tab's
        // spaces countable: no cell holds a space in 0x27 beforehand.
        for (int r = 5; r <= 6; ++r) {
            screen.moveCursor(r, 1);
            screen.writeCharacters(std::string(80, '#'));
        }
        screen.setColour(7, 2);
        screen.placeCursor(5, c.column);
        screen.writeCharacters("\t");
        EXPECT_EQ(screen.cursorRow(), c.endRow);
        EXPECT_EQ(screen.cursorColumn(), c.endColumn);
        int spaces = 0;
        for (int r = 5; r <= 6; ++r) {
            for (const Cell& cell : screen.row(r))
                spaces += cell == Cell{' ', 0x27} ? 1 : 0;
        }
        EXPECT_EQ(spaces, c.spaces);
        // The cell just before the final cursor has to be one of the tab's spaces, which ties the
        // count to the right place.
        EXPECT_EQ(screen.cell(c.endRow, c.endColumn - 1), (Cell{' ', 0x27}));
    }
}

// The form feed wipes the a already written at row 10 and homes the cursor in the middle of the
// text, so the b lands at 1,1.
TEST_F(ScreenTest, FormFeedClearsInTheCurrentColour) {
    labelRows();
    screen.setColour(7, 4);
    screen.moveCursor(10, 10);
    // The literal is split because a hex escape takes in as many hex digits as follow, and b is
    // one.
    screen.write(
        "a\x0c"
        "b");
    EXPECT_EQ(screen.rowText(10), padded(""));
    EXPECT_EQ(screen.cell(1, 1), (Cell{'b', 0x47}));
    EXPECT_EQ(screen.cell(25, 1), (Cell{' ', 0x47}));
    expectCursorAt(1, 2);
}

TEST_F(ScreenTest, EveryOtherCodeShowsAsItsGlyph) {
    // The ten codes that act on the screen. None is zero, so building the view from a plain
    // literal does not cut it short.
    const std::string_view acted = "\x07\x09\x0a\x0b\x0c\x0d\x1c\x1d\x1e\x1f";
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<char>(code);
        if (acted.find(c) != std::string_view::npos) continue;
        screen.moveCursor(1, 1);
        // A string built with an explicit length of 1 also carries code 0, which a C string would
        // treat as its end.
        screen.write(std::string(1, c));
        ASSERT_EQ(screen.cell(1, 1).code, code);
        expectCursorAt(1, 2);
    }
    EXPECT_EQ(display.beeps, 0);
}

// writeGlyphs draws the codes that other writes act on, and it does not move the text to a new row
// to make it fit. From column 75, six glyphs reach column 80 and the other four go to row 6,
// leaving the cursor at column 5.
TEST_F(ScreenTest, EchoShowsControlCodesAsGlyphsAndStillWraps) {
    const std::string acted = "\x07\x09\x0a\x0b\x0c\x0d\x1c\x1d\x1e\x1f";
    screen.placeCursor(5, 75);
    screen.writeGlyphs(acted);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(screen.cell(5, 75 + static_cast<int>(i)).code, acted[i]);
    }
    EXPECT_EQ(screen.rowText(6).substr(0, 4), acted.substr(6));
    expectCursorAt(6, 5);
    EXPECT_EQ(display.beeps, 0);
}

// --- the key-label line ---

TEST_F(ScreenTest, KeyLabelLineShowsTheTenNumbersInTheCurrentColour) {
    // Each label has a field of eight columns, so number n starts at column 8 * (n - 1) + 1. The
    // 10 therefore begins at column 73, where the test looks for its 1.
    const std::string labels =
        padded("1       2       3       4       5       6       7       8       9       10");
    screen.setColour(14, 1);
    screen.setKeyLabels(true);
    EXPECT_TRUE(screen.keyLabelsShown());
    EXPECT_EQ(screen.rowText(25), labels);
    EXPECT_EQ(screen.cell(25, 73), (Cell{'1', 0x1E}));
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 0x1E}));

    screen.setColour(7, 0);
    // While the labels are shown, clearing redraws them in the current colour instead of blanking
    // row 25.
    screen.clear();
    EXPECT_EQ(screen.rowText(25), labels);
    EXPECT_EQ(screen.cell(25, 1).attribute, 0x07);
    EXPECT_EQ(screen.rowText(24), padded(""));

    screen.moveCursor(24, 1);
    screen.lineBreak();
    EXPECT_EQ(screen.rowText(25), labels);

    screen.setColour(7, 2);
    // Switching the labels off blanks row 25 in the current colour and opens it to moveCursor
    // again.
    screen.setKeyLabels(false);
    EXPECT_EQ(screen.rowText(25), padded(""));
    EXPECT_EQ(screen.cell(25, 1).attribute, 0x27);
    EXPECT_NO_THROW(screen.moveCursor(25, 1));
}

// --- presenting ---

TEST(ScreenPresentTest, EveryOperationPresentsOnce) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> call;
        // Beeps are counted apart from presents: two bells in one text make two beeps but still
        // one present, and writeGlyphs draws the bell without sounding it.
        int beeps;
    };
    const Case cases[] = {
        {"clear", [](Screen& s) { s.clear(); }, 0},
        {"setColour(f)", [](Screen& s) { s.setColour(4); }, 0},
        {"setColour(f, b)", [](Screen& s) { s.setColour(4, 1); }, 0},
        {"moveCursor", [](Screen& s) { s.moveCursor(3, 4); }, 0},
        {"write", [](Screen& s) { s.write("several characters"); }, 0},
        {"write empty", [](Screen& s) { s.write(""); }, 0},
        {"write with beeps", [](Screen& s) { s.write("\a.\a"); }, 2},
        {"writeLine", [](Screen& s) { s.writeLine("abc"); }, 0},
        {"writeLine scrolling", [](Screen& s) { s.writeLine(std::string(300, 'x')); }, 0},
        {"selectTextMode", [](Screen& s) { s.selectTextMode(0); }, 0},
        {"writeCharacters", [](Screen& s) { s.writeCharacters("a\tb\n"); }, 0},
        {"writeGlyphs", [](Screen& s) { s.writeGlyphs("a\ab"); }, 0},
        {"lineBreak", [](Screen& s) { s.lineBreak(); }, 0},
        {"placeCursor", [](Screen& s) { s.placeCursor(2, 81); }, 0},
        {"setCursorShape", [](Screen& s) { s.setCursorShape(CursorShape::HalfBlock); }, 0},
        {"setKeyLabels", [](Screen& s) { s.setKeyLabels(true); }, 0},
        {"beep", [](Screen& s) { s.beep(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::RecordingDisplay display;
        // A new screen and display for each case start the counts at zero. Even an empty write is
        // expected to present once.
        Screen screen{&display};
        c.call(screen);
        EXPECT_EQ(display.presents, 1);
        EXPECT_EQ(display.beeps, c.beeps);
    }
}

// Ending the inner batch must not present while the outer one is open. Once both have ended, a
// single present covers all their changes, and the next write presents by itself again.
TEST_F(ScreenTest, NestedBatchesPresentOnceWhenTheOutermostEnds) {
    {
        Screen::Batch outer(screen);
        screen.clear();
        {
            Screen::Batch inner(screen);
            screen.write("a");
            screen.beep();
        }
        EXPECT_EQ(display.presents, 0);
        screen.writeLine("b");
        EXPECT_EQ(display.presents, 0);
        EXPECT_EQ(display.beeps, 1);  // a beep is not held back by a batch
    }
    EXPECT_EQ(display.presents, 1);
    screen.write("c");
    EXPECT_EQ(display.presents, 2);
}

// A batch presents from its destructor, where an escaping exception would normally end the
// program, so the failure is swallowed there. A write outside a batch passes the same exception to
// its caller.
TEST(ScreenBatchTest, EndingABatchSwallowsAFailingDisplay) {
    struct FailingDisplay : fakes::RecordingDisplay {
        void present(const Screen& screen) override {
            // Counting before throwing lets the test see that the present was attempted.
            RecordingDisplay::present(screen);
            throw std::runtime_error("terminal gone");
        }
    } display;
    Screen screen{&display};
    EXPECT_NO_THROW({
        Screen::Batch batch(screen);
        screen.write("a");
    });
    EXPECT_EQ(display.presents, 1);
    EXPECT_THROW(screen.write("b"), std::runtime_error);
}

// --- a drawn scene ---

TEST_F(ScreenTest, DrawsAScene) {
    screen.clear();
    screen.setColour(20);
    screen.moveCursor(2, 5);
    screen.writeLine("\x13");
    // The one-argument form keeps the background at 0, so this gives plain 0x07.
    screen.setColour(7);
    // writeLine has moved on to row 3, so drawing next to the first glyph takes an explicit move
    // back to row 2.
    screen.moveCursor(2, 6);
    screen.writeLine("\x01");
    screen.moveCursor(3, 78);
    screen.writeLine("\x02");
    screen.setColour(4);
    screen.moveCursor(4, 1);
    screen.writeLine("\x03");
    screen.setColour(1);
    screen.moveCursor(12, 35);
    // Three separate texts run on in one row: 6 characters from column 35, 8 from column 41 and 5
    // from column 49. The last one's line break leaves the cursor at 13,1.
    screen.write("Skore:");
    screen.write(" 100123 ");
    screen.writeLine("konec");

    EXPECT_EQ(screen.rowText(1), padded(""));
    EXPECT_EQ(screen.rowText(2), padded("    \x13\x01"));
    EXPECT_EQ(screen.rowText(3), padded(std::string(77, ' ') + "\x02"));
    EXPECT_EQ(screen.rowText(4), padded("\x03"));
    EXPECT_EQ(screen.rowText(12), padded(std::string(34, ' ') + "Skore: 100123 konec"));
    EXPECT_EQ(screen.cell(2, 5).attribute, 0x84);
    EXPECT_EQ(screen.cell(2, 6).attribute, 0x07);
    EXPECT_EQ(screen.cell(4, 1).attribute, 0x04);
    EXPECT_EQ(screen.cell(12, 35).attribute, 0x01);
    expectCursorAt(13, 1);
}

}  // namespace
}  // namespace zep
