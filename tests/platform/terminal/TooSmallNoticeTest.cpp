/*
 * Checks the notice shown when the window is too small, first the word wrapping on its own and
 * then the finished screen. The notice's bytes are fed to a small in-memory terminal, whose rows
 * are then read back and compared with what a player would see. Automatic wrapping is switched off
 * before each notice, so the text has to keep within the window by itself.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "fakes/MiniTerminal.hpp"
#include "terminal/TooSmallNotice.hpp"

namespace zep {
namespace {

using fakes::MiniTerminal;

TEST(TooSmallNotice, WordsAreBrokenBetweenWords) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // Runs of blanks count as one break and leave no empty lines. "enlarge it" at width 3 gives
    // "enl", "arg", "e", and then "it" on its own, since "e it" needs four columns.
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
        // Columns count from 0 here, so 29 is the last one. An odd blank left over goes to the
        // right.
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

}  // namespace
}  // namespace zep
