#include "terminal/TerminalPainter.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "system/SignalSafeText.hpp"
#include "terminal/Sequences.hpp"

namespace zep {
namespace {

// The text palette's order (blue second) against the terminal's (red second).
constexpr std::array<int, 8> kAnsiOfPalette = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell moved over rather than redrawn only when the gap is this short.
constexpr int kLongestBridge = 4;

// Rows are compared as bytes: the common frame changes one or two cells of 2000.
static_assert(std::has_unique_object_representations_v<Cell>);
// Eight bytes at a time, inline: a call to memcmp per row costs more than the comparison.
bool sameRow(const ScreenRow& a, const ScreenRow& b) noexcept {
    static_assert(sizeof(ScreenRow) % sizeof(std::uint64_t) == 0);
    std::uint64_t difference = 0;
    for (std::size_t offset = 0; offset < sizeof(ScreenRow); offset += sizeof(std::uint64_t)) {
        std::uint64_t wordA = 0;
        std::uint64_t wordB = 0;
        std::memcpy(&wordA, reinterpret_cast<const char*>(a.data()) + offset, sizeof wordA);
        std::memcpy(&wordB, reinterpret_cast<const char*>(b.data()) + offset, sizeof wordB);
        difference |= wordA ^ wordB;
    }
    return difference == 0;
}

int foregroundSgr(const Cell& look) {
    const int colour = look.foreground();
    const int ansi = kAnsiOfPalette[static_cast<std::size_t>(colour & 7)];
    return colour < 8 ? 30 + ansi : 90 + ansi;
}

int backgroundSgr(const Cell& look) {
    return 40 + kAnsiOfPalette[static_cast<std::size_t>(look.background())];
}

// Spaces show nothing but their background; NUL is drawn as a space too.
bool isBlank(const Cell& cell) noexcept {
    return cell.code == ' ' || cell.code == 0;
}

// Two cells the player cannot tell apart: equal, or blanks on the same background.
bool looksSame(const Cell& a, const Cell& b) noexcept {
    return a == b || (isBlank(a) && isBlank(b) && a.background() == b.background());
}

// The background that most blank cells of the shown rows have.
int commonBlankBackground(const Screen& screen, int rows) noexcept {
    std::array<int, 8> blanks{};
    for (int row = 1; row <= rows; ++row) {
        for (const Cell& cell : screen.row(row)) {
            if (isBlank(cell)) ++blanks[static_cast<std::size_t>(cell.background())];
        }
    }
    return static_cast<int>(
        std::distance(blanks.begin(), std::max_element(blanks.begin(), blanks.end())));
}

// Below this many changed cells a frame is drawn cell by cell, erasing never pays.
constexpr int kEraseThreshold = 16;
// What erasing one of the field's rows costs, a row down included: as many cells as bytes.
constexpr int kRowEraseCost = 7;

}  // namespace

std::string sgrParameters(std::uint8_t attribute) {
    const Cell look{.attribute = attribute};
    std::string params = look.blinks() ? "5;" : "";
    params += std::to_string(foregroundSgr(look));
    params += ';';
    params += std::to_string(backgroundSgr(look));
    return params;
}

TerminalPainter::TerminalPainter(TerminalCapabilities capabilities, GlyphSet glyphs)
    : capabilities_(std::move(capabilities)), glyphs_(glyphs) {
    out_.reserve(std::size_t{16} * 1024);
}

void TerminalPainter::invalidate() noexcept {
    frontKnown_ = false;
    cursor_ = {};
    attribute_ = -1;
    cursorVisible_ = -1;
    shapeKnown_ = false;
    backdropDue_ = !layout_.fillsWindow;
}

void TerminalPainter::setLayout(const FieldLayout& layout) noexcept {
    layout_ = layout;
    layout_.visibleRows = std::clamp(layout.visibleRows, 1, kScreenRows);
    invalidate();
}

std::string_view TerminalPainter::paint(const Screen& screen) {
    out_.clear();
    if (!markStays(screen)) unmarkCursorCell();
    if (backdropDue_) paintBackdrop();
    if (erasesField() && erasingPays(screen)) eraseAll(screen);
    for (int row = 1; row <= layout_.visibleRows; ++row)
        paintRow(screen, row);
    frontKnown_ = true;
    showCursor(screen);
    return out_;
}

// Erasing pays when far fewer cells differ from a blank screen than from the terminal's.
bool TerminalPainter::erasingPays(const Screen& screen) const {
    if (!frontKnown_) return true;
    int changed = 0;
    for (int row = 1; row <= layout_.visibleRows; ++row) {
        const ScreenRow& model = screen.row(row);
        const ScreenRow& front = front_[static_cast<std::size_t>(row - 1)];
        if (sameRow(model, front)) continue;
        for (std::size_t i = 0; i < model.size(); ++i)
            changed += looksSame(model[i], front[i]) ? 0 : 1;
    }
    if (changed < kEraseThreshold) return false;
    int ink = 0;
    const int background = commonBlankBackground(screen, layout_.visibleRows);
    for (int row = 1; row <= layout_.visibleRows; ++row) {
        for (const Cell& cell : screen.row(row))
            ink += isBlank(cell) && cell.background() == background ? 0 : 1;
    }
    const int cost =
        kEraseThreshold + (layout_.fillsWindow ? 0 : kRowEraseCost * layout_.visibleRows);
    return ink + cost < changed;
}

// Clears the window around the field and frames it; the frame's dim attribute is no cell's.
void TerminalPainter::paintBackdrop() {
    out_ += windowBackdrop(layout_, glyphs_, capabilities_.repeatsGlyphs);
    attribute_ = -1;
    cursor_ = layout_.framed ? Cursor{1, 1} : Cursor{};
    backdropDue_ = false;
}

// Erases in the background most of the blank cells have, then counts every cell as a blank.
void TerminalPainter::eraseAll(const Screen& screen) {
    const int background = commonBlankBackground(screen, layout_.visibleRows);
    const Cell blank{' ', Cell::makeAttribute(7, background, false)};
    if (attribute_ < 0 ||
        Cell{.attribute = static_cast<std::uint8_t>(attribute_)}.background() != background) {
        setAttribute(blank.attribute);
    }
    if (layout_.fillsWindow) {
        out_ += sequences::kEraseScreen;
    } else {
        eraseFieldRows();
    }
    for (ScreenRow& row : front_)
        row.fill(blank);
    frontKnown_ = true;
}

// Down the field's first column, row by row: an erase leaves the cursor where it is.
void TerminalPainter::eraseFieldRows() {
    for (int row = 1; row <= layout_.visibleRows; ++row) {
        if (row > 1 && cursor_.row == row - 1 && cursor_.column == 1) {
            out_ += sequences::kIndex;
            cursor_.row = row;
        } else {
            moveTo(row, 1);
        }
        if (layout_.reachesRightEdge()) {
            out_ += sequences::kEraseToLineEnd;
        } else {
            sequences::appendCsiNumber(out_, kScreenColumns, sequences::kEraseCharacters);
        }
    }
}

void TerminalPainter::paintRow(const Screen& screen, int row) {
    const ScreenRow& model = screen.row(row);
    ScreenRow& front = front_[static_cast<std::size_t>(row - 1)];
    if (frontKnown_ && sameRow(model, front)) return;
    for (int column = 1; column <= kScreenColumns; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        if (frontKnown_ && looksSame(model[index], front[index])) continue;
        bridgeTo(front, row, column);
        putCell(row, column, model[index]);
        front[index] = model[index];
    }
}

// Rewriting a short run of unchanged cells in the current colours can beat a move. A blank
// may be rewritten in any colours with its background.
void TerminalPainter::bridgeTo(const ScreenRow& front, int row, int column) {
    const int gap = column - cursor_.column;
    if (cursor_.row != row || cursor_.column <= 0 || gap <= 0 || gap > kLongestBridge) return;
    std::size_t bridgeBytes = 0;
    bool sameLook = attribute_ >= 0;
    for (int c = cursor_.column; c < column && sameLook; ++c) {
        const Cell& cell = front[static_cast<std::size_t>(c - 1)];
        const Cell current{.attribute = static_cast<std::uint8_t>(attribute_)};
        sameLook = cell.attribute == current.attribute ||
                   (isBlank(cell) && cell.background() == current.background());
        bridgeBytes += glyphBytes(glyphs_, cell.code).size();
    }
    if (!sameLook) return;
    const std::size_t before = out_.size();
    appendCursorMove(row, column);
    const std::size_t moveBytes = out_.size() - before;
    out_.resize(before);
    if (bridgeBytes >= moveBytes) return;
    for (int c = cursor_.column; c < column; ++c) {
        out_ += glyphBytes(glyphs_, front[static_cast<std::size_t>(c - 1)].code);
    }
    cursor_.column = column;
}

void TerminalPainter::putCell(int row, int column, const Cell& cell) {
    moveTo(row, column);
    setAttribute(cell.attribute);
    out_ += glyphBytes(glyphs_, cell.code);
    // Past the last column the terminal's cursor depends on the terminal: treat it as unknown.
    cursor_.column = column < kScreenColumns ? column + 1 : 0;
}

void TerminalPainter::moveTo(int row, int column) {
    if (cursor_.row == row && cursor_.column == column) return;
    appendCursorMove(row, column);
    cursor_ = {row, column};
}

// Appends the shortest sequence that takes the terminal's cursor to (row, column) of the
// field: an absolute CUP, or relative moves, CR, backspaces and line feeds where they are
// shorter. A carriage return reaches the field's column 1 only where the field stands at the
// window's left edge.
void TerminalPainter::appendCursorMove(int row, int column) {
    const int windowRow = row + layout_.rowOffset;
    const int windowColumn = column + layout_.columnOffset;
    std::string absolute;
    if (windowRow == 1 && windowColumn == 1) {
        absolute = sequences::kCursorHome;
    } else if (windowColumn == 1) {
        sequences::appendCsiNumber(absolute, windowRow, sequences::kCursorPosition);
    } else {
        sequences::appendCursorPosition(absolute, windowRow, windowColumn);
    }
    if (cursor_.row == 0) {
        out_ += absolute;
        return;
    }

    const bool returnReachesColumn = windowColumn == 1;
    std::string relative;
    const int down = row - cursor_.row;
    if (returnReachesColumn && down > 0 && down <= 2) {
        // CR LF lands in column 1 whether or not the terminal adds a CR to each LF.
        relative += '\r';
        relative.append(static_cast<std::size_t>(down), '\n');
    } else {
        if (down > 0) sequences::appendCsiCount(relative, down, sequences::kCursorDown);
        if (down < 0) sequences::appendCsiCount(relative, -down, sequences::kCursorUp);
        const int right = column - cursor_.column;
        if (returnReachesColumn) {
            if (cursor_.column != 1) relative += '\r';
        } else if (cursor_.column == 0) {
            sequences::appendCsiNumber(relative, windowColumn, sequences::kCursorToColumn);
        } else if (right > 0) {
            sequences::appendCsiCount(relative, right, sequences::kCursorRight);
        } else if (right < 0 && -right <= 3) {
            relative.append(static_cast<std::size_t>(-right), '\b');
        } else if (right < 0) {
            sequences::appendCsiCount(relative, -right, sequences::kCursorLeft);
        }
    }
    out_ += relative.size() < absolute.size() ? relative : absolute;
}

void TerminalPainter::setAttribute(std::uint8_t attribute) {
    if (attribute_ == attribute) return;
    if (attribute_ < 0) {
        sequences::appendGraphicRendition(out_, "0;" + sgrParameters(attribute));
        attribute_ = attribute;
        return;
    }
    const Cell old{.attribute = static_cast<std::uint8_t>(attribute_)};
    const Cell now{.attribute = attribute};
    std::string params;
    auto add = [&params](int value) {
        if (!params.empty()) params += ';';
        appendDecimal(params, value);
    };
    if (old.blinks() != now.blinks()) add(now.blinks() ? 5 : 25);
    if (foregroundSgr(old) != foregroundSgr(now)) add(foregroundSgr(now));
    if (backgroundSgr(old) != backgroundSgr(now)) add(backgroundSgr(now));
    if (!params.empty()) sequences::appendGraphicRendition(out_, params);
    attribute_ = attribute;
}

void TerminalPainter::hideCursor() {
    if (cursorVisible_ != 0) out_ += sequences::kHideCursor;
    cursorVisible_ = 0;
}

void TerminalPainter::showCursor(const Screen& screen) {
    const CursorShape shape = screen.cursorShape();
    if (shape == CursorShape::Hidden || screen.cursorRow() > layout_.visibleRows) {
        hideCursor();
        return;
    }
    // Column 81, the pending wrap, has no cell of its own: the cursor shows in column 80.
    moveTo(screen.cursorRow(), std::min(screen.cursorColumn(), kScreenColumns));
    // The terminal's own cursor would cover the mark: the mark alone is the cursor.
    if (capabilities_.cursor.marksCell) {
        if (markedCell_.row == 0) markCursorCell(screen, shape);
        hideCursor();
        return;
    }
    // Terminals have no half-height block: a full block stands for it, both blinking.
    if (!shapeKnown_ || shape_ != shape) {
        const CursorShapes& shapes = capabilities_.cursor;
        const std::string& sequence =
            shape == CursorShape::Underline ? shapes.underline : shapes.block;
        out_ += sequence;
        shapeSet_ = shapeSet_ || !sequence.empty();
    }
    shape_ = shape;
    shapeKnown_ = true;
    if (cursorVisible_ != 1) out_ += sequences::kShowCursor;
    cursorVisible_ = 1;
}

void TerminalPainter::markCursorCell(const Screen& screen, CursorShape shape) {
    const int row = cursor_.row;
    const int column = cursor_.column;
    const Cell& cell = screen.row(row)[static_cast<std::size_t>(column - 1)];
    std::string parameters = "0;" + sgrParameters(cell.attribute) + ";";
    parameters += shape == CursorShape::Underline ? sequences::kUnderlinedParameter
                                                  : sequences::kReverseVideoParameter;
    sequences::appendGraphicRendition(out_, parameters);
    out_ += glyphBytes(glyphs_, cell.code);
    // The next colour change starts from SGR 0 again, which ends the mark.
    attribute_ = -1;
    cursor_.column = column < kScreenColumns ? column + 1 : 0;
    moveTo(row, column);
    markedCell_ = {row, column};
    markedShape_ = shape;
}

// The terminal shows the front buffer's cell there but for the mark.
void TerminalPainter::unmarkCursorCell() {
    const Cursor marked = std::exchange(markedCell_, Cursor{});
    if (marked.row == 0 || !frontKnown_) return;
    const auto& front = front_[static_cast<std::size_t>(marked.row - 1)];
    putCell(marked.row, marked.column, front[static_cast<std::size_t>(marked.column - 1)]);
}

bool TerminalPainter::markStays(const Screen& screen) const {
    if (markedCell_.row == 0 || !frontKnown_) return false;
    const auto index = static_cast<std::size_t>(markedCell_.column - 1);
    const int row = markedCell_.row;
    return screen.cursorShape() == markedShape_ && screen.cursorRow() == row &&
           std::min(screen.cursorColumn(), kScreenColumns) == markedCell_.column &&
           screen.row(row)[index] == front_[static_cast<std::size_t>(row - 1)][index];
}

}  // namespace zep
