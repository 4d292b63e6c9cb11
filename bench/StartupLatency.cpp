// Time from the start of a process to the last byte of the game's title banner on a
// pseudo-terminal, side by side with a bare process start (a tiny program printing one line),
// and the peak memory of each: the game with the default sound device, with --silent, and with
// ALSA's default device routed to the PulseAudio plugin while no server runs (a desktop whose
// sound server is not up). The median of several starts of each, taken in turns. Then the
// resident memory (VmRSS) of one game with --silent and no keys, from /proc/PID/status: at the
// title (300 ms after the banner), in play (1 s after the playfield), and after game over (1 s
// after GAME OVER, the note over and the record read), with the difference from the title.
// Last, the system calls the game makes before its banner, --silent, by name: the game traced
// by strace -f, its calls counted up to the write that carries the banner (left out where
// strace is missing or may not trace).
//
//   zep_bench_startup [starts] [game [its arguments]]

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "PtyChild.hpp"
#include "WatchedGame.hpp"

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

// The resident kilobytes of `pid` now; -1 when it has gone.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return -1;
}

// One game's resident memory at its title, in play and after game over.
int residentThroughAGame(std::vector<std::string> game, const fs::path& directory) {
    using std::chrono::milliseconds;
    using Steady = zep::bench::WatchedGame::Steady;
    game.emplace_back("--silent");
    // A record no game beats, so that game over goes straight to its wait for a key.
    std::ofstream(directory / "rekord.dat", std::ios::binary) << "Eva\r\n 1E+30 \r\n";
    zep::bench::WatchedGame watched(game, directory.string());
    if (!watched.awaitTitle()) return 1;
    watched.child().drain(kSettle);
    const long title = residentKilobytes(watched.pid());
    if (!watched.leaveTitle()) return 1;
    watched.readFor(Steady::now() + milliseconds(1000));
    const long play = residentKilobytes(watched.pid());
    watched.readFor(Steady::now() + std::chrono::minutes(2));
    if (!watched.gameOver()) return 1;
    watched.child().drain(milliseconds(1000));
    const long over = residentKilobytes(watched.pid());
    std::printf(
        "resident memory, --silent: title %ld KiB, in play %ld KiB (%+ld), after game over "
        "%ld KiB (%+ld)\n",
        title, play, play - title, over, over - title);
    return 0;
}

// The name of the call on one line of strace's output ("PID name(arguments) = result"); empty
// for what is no call (a signal, an exit, the end of a call begun before).
std::string callOnLine(const std::string& line) {
    std::size_t at = line.find_first_not_of("0123456789 ");
    if (at == std::string::npos || line.compare(at, 3, "+++") == 0 ||
        line.compare(at, 3, "---") == 0 || line.compare(at, 4, "<...") == 0)
        return {};
    const std::size_t open = line.find('(', at);
    return open == std::string::npos ? std::string() : line.substr(at, open - at);
}

// The game's system calls before its banner, by name, most first.
int callsBeforeTheBanner(std::vector<std::string> game, const fs::path& directory) {
    const fs::path trace = directory / "calls.trace";
    // Strings in full: the banner's underscores come after the cleared screen in its write.
    std::vector<std::string> argv{"/usr/bin/strace", "-f", "-qq", "-s", "512", "-o",
                                  trace.string()};
    argv.insert(argv.end(), game.begin(), game.end());
    argv.emplace_back("--silent");
    {
        PtyChild child(argv, directory.string());
        if (!child.running() ||
            !child.readUntil(std::string(17, '-'), std::chrono::milliseconds(10000))) {
            std::printf("system calls before the banner: left out (strace did not run the game)\n");
            return 0;
        }
        // strace and the game share the terminal's process group: both end by its SIGTERM.
        ::kill(-child.pid(), SIGTERM);
        child.stop();
    }
    std::ifstream in(trace);
    std::map<std::string, int> byName;
    int total = 0;
    for (std::string line; std::getline(in, line);) {
        // The banner's first line is 17 underscores, in the write that sends it.
        if (line.find("write(") != std::string::npos &&
            line.find(std::string(17, '_')) != std::string::npos)
            break;
        const std::string name = callOnLine(line);
        if (name.empty()) continue;
        ++byName[name];
        ++total;
    }
    std::vector<std::pair<std::string, int>> sorted(byName.begin(), byName.end());
    std::ranges::stable_sort(sorted,
                             [](const auto& a, const auto& b) { return a.second > b.second; });
    std::printf("system calls before the banner, --silent: %d\n", total);
    for (const auto& [name, count] : sorted)
        std::printf("  %5d %s\n", count, name.c_str());
    return 0;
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
    report(cases, game, starts);
    int status = residentThroughAGame(game, directory);
    if (status != 0) std::fprintf(stderr, "the game did not reach its game over\n");
    if (status == 0) status = callsBeforeTheBanner(game, directory);
    fs::remove_all(directory);
    return status;
}
