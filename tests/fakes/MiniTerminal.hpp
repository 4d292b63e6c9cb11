#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zep::fakes {

// A small terminal that interprets what the display sends, so that tests can compare the
// picture a terminal would show with the screen model. It knows only the sequences the display
// is meant to use, behaves as a terminal with autowrap off, and records anything else
// (unknown sequences, stray control bytes, a line feed on the last row) as a problem. Its
// erases fill with the current background (terminfo's bce), or with the default colours as a
// terminal without bce may do.
class MiniTerminal {
public:
    struct Cell {
        std::string glyph = "?";  // never written since the start
        int foreground = -1;      // SGR numbers, 39 and 49 the terminal's defaults; -1 unknown
        int background = -1;
        bool blink = false;
        bool dim = false;
        bool underline = false;
        bool reverse = false;
    };

    explicit MiniTerminal(int rows = 25, int columns = 80)
        : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

    void feed(std::string_view bytes) {
        for (char c : bytes)
            take(static_cast<unsigned char>(c));
    }

    // Erases fill with the terminal's default colours, whatever the current ones.
    void eraseInDefaultColours() noexcept { eraseInDefault_ = true; }

    // Positions count from 1: row must lie in 1 to rows() and column in 1 to columns(). The
    // reference shows later changes too, as the grid is never resized.
    [[nodiscard]] const Cell& at(int row, int column) const { return cells_[indexOf(row, column)]; }
    [[nodiscard]] int rows() const noexcept { return rows_; }
    [[nodiscard]] int columns() const noexcept { return columns_; }
    // The glyphs of a row from `first` to `last` joined.
    [[nodiscard]] std::string text(int row, int first, int last) const {
        // Both ends are included, and a first beyond last gives an empty string. Glyphs may take
        // several bytes, so the size need not equal the number of columns.
        std::string joined;
        for (int column = first; column <= last; ++column)
            joined += at(row, column).glyph;
        return joined;
    }
    // Forgets what every cell shows, as a terminal whose content was changed behind our back.
    void scramble() {
        // The cursor, pen and modes stay as they are; only the picture is lost.
        for (auto& cell : cells_)
            cell = Cell{};
    }

    [[nodiscard]] int cursorRow() const noexcept { return row_; }
    [[nodiscard]] int cursorColumn() const noexcept { return column_; }
    [[nodiscard]] bool cursorVisible() const noexcept { return cursorVisible_; }
    [[nodiscard]] int cursorStyle() const noexcept { return cursorStyle_; }  // DECSCUSR value
    [[nodiscard]] bool autowrap() const noexcept { return autowrap_; }
    [[nodiscard]] int beeps() const noexcept { return beeps_; }
    [[nodiscard]] int glyphsWritten() const noexcept { return glyphsWritten_; }
    [[nodiscard]] const std::vector<std::string>& problems() const noexcept { return problems_; }

private:
    void take(unsigned char c) {
        if (!sequence_.empty()) {
            continueSequence(c);
        } else if (!glyph_.empty() && (c & 0xC0) == 0x80) {
            glyph_ += static_cast<char>(c);
            if (glyph_.size() == glyphLength_) putGlyph();
        } else {
            if (!glyph_.empty()) problem("cut UTF-8 sequence");
            if (c < 0x20 && c != 0x1B) lastGlyph_.clear();
            if (c == 0x1B) {
                // Appended to the empty sequence: assigning a literal here sets off a false
                // -Wrestrict of GCC 12 wherever this is inlined.
                sequence_.push_back('\x1b');
            } else if (c < 0x20 || c == 0x7F) {
                runControl(c);
            } else {
                startGlyph(c);
            }
        }
    }

    void continueSequence(unsigned char c) {
        sequence_ += static_cast<char>(c);
        if (sequence_.size() == 2 && (c == 'D' || c == 'M')) {
            sequence_.clear();
            lastGlyph_.clear();
            index(c == 'D' ? 1 : -1);
        } else if (sequence_.size() == 2 && c != '[') {
            problem("unknown escape");
        } else if (sequence_.size() > 2 && c >= 0x40 && c <= 0x7E) {
            runCsi();
        } else if (sequence_.size() > 32) {
            problem("runaway sequence");
        }
    }

    void runControl(unsigned char c) {
        if (c == '\r') {
            column_ = 1;
        } else if (c == '\n') {
            if (row_ == rows_) problem("line feed on the last row scrolls");
            // The column is kept, and on the last row the cursor stays without moving the picture.
            row_ = std::min(row_ + 1, rows_);
        } else if (c == '\b') {
            column_ = std::max(column_ - 1, 1);
        } else if (c == '\a') {
            ++beeps_;
        } else {
            problem("control byte " + std::to_string(c));
        }
    }

    // IND and RI: a row down or up in the same column; past the window's edge they scroll.
    void index(int rows) {
        if (row_ + rows < 1 || row_ + rows > rows_) problem("index scrolls");
        row_ = std::clamp(row_ + rows, 1, rows_);
    }

    [[nodiscard]] Cell blank() const {
        return eraseInDefault_
                   ? Cell{" ", 39, 49, false, false, false, false}
                   : Cell{" ", pen_.foreground, pen_.background, false, false, false, false};
    }

    void erase(int row, int first, int last) {
        for (int column = first; column <= std::min(last, columns_); ++column)
            cells_[indexOf(row, column)] = blank();
    }

    void startGlyph(unsigned char c) {
        glyph_ = std::string(1, static_cast<char>(c));
        glyphLength_ = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (c >= 0x80 && c < 0xC0) problem("stray continuation byte");
        if (glyphLength_ == 1) putGlyph();
    }

    [[nodiscard]] std::size_t indexOf(int row, int column) const {
        // On an 80-column grid, row 25 and column 80 give 24 * 80 + 79 = 1999, the last of 2000
        // cells.
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column - 1);
    }

    void putGlyph() {
        Cell& cell = cells_[indexOf(row_, column_)];
        cell = pen_;
        cell.glyph = glyph_;
        lastGlyph_ = glyph_;
        glyph_.clear();
        ++glyphsWritten_;
        if (column_ < columns_) {
            ++column_;
        } else if (autowrap_) {
            problem("autowrap at the last column");
        }
    }

    std::vector<int> numbers(std::string_view params) const {
        // Starting with one 0 guarantees that n[0] exists for the callers, even without
        // parameters; ";5" gives 0 and 5.
        std::vector<int> values{0};
        for (char c : params) {
            if (c == ';') {
                values.push_back(0);
            } else if (c >= '0' && c <= '9') {
                values.back() = values.back() * 10 + (c - '0');
            }
        }
        return values;
    }

    void runCsi() {
        const std::string body = sequence_.substr(2, sequence_.size() - 3);
        const char final = sequence_.back();
        sequence_.clear();
        if (final != 'b') lastGlyph_.clear();
        const bool privateMode = !body.empty() && body[0] == '?';
        const std::vector<int> n = numbers(privateMode ? body.substr(1) : body);
        if (privateMode && (final == 'h' || final == 'l')) {
            if (n[0] == 25) cursorVisible_ = final == 'h';
            if (n[0] == 7) autowrap_ = final == 'h';
        } else if (!body.empty() && body.back() == ' ' && final == 'q') {
            cursorStyle_ = n[0];
        } else if (privateMode) {
            problem("unknown private sequence " + body + final);
        } else if (final == 'J' && n[0] == 2) {
            for (auto& cell : cells_)
                cell = blank();
        } else if (final == 'K' && n[0] == 0) {
            erase(row_, column_, columns_);
        } else if (final == 'X') {
            erase(row_, column_, column_ + std::max(n[0], 1) - 1);
        } else if (final == 'b') {
            repeat(std::max(n[0], 1));
        } else if (final == 'm') {
            applySgr(n);
        } else if (!moveCursor(final, n)) {
            problem("unknown sequence " + body + final);
        }
    }

    // REP: the glyph just written, again; anything but a glyph in between leaves none to repeat.
    // Terminfo's REP is for a glyph of one byte: tmux ignores it after a longer one.
    void repeat(int count) {
        if (lastGlyph_.empty()) problem("nothing to repeat");
        if (lastGlyph_.size() > 1) problem("repeat of a glyph of more than one byte");
        for (int i = 0; i < count && !lastGlyph_.empty(); ++i) {
            glyph_ = lastGlyph_;
            putGlyph();
        }
    }

    // The cursor moves: CUP, CUU, CUD, CUF, CUB and CHA; false for any other final byte.
    bool moveCursor(char final, const std::vector<int>& n) {
        // A missing or zero parameter counts as 1, so a bare 'A' moves up one row and a bare 'H'
        // goes to row 1, column 1.
        const int count = std::max(n[0], 1);
        switch (final) {
            case 'H':
                row_ = std::clamp(count, 1, rows_);
                column_ = std::clamp(n.size() > 1 ? std::max(n[1], 1) : 1, 1, columns_);
                return true;
            case 'A':
                row_ = std::max(row_ - count, 1);
                return true;
            case 'B':
                row_ = std::min(row_ + count, rows_);
                return true;
            case 'C':
                column_ = std::min(column_ + count, columns_);
                return true;
            case 'D':
                column_ = std::max(column_ - count, 1);
                return true;
            case 'G':
                column_ = std::clamp(count, 1, columns_);
                return true;
            default:
                return false;
        }
    }

    void applySgr(const std::vector<int>& values) {
        for (int v : values) {
            if (v == 0) {
                pen_ = Cell{" ", 39, 49, false, false, false, false};
            } else if (v == 2 || v == 22) {
                pen_.dim = v == 2;
            } else if (v == 4 || v == 24) {
                pen_.underline = v == 4;
            } else if (v == 7 || v == 27) {
                pen_.reverse = v == 7;
            } else if (v == 5) {
                pen_.blink = true;
            } else if (v == 25) {
                pen_.blink = false;
            } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || v == 39) {
                pen_.foreground = v;
            } else if ((v >= 40 && v <= 47) || v == 49) {
                pen_.background = v;
            } else {
                problem("unexpected SGR " + std::to_string(v));
            }
        }
    }

    void problem(std::string what) { problems_.push_back(std::move(what)); }

    int rows_;
    int columns_;
    std::vector<Cell> cells_;
    Cell pen_;
    int row_ = 1;
    int column_ = 1;
    bool cursorVisible_ = true;
    int cursorStyle_ = 0;
    bool autowrap_ = true;
    int beeps_ = 0;
    int glyphsWritten_ = 0;
    std::string sequence_;
    std::string glyph_;
    std::string lastGlyph_;
    bool eraseInDefault_ = false;
    std::size_t glyphLength_ = 0;
    std::vector<std::string> problems_;
};

}  // namespace zep::fakes
