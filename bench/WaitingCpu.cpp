// Processor time the game uses while it waits for a person: on the title and, after the chaser
// has caught the idle player, on the game-over wait for a key. Read from /proc over 3 s each,
// with the game on a pseudo-terminal of 80x25.
//
//   zep_bench_waiting [game]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "PtyChild.hpp"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// User and system time of every thread of `pid`, in clock ticks.
long processorTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name in parentheses: the state is field 3, utime 14, stime 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long user = 0;
    long system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stol(field);
        if (number == 15) system = std::stol(field);
    }
    return user + system;
}

// Percent of one core used over `period`, reading the terminal meanwhile.
double percentOfACore(zep::bench::PtyChild& child, milliseconds period) {
    const long before = processorTicks(child.pid());
    const auto start = std::chrono::steady_clock::now();
    child.drain(period);
    const long after = processorTicks(child.pid());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const auto ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    return 100.0 * static_cast<double>(after - before) / ticksPerSecond / spent.count();
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string game = argc > 1 ? argv[1] : ZEP_GAME_PATH;
    const fs::path directory = fs::temp_directory_path() / "zep-waiting-bench";
    fs::create_directories(directory);
    // A record no game beats, so that game over goes straight to its wait for a key.
    std::ofstream(directory / "rekord.dat", std::ios::binary) << "Eva\r\n 1E+30 \r\n";

    zep::bench::PtyChild child({game}, directory.string());
    if (!child.readUntil(std::string(17, '-'), milliseconds(5000))) {
        std::fprintf(stderr, "no title banner\n");
        return 1;
    }
    child.drain(milliseconds(500));  // the pace is tuned as the title begins to wait
    std::printf("title wait:     %5.2f %% of a core over 3 s\n",
                percentOfACore(child, milliseconds(3000)));
    child.type("x");
    if (!child.readUntil("bodu.", milliseconds(120000))) {
        std::fprintf(stderr, "no game over\n");
        return 1;
    }
    child.drain(milliseconds(500));  // the note of game over ends
    std::printf("game-over wait: %5.2f %% of a core over 3 s\n",
                percentOfACore(child, milliseconds(3000)));
    child.stop();
    fs::remove_all(directory);
    return 0;
}
