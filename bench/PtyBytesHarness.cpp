// Runs the built game on a pseudo-terminal and counts what it sends: the bytes of the title,
// the bytes of a full repaint after a resize during play, whether a line end ever goes out as
// CR CR LF, how long SIGTERM takes to end a game whose output is blocked, and, in the C locale,
// whether any byte above 0x7f is sent from the banner through play and game over. Usage:
// zep_bench_pty PATH-TO-ZEP

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The game on the master side of a pseudo-terminal, in a directory of its own.
class GameOnPty {
public:
    GameOnPty(const std::string& game, const std::string& term, const std::string& lang) {
        directory_ = std::filesystem::temp_directory_path() /
                     ("zep-pty-" + std::to_string(getpid()) + "-" + term + "-" + lang);
        std::filesystem::create_directories(directory_);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(directory_.c_str()) != 0) _exit(126);
            // NOLINTBEGIN(concurrency-mt-unsafe): the child of a fork has one thread
            setenv("TERM", term.c_str(), 1);
            setenv("LANG", lang.c_str(), 1);
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            // NOLINTEND(concurrency-mt-unsafe)
            execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    GameOnPty(const GameOnPty&) = delete;
    GameOnPty& operator=(const GameOnPty&) = delete;
    ~GameOnPty() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // Reads until `text` has come (if given) and then the output stays quiet for `quiet`;
    // returns what came meanwhile.
    std::string readUntilQuiet(std::string_view text, milliseconds quiet,
                               milliseconds timeout = milliseconds(90000)) {
        std::string got;
        const auto deadline = Clock::now() + timeout;
        bool seen = text.empty();
        while (Clock::now() < deadline) {
            pollfd in{master_, POLLIN, 0};
            const int ready = poll(&in, 1, static_cast<int>(quiet.count()));
            if (ready == 0 && seen) break;
            if (ready <= 0) continue;
            std::array<char, 8192> buffer{};
            const ssize_t n = read(master_, buffer.data(), buffer.size());
            if (n <= 0) break;
            got.append(buffer.data(), static_cast<std::size_t>(n));
            all_.append(buffer.data(), static_cast<std::size_t>(n));
            if (!seen) seen = all_.find(text) != std::string::npos;
        }
        return got;
    }

    void type(std::string_view keys) const { (void)!write(master_, keys.data(), keys.size()); }

    void resize(int columns, int rows) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the game
    }

    [[nodiscard]] const std::string& everything() const { return all_; }

    // Stops the terminal's output, as a terminal that nobody reads; returns the held slave.
    [[nodiscard]] int stopOutput() const {
        std::array<char, 64> name{};
        if (ptsname_r(master_, name.data(), name.size()) != 0) return -1;
        const int slave = open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave >= 0) tcflow(slave, TCOOFF);  // NOLINT(concurrency-mt-unsafe): one thread
        return slave;
    }

    // Signals the game and waits for it to end; the time it took, or nothing after `limit`.
    std::optional<milliseconds> endBy(int signal, milliseconds limit) {
        const auto start = Clock::now();
        kill(pid_, signal);
        while (Clock::now() - start < limit) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
            }
            usleep(1000);
        }
        return std::nullopt;
    }

private:
    std::filesystem::path directory_;
    int master_ = -1;
    pid_t pid_ = -1;
    std::string all_;
};

std::size_t countOf(std::string_view haystack, std::string_view needle) {
    std::size_t count = 0;
    for (auto at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

std::size_t highBytes(std::string_view bytes) {
    return static_cast<std::size_t>(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7f; }));
}

constexpr std::string_view kBannerEnd = "-----------------";
const milliseconds kQuiet(150);

// The title, then a resize during play: the repaint is everything until the output is quiet,
// which includes the chaser's next step (the repaint is sent with it).
bool measureFrames(const std::string& game, const std::string& term) {
    GameOnPty pty(game, term, "C.UTF-8");
    const std::string title = pty.readUntilQuiet(kBannerEnd, kQuiet);
    pty.type("x");
    pty.readUntilQuiet("SCORE", milliseconds(1500));
    pty.readUntilQuiet({}, milliseconds(100));
    pty.resize(81, 25);
    const std::string repaint = pty.readUntilQuiet({}, milliseconds(100), milliseconds(3000));
    const std::size_t crcrlf = countOf(pty.everything(), "\r\r\n");
    std::printf("TERM=%-16s title %5zu B   full repaint during play %5zu B   CR CR LF: %zu\n",
                term.c_str(), title.size(), repaint.size(), crcrlf);
    return crcrlf == 0 && title.find(kBannerEnd) != std::string::npos;
}

// From the banner through play (the chaser catches the still player) to game over and the end.
bool checkSevenBits(const std::string& game) {
    GameOnPty pty(game, "xterm-256color", "C");
    pty.readUntilQuiet(kBannerEnd, kQuiet);
    pty.type("x");
    pty.readUntilQuiet("GAME OVER", kQuiet);
    pty.readUntilQuiet({}, kQuiet, milliseconds(3000));
    if (pty.everything().find("jmeno") != std::string::npos) {
        pty.type("Eva\r");
        pty.readUntilQuiet({}, kQuiet, milliseconds(3000));
    }
    pty.type("x");
    pty.readUntilQuiet("(A/N)", kQuiet, milliseconds(3000));
    pty.type("n\r");
    pty.readUntilQuiet({}, kQuiet, milliseconds(3000));
    const std::string& all = pty.everything();
    const bool complete =
        all.find("GAME OVER") != std::string::npos && all.find("(A/N)") != std::string::npos;
    std::printf("LANG=C: %zu B from banner to end, %zu bytes above 0x7f, CR CR LF: %zu%s\n",
                all.size(), highBytes(all), countOf(all, "\r\r\n"),
                complete ? "" : " (the game did not reach the question)");
    return complete && highBytes(all) == 0 && countOf(all, "\r\r\n") == 0;
}

// SIGTERM while the game's output is blocked: the time until it has ended.
bool timeSigtermWithBlockedOutput(const std::string& game) {
    GameOnPty pty(game, "xterm-256color", "C.UTF-8");
    pty.readUntilQuiet(kBannerEnd, kQuiet);
    const int slave = pty.stopOutput();
    pty.type("x");  // the next frame blocks in write()
    usleep(300 * 1000);
    const auto took = pty.endBy(SIGTERM, milliseconds(5000));
    if (slave >= 0) {
        tcflow(slave, TCOON);  // NOLINT(concurrency-mt-unsafe): one thread
        close(slave);
    }
    if (took) {
        std::printf("SIGTERM with the output blocked: ended after %lld ms\n",
                    static_cast<long long>(took->count()));
    } else {
        std::printf("SIGTERM with the output blocked: still running after 5 s\n");
    }
    return took && *took < milliseconds(1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-ZEP\n", argv[0]);
        return 2;
    }
    const std::string game = std::filesystem::absolute(argv[1]).string();
    bool good = true;
    for (const char* term : {"xterm-256color", "tmux-256color"})
        good = measureFrames(game, term) && good;
    good = timeSigtermWithBlockedOutput(game) && good;
    good = checkSevenBits(game) && good;
    return good ? 0 : 1;
}
