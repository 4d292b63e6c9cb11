#pragma once

// The built game on a pseudo-terminal of 80x25 in a UTF-8 locale, its output read by the harness
// as it comes, each read stamped with the moment it arrived, and interpreted by a small
// terminal: so the harness knows where play began (the player's first glyph after the title's
// key), when the chaser stepped (its glyph written at a cell other than its last: a repaint
// after a resize or a stop draws it at the same cell and is no step), where the player and the
// hazards stand, and when the game was over.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PtyChild.hpp"
#include "fakes/MiniTerminal.hpp"

namespace zep::bench {

class WatchedGame {
public:
    using Steady = std::chrono::steady_clock;

    static constexpr std::string_view kChaser = "\xe2\x98\xba";  // code page 437's 1
    static constexpr std::string_view kPlayer = "\xe2\x98\xbb";  // code page 437's 2
    static constexpr std::string_view kHazard = "\xe2\x80\xbc";  // code page 437's 19

    WatchedGame(const std::vector<std::string>& argv, const std::string& directory)
        : child_(argv, directory, PtyEnvironment{.lang = "C.UTF-8"}) {}

    [[nodiscard]] PtyChild& child() { return child_; }
    [[nodiscard]] pid_t pid() const { return child_.pid(); }

    // Waits for the title banner, types a key and waits for the playfield after the
    // calibration: false when either did not come.
    bool startPlay() { return awaitTitle() && leaveTitle(); }
    // The two halves of that: the banner's last line, then the key and the playfield.
    bool awaitTitle() { return readUntil(std::string(17, '-'), std::chrono::milliseconds(5000)); }
    bool leaveTitle() {
        using std::chrono::milliseconds;
        child_.type("x");
        titleLeft_ = true;
        const auto deadline = Steady::now() + milliseconds(5000);
        while (!playStart_ && Steady::now() < deadline)
            readOnce(deadline);
        return playStart_.has_value();
    }

    // One read of what the game wrote, waiting until `until` at most; false when nothing came.
    bool readOnce(Steady::time_point until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Steady::now());
        pollfd output{.fd = child_.master(), .events = POLLIN, .revents = 0};
        if (::poll(&output, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0)
            return false;
        const Steady::time_point arrived = Steady::now();
        char chunk[4096];
        const ssize_t count = ::read(child_.master(), chunk, sizeof chunk);
        if (count <= 0) return false;
        lastArrival_ = arrived;
        ++reads_;
        take(std::string_view(chunk, static_cast<std::size_t>(count)));
        return true;
    }

    // Reads whatever comes until `until`, or until the game is over.
    void readFor(Steady::time_point until) {
        while (Steady::now() < until && !gameOver_)
            readOnce(until);
    }

    // Reads until `text` has come since the last such wait: false after `timeout`.
    bool readUntil(std::string_view text, std::chrono::milliseconds timeout) {
        const auto deadline = Steady::now() + timeout;
        for (;;) {
            const std::size_t at = output_.find(text, searched_);
            if (at != std::string::npos) {
                searched_ = at + text.size();
                return true;
            }
            if (Steady::now() >= deadline) return false;
            readOnce(deadline);
        }
    }

    [[nodiscard]] std::optional<Steady::time_point> playStart() const { return playStart_; }
    // The chaser's steps, the capture (which draws no chaser) included.
    [[nodiscard]] const std::vector<Steady::time_point>& steps() const { return steps_; }
    [[nodiscard]] std::optional<Steady::time_point> gameOver() const { return gameOver_; }
    [[nodiscard]] Steady::time_point lastArrival() const { return lastArrival_; }
    [[nodiscard]] long reads() const { return reads_; }
    [[nodiscard]] long playerDraws() const { return playerDraws_; }
    [[nodiscard]] int playerRow() const { return playerRow_; }
    [[nodiscard]] int playerColumn() const { return playerColumn_; }
    [[nodiscard]] bool hazardAt(int row, int column) const {
        return column >= 1 && column <= screen_.columns() &&
               screen_.at(row, column).glyph == kHazard;
    }

    // The score shown after "TVOJE SCORE:", once the line after it has come; -1 without one.
    double shownScore() {
        if (!readUntil("bodu.", std::chrono::milliseconds(5000))) return -1.0;
        std::size_t at = output_.rfind("TVOJE SCORE:");
        if (at == std::string::npos) return -1.0;
        at += 12;
        while (at < output_.size() && output_[at] == '\x1b') {
            at = output_.find_first_of("ABCDHJKfmr", at + 2);  // the end of a control sequence
            at = at == std::string::npos ? output_.size() : at + 1;
        }
        return std::strtod(output_.c_str() + at, nullptr);
    }

private:
    void take(std::string_view bytes) {
        const std::size_t from = output_.size() >= 8 ? output_.size() - 8 : 0;
        output_.append(bytes);
        for (const char c : bytes)
            if (feedGlyph(c)) noteGlyph();
        if (!gameOver_ && playStart_ && output_.find("GAME OVER", from) != std::string::npos) {
            gameOver_ = lastArrival_;
            steps_.push_back(lastArrival_);
        }
    }

    // True when the byte completed a glyph. Kept out of line: inlined into the callers, the small
    // terminal's string assignments draw a false -Wrestrict from GCC 12.
    [[gnu::noinline]] bool feedGlyph(char c) {
        const int before = screen_.glyphsWritten();
        screen_.feed(std::string_view(&c, 1));
        return screen_.glyphsWritten() != before;
    }

    // The glyph just written, left of the cursor.
    void noteGlyph() {
        const int row = screen_.cursorRow();
        const int column = screen_.cursorColumn() - 1;
        if (column < 1 || gameOver_) return;
        const std::string& glyph = screen_.at(row, column).glyph;
        if (glyph == kPlayer) {
            ++playerDraws_;
            playerRow_ = row;
            playerColumn_ = column;
            if (titleLeft_ && !playStart_) playStart_ = lastArrival_;
        } else if (glyph == kChaser && playStart_) {
            if (chaserRow_ != 0 && (row != chaserRow_ || column != chaserColumn_))
                steps_.push_back(lastArrival_);
            chaserRow_ = row;
            chaserColumn_ = column;
        }
    }

    PtyChild child_;
    fakes::MiniTerminal screen_;
    std::string output_;
    std::size_t searched_ = 0;
    bool titleLeft_ = false;
    std::optional<Steady::time_point> playStart_;
    std::optional<Steady::time_point> gameOver_;
    std::vector<Steady::time_point> steps_;
    Steady::time_point lastArrival_{};
    long reads_ = 0;
    long playerDraws_ = 0;
    int playerRow_ = 0;
    int playerColumn_ = 0;
    int chaserRow_ = 0;
    int chaserColumn_ = 0;
};

}  // namespace zep::bench
