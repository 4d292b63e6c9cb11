/*
 * Composes a message centred in a window and returns it as terminal bytes, without writing them or
 * keeping state. The text is wrapped greedily to the window's width, cut to its height, then
 * positioned line by line after an erase.
 */
#include "terminal/TooSmallNotice.hpp"

#include <algorithm>

#include "screen/Screen.hpp"
#include "terminal/Sequences.hpp"

namespace zep {

std::vector<std::string> wrapWords(std::string_view text, int width) {
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        std::string_view word = text.substr(0, text.find(' '));
        text.remove_prefix(word.size());
        if (!line.empty() && line.size() + 1 + word.size() <= limit) {
            line += ' ';
            line += word;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        // A moved-from string has unspecified content, so it is emptied before reuse.
        line.clear();
        // An overlong word is split: at width 5, "enlarge" gives "enlar" and leaves "ge", which a
        // following "it" can still join.
        while (word.size() > limit) {
            lines.emplace_back(word.substr(0, limit));
            word.remove_prefix(limit);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string tooSmallNotice(int columns, int rows) {
    const std::string message =
        "zep needs a terminal of at least " + std::to_string(kScreenColumns) + " columns and " +
        std::to_string(kMinimumWindowRows) + " rows (this one is " + std::to_string(columns) +
        " x " + std::to_string(rows) + "). Please enlarge it.";
    return centredNotice(message, columns, rows);
}

std::string centredNotice(std::string_view message, int columns, int rows) {
    std::vector<std::string> lines = wrapWords(message, columns);
    // What does not fit below is cut: the first lines say what is wrong.
    if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<std::size_t>(rows));
    std::string out(sequences::kEraseInDefaultColours.view());
    // Rows count from 1; two lines in 24 rows start at 1 + 22 / 2 = 12.
    int row = 1 + (std::max(rows, 1) - static_cast<int>(lines.size())) / 2;
    for (const std::string& line : lines) {
        // Length is in bytes, so centring is exact only for text with one byte per column.
        const int column = 1 + (columns - static_cast<int>(line.size())) / 2;
        sequences::appendCursorPosition(out, row, column);
        out += line;
        ++row;
    }
    out += sequences::kHideCursor;
    return out;
}

}  // namespace zep
