#include "terminal/TerminalPainter.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/Cp437.hpp"

namespace zep {
namespace {

// The text palette's order (blue second) against the terminal's (red second).
constexpr std::array<int, 8> kAnsiOfPalette = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell moved over rather than redrawn only when the gap is this short.
constexpr int kLongestBridge = 4;

struct GlyphTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
};

// A code point that a terminal would act on instead of showing (C0, DEL, C1) or that UTF-8
// cannot carry is shown as '?': the grid must never reach the terminal as control codes.
bool isShowable(char32_t point) noexcept {
    return point >= 0x20 && !(point >= 0x7F && point <= 0x9F) &&
           !(point >= 0xD800 && point <= 0xDFFF) && point <= 0x10FFFF;
}

std::size_t encodeUtf8(char32_t point, std::array<char, 4>& out) noexcept {
    auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
    if (point < 0x80) {
        out[0] = byte(point);
        return 1;
    }
    if (point < 0x800) {
        out[0] = byte(0xC0 | (point >> 6));
        out[1] = byte(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < 0x10000) {
        out[0] = byte(0xE0 | (point >> 12));
        out[1] = byte(0x80 | ((point >> 6) & 0x3F));
        out[2] = byte(0x80 | (point & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (point >> 18));
    out[1] = byte(0x80 | ((point >> 12) & 0x3F));
    out[2] = byte(0x80 | ((point >> 6) & 0x3F));
    out[3] = byte(0x80 | (point & 0x3F));
    return 4;
}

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

const GlyphTable& glyphTable() {
    static const GlyphTable table = [] {
        GlyphTable built;
        for (int code = 0; code < 256; ++code) {
            char32_t point = cp437ToUnicode(static_cast<std::uint8_t>(code));
            if (!isShowable(point)) point = U'?';
            const auto index = static_cast<std::size_t>(code);
            built.length[index] = static_cast<std::uint8_t>(encodeUtf8(point, built.bytes[index]));
        }
        return built;
    }();
    return table;
}

void appendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

// CSI n X, with n left out where it is 1.
void appendCsiCount(std::string& out, int count, char final) {
    out += "\x1b[";
    if (count != 1) appendNumber(out, count);
    out += final;
}

int foregroundSgr(std::uint8_t attribute) {
    const int colour = attribute & 0x0F;
    const int ansi = kAnsiOfPalette[static_cast<std::size_t>(colour & 7)];
    return colour < 8 ? 30 + ansi : 90 + ansi;
}

int backgroundSgr(std::uint8_t attribute) {
    return 40 + kAnsiOfPalette[static_cast<std::size_t>((attribute >> 4) & 7)];
}

bool blinks(std::uint8_t attribute) {
    return (attribute & 0x80) != 0;
}

std::string_view shapeSequence(TerminalDialect dialect, CursorShape shape) {
    // Terminals have no half-height block: a full block stands for it, both blinking.
    if (dialect == TerminalDialect::LinuxConsole) {
        return shape == CursorShape::Underline ? "\x1b[?2c" : "\x1b[?4c";
    }
    return shape == CursorShape::Underline ? "\x1b[3 q" : "\x1b[1 q";
}

}  // namespace

std::string_view glyphBytes(std::uint8_t code) noexcept {
    const GlyphTable& table = glyphTable();
    return {table.bytes[code].data(), table.length[code]};
}

std::string sgrParameters(std::uint8_t attribute) {
    std::string params = blinks(attribute) ? "5;" : "";
    params += std::to_string(foregroundSgr(attribute));
    params += ';';
    params += std::to_string(backgroundSgr(attribute));
    return params;
}

TerminalPainter::TerminalPainter(TerminalDialect dialect) noexcept : dialect_(dialect) {
    out_.reserve(std::size_t{16} * 1024);
}

void TerminalPainter::invalidate() noexcept {
    frontKnown_ = false;
    cursor_ = {};
    attribute_ = -1;
    cursorVisible_ = -1;
    shapeKnown_ = false;
}

void TerminalPainter::setVisibleRows(int rows) noexcept {
    visibleRows_ = std::clamp(rows, 1, kScreenRows);
}

std::string_view TerminalPainter::paint(const Screen& screen) {
    out_.clear();
    for (int row = 1; row <= visibleRows_; ++row)
        paintRow(screen, row);
    frontKnown_ = true;
    showCursor(screen);
    return out_;
}

void TerminalPainter::paintRow(const Screen& screen, int row) {
    const ScreenRow& model = screen.row(row);
    ScreenRow& front = front_[static_cast<std::size_t>(row - 1)];
    if (frontKnown_ && sameRow(model, front)) return;
    for (int column = 1; column <= kScreenColumns; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        if (frontKnown_ && model[index] == front[index]) continue;
        // Rewriting a short run of unchanged cells in the current colours can beat a move.
        const int gap = column - cursor_.column;
        if (cursor_.row == row && cursor_.column > 0 && gap > 0 && gap <= kLongestBridge) {
            std::size_t bridgeBytes = 0;
            bool sameColours = true;
            for (int c = cursor_.column; c < column; ++c) {
                const Cell& cell = front[static_cast<std::size_t>(c - 1)];
                sameColours = sameColours && cell.attribute == attribute_;
                bridgeBytes += glyphBytes(cell.code).size();
            }
            const std::size_t before = out_.size();
            appendCursorMove(row, column);
            const std::size_t moveBytes = out_.size() - before;
            out_.resize(before);
            if (sameColours && bridgeBytes < moveBytes) {
                for (int c = cursor_.column; c < column; ++c) {
                    out_ += glyphBytes(front[static_cast<std::size_t>(c - 1)].code);
                }
                cursor_.column = column;
            }
        }
        putCell(row, column, model[index]);
        front[index] = model[index];
    }
}

void TerminalPainter::putCell(int row, int column, const Cell& cell) {
    moveTo(row, column);
    setAttribute(cell.attribute);
    out_ += glyphBytes(cell.code);
    // Past the last column the terminal's cursor depends on the terminal: treat it as unknown.
    cursor_.column = column < kScreenColumns ? column + 1 : 0;
}

void TerminalPainter::moveTo(int row, int column) {
    if (cursor_.row == row && cursor_.column == column) return;
    appendCursorMove(row, column);
    cursor_ = {row, column};
}

// Appends the shortest sequence that takes the terminal's cursor to (row, column): an
// absolute CUP, or relative moves, CR, backspaces and line feeds where they are shorter.
void TerminalPainter::appendCursorMove(int row, int column) {
    std::string absolute = "\x1b[";
    if (row != 1 || column != 1) appendNumber(absolute, row);
    if (column != 1) {
        absolute += ';';
        appendNumber(absolute, column);
    }
    absolute += 'H';
    if (cursor_.row == 0) {
        out_ += absolute;
        return;
    }

    std::string relative;
    const int down = row - cursor_.row;
    if (column == 1 && down > 0 && down <= 2) {
        // CR LF lands in column 1 whether or not the terminal adds a CR to each LF.
        relative += '\r';
        relative.append(static_cast<std::size_t>(down), '\n');
    } else {
        if (down > 0) appendCsiCount(relative, down, 'B');
        if (down < 0) appendCsiCount(relative, -down, 'A');
        const int right = column - cursor_.column;
        if (column == 1) {
            if (cursor_.column != 1) relative += '\r';
        } else if (cursor_.column == 0) {
            relative += "\x1b[";
            appendNumber(relative, column);
            relative += 'G';
        } else if (right > 0) {
            appendCsiCount(relative, right, 'C');
        } else if (right < 0 && -right <= 3) {
            relative.append(static_cast<std::size_t>(-right), '\b');
        } else if (right < 0) {
            appendCsiCount(relative, -right, 'D');
        }
    }
    out_ += relative.size() < absolute.size() ? relative : absolute;
}

void TerminalPainter::setAttribute(std::uint8_t attribute) {
    if (attribute_ == attribute) return;
    if (attribute_ < 0) {
        out_ += "\x1b[0;" + sgrParameters(attribute) + "m";
        attribute_ = attribute;
        return;
    }
    const auto old = static_cast<std::uint8_t>(attribute_);
    std::string params;
    auto add = [&params](int value) {
        if (!params.empty()) params += ';';
        appendNumber(params, value);
    };
    if (blinks(old) != blinks(attribute)) add(blinks(attribute) ? 5 : 25);
    if (foregroundSgr(old) != foregroundSgr(attribute)) add(foregroundSgr(attribute));
    if (backgroundSgr(old) != backgroundSgr(attribute)) add(backgroundSgr(attribute));
    if (!params.empty()) out_ += "\x1b[" + params + "m";
    attribute_ = attribute;
}

void TerminalPainter::showCursor(const Screen& screen) {
    const CursorShape shape = screen.cursorShape();
    if (shape == CursorShape::Hidden || screen.cursorRow() > visibleRows_) {
        if (cursorVisible_ != 0) out_ += "\x1b[?25l";
        cursorVisible_ = 0;
        return;
    }
    // Column 81, the pending wrap, has no cell of its own: the cursor shows in column 80.
    moveTo(screen.cursorRow(), std::min(screen.cursorColumn(), kScreenColumns));
    if (!shapeKnown_ || shape_ != shape) out_ += shapeSequence(dialect_, shape);
    shape_ = shape;
    shapeKnown_ = true;
    if (cursorVisible_ != 1) out_ += "\x1b[?25h";
    cursorVisible_ = 1;
}

}  // namespace zep
