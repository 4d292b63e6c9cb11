// Time from the start of a process to the last byte of the game's title banner on a
// pseudo-terminal, side by side with a bare process start (a tiny program printing one line):
// the median of several runs of each, taken in turns.
//
//   zep_bench_startup [runs] [game [its arguments]]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PtyChild.hpp"

namespace {

namespace fs = std::filesystem;

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Seconds until `last` has arrived, or a negative value when it never came.
double startupSeconds(const std::vector<std::string>& argv, const std::string& last,
                      const fs::path& directory) {
    zep::bench::PtyChild child(argv, directory.string());
    if (!child.running() || !child.readUntil(last, std::chrono::milliseconds(5000))) return -1.0;
    return child.secondsToArrival();
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::vector<std::string> game{ZEP_GAME_PATH};
    if (argc > 2) game.assign(argv + 2, argv + argc);
    // The game starts in a directory of its own, where it may keep its record file.
    const fs::path directory = fs::temp_directory_path() / "zep-startup-bench";
    fs::create_directories(directory);

    std::vector<double> bare;
    std::vector<double> banner;
    for (int run = 0; run < runs; ++run) {
        bare.push_back(startupSeconds({"/bin/echo", "ready"}, "ready", directory));
        // The banner's last line ends in 17 hyphens.
        banner.push_back(startupSeconds(game, std::string(17, '-'), directory));
    }
    fs::remove_all(directory);
    if (std::ranges::min(bare) < 0 || std::ranges::min(banner) < 0) {
        std::fprintf(stderr, "a program did not show its output\n");
        return 1;
    }
    const double bareMs = median(bare) * 1e3;
    const double bannerMs = median(banner) * 1e3;
    std::printf("median of %d runs on a pseudo-terminal of 80x25:\n", runs);
    std::printf("  bare process start (/bin/echo)   %7.3f ms\n", bareMs);
    std::string command;
    for (const std::string& word : game)
        command += (command.empty() ? "" : " ") + word;
    std::printf("  complete title banner (%s)  %7.3f ms\n", command.c_str(), bannerMs);
    std::printf("  banner after the bare start      %+7.3f ms  (%.2f times)\n", bannerMs - bareMs,
                bannerMs / bareMs);
    return 0;
}
