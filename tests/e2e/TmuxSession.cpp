#include "e2e/TmuxSession.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/LeftoverGuard.hpp"

extern char** environ;

namespace zep::e2e {
namespace {

// How long a tmux command or another helper program may take: a server that hangs fails the
// test, naming the command, instead of holding it until the test's time limit.
constexpr std::chrono::seconds kProgramDeadline{30};

// Reads the child's output until it closes it; throws, with the child killed, at the deadline.
std::string readUntilClosed(int fd, pid_t pid, const std::string& name) {
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
    std::array<char, 4096> buffer{};
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd in{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            throw std::runtime_error(name + " did not finish within " +
                                     std::to_string(kProgramDeadline.count()) + " s");
        }
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            output.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return output;
        }
    }
}

// Runs a program with its arguments and returns what it wrote on standard output.
std::string runProgram(const std::vector<std::string>& args) {
    std::array<int, 2> pipeFds{};
    if (pipe2(pipeFds.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // A tmux started from inside another tmux must not take it for its own server.
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "TMUX=", 5) != 0) envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    if (failed == 0) {
        try {
            std::string name;
            for (const auto& arg : args)
                name += (name.empty() ? "" : " ") + arg;
            output = readUntilClosed(pipeFds[0], pid, name.substr(0, 120));
        } catch (...) {
            close(pipeFds[0]);
            throw;
        }
        // The output closed: the program has ended, or left a daemon behind that holds no pipe.
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(pipeFds[0]);
    return output;
}

// Makes one shell word of any text. A quote inside closes the quoting, adds an escaped quote and
// opens it again: a'b becomes 'a'\''b'. Empty text becomes '', still a word.
std::string shellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Takes newlines and spaces off the end alone. tmux ends its answer with a newline, which would
// spoil comparisons such as the one with "1".
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A file that is absent and one that does not start with a number both give nullopt, so a caller
// can poll until the number appears.
std::optional<int> readNumber(const std::string& path) {
    std::ifstream in(path);
    int value = 0;
    if (in >> value) return value;
    return std::nullopt;
}

// The parent pid in a /proc/<pid>/stat line; the command name may hold spaces and parentheses.
int parentOf(const std::string& statLine) {
    // The search runs from the end because the name may hold ")" itself: in "42 (a) b) S 7" the
    // rest is " S 7", so the parent is 7. A line without ")" gives -1, which equals no real pid.
    const auto close = statLine.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(statLine.substr(close + 1));
    char state = 0;
    int parent = -1;
    rest >> state >> parent;
    return parent;
}

// The test's environment over a UTF-8 locale and a home and runtime folder inside the session's
// own: what the program draws and how it reads typed text must not follow the locale of whoever
// runs the tests, and what the sound library keeps (PulseAudio's runtime folder, which it would
// otherwise make in /tmp, its cookie and state) goes away with the session.
std::vector<std::pair<std::string, std::string>> withDefaults(
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::string& directory) {
    std::vector<std::pair<std::string, std::string>> merged = {
        {"LANG", "C.UTF-8"},
        {"LC_ALL", "C.UTF-8"},
        {"LC_CTYPE", "C.UTF-8"},
        {"HOME", directory + "/home"},
        {"XDG_RUNTIME_DIR", directory + "/run"}};
    for (const auto& entry : environment) {
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const auto& known) {
            return known.first == entry.first;
        });
        if (same != merged.end()) {
            same->second = entry.second;
        } else {
            merged.push_back(entry);
        }
    }
    return merged;
}

// --- SGR parsing of a capture ---

// The numbers of an SGR sequence's parameters; an empty one is 0.
std::vector<int> sgrValues(std::string_view params) {
    // "1;31" gives 1 and 31. The push after the loop means there is at least one value: empty
    // parameters give a single 0, which makes ESC [ m a reset.
    std::vector<int> values;
    int current = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            current = current * 10 + (c - '0');
            any = true;
        } else {
            values.push_back(any ? current : 0);
            current = 0;
            any = false;
        }
    }
    values.push_back(any ? current : 0);
    return values;
}

// 38 or 48 at values[i], with the colour after it: a palette index keeps the 16 basic colours.
// Returns how many of the values after it the colour took.
std::size_t applyExtendedColour(const std::vector<int>& values, std::size_t i, CapturedCell& pen) {
    if (i + 1 >= values.size()) return 0;
    const bool foreground = values[i] == 38;
    if (values[i + 1] == 5 && i + 2 < values.size()) {
        const int index = values[i + 2];
        if (index < 16) {
            // The base turns an index into the basic SGR number: foreground 3 is 30 + 3 = 33 and 9
            // is 82 + 9 = 91; background 12 is 92 + 12 = 104. From 16 up the pen keeps its colour.
            const int base = foreground ? (index < 8 ? 30 : 82) : (index < 8 ? 40 : 92);
            (foreground ? pen.foreground : pen.background) = base + index;
        }
        // The 5 and the index count as taken even when the colour was not kept; otherwise the
        // index would be read as an attribute of its own.
        return 2;
    }
    // A direct colour is passed over: the 2 and its three components. In a sequence cut short this
    // may point past the last value, which just ends the caller's loop.
    return values[i + 1] == 2 ? 4 : 0;
}

// Keeps the attributes that a cell can hold and ignores other numbers, such as underline. The
// reset also brings back the default colours 39 and 49.
void applySgrValue(int v, CapturedCell& pen) {
    if (v == 0) {
        pen = CapturedCell{};
    } else if (v == 1) {
        pen.bold = true;
    } else if (v == 22) {
        pen.bold = false;
    } else if (v == 5) {
        pen.blink = true;
    } else if (v == 25) {
        pen.blink = false;
    } else if ((v >= 30 && v <= 37) || v == 39 || (v >= 90 && v <= 97)) {
        pen.foreground = v;
    } else if ((v >= 40 && v <= 47) || v == 49 || (v >= 100 && v <= 107)) {
        pen.background = v;
    }
}

// Applies one SGR sequence's parameters.
void applySgr(std::string_view params, CapturedCell& pen) {
    const std::vector<int> values = sgrValues(params);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == 38 || values[i] == 48) {
            i += applyExtendedColour(values, i, pen);
        } else {
            applySgrValue(values[i], pen);
        }
    }
}

std::size_t utf8Length(unsigned char lead) {
    // Tested from the highest down, since a four-byte lead also passes the lower limits. ASCII and
    // stray continuation bytes count as one byte, so the parser always moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Skips an escape sequence starting at `pos` (the ESC); SGR sequences are applied to `pen`.
std::size_t skipEscape(std::string_view text, std::size_t pos, CapturedCell& pen) {
    if (pos + 1 >= text.size()) return text.size();
    if (text[pos + 1] != '[') return std::min(text.size(), pos + 3);  // e.g. ESC ( B
    std::size_t end = pos + 2;
    // Parameters lie below 0x40 and the final byte is within 0x40 to 0x7E. In ESC [ 1 ; 3 1 m
    // starting at 0, end stops at 6 and the four characters from 2 are the parameters.
    while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E))
        ++end;
    if (end < text.size() && text[end] == 'm') applySgr(text.substr(pos + 2, end - pos - 2), pen);
    // For an unfinished sequence this is one past the text's size, so callers must compare with
    // "less than" before they index.
    return end + 1;
}

}  // namespace

// --- CapturedScreen ---

CapturedScreen CapturedScreen::parse(std::string_view capture) {
    CapturedScreen screen;
    // The pen lives across newlines: a colour set on one row holds on the next until a sequence
    // changes it.
    CapturedCell pen;
    std::vector<CapturedCell> line;
    std::size_t pos = 0;
    while (pos < capture.size()) {
        const auto c = static_cast<unsigned char>(capture[pos]);
        if (c == '\x1b') {
            pos = skipEscape(capture, pos, pen);
        } else if (c == '\n') {
            // An empty line is stored too, so that row numbers stay in step with the pane. The
            // clear gives the moved-from vector a known state again.
            screen.cells_.push_back(std::move(line));
            line.clear();
            ++pos;
        } else {
            // The length is cut to what is left, so a character broken off at the end does not run
            // past the capture.
            const std::size_t length = std::min(utf8Length(c), capture.size() - pos);
            CapturedCell cell = pen;
            cell.glyph = std::string(capture.substr(pos, length));
            line.push_back(std::move(cell));
            pos += length;
        }
    }
    // A last line without a newline still counts as a row, while a closing newline adds none.
    if (!line.empty()) screen.cells_.push_back(std::move(line));
    return screen;
}

// The blank is static because a reference is returned. It also stands for rows outside the
// capture; a reference to a real cell lasts as long as the screen does.
const CapturedCell& CapturedScreen::at(int row, int column) const {
    static const CapturedCell blank;
    if (row < 1 || row > rows()) return blank;
    const auto& line = cells_[static_cast<std::size_t>(row - 1)];
    if (column < 1 || column > static_cast<int>(line.size())) return blank;
    return line[static_cast<std::size_t>(column - 1)];
}

std::string CapturedScreen::rowText(int row) const {
    std::string text;
    if (row < 1 || row > rows()) return text;
    for (const auto& cell : cells_[static_cast<std::size_t>(row - 1)])
        text += cell.glyph;
    return text;
}

std::string CapturedScreen::text() const {
    std::string all;
    for (int row = 1; row <= rows(); ++row)
        all += rowText(row) + "\n";
    return all;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool CapturedScreen::contains(std::string_view needle) const {
    for (int row = 1; row <= rows(); ++row) {
        if (rowText(row).find(needle) != std::string::npos) return true;
    }
    return false;
}

// Searches from the top row down, left to right, and compares whole cells, so a string of several
// characters matches nothing in a parsed capture.
std::optional<std::pair<int, int>> CapturedScreen::find(std::string_view glyph) const {
    for (int row = 1; row <= rows(); ++row) {
        const auto& line = cells_[static_cast<std::size_t>(row - 1)];
        for (std::size_t col = 0; col < line.size(); ++col) {
            if (line[col].glyph == glyph) return std::pair{row, static_cast<int>(col) + 1};
        }
    }
    return std::nullopt;
}

// --- TmuxSession ---

bool TmuxSession::available() {
    return !runProgram({"tmux", "-V"}).empty();
}

TmuxSession::TmuxSession(const TmuxOptions& options) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/zep-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    statusFile_ = directory_ + "/status";
    // The server's socket lies here too, not in a /tmp/tmux-UID folder of tmux's own.
    socket_ = directory_ + "/socket";
    LeftoverGuard::killServerAtExit(socket_);
    LeftoverGuard::removeFolderAtExit(directory_);
    for (const char* folder : {"/home", "/run"}) {
        if (mkdir((directory_ + folder).c_str(), 0700) != 0) {
            throw std::runtime_error("mkdir failed");
        }
    }

    // The status is written under another name and renamed, so it is never read half-written.
    const std::string script =
        std::string(options.jobControl ? "set -m; " : "") + "ulimit -c 0 2>/dev/null; " +
        options.command + "; echo $? > " + shellQuote(statusFile_ + ".tmp") + " && mv " +
        shellQuote(statusFile_ + ".tmp") + " " + shellQuote(statusFile_) + "; exec sleep 600";
    std::vector<std::string> args = {"-f",          "/dev/null",
                                     "new-session", "-d",
                                     "-s",          "zep",
                                     "-x",          std::to_string(options.columns),
                                     "-y",          std::to_string(options.rows)};
    if (!options.workingDirectory.empty()) {
        args.insert(args.end(), {"-c", options.workingDirectory});
    }
    for (const auto& [name, value] : withDefaults(options.environment, directory_)) {
        args.insert(args.end(), {"-e", std::string(name).append("=").append(value)});
    }
    args.insert(args.end(), {"sh", "-c", script});
    (void)tmux(args);
}

TmuxSession::~TmuxSession() {
    try {
        // The program and its wrapper end on the server's hang-up, after it: the folder goes
        // once they have, or a program on its way out (the sound library's client) makes its
        // runtime folder there again.
        const std::array<int, 2> pane = {wrapperPid(), programPid()};
        (void)tmux({"kill-server"});
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        for (const int pid : pane) {
            while (pid > 0 && kill(pid, 0) == 0 && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } catch (...) {
        // A destructor must not throw; the guard takes what is left when the test ends.
    }
    // The status, the socket (which tmux leaves behind) and the program's home and runtime folder.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxSession::tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-S", socket_});
    return runProgram(args);
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"send-keys", "-t", "zep"};
    args.insert(args.end(), keys.begin(), keys.end());
    (void)tmux(args);
}

// Without -l tmux would look the text up as a key name: "Enter" would press the key instead of
// typing five letters.
void TmuxSession::sendText(std::string_view text) const {
    (void)tmux({"send-keys", "-t", "zep", "-l", std::string(text)});
}

void TmuxSession::sendBytes(std::string_view bytes) const {
    std::vector<std::string> args = {"send-keys", "-t", "zep", "-H"};
    constexpr std::string_view kDigits = "0123456789abcdef";
    for (const char c : bytes) {
        // Unsigned first, or a byte from 0x80 up could give a negative index. 0x1b becomes the
        // digits 1 and b.
        const auto byte = static_cast<unsigned char>(c);
        args.push_back({kDigits[byte >> 4U], kDigits[byte & 0xfU]});
    }
    (void)tmux(args);
}

// The command runs in a shell, hence the quoting. With -o, a second call while a recording runs
// ends it instead of starting another.
void TmuxSession::recordOutput(const std::string& path) const {
    (void)tmux({"pipe-pane", "-t", "zep", "-o", "cat >> " + shellQuote(path)});
}

int TmuxSession::historySize() const {
    // Throws std::invalid_argument when tmux gives no number, for example once the server has
    // gone.
    return std::stoi(format("#{history_size}"));
}

void TmuxSession::resize(int columns, int rows) const {
    (void)tmux(
        {"resize-window", "-t", "zep", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

CapturedScreen TmuxSession::capture() const {
    // -e keeps the colours as escape sequences, and -N keeps trailing spaces, so coloured blanks
    // at a row's end become cells as well.
    return CapturedScreen::parse(tmux({"capture-pane", "-p", "-e", "-N", "-t", "zep"}));
}

bool TmuxSession::waitFor(const std::function<bool(const CapturedScreen&)>& predicate,
                          std::chrono::milliseconds timeout) const {
    // The screen is tested before the clock, so even a zero timeout gets one capture. A call may
    // overrun the timeout by a sleep and a capture.
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (predicate(capture())) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) const {
    return waitFor([text](const CapturedScreen& screen) { return screen.contains(text); }, timeout);
}

std::string TmuxSession::format(std::string_view pattern) const {
    return trimmed(tmux({"display-message", "-p", "-t", "zep", std::string(pattern)}));
}

// tmux keeps a window's bell flag until the window is selected again: a window opened and
// left at once clears it.
bool TmuxSession::takeBell() const {
    if (format("#{window_bell_flag}") != "1") return false;
    // The new window becomes the current one and prints its id. The return to the old window comes
    // before the kill, and all of it before this method ends, since the target "zep" means the
    // session's current window.
    const std::string other =
        trimmed(tmux({"new-window", "-P", "-F", "#{window_id}", "-t", "zep", "sleep 60"}));
    (void)tmux({"last-window", "-t", "zep"});
    (void)tmux({"kill-window", "-t", other});
    return true;
}

std::string TmuxSession::paneTty() const {
    return format("#{pane_tty}");
}

std::vector<std::string> TmuxSession::terminalSettings() const {
    const std::string tty = paneTty();
    if (tty.empty()) return {};
    // stty reports on its standard input, so the pane's terminal is redirected there.
    std::istringstream in(runProgram({"sh", "-c", "stty -a < " + shellQuote(tty)}));
    std::vector<std::string> settings;
    std::string word;
    while (in >> word) {
        // "rows 25;" becomes the words "rows" and "25". Without this, the last word before a
        // semicolon would not compare equal in hasSetting.
        if (!word.empty() && word.back() == ';') word.pop_back();
        settings.push_back(word);
    }
    return settings;
}

bool TmuxSession::hasSetting(std::string_view setting) const {
    for (const auto& word : terminalSettings()) {
        // Whole words are compared, so "echo" does not match "-echo".
        if (word == setting) return true;
    }
    return false;
}

bool TmuxSession::cursorVisible() const {
    // A query that fails reads as not visible.
    return format("#{cursor_flag}") == "1";
}

bool TmuxSession::alternateScreen() const {
    return format("#{alternate_on}") == "1";
}

std::pair<int, int> TmuxSession::cursorPosition() const {
    const std::string xy = format("#{cursor_y} #{cursor_x}");
    std::istringstream in(xy);
    int y = -1;
    int x = -1;
    in >> y >> x;
    // tmux counts from 0: "4 9" becomes row 5, column 10. An empty answer leaves both at -1 and
    // gives (0, 0), which is no place on the screen.
    return {y + 1, x + 1};
}

int TmuxSession::wrapperPid() const {
    const std::string pid = format("#{pane_pid}");
    return pid.empty() ? -1 : std::atoi(pid.c_str());
}

// Looks through /proc for a process whose parent is the wrapper. Once the status is written, the
// wrapper turns into sleep by exec and has no child left, so the result is -1.
int TmuxSession::programPid() const {
    const int wrapper = wrapperPid();
    if (wrapper <= 0) return -1;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return -1;
    int found = -1;
    while (const dirent* entry = readdir(proc)) {
        // Entries that are not processes, such as "self", give 0 and are passed over.
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        // A process may end between the listing and this read; the line is then missing and the
        // search goes on.
        if (std::getline(stat, line) && parentOf(line) == wrapper) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

bool TmuxSession::signalProgram(int signal) const {
    const int pid = programPid();
    // The test for a positive pid matters: kill with -1 would signal every process the user may
    // signal.
    return pid > 0 && kill(pid, signal) == 0;
}

std::optional<int> TmuxSession::exitStatus() const {
    return readNumber(statusFile_);
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // The file is read before the clock is checked, so a zero timeout still sees a status
        // already written.
        if (auto status = exitStatus()) return status;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace zep::e2e
