#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zep {

class Display;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// The last row that scrolls; row 25 lies outside the scrolling region.
inline constexpr int kScrollBottom = 24;
// Where the cursor stands after a glyph in column 80: the next glyph first wraps to a new row.
inline constexpr int kPendingWrapColumn = kScreenColumns + 1;
// Tab stops stand every 8 columns (1, 9, 17, ...).
inline constexpr int kTabWidth = 8;

// One character cell: a code page 437 code and an attribute byte (bits 0-3 foreground,
// bits 4-6 background, bit 7 blink).
struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 0x07;

    // The attribute byte of colours 0-15 on 0-7; only their low bits are kept.
    [[nodiscard]] static constexpr std::uint8_t makeAttribute(int foreground, int background,
                                                              bool blinks) noexcept {
        return static_cast<std::uint8_t>((blinks ? 0x80 : 0) | (background & 7) << 4 |
                                         (foreground & 0x0F));
    }
    [[nodiscard]] constexpr int foreground() const noexcept { return attribute & 0x0F; }
    [[nodiscard]] constexpr int background() const noexcept { return (attribute >> 4) & 7; }
    [[nodiscard]] constexpr bool blinks() const noexcept { return (attribute & 0x80) != 0; }

    friend bool operator==(const Cell&, const Cell&) = default;
};

// How the cursor shows: hidden except while line input waits for a key.
enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

using ScreenRow = std::array<Cell, kScreenColumns>;

// The 80x25 text screen as a pure model: cells, cursor (with the pending-wrap column 81),
// current colour, and how written text wraps and scrolls. It does no I/O; after each operation
// it hands itself to its display. Rows and columns are 1-based.
class Screen {
public:
    explicit Screen(Display* display = nullptr);

    void setDisplay(Display* display) noexcept { display_ = display; }

    // --- the game's operations; limit violations raise error 5 and change nothing ---
    void clear();
    void setColour(int foreground);
    void setColour(int foreground, int background);
    void moveCursor(int row, int column);
    // A text that does not fit in the columns left on the cursor's row starts on the next line,
    // unless the cursor is in column 1 (a text longer than a row then wraps).
    void write(std::string_view text);
    void writeLine(std::string_view text);
    void selectTextMode(int mode);

    // --- services for line input and the error report ---
    // Writes each character at the cursor, control codes acted upon, wrapping from column 81;
    // unlike write(), a text that does not fit is not first moved to the next line.
    void writeCharacters(std::string_view text);
    // Writes each code as its glyph, control codes included (the echo of line input).
    void writeGlyphs(std::string_view text);
    // To column 1 of the next row; from rows 24 and 25, rows 1-24 scroll up and it stays on 24.
    void lineBreak();
    // Places the cursor without the game's limits: row 1..25, column 1..81 (81 = pending wrap).
    void placeCursor(int row, int column);
    void setCursorShape(CursorShape shape);
    // The key-label line on row 25; while it is on, moveCursor to row 25 is refused.
    void setKeyLabels(bool on);
    void beep();

    // Groups operations so that the display is presented once, when the outermost batch ends.
    class Batch {
    public:
        explicit Batch(Screen& screen) noexcept;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();

    private:
        Screen& screen_;
    };

    // --- state ---
    [[nodiscard]] const Cell& cell(int row, int column) const;
    [[nodiscard]] const ScreenRow& row(int row) const;
    // The codes of a row as a text of 80 bytes (for tests and diagnostics).
    [[nodiscard]] std::string rowText(int row) const;
    [[nodiscard]] int cursorRow() const noexcept { return cursorRow_; }
    [[nodiscard]] int cursorColumn() const noexcept { return cursorColumn_; }
    [[nodiscard]] CursorShape cursorShape() const noexcept { return cursorShape_; }
    [[nodiscard]] int foreground() const noexcept { return foreground_; }
    [[nodiscard]] int background() const noexcept { return background_; }
    [[nodiscard]] std::uint8_t attribute() const noexcept { return attribute_; }
    [[nodiscard]] bool keyLabelsShown() const noexcept { return keyLabels_; }
    // How many times rows 1 to 24 have scrolled up since the screen was made.
    [[nodiscard]] long scrollCount() const noexcept { return scrollCount_; }

private:
    void present();
    void putText(std::string_view text);
    void putCharacter(std::uint8_t code);  // control codes acted upon, the rest stored
    void storeGlyph(std::uint8_t code);    // at the cursor, wrapping first from column 81
    void breakUnlessFits(std::size_t length);
    void breakLine();  // to column 1 of the next row, scrolling from rows 24 and 25
    void clearCells();
    void moveByControl(std::uint8_t code);  // control codes 28 to 31
    void scrollUp();
    void blankRow(int row);
    void showKeyLabels();
    void recomputeAttribute() noexcept;

    Display* display_ = nullptr;
    std::array<ScreenRow, kScreenRows> cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    std::uint8_t attribute_ = 0x07;
    CursorShape cursorShape_ = CursorShape::Hidden;
    bool keyLabels_ = false;
    int batchDepth_ = 0;
    long scrollCount_ = 0;
};

}  // namespace zep
