/*
 * Keeps an 80x25 grid of character cells and turns written text into changes of cells and cursor.
 * Public operations check their arguments, change the model through private helpers that do not
 * present, and then call present(), which does nothing while a batch is open. Text goes from
 * putText through putCharacter to storeGlyph, which shares the cursor and its pending column 81
 * with breakLine and moveByControl. A cell takes attribute_ when it is written, so a colour change
 * shows only in later writing.
 */
#include "screen/Screen.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/ProgramError.hpp"
#include "screen/Display.hpp"

namespace zep {

namespace {

constexpr int kMaxForeground = 31;
constexpr int kMaxBackground = 15;
constexpr int kKeyLabelCount = 10;
constexpr int kKeyLabelWidth = 8;

namespace code {
constexpr std::uint8_t Beep = 7;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t Home = 11;
constexpr std::uint8_t FormFeed = 12;
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t Right = 28;
constexpr std::uint8_t Left = 29;
constexpr std::uint8_t Up = 30;
constexpr std::uint8_t Down = 31;
}  // namespace code

constexpr bool within(int value, int low, int high) noexcept {
    return value >= low && value <= high;
}

void requireWithin(int value, int low, int high, const char* where) {
    if (!within(value, low, high)) throw ProgramError(error::IllegalFunctionCall, where);
}

// A row or column of 0 wraps to a huge index here, so the at() calls that use it throw instead of
// reading outside the grid.
constexpr std::size_t index(int oneBased) noexcept {
    return static_cast<std::size_t>(oneBased - 1);
}

}  // namespace

Screen::Screen(Display* display) : display_(display) {}

// --- the game's operations ---

void Screen::clear() {
    clearCells();
    present();
}

void Screen::setColour(int foreground) {
    requireWithin(foreground, 0, kMaxForeground, "setting the colour");
    foreground_ = foreground;
    recomputeAttribute();
    present();
}

void Screen::setColour(int foreground, int background) {
    // Both checks come before the first assignment, so a bad background leaves the foreground as
    // it was.
    requireWithin(foreground, 0, kMaxForeground, "setting the colour");
    requireWithin(background, 0, kMaxBackground, "setting the colour");
    foreground_ = foreground;
    background_ = background;
    recomputeAttribute();
    present();
}

void Screen::moveCursor(int row, int column) {
    requireWithin(row, 1, keyLabels_ ? kScrollBottom : kScreenRows, "moving the cursor");
    requireWithin(column, 1, kScreenColumns, "moving the cursor");
    cursorRow_ = row;
    cursorColumn_ = column;
    present();
}

void Screen::write(std::string_view text) {
    // The size counts bytes, control codes too, so a text holding some can be moved to the next
    // row although its glyphs alone would fit.
    breakUnlessFits(text.size());
    putText(text);
    present();
}

void Screen::writeLine(std::string_view text) {
    breakUnlessFits(text.size());
    putText(text);
    // A text that ends in column 80 leaves the cursor on 81 in the same row, so this break goes
    // down one row and leaves no empty row between.
    breakLine();
    present();
}

void Screen::selectTextMode(int mode) {
    // The screen is always in the one 80x25 colour text mode; no other can be chosen.
    requireWithin(mode, 0, 0, "choosing the screen mode");
    present();
}

// --- services for line input and the error report ---

void Screen::writeCharacters(std::string_view text) {
    putText(text);
    present();
}

void Screen::writeGlyphs(std::string_view text) {
    for (const char c : text) {
        storeGlyph(static_cast<std::uint8_t>(c));
    }
    present();
}

void Screen::lineBreak() {
    breakLine();
    present();
}

void Screen::placeCursor(int row, int column) {
    requireWithin(row, 1, kScreenRows, "placing the cursor");
    requireWithin(column, 1, kPendingWrapColumn, "placing the cursor");
    cursorRow_ = row;
    cursorColumn_ = column;
    present();
}

void Screen::setCursorShape(CursorShape shape) {
    cursorShape_ = shape;
    present();
}

void Screen::setKeyLabels(bool on) {
    // Asking for the state already set skips the redraw, so whatever stands on row 25 is kept.
    if (on != keyLabels_) {
        keyLabels_ = on;
        if (on) {
            showKeyLabels();
        } else {
            blankRow(kScreenRows);
        }
    }
    present();
}

void Screen::beep() {
    if (display_ != nullptr) display_->beep();
    present();
}

// --- batches ---

Screen::Batch::Batch(Screen& screen) noexcept : screen_(screen) {
    ++screen_.batchDepth_;
}

Screen::Batch::~Batch() {
    // The count must drop before present() is called, or the outermost batch would never show its
    // changes; an inner batch still finds it above 0.
    --screen_.batchDepth_;
    try {
        screen_.present();
    } catch (...) {
        // A destructor must not throw; the next operation presents the whole model again.
    }
}

// --- state ---

const Cell& Screen::cell(int row, int column) const {
    return this->row(row).at(index(column));
}

const ScreenRow& Screen::row(int row) const {
    return cells_.at(index(row));
}

std::string Screen::rowText(int row) const {
    std::string text;
    text.reserve(kScreenColumns);
    for (const Cell& c : this->row(row)) {
        text.push_back(static_cast<char>(c.code));
    }
    return text;
}

// --- writing: control codes, glyphs, wrapping from column 81 and scrolling ---

void Screen::present() {
    if (display_ != nullptr && batchDepth_ == 0) display_->present(*this);
}

void Screen::putText(std::string_view text) {
    for (const char c : text) {
        putCharacter(static_cast<std::uint8_t>(c));
    }
}

void Screen::putCharacter(std::uint8_t c) {
    switch (c) {
        case code::Beep:
            // The beep goes straight to the display, even inside a batch, and leaves the cursor
            // where it is.
            if (display_ != nullptr) display_->beep();
            break;
        case code::Tab:
            // At least one space is written, so a tab on a stop goes on to the next: column 1
            // leads to 9. From column 80 one space reaches 81 and ends the loop, as 80 divides by
            // 8; from 81 the first space wraps and the rest lead to column 9 of the new row.
            do {
                storeGlyph(' ');
            } while ((cursorColumn_ - 1) % kTabWidth != 0);
            break;
        case code::LineFeed:
        // Each of the two codes breaks the line by itself, so a return followed by a line feed
        // moves down twice.
        case code::CarriageReturn:
            breakLine();
            break;
        case code::Home:
            cursorRow_ = 1;
            cursorColumn_ = 1;
            break;
        case code::FormFeed:
            clearCells();
            break;
        case code::Right:
        case code::Left:
        case code::Up:
        case code::Down:
            moveByControl(c);
            break;
        default:
            storeGlyph(c);
            break;
    }
}

void Screen::storeGlyph(std::uint8_t c) {
    // Wrapping waits for the next glyph, so filling column 80 of row 24 does not scroll until
    // something more is written.
    if (cursorColumn_ == kPendingWrapColumn) breakLine();
    auto& target = cells_.at(index(cursorRow_)).at(index(cursorColumn_));
    target = Cell{c, attribute_};
    ++cursorColumn_;
}

// From column 1 a long text wraps; elsewhere one that does not fit up to column 80 starts anew.
void Screen::breakUnlessFits(std::size_t length) {
    // In column 75 the room is 6, so a text of seven starts on the next row; in column 81 it is 0,
    // and only an empty text stays.
    const auto room = static_cast<std::size_t>(kPendingWrapColumn - cursorColumn_);
    if (length > room && cursorColumn_ != 1) breakLine();
}

void Screen::breakLine() {
    cursorColumn_ = 1;
    if (cursorRow_ >= kScrollBottom) {
        scrollUp();
        cursorRow_ = kScrollBottom;
    } else {
        ++cursorRow_;
    }
}

void Screen::scrollUp() {
    const auto first = cells_.begin();
    // Rows 2 to 24 move onto rows 1 to 23, and the end of the range leaves row 25 out. Copying
    // forwards is right for this overlap, since each row is read before it is overwritten.
    std::copy(first + 1, first + kScrollBottom, first);
    blankRow(kScrollBottom);
    ++scrollCount_;
}

void Screen::blankRow(int row) {
    // Blanks carry the current attribute, so cleared and newly scrolled rows show the current
    // background colour.
    cells_.at(index(row)).fill(Cell{' ', attribute_});
}

void Screen::clearCells() {
    for (int r = 1; r <= kScreenRows; ++r) {
        blankRow(r);
    }
    cursorRow_ = 1;
    cursorColumn_ = 1;
    // The loop above has blanked row 25 as well, so the labels must be drawn again.
    if (keyLabels_) showKeyLabels();
}

// Row 25 as the function keys' labels: "1" in column 1, "2" in column 9, ... "10" in column 73,
// every label itself empty.
void Screen::showKeyLabels() {
    blankRow(kScreenRows);
    auto& labels = cells_.at(index(kScreenRows));
    for (int key = 1; key <= kKeyLabelCount; ++key) {
        const std::string number = std::to_string(key);
        // Key 10 gives 1 + 9 * 8 = 73, so its two digits fill columns 73 and 74.
        auto column = index(1 + (key - 1) * kKeyLabelWidth);
        for (const char digit : number) {
            labels.at(column++) = Cell{static_cast<std::uint8_t>(digit), attribute_};
        }
    }
}

// The cursor-moving control codes. Column 81 counts as just past column 80: left goes onto
// column 80, and every move ends the pending wrap.
void Screen::moveByControl(std::uint8_t c) {
    const bool pending = cursorColumn_ == kPendingWrapColumn;
    // With 81 folded onto 80 first, up and down from a pending wrap arrive in column 80 of the
    // other row.
    if (pending) cursorColumn_ = kScreenColumns;
    const bool bottom = cursorRow_ >= kScrollBottom;
    switch (c) {
        case code::Right:
            // At column 80 of rows 24 and 25 the cursor stays put: moving right does not scroll.
            if (cursorColumn_ < kScreenColumns) {
                ++cursorColumn_;
            } else if (!bottom) {
                ++cursorRow_;
                cursorColumn_ = 1;
            }
            break;
        case code::Left:
            if (pending) break;  // already moved from 81 onto 80
            // From column 1 the move goes to the end of the row above, except on row 1, which has
            // none, and row 25, which the cursor does not leave this way.
            if (cursorColumn_ > 1) {
                --cursorColumn_;
            } else if (cursorRow_ != 1 && cursorRow_ != kScreenRows) {
                --cursorRow_;
                cursorColumn_ = kScreenColumns;
            }
            break;
        case code::Up:
            if (cursorRow_ != 1 && cursorRow_ != kScreenRows) --cursorRow_;
            break;
        case code::Down:
            if (!bottom) ++cursorRow_;
            break;
        default:
            break;
    }
}

// Colours 16 to 31 are 0 to 15 blinking; backgrounds 8 to 15 show as 0 to 7.
void Screen::recomputeAttribute() noexcept {
    // Foreground 20 on background 1 becomes 0x94: blink bit 0x80, background 0x10 and foreground
    // 4.
    attribute_ = Cell::makeAttribute(foreground_, background_, foreground_ > 15);
}

}  // namespace zep
