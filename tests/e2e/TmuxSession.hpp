#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zep::e2e {

// One cell of a captured pane: its glyph as UTF-8 and its attributes as SGR numbers
// (foreground 30-37/90-97 or 39 for the default, background 40-47/100-107 or 49).
struct CapturedCell {
    std::string glyph = " ";
    int foreground = 39;
    int background = 49;
    bool blink = false;
    bool bold = false;
};

// The visible pane as a grid of cells, parsed from `capture-pane -p -e -N`. Rows and columns
// are 1-based, as on the game's screen.
class CapturedScreen {
public:
    static CapturedScreen parse(std::string_view capture);

    [[nodiscard]] int rows() const noexcept { return static_cast<int>(cells_.size()); }
    // A cell beyond the end of a captured line reads as a default blank.
    [[nodiscard]] const CapturedCell& at(int row, int column) const;
    // The glyphs of a row joined, trailing blanks included as far as the capture went.
    [[nodiscard]] std::string rowText(int row) const;
    [[nodiscard]] std::string text() const;  // all rows, each followed by '\n'
    [[nodiscard]] bool contains(std::string_view needle) const;
    // The first cell (row, column) whose glyph is `glyph`, if any.
    [[nodiscard]] std::optional<std::pair<int, int>> find(std::string_view glyph) const;

private:
    std::vector<std::vector<CapturedCell>> cells_;
};

struct TmuxOptions {
    std::string command;           // run by sh -c
    std::string workingDirectory;  // empty: the test's own
    // Set on top of the caller's environment; the locale is C.UTF-8 whatever the caller's is,
    // and HOME and XDG_RUNTIME_DIR are empty folders of the session's own, unless a test names
    // LANG, LC_ALL, LC_CTYPE, HOME or XDG_RUNTIME_DIR here itself.
    std::vector<std::pair<std::string, std::string>> environment;
    int columns = 80;
    int rows = 25;
    // The wrapper shell runs the program as a job of its own, as an interactive shell would,
    // so that a stop signal really stops it (and the shell records 128 + the signal).
    bool jobControl = false;
};

// A program running in a pane of a private tmux server. The command runs under a wrapper
// shell that records its exit status and then keeps the pane (and its terminal) alive, so
// the terminal's modes can be inspected after the program has ended.
class TmuxSession {
public:
    using Clock = std::chrono::steady_clock;

    static bool available();

    explicit TmuxSession(const TmuxOptions& options);
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;
    ~TmuxSession();

    // tmux key names ("Up", "Enter", "C-c") or single characters.
    void sendKeys(const std::vector<std::string>& keys) const;
    // Literal text, typed as it stands.
    void sendText(std::string_view text) const;
    // Raw bytes, as a terminal sends them for keys it has no tmux name for.
    void sendBytes(std::string_view bytes) const;
    void resize(int columns, int rows) const;
    // From now on every byte the program writes to the pane is appended to the file.
    void recordOutput(const std::string& path) const;

    [[nodiscard]] CapturedScreen capture() const;
    // Polls every 20 ms until the predicate holds for a capture; false on timeout.
    bool waitFor(const std::function<bool(const CapturedScreen&)>& predicate,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForText(std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // A pane format such as "#{cursor_flag}", expanded by tmux.
    [[nodiscard]] std::string format(std::string_view pattern) const;
    [[nodiscard]] std::string paneTty() const;
    // `stty -a` of the pane's terminal, split into its settings ("icanon", "-echo", ...).
    [[nodiscard]] std::vector<std::string> terminalSettings() const;
    [[nodiscard]] bool hasSetting(std::string_view setting) const;
    [[nodiscard]] bool cursorVisible() const;
    [[nodiscard]] bool alternateScreen() const;
    // How many rows the pane's scroll-back holds.
    [[nodiscard]] int historySize() const;
    // The terminal's cursor, 1-based (row, column).
    [[nodiscard]] std::pair<int, int> cursorPosition() const;
    // Whether the program rang the terminal's bell since the last call (or since it started).
    bool takeBell() const;

    // The program's pid (the wrapper shell's child), once it runs; -1 if it has ended.
    [[nodiscard]] int programPid() const;
    // Sends a signal to the program; false if it is not running.
    bool signalProgram(int signal) const;
    // The program's exit status as the wrapper shell saw it (128 + n after signal n).
    [[nodiscard]] std::optional<int> exitStatus() const;
    std::optional<int> waitForExit(
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    [[nodiscard]] std::string tmux(std::vector<std::string> args) const;
    [[nodiscard]] int wrapperPid() const;

    std::string socket_;
    std::string directory_;  // holds the status file, the socket and the program's home
    std::string statusFile_;
};

// A signal that a test sends the program, named in the test's output.
struct SignalCase {
    const char* name;
    int signal;
    friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }
};

}  // namespace zep::e2e
