// Time from the start of a process to the last byte of the game's title banner on a
// pseudo-terminal, side by side with a bare process start (a tiny program printing one line),
// and the peak memory of each: the game with the default sound device, with --silent, and with
// ALSA's default device routed to the PulseAudio plugin while no server runs (a desktop whose
// sound server is not up). The median of several starts of each, taken in turns.
//
//   zep_bench_startup [starts] [game [its arguments]]

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "PtyChild.hpp"

namespace {

namespace fs = std::filesystem;
using zep::bench::PtyChild;

// The game opens its sound device once the banner is out; it is given this long before it is
// stopped, so that what the device maps counts in its peak.
constexpr std::chrono::milliseconds kSettle{300};

struct Case {
    std::string label;
    std::vector<std::string> argv;
    std::string last;  // the text whose arrival ends the start
    zep::bench::PtyVariables environment;
    bool settles = false;
    std::vector<double> seconds;
    std::vector<long> peakKilobytes;
};

template <typename T>
T median(std::vector<T> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// One start: false when the text never came.
bool startOnce(Case& start, const fs::path& directory) {
    PtyChild child(start.argv, directory.string(), {}, start.environment);
    if (!child.running() || !child.readUntil(start.last, std::chrono::milliseconds(5000))) {
        std::fprintf(stderr, "%s: got only %zu bytes\n", start.label.c_str(),
                     child.output().size());
        return false;
    }
    start.seconds.push_back(child.secondsToArrival());
    if (start.settles) child.drain(kSettle);
    child.stop();
    start.peakKilobytes.push_back(child.peakKilobytes());
    return true;
}

std::optional<fs::path> pulsePlugin() {
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu",
                            "/usr/lib/i386-linux-gnu", "/usr/lib64", "/usr/lib"}) {
        const fs::path plugin = fs::path(lib) / "alsa-lib/libasound_module_pcm_pulse.so";
        std::error_code ignored;
        if (fs::exists(plugin, ignored)) return plugin;
    }
    return std::nullopt;
}

// ALSA's default device through the pulse plugin, with a home and a runtime directory of their
// own where no server listens and none may be started.
zep::bench::PtyVariables pulseWithoutServer(const fs::path& directory) {
    const fs::path home = directory / "home";
    const fs::path runtime = directory / "run";
    fs::create_directories(home / ".config/pulse");
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    std::ofstream(home / ".config/pulse/client.conf") << "autospawn = no\n";
    std::ofstream(directory / "pulse.conf") << "pcm.!default { type pulse }\n"
                                               "ctl.!default { type pulse }\n";
    return {
        {"ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + (directory / "pulse.conf").string()},
        {"HOME", home.string()},
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"PULSE_SERVER", ""},
        {"DISPLAY", ""}};
}

// The bare start and the game's starts, each timed to its own last text.
std::vector<Case> startCases(const std::vector<std::string>& game, const fs::path& directory) {
    // The banner's last line ends in 17 hyphens.
    const std::string banner(17, '-');
    std::vector<std::string> silent = game;
    silent.emplace_back("--silent");
    std::vector<Case> cases{
        {"bare process start (/bin/echo)", {"/bin/echo", "ready"}, "ready", {}, false, {}, {}},
        {"zep, default sound device", game, banner, {}, true, {}, {}},
        {"zep --silent", silent, banner, {}, true, {}, {}},
    };
    if (pulsePlugin()) {
        cases.push_back({"zep, ALSA to PulseAudio, no server",
                         game,
                         banner,
                         pulseWithoutServer(directory),
                         true,
                         {},
                         {}});
    } else {
        std::printf("(ALSA's pulse plugin is not installed: libasound2-plugins)\n");
    }
    return cases;
}

void report(const std::vector<Case>& cases, const std::vector<std::string>& game, int starts) {
    std::string command;
    for (const std::string& word : game)
        command += (command.empty() ? "" : " ") + word;
    std::printf("%s: median of %d starts each on a pseudo-terminal of 80x25\n", command.c_str(),
                starts);
    std::printf("  %-38s %10s %12s %14s\n", "", "to output", "after bare", "peak memory");
    const double bareMs = median(cases.front().seconds) * 1e3;
    for (const Case& each : cases) {
        const double ms = median(each.seconds) * 1e3;
        const long peak = median(each.peakKilobytes);
        std::printf("  %-38s %7.3f ms", each.label.c_str(), ms);
        if (&each == &cases.front()) {
            std::printf(" %12s", "");
        } else {
            std::printf(" %+9.3f ms", ms - bareMs);
        }
        std::printf(" %6ld KiB (%.2f MiB)\n", peak, static_cast<double>(peak) / 1024.0);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::vector<std::string> game{ZEP_GAME_PATH};
    if (argc > 2) game.assign(argv + 2, argv + argc);
    // Each start runs in the bench's directory.
    game.front() = fs::absolute(game.front()).string();
    // The game starts in a directory of its own, where it may keep its record file.
    const fs::path directory = fs::temp_directory_path() / "zep-startup-bench";
    fs::create_directories(directory);

    std::vector<Case> cases = startCases(game, directory);
    for (int start = 0; start < starts; ++start) {
        for (Case& each : cases) {
            if (!startOnce(each, directory)) {
                std::fprintf(stderr, "%s: the program did not show its output\n",
                             each.label.c_str());
                fs::remove_all(directory);
                return 1;
            }
        }
    }
    fs::remove_all(directory);
    report(cases, game, starts);
    return 0;
}
