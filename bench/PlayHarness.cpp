// The built game played from outside on a pseudo-terminal of 80x25 (C.UTF-8, --silent), each
// game a process of its own (a game that ends is simply started again), its output interpreted
// as a terminal would (WatchedGame.hpp). Sections, all by default or those named:
//
// cpu    Level 1 in play, no keys, 10 s of play summed over as many games as it takes: the
//        share of a core of all the game's threads (their run time from /proc/PID/task/*/
//        schedstat) and the voluntary context switches of the playing thread (/proc/PID/status),
//        its wake-ups, per chaser step seen on the screen.
// keys   Key to screen in play: arrows alternating Left and Right about 20 ms apart (the first
//        away from an edge and from a hazard beside the player, so that the player goes to and
//        fro between two cells), the time from the write of the key on the terminal to the first
//        byte the game writes after it, and to the read that brings the player's glyph (the
//        move itself, which a chaser's step may precede); median, 99th percentile and worst.
//        Beside it the same for a blocking reader that echoes (cat on a raw terminal): what the
//        pseudo-terminal and the harness take by themselves.
// resize A resize in play (TIOCSWINSZ on the terminal side, 80x25 to 100x30 and back), the time
//        from the ioctl to the first bytes of the repaint; median and worst.
// pace   The level-1 chaser's steps a second and survival's points a second, in whole games
//        without keys until the chaser has caught the idle player: idle; beside a process
//        spinning on the game's core (the game and the spinner pinned to the last core, the
//        harness kept off it); with four of them there; in a control group with a CPU quota of
//        20% of a core that the game joins before its title (a shell joins and then becomes the
//        game; cgroup v2 cpu.max, or the v1 cpu hierarchy's cfs quota; skipped, saying why,
//        where neither can be made); and with a 3 s stop (SIGSTOP, 3 s, SIGCONT) 1.5 s into
//        play. Each row plays games until it has 8 s of play (a stop counts only where at
//        least 1.5 s of play follow it). The steps are counted from the screen (the capture is
//        the last); the points are the score on the GAME OVER screen less the 100 a game starts
//        with, both over the time from the playfield's first glyph to GAME OVER: the score
//        counts the inner passes exactly, so this needs no reading of the game's memory and
//        holds under any load. For the stop the time stopped is left out, and then also the
//        step interval that held it (the game moves its schedule by how late it woke, which is
//        the stop less the part of that interval still to come when it began: that one interval
//        comes out short by up to a step, a bias of up to one step per stop over the window);
//        and the steps in the first 0.5 s after the continue are shown (the schedule moves, so
//        there are at most two and no burst). The last row types a paste of 20,000 "x" at once
//        0.5 s into play: keys never buy passes, so its rates are the idle row's. Targets: 200 / (9
//        * 8) = 2.78 steps a second (the game's own figure follows from its calibrationCount:
//        floor(count * 9 / 200) inner passes a step) and 2,500 points a second.
// note   The wake-ups of the whole process (the voluntary and involuntary context switches of
//        all its threads, from /proc/PID/task/*/status) over the 5 s from GAME OVER, which hold
//        that screen's note (513 ms) and the wait for a key after it; a game played without keys
//        until the chaser catches the player. Target: at most 10 a second.
//
//   zep_bench_play [cpu] [keys] [resize] [pace] [note] [game]

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CpuLoad.hpp"
#include "WatchedGame.hpp"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using zep::bench::WatchedGame;
using Steady = WatchedGame::Steady;

constexpr std::string_view kLeft = "\x1b[D";
constexpr std::string_view kRight = "\x1b[C";

double secondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The sum over every thread of `pid` of what `ofThread` reads from the thread's folder in /proc.
template <typename OfThread>
auto sumOverThreads(pid_t pid, OfThread ofThread) {
    decltype(ofThread(fs::path())) total{};
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        total += ofThread(task.path());
    return total;
}

// Nanoseconds that every thread of `pid` has run, from the scheduler's statistics.
double runNanoseconds(pid_t pid) {
    return sumOverThreads(pid, [](const fs::path& task) {
        std::ifstream in(task / "schedstat");
        double ran = 0.0;
        return in >> ran ? ran : 0.0;
    });
}

// The voluntary context switches of the process's first thread, the one that plays.
long voluntarySwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    constexpr std::string_view kField = "voluntary_ctxt_switches:";
    while (std::getline(status, line))
        if (line.starts_with(kField)) return std::stol(line.substr(kField.size()));
    return 0;
}

// The context switches, voluntary and not, of every thread of `pid`: each is a wake-up.
long allSwitches(pid_t pid) {
    return sumOverThreads(pid, [](const fs::path& task) {
        std::ifstream status(task / "status");
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos &&
                std::string_view(line).substr(0, colon).ends_with("ctxt_switches"))
                switches += std::stol(line.substr(colon + 1));
        }
        return switches;
    });
}

std::size_t stepsBetween(const WatchedGame& game, Steady::time_point from, Steady::time_point to) {
    return static_cast<std::size_t>(std::ranges::count_if(
        game.steps(), [&](Steady::time_point at) { return at >= from && at <= to; }));
}

struct Setting {
    std::string game;
    fs::path directory;
};

std::unique_ptr<WatchedGame> newGame(const Setting& setting) {
    auto game = std::make_unique<WatchedGame>(std::vector<std::string>{setting.game, "-s"},
                                              setting.directory.string());
    if (!game->startPlay()) {
        std::fprintf(stderr, "the game did not reach play\n");
        return nullptr;
    }
    return game;
}

// ---- cpu ----

int cpuInPlay(const Setting& setting) {
    constexpr double kWindow = 10.0;
    double seconds = 0.0;
    double ran = 0.0;
    long switches = 0;
    std::size_t steps = 0;
    int games = 0;
    for (; seconds < kWindow - 0.01 && games < 12; ++games) {
        const auto game = newGame(setting);
        if (!game) return 1;
        const double ran0 = runNanoseconds(game->pid());
        const long switches0 = voluntarySwitches(game->pid());
        const Steady::time_point from = Steady::now();
        const Steady::time_point until =
            from + std::chrono::duration_cast<Steady::duration>(
                       std::chrono::duration<double>(kWindow - seconds));
        game->readFor(until);
        const Steady::time_point to = game->gameOver().value_or(Steady::now());
        ran += runNanoseconds(game->pid()) - ran0;
        switches += voluntarySwitches(game->pid()) - switches0;
        seconds += secondsBetween(from, to);
        steps += stepsBetween(*game, from, to);
    }
    std::printf(
        "cpu, level 1 in play, no keys: %.1f s over %d games: %.3f %% of a core (all threads); "
        "playing thread %ld wake-ups for %zu chaser steps (%.2f a step)\n",
        seconds, games, 100.0 * ran / (seconds * 1e9), switches, steps,
        static_cast<double>(switches) / static_cast<double>(std::max<std::size_t>(steps, 1)));
    return 0;
}

// ---- keys ----

struct Percentiles {
    double median;
    double p99;
    double worst;
};

Percentiles percentilesOf(std::vector<double> values) {
    std::ranges::sort(values);
    const auto at = [&](double share) {
        const auto index =
            static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
        return values[std::min(index, values.size() - 1)];
    };
    return {at(0.5), at(0.99), values.back()};
}

// The first arrow: away from the edge and from a hazard beside the player.
std::string_view firstArrow(const WatchedGame& game) {
    const int row = game.playerRow();
    const int column = game.playerColumn();
    if (column > 1 && !game.hazardAt(row, column - 1)) return kLeft;
    return kRight;
}

struct KeySamples {
    std::vector<double> firstByte;
    std::vector<double> move;
    int unanswered = 0;
};

// One key and the game's answer to it, within 200 ms.
void timeOneKey(WatchedGame& game, std::string_view key, KeySamples& samples) {
    const long reads = game.reads();
    const long draws = game.playerDraws();
    const Steady::time_point typed = Steady::now();
    game.child().type(key);
    const Steady::time_point deadline = typed + milliseconds(200);
    while (game.reads() == reads && game.readOnce(deadline) && !game.gameOver()) {
    }
    if (game.reads() == reads) {
        ++samples.unanswered;
        return;
    }
    const double first = secondsBetween(typed, game.lastArrival());
    while (game.playerDraws() == draws && !game.gameOver() && game.readOnce(deadline)) {
    }
    if (game.playerDraws() == draws) {
        ++samples.unanswered;
        return;
    }
    samples.firstByte.push_back(first);
    samples.move.push_back(secondsBetween(typed, game.lastArrival()));
}

// The same arrows typed to a blocking reader that echoes them (cat on a raw terminal): what the
// pseudo-terminal and this harness take by themselves.
void echoBaseline(const Setting& setting) {
    zep::bench::PtyChild echo({"/bin/sh", "-c", "stty raw -echo && exec cat"},
                              setting.directory.string());
    echo.drain(milliseconds(300));
    std::vector<double> delays;
    for (int i = 0; i < 300; ++i) {
        const Steady::time_point typed = Steady::now();
        echo.type(i % 2 == 0 ? kLeft : kRight);
        pollfd output{.fd = echo.master(), .events = POLLIN, .revents = 0};
        if (::poll(&output, 1, 200) <= 0) continue;
        delays.push_back(secondsBetween(typed, Steady::now()));
        echo.drain(milliseconds(20));
    }
    if (delays.empty()) return;
    const Percentiles echoed = percentilesOf(delays);
    std::printf("  an echoing blocking reader (cat): median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                echoed.median * 1e3, echoed.p99 * 1e3, echoed.worst * 1e3);
}

int keyToScreen(const Setting& setting) {
    constexpr std::size_t kKeys = 600;
    KeySamples samples;
    int games = 0;
    for (; samples.firstByte.size() < kKeys && games < 40; ++games) {
        const auto game = newGame(setting);
        if (!game) return 1;
        game->readFor(Steady::now() + milliseconds(50));
        std::string_view arrow = firstArrow(*game);
        Steady::time_point next = Steady::now();
        while (samples.firstByte.size() < kKeys && !game->gameOver()) {
            game->readFor(next);
            if (game->gameOver()) break;
            next = Steady::now() + milliseconds(20);
            timeOneKey(*game, arrow, samples);
            arrow = arrow == kLeft ? kRight : kLeft;
        }
    }
    if (samples.firstByte.empty()) return 1;
    const Percentiles first = percentilesOf(samples.firstByte);
    const Percentiles move = percentilesOf(samples.move);
    std::printf(
        "keys, key to screen over %zu keys in %d games (%d unanswered within 200 ms):\n"
        "  to the first byte:   median %.3f ms, p99 %.3f ms, worst %.3f ms\n"
        "  to the player's move: median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
        samples.firstByte.size(), games, samples.unanswered, first.median * 1e3, first.p99 * 1e3,
        first.worst * 1e3, move.median * 1e3, move.p99 * 1e3, move.worst * 1e3);
    echoBaseline(setting);
    return 0;
}

// ---- resize ----

int resizeInPlay(const Setting& setting) {
    constexpr int kResizes = 20;
    std::vector<double> delays;
    int games = 0;
    std::unique_ptr<WatchedGame> game;
    bool large = false;
    while (static_cast<int>(delays.size()) < kResizes && games < 10) {
        if (!game || game->gameOver()) {
            game = newGame(setting);
            ++games;
            if (!game) return 1;
            large = false;
            game->readFor(Steady::now() + milliseconds(100));
        }
        const long reads = game->reads();
        large = !large;
        const Steady::time_point resized = Steady::now();
        game->child().resize(large ? 100 : 80, large ? 30 : 25);
        const Steady::time_point deadline = resized + milliseconds(1000);
        while (game->reads() == reads && game->readOnce(deadline)) {
        }
        if (game->reads() != reads) delays.push_back(secondsBetween(resized, game->lastArrival()));
        game->readFor(Steady::now() + milliseconds(150));
    }
    if (delays.empty()) return 1;
    const Percentiles delay = percentilesOf(delays);
    std::printf(
        "resize in play, 80x25 <-> 100x30, %zu resizes in %d games: first repaint bytes "
        "after median %.3f ms, worst %.3f ms\n",
        delays.size(), games, delay.median * 1e3, delay.worst * 1e3);
    return 0;
}

// ---- pace ----

// Each row plays whole games until it has this much play.
constexpr double kPlayPerRow = 8.0;

struct Load {
    const char* label;
    int hogs = 0;
    bool quota = false;
    bool stop = false;
    // Bytes of a paste (all "x", a key that moves nothing) typed at once 0.5 s into play.
    std::size_t paste = 0;
};

struct GameFigures {
    double seconds = 0.0;  // of play, any stop left out
    double steps = 0.0;
    double points = 0.0;
    // With a stop: the steps after the continue within 0.5 s, and the play without the step
    // interval that held the stop (its passes and its step left out too).
    int stepsAfterContinue = -1;
    double steadySeconds = 0.0;
    double steadySteps = 0.0;
    double steadyPoints = 0.0;
};

// The play less the step interval that held the stop, from the last step before it to the
// first after it: the schedule moves by how late the game woke, which is the stop less the part
// of that interval still to come when it began, so only that interval is short.
void leaveOutStoppedInterval(const WatchedGame& game, Steady::time_point stopped,
                             Steady::time_point continued, GameFigures& figures) {
    Steady::time_point before = *game.playStart();
    Steady::time_point after = *game.gameOver();
    for (const Steady::time_point step : game.steps()) {
        if (step <= stopped) before = step;
        if (step >= continued && step < after) after = step;
    }
    const double played = secondsBetween(*game.playStart(), *game.gameOver());
    figures.steadySeconds = played - secondsBetween(before, after);
    figures.steadySteps = figures.steps - 1.0;
    figures.steadyPoints = figures.points * figures.steadySteps / figures.steps;
}

// Stops the game 1.5 s into play for 3 s; false when the game was over before the stop or
// within 1.5 s after it.
bool stopAndContinue(WatchedGame& game, GameFigures& figures) {
    game.readFor(*game.playStart() + milliseconds(1500));
    if (game.gameOver()) return false;
    ::kill(game.pid(), SIGSTOP);
    const Steady::time_point stopped = Steady::now();
    std::this_thread::sleep_for(milliseconds(3000));
    ::kill(game.pid(), SIGCONT);
    const Steady::time_point continued = Steady::now();
    figures.seconds -= secondsBetween(stopped, continued);
    game.readFor(continued + milliseconds(60000));
    if (!game.gameOver() || secondsBetween(continued, *game.gameOver()) < 1.5) return false;
    figures.stepsAfterContinue =
        static_cast<int>(stepsBetween(game, continued, continued + milliseconds(500)));
    figures.steps = static_cast<double>(game.steps().size());
    figures.points = game.shownScore() - 100.0;
    leaveOutStoppedInterval(game, stopped, continued, figures);
    return true;
}

// One game under `load` until the chaser's capture; nothing when it did not come to an end
// that counts.
std::optional<GameFigures> playUnder(const Setting& setting, const Load& load,
                                     const zep::bench::CpuQuota* quota, int core) {
    std::vector<std::string> argv{setting.game, "-s"};
    if (quota != nullptr)
        argv = {"/bin/sh", "-c", "echo $$ > \"$1\" && exec \"$0\" -s", setting.game,
                quota->procsFile()};
    std::unique_ptr<WatchedGame> game;
    {
        std::optional<zep::bench::PinnedTo> pinned;
        if (load.hogs > 0) pinned.emplace(core);
        game = std::make_unique<WatchedGame>(argv, setting.directory.string());
    }
    std::optional<zep::bench::PinnedTo> away;
    if (load.hogs > 0) away.emplace(core, true);
    if (!game->startPlay()) return std::nullopt;
    GameFigures figures;
    if (load.stop && !stopAndContinue(*game, figures)) return std::nullopt;
    if (load.paste > 0) {
        game->readFor(*game->playStart() + milliseconds(500));
        // A blocking write: it returns once the game has read the whole paste.
        game->child().type(std::string(load.paste, 'x'));
    }
    game->readFor(Steady::now() + milliseconds(60000));
    if (!game->gameOver()) return std::nullopt;
    figures.seconds += secondsBetween(*game->playStart(), *game->gameOver());
    if (!load.stop) {
        figures.steps = static_cast<double>(game->steps().size());
        figures.points = game->shownScore() - 100.0;
    }
    return figures;
}

void printRates(const char* label, double seconds, int games, double steps, double points) {
    std::printf(
        "  %-30s %5.1f s in %d games: %6.3f steps/s (%+5.1f %%), %6.0f points/s (%+5.1f %%)", label,
        seconds, games, steps / seconds, 100.0 * (steps / seconds / (200.0 / 72.0) - 1.0),
        points / seconds, 100.0 * (points / seconds / 2500.0 - 1.0));
}

void paceRow(const Setting& setting, const Load& load, int core) {
    std::optional<zep::bench::CpuQuota> quota;
    if (load.quota) {
        quota.emplace(20);
        if (!quota->made()) {
            std::printf("  %-30s skipped: %s\n", load.label, quota->why().c_str());
            return;
        }
    }
    const std::optional<zep::bench::Hogs> hogs =
        load.hogs > 0 ? std::make_optional<zep::bench::Hogs>(load.hogs, core) : std::nullopt;
    GameFigures total;
    int games = 0;
    std::string afterContinue;
    for (int tries = 0; total.seconds < kPlayPerRow && tries < 8; ++tries) {
        const auto figures = playUnder(setting, load, quota ? &*quota : nullptr, core);
        if (!figures) continue;
        ++games;
        total.seconds += figures->seconds;
        total.steps += figures->steps;
        total.points += figures->points;
        total.steadySeconds += figures->steadySeconds;
        total.steadySteps += figures->steadySteps;
        total.steadyPoints += figures->steadyPoints;
        if (figures->stepsAfterContinue >= 0)
            afterContinue.append(" ").append(std::to_string(figures->stepsAfterContinue));
    }
    if (games == 0) {
        std::printf("  %-30s no game came to its end\n", load.label);
        return;
    }
    printRates(load.label, total.seconds, games, total.steps, total.points);
    if (quota) std::printf(" (%s)", quota->kind().c_str());
    if (load.stop) {
        std::printf("\n");
        printRates("  less the interval held", total.steadySeconds, games, total.steadySteps,
                   total.steadyPoints);
        std::printf("\n    steps in the 0.5 s after the continue:%s", afterContinue.c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
}

int pace(const Setting& setting) {
    const int core = zep::bench::lastAllowedCore();
    std::printf(
        "pace, level 1, no keys (targets 2.778 steps/s, 2500 points/s; pinned to core %d):\n",
        core);
    paceRow(setting, {.label = "idle"}, core);
    paceRow(setting, {.label = "beside a hog on its core", .hogs = 1}, core);
    paceRow(setting, {.label = "four hogs on its core", .hogs = 4}, core);
    paceRow(setting, {.label = "quota 20% before the title", .quota = true}, core);
    paceRow(setting, {.label = "3 s stop, stop left out", .stop = true}, core);
    paceRow(setting, {.label = "a 20 KB paste 0.5 s into play", .paste = 20000}, core);
    return 0;
}

// ---- note ----

int wakeUpsOverTheGameOverNote(const Setting& setting) {
    constexpr auto kWindow = std::chrono::seconds(5);
    const auto game = newGame(setting);
    if (!game) return 1;
    game->readFor(Steady::now() + std::chrono::minutes(2));
    if (!game->gameOver()) {
        std::fprintf(stderr, "no game over\n");
        return 1;
    }
    const long before = allSwitches(game->pid());
    const Steady::time_point from = Steady::now();
    game->child().drain(kWindow);
    const long wakeUps = allSwitches(game->pid()) - before;
    const double seconds = secondsBetween(from, Steady::now());
    std::printf(
        "note, game over's note and wait, %.1f s: %ld wake-ups (all threads), %.1f a second\n",
        seconds, wakeUps, static_cast<double>(wakeUps) / seconds);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    Setting setting{.game = ZEP_GAME_PATH,
                    .directory = fs::temp_directory_path() / "zep-play-bench"};
    std::vector<std::string> sections;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.find('/') != std::string::npos) {
            setting.game = arg;
        } else {
            sections.push_back(arg);
        }
    }
    if (sections.empty()) sections = {"cpu", "keys", "resize", "pace"};
    fs::create_directories(setting.directory);
    // A record no game beats, so that game over goes straight to its wait for a key.
    std::ofstream(setting.directory / "rekord.dat", std::ios::binary) << "Eva\r\n 1E+30 \r\n";
    const std::vector<std::pair<std::string, std::function<int(const Setting&)>>> known{
        {"cpu", cpuInPlay},
        {"keys", keyToScreen},
        {"resize", resizeInPlay},
        {"pace", pace},
        {"note", wakeUpsOverTheGameOverNote}};
    int status = 0;
    for (const std::string& section : sections) {
        const auto found =
            std::ranges::find_if(known, [&](const auto& k) { return k.first == section; });
        if (found == known.end()) {
            std::fprintf(stderr, "unknown section %s: cpu, keys, resize, pace or note\n",
                         section.c_str());
            return 2;
        }
        std::fflush(stdout);
        if (found->second(setting) != 0) status = 1;
    }
    fs::remove_all(setting.directory);
    return status;
}
