// The game played from outside with no keys, on a pseudo-terminal of 80x25: the processor time
// it uses while it waits for a person (on the title and, after the chaser has caught the idle
// player, on the game-over wait for a key; the scheduler's run time of all its threads over
// 3 s each), and the points a second that survival gave in that game. Then a second game,
// started with only four descriptors (none left for the pipe that wakes a wait), waiting in a
// window too small for it: its share of a core and the bytes it sends meanwhile.
//
//   zep_bench_waiting [game]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "PtyChild.hpp"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Nanoseconds that every thread of `pid` has run, from the scheduler's statistics.
double runNanoseconds(pid_t pid) {
    double total = 0.0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(task.path() / "schedstat");
        double ran = 0.0;
        if (in >> ran) total += ran;
    }
    return total;
}

// Percent of one core used over `period`, reading the terminal meanwhile.
double percentOfACore(zep::bench::PtyChild& child, milliseconds period) {
    const double before = runNanoseconds(child.pid());
    const auto start = std::chrono::steady_clock::now();
    child.drain(period);
    const double after = runNanoseconds(child.pid());
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return 100.0 * (after - before) / spent.count();
}

// The score shown after "TVOJE SCORE:", read past the escape sequences between the two texts.
double shownScore(const std::string& output) {
    std::size_t at = output.rfind("TVOJE SCORE:");
    if (at == std::string::npos) return -1.0;
    at += 12;
    while (at < output.size() && output[at] == '\x1b') {
        at = output.find_first_of("ABCDHJKfmr", at + 2);  // the end of a control sequence
        at = at == std::string::npos ? output.size() : at + 1;
    }
    return std::strtod(output.c_str() + at, nullptr);
}

// The title and game-over waits of one game, and the points a second of its play.
int measureGameWaits(const std::string& game, const fs::path& directory) {
    zep::bench::PtyChild child({game}, directory.string());
    if (!child.readUntil(std::string(17, '-'), milliseconds(5000))) {
        std::fprintf(stderr, "no title banner\n");
        return 1;
    }
    child.drain(milliseconds(500));  // the pace is tuned as the title begins to wait
    std::printf("title wait:     %5.2f %% of a core over 3 s\n",
                percentOfACore(child, milliseconds(3000)));
    child.type("x");
    const auto typed = std::chrono::steady_clock::now();
    if (!child.readUntil("GAME OVER", milliseconds(120000))) {
        std::fprintf(stderr, "no game over\n");
        return 1;
    }
    // Play began after the one-second calibration.
    const std::chrono::duration<double> played = std::chrono::steady_clock::now() - typed;
    if (!child.readUntil("bodu.", milliseconds(5000))) return 1;
    const double score = shownScore(child.output());
    std::printf("survival:       %.0f points in %.1f s of play: %.0f points a second\n", score,
                played.count() - 1.0, (score - 100.0) / (played.count() - 1.0));
    child.drain(milliseconds(500));  // the note of game over ends
    std::printf("game-over wait: %5.2f %% of a core over 3 s\n",
                percentOfACore(child, milliseconds(3000)));
    child.stop();
    return 0;
}

// A second game with four descriptors: none left for the wake pipe (nor for anything the first
// game's terminal would hold open in it).
int measureStarvedWait(const std::string& game, const fs::path& directory) {
    zep::bench::PtyChild starved({"/bin/sh", "-c", "ulimit -n 4 && exec \"$0\"", game},
                                 directory.string());
    if (!starved.readUntil(std::string(17, '-'), milliseconds(5000))) {
        std::fprintf(stderr, "no title banner with four descriptors\n");
        return 1;
    }
    starved.resize(60, 20);
    if (!starved.readUntil("enlarge it.", milliseconds(5000))) {
        std::fprintf(stderr, "no message in a small window\n");
        return 1;
    }
    const std::size_t before = starved.output().size();
    const double share = percentOfACore(starved, milliseconds(3000));
    std::printf("too-small wait, four descriptors: %5.2f %% of a core, %zu bytes sent over 3 s\n",
                share, starved.output().size() - before);
    starved.stop();
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string game = argc > 1 ? argv[1] : ZEP_GAME_PATH;
    const fs::path directory = fs::temp_directory_path() / "zep-waiting-bench";
    fs::create_directories(directory);
    // A record no game beats, so that game over goes straight to its wait for a key.
    std::ofstream(directory / "rekord.dat", std::ios::binary) << "Eva\r\n 1E+30 \r\n";
    const int status =
        measureGameWaits(game, directory) != 0 ? 1 : measureStarvedWait(game, directory);
    fs::remove_all(directory);
    return status;
}
