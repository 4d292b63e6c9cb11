// Runs the built game on a pseudo-terminal and counts what it sends: the bytes of the title,
// the bytes of a full repaint after a resize during play, whether a line end ever goes out as
// CR CR LF, how long SIGTERM takes to end a game whose output is blocked, and, in the C locale,
// whether any byte above 0x7f is sent from the banner through play and game over. Usage:
// zep_bench_pty PATH-TO-ZEP

#include <signal.h>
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

#include "PtyChild.hpp"

namespace {

using std::chrono::milliseconds;

// A directory of its own for each game, removed with it.
class OwnDirectory {
public:
    explicit OwnDirectory(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::create_directories(path_);
    }
    OwnDirectory(const OwnDirectory&) = delete;
    OwnDirectory& operator=(const OwnDirectory&) = delete;
    ~OwnDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The game on the master side of a pseudo-terminal, in a directory of its own.
class GameOnPty : private OwnDirectory, public zep::bench::PtyChild {
public:
    GameOnPty(const std::string& game, const std::string& term, const std::string& lang)
        : OwnDirectory("zep-pty-" + std::to_string(getpid()) + "-" + term + "-" + lang),
          PtyChild({game}, path(), {.term = term, .lang = lang}) {}
    GameOnPty(const GameOnPty&) = delete;
    GameOnPty& operator=(const GameOnPty&) = delete;
    ~GameOnPty() { stop(); }  // before its directory goes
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
    const std::size_t crcrlf = countOf(pty.output(), "\r\r\n");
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
    if (pty.output().find("jmeno") != std::string::npos) {
        pty.type("Eva\r");
        pty.readUntilQuiet({}, kQuiet, milliseconds(3000));
    }
    pty.type("x");
    pty.readUntilQuiet("(A/N)", kQuiet, milliseconds(3000));
    pty.type("n\r");
    pty.readUntilQuiet({}, kQuiet, milliseconds(3000));
    const std::string& all = pty.output();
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
