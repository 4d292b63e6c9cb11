#include "lineinput/LineEditor.hpp"

#include <algorithm>
#include <utility>

#include "lineinput/LineInput.hpp"

namespace zep {

namespace {

constexpr auto kTabStop = static_cast<std::size_t>(kTabWidth);

bool isWordCharacter(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

Text LineEditor::edit(std::string_view prompt) {
    begin(prompt);
    for (;;) {
        const std::optional<Text> key = nextKey();
        Screen::Batch batch(screen_);
        screen_.setCursorShape(CursorShape::Hidden);
        const Outcome outcome = key ? handle(*key) : Outcome::Broken;
        if (outcome == Outcome::Entered) {
            finishLine();
            return line_;
        }
        if (outcome == Outcome::Broken) {
            writeBreak();
            break;  // the batch presents "*Break*" before the request leaves
        }
        placeCursor();
        if (!pending_ && !ended_) showCursor();
    }
    throw BreakRequest{};
}

void LineEditor::begin(std::string_view prompt) {
    Screen::Batch batch(screen_);
    screen_.writeCharacters(prompt);
    // A prompt that filled its row leaves the cursor waiting to wrap; the line starts below.
    if (screen_.cursorColumn() == kPendingWrapColumn) screen_.lineBreak();
    startColumn_ = screen_.cursorColumn();
    rows_.assign(1, screen_.cursorRow());
    scrollsSeen_ = screen_.scrollCount();
    showCursor();
}

std::optional<Text> LineEditor::nextKey() {
    if (pending_) return std::exchange(pending_, std::nullopt);
    if (ended_) return std::nullopt;
    try {
        return keyboard_.waitKey();
    } catch (const InputEnded&) {
        return std::nullopt;
    }
}

LineEditor::Outcome LineEditor::handle(const Text& key) {
    const EditorAction action = editorAction(key);
    if (endsInsertMode(action)) insert_ = false;
    if (action == EditorAction::Enter) return Outcome::Entered;
    if (action == EditorAction::Break) return Outcome::Broken;
    apply(action, key);
    return Outcome::Editing;
}

void LineEditor::apply(EditorAction action, const Text& key) {
    switch (action) {
        case EditorAction::Character:
            putTyped(gatherCharacters(key.front()));
            break;
        case EditorAction::Backspace:
            backspace();
            break;
        case EditorAction::Delete:
            if (cursor_ < line_.size()) erase(cursor_, 1);
            break;
        case EditorAction::Left:
            if (cursor_ > 0) --cursor_;
            break;
        case EditorAction::Right:
            moveRight();
            break;
        case EditorAction::Home:
            cursor_ = 0;
            break;
        case EditorAction::End:
            cursor_ = line_.size();
            break;
        case EditorAction::WordLeft:
            wordLeft();
            break;
        case EditorAction::WordRight:
            wordRight();
            break;
        case EditorAction::EraseToEnd:
            erase(cursor_, line_.size() - cursor_);
            break;
        case EditorAction::EraseLine:
            cursor_ = 0;
            erase(0, line_.size());
            break;
        case EditorAction::Tab:
            put(Text(kTabStop - cursor_ % kTabStop, ' '));
            break;
        case EditorAction::ToggleInsert:
            insert_ = !insert_;
            break;
        case EditorAction::ToggleKeyLabels:
            screen_.setKeyLabels(!screen_.keyLabelsShown());
            break;
        case EditorAction::Beep:
            screen_.beep();
            break;
        default:
            break;
    }
}

// The next key already waiting, when it is a character key. Another key is kept for later,
// never dropped.
std::optional<char> LineEditor::waitingCharacter() {
    if (pending_ || ended_) return std::nullopt;
    Text key;
    try {
        key = keyboard_.pollKey();
    } catch (const InputEnded&) {
        ended_ = true;
        return std::nullopt;
    }
    if (key.empty()) return std::nullopt;
    if (editorAction(key) != EditorAction::Character) {
        pending_ = std::move(key);
        return std::nullopt;
    }
    return key.front();
}

// Takes the character keys that are already waiting, so that a burst of typing costs one rewrite.
Text LineEditor::gatherCharacters(char first) {
    Text group(1, first);
    while (group.size() < kMaxGroup) {
        const std::optional<char> next = waitingCharacter();
        if (!next) break;
        group += *next;
    }
    return group;
}

// Typed characters go in as far as the line has room. Those that do not fit are refused with
// one beep, and so are the character keys waiting behind them: a paste fills the line to its
// limit and beeps once, wherever its groups fall.
void LineEditor::putTyped(std::string_view chars) {
    const std::size_t room = kMaxLength - (insert_ ? line_.size() : cursor_);
    if (chars.size() <= room) {
        put(chars);
        return;
    }
    if (room > 0) put(chars.substr(0, room));
    screen_.beep();
    while (waitingCharacter()) {
    }
}

// Typed characters overwrite or insert at the cursor; a group that would make the line too long
// is refused as a whole.
void LineEditor::put(std::string_view chars) {
    const std::size_t oldLength = line_.size();
    const std::size_t newLength =
        insert_ ? oldLength + chars.size() : std::max(oldLength, cursor_ + chars.size());
    if (newLength > kMaxLength) {
        screen_.beep();
        return;
    }
    const std::size_t from = cursor_;
    if (insert_) {
        line_.insert(from, chars);
    } else {
        line_.replace(from, chars.size(), chars);
    }
    cursor_ += chars.size();
    redraw(from, oldLength);
}

void LineEditor::erase(std::size_t from, std::size_t count) {
    if (count == 0) return;
    const std::size_t oldLength = line_.size();
    line_.erase(from, count);
    redraw(from, oldLength);
}

void LineEditor::backspace() {
    if (line_.empty()) return;
    if (cursor_ > 0) --cursor_;
    erase(cursor_, 1);
}

void LineEditor::moveRight() {
    if (cursor_ < line_.size()) {
        ++cursor_;
    } else {
        put(" ");
    }
}

void LineEditor::wordLeft() noexcept {
    std::size_t index = cursor_;
    while (index > 0 && !isWordCharacter(line_[index - 1]))
        --index;
    while (index > 0 && isWordCharacter(line_[index - 1]))
        --index;
    cursor_ = index;
}

void LineEditor::wordRight() noexcept {
    std::size_t index = cursor_;
    while (index < line_.size() && isWordCharacter(line_[index]))
        ++index;
    while (index < line_.size() && !isWordCharacter(line_[index]))
        ++index;
    cursor_ = index;
}

// Rewrites the line from `from` to its end and blanks the cells a longer line used to cover.
void LineEditor::redraw(std::size_t from, std::size_t oldLength) {
    for (std::size_t index = from; index < line_.size(); ++index)
        drawAt(index, line_[index]);
    for (std::size_t index = line_.size(); index < oldLength; ++index)
        drawAt(index, ' ');
}

void LineEditor::drawAt(std::size_t index, char code) {
    const std::size_t offset = static_cast<std::size_t>(startColumn_ - 1) + index;
    const std::size_t stretch = offset / kScreenColumns;
    if (stretch < rows_.size()) {
        screen_.placeCursor(rows_[stretch], static_cast<int>(offset % kScreenColumns) + 1);
    } else {
        // The first cell of a new row: written from the pending-wrap column, the glyph wraps onto
        // the next row, scrolling the screen when written on the last one.
        screen_.placeCursor(rows_.back(), kPendingWrapColumn);
    }
    screen_.writeGlyphs(std::string_view(&code, 1));
    followScrolling();
    if (stretch == rows_.size()) rows_.push_back(screen_.cursorRow());
}

// Rows 1 to 24 move up when the screen scrolls; row 25 stays.
void LineEditor::followScrolling() {
    const long scrolls = screen_.scrollCount();
    const int moved = static_cast<int>(scrolls - scrollsSeen_);
    scrollsSeen_ = scrolls;
    if (moved == 0) return;
    for (int& row : rows_) {
        if (row <= kScrollBottom) row -= moved;
    }
}

// The end of a line that fills its last row exactly is the pending-wrap column of that row,
// where writing into column 80 leaves the cursor.
LineEditor::Position LineEditor::positionOf(std::size_t index) const {
    const std::size_t offset = static_cast<std::size_t>(startColumn_ - 1) + index;
    const std::size_t stretch = offset / kScreenColumns;
    const int column = static_cast<int>(offset % kScreenColumns) + 1;
    if (index > 0 && index == line_.size() && column == 1) {
        return {rows_[stretch - 1], kPendingWrapColumn};
    }
    return {rows_[stretch], column};
}

void LineEditor::placeCursor() {
    const Position position = positionOf(cursor_);
    screen_.placeCursor(position.row, position.column);
}

void LineEditor::showCursor() {
    placeCursor();
    screen_.setCursorShape(insert_ ? CursorShape::HalfBlock : CursorShape::Underline);
}

void LineEditor::finishLine() {
    placeCursor();
    screen_.lineBreak();
}

void LineEditor::writeBreak() {
    cursor_ = line_.size();
    placeCursor();
    pending_.reset();
    keyboard_.discardWaitingKeys();
    screen_.writeCharacters("*Break*");
}

}  // namespace zep
