// The clock of passes in process, with the real pieces: the game's play loop (mainLoop) on the
// real PassClock over the steady clock (SystemTimeline), its keys from a real TerminalKeyboard on
// a pseudo-terminal that nobody types on (with a wake-up pipe, as the game has, so that no
// periodic wake-up of the keyboard counts), the screen without a display, sound and records
// faked. It prints:
//
// 1. calibrationCount of one real one-second calibration (CalibrationClock on the steady clock
//    with calibrateSpeed), which the levels below play with;
// 2. for levels 1, 5 and 9, 10 s of play each, no keys: the playing thread's processor time
//    (getrusage RUSAGE_THREAD) as a share of a core, its voluntary context switches (ru_nvcsw:
//    the waits it woke from) per chaser step, and the chaser's steps and survival's points a
//    second beside what the passes' lengths make of this calibrationCount. The state is set to
//    the level (waveCounter 1, so that no wave of hearts comes and the level stays), the player
//    in the middle of the field and the chaser in the top left corner; when the chaser catches
//    the player (PlayOver) it is put back there and play goes on. A decorator of PassPace
//    counts the steps exactly (each announcement of the passes before a step follows a step,
//    the first of each play excepted, and each capture is one) and ends the window at the
//    first announcement after it;
// 3. the calibration's count, several runs each, in a process of its own: idle, beside a
//    process spinning on the same core (both pinned there), and in a control group with a CPU
//    quota of 20% of a core (cgroup v2 cpu.max, or where the cpu controller lies on the v1
//    hierarchy its cfs quota; the row is skipped, saying why, where neither can be made). With
//    each count the run's processor time and voluntary switches. The count should be the same
//    within 1% in every row: it follows from the schedule, not from the processor's share.
//
//   zep_bench_pace [seconds per level, default 10] [calibration runs per row, default 5]

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "CpuLoad.hpp"
#include "core/RandomGenerator.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/ForwardingPace.hpp"
#include "fakes/MemoryRecordStore.hpp"
#include "fakes/PseudoTerminal.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"
#include "game/MainLoop.hpp"
#include "game/PlayOver.hpp"
#include "game/StartGame.hpp"
#include "pace/CalibrationClock.hpp"
#include "pace/PassClock.hpp"
#include "pace/PassLengths.hpp"
#include "screen/Screen.hpp"
#include "system/SystemClock.hpp"
#include "system/SystemTimeline.hpp"
#include "terminal/TerminalKeyboard.hpp"

namespace {

using Steady = std::chrono::steady_clock;

// Thrown at the first step announced after the measured window.
struct WindowOver {};

// Counts the chaser's steps as the game announces the passes before each one.
class CountingPace final : public zep::fakes::ForwardingPace {
public:
    CountingPace(zep::PassPace& inner, Steady::time_point end) : ForwardingPace(inner), end_(end) {}

    void startPlay() override {
        ++plays_;
        ForwardingPace::startPlay();
    }
    void innerPassesBeforeStep(std::int64_t count) override {
        ++announced_;
        if (Steady::now() >= end_) throw WindowOver{};
        ForwardingPace::innerPassesBeforeStep(count);
    }

    // Every announcement but the first of each play follows a step; a capture is a step too.
    [[nodiscard]] std::int64_t steps(std::int64_t captures) const {
        return announced_ - plays_ + captures;
    }

private:
    Steady::time_point end_;
    std::int64_t plays_ = 0;
    std::int64_t announced_ = 0;
};

// The game's pieces that are not measured, and the real clock of passes on a pseudo-terminal.
struct Rig {
    zep::fakes::PseudoTerminal terminal;
    zep::SystemTimeline timeline;
    zep::TerminalKeyboard keys{terminal.slave(), zep::InputEncoding::Utf8, timeline};
    zep::PassClock passes{keys, timeline};
    zep::Screen screen;
    zep::fakes::RecordingSpeaker speaker;
    zep::SystemClock clock;
    zep::RandomGenerator random;
    zep::fakes::MemoryRecordStore records;
    zep::ErrorTrap trap;
    int wake[2] = {-1, -1};

    Rig() {
        // Nothing writes to it: the keyboard then waits for its deadline alone, as in the game.
        if (::pipe(wake) == 0) keys.setWakeSource(wake[0]);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig() {
        for (const int fd : wake)
            if (fd >= 0) ::close(fd);
    }

    zep::GameServices services(zep::PassPace& pace) {
        return {.screen = screen,
                .keyboard = passes.keyboard(),
                .speaker = speaker,
                .clock = clock,
                .random = random,
                .records = records,
                .trap = trap,
                .calibrationClock = passes.calibrationClock(),
                .pace = pace};
    }
};

// Processor time and voluntary context switches (the waits woken from).
struct ThreadUsage {
    double cpuSeconds = 0.0;
    long voluntarySwitches = 0;
};

ThreadUsage usageOf(const rusage& usage) {
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): glibc declares it so
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

ThreadUsage threadUsage() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usageOf(usage);
}

void placeChaserFarAway(zep::GameState& state) {
    state.chaserRow = 1.0;
    state.chaserCol = 1.0;
}

// Passes a second that the inner pass's length makes.
constexpr double kPassesPerSecond = 1e6 / static_cast<double>(zep::PassLengths::kInnerPass.count());

void playLevel(Rig& rig, zep::Single calibrationCount, int level, std::chrono::seconds window) {
    zep::GameState state{};
    state.calibrationCount = calibrationCount;
    state.level = static_cast<double>(level);
    state.waveCounter = 1.0;
    state.score = 100.0;
    state.playerRow = 12.0;
    state.playerCol = 40.0;
    placeChaserFarAway(state);
    const Steady::time_point start = Steady::now();
    CountingPace pace(rig.passes, start + window);
    zep::GameServices services = rig.services(pace);
    const ThreadUsage before = threadUsage();
    std::int64_t captures = 0;
    for (bool over = false; !over;) {
        try {
            zep::mainLoop(services, state);
        } catch (const zep::PlayOver&) {
            ++captures;
            placeChaserFarAway(state);
        } catch (const WindowOver&) {
            over = true;
        }
    }
    const ThreadUsage after = threadUsage();
    const std::chrono::duration<double> spent = Steady::now() - start;
    const double seconds = spent.count();
    const auto steps = static_cast<double>(pace.steps(captures));
    const double passesPerStep =
        std::floor(static_cast<double>(calibrationCount) * (10 - level) / 200.0);
    std::printf(
        "level %d: %5.1f s  CPU %6.3f %% of a core  wake-ups %5ld for %5.0f steps (%.2f a step)"
        "  steps/s %6.3f (passes make %6.3f)  points/s %6.0f (%.0f)\n",
        level, seconds, 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds,
        after.voluntarySwitches - before.voluntarySwitches, steps,
        (static_cast<double>(after.voluntarySwitches - before.voluntarySwitches)) / steps,
        steps / seconds, kPassesPerSecond / passesPerStep,
        (static_cast<double>(state.score) - 100.0) / seconds, kPassesPerSecond);
}

zep::Single calibrateHere() {
    zep::SystemTimeline timeline;
    zep::CalibrationClock clock(timeline);
    zep::GameState state{};
    clock.restart();
    zep::calibrateSpeed(clock, state);
    return state.calibrationCount;
}

struct ChildCalibration {
    double count = -1.0;
    double cpuMilliseconds = 0.0;
    long voluntarySwitches = 0;
};

// One calibration in a child process that `prepare` has set up first.
ChildCalibration calibrateInChild(const std::function<void()>& prepare) {
    int result[2];
    if (::pipe(result) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(result[0]);
        prepare();
        const double count = calibrateHere();
        [[maybe_unused]] const ssize_t sent = ::write(result[1], &count, sizeof count);
        ::_exit(0);
    }
    ::close(result[1]);
    ChildCalibration run;
    if (pid < 0 || ::read(result[0], &run.count, sizeof run.count) != sizeof run.count)
        run.count = -1.0;
    ::close(result[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0) ::wait4(pid, &status, 0, &usage);
    const ThreadUsage used = usageOf(usage);
    run.cpuMilliseconds = 1e3 * used.cpuSeconds;
    run.voluntarySwitches = used.voluntarySwitches;
    return run;
}

void calibrationRow(const char* label, int runs, const std::function<void()>& prepare) {
    std::vector<double> counts;
    std::printf("%-34s", label);
    for (int i = 0; i < runs; ++i) {
        const ChildCalibration run = calibrateInChild(prepare);
        std::printf(" %6.0f (%.1f ms, %ld sw)", run.count, run.cpuMilliseconds,
                    run.voluntarySwitches);
        std::fflush(stdout);
        if (run.count > 0) counts.push_back(run.count);
    }
    if (counts.empty()) {
        std::printf("  no count\n");
        return;
    }
    const auto [low, high] = std::ranges::minmax(counts);
    std::printf("  spread %.2f %%\n", 100.0 * (high - low) / low);
}

void calibrationRows(int runs) {
    std::printf(
        "calibrationCount, one calibration per process (its CPU time, voluntary switches):\n");
    calibrationRow("idle", runs, [] {});
    const int core = zep::bench::lastAllowedCore();
    {
        const zep::bench::Hogs hog(1, core);
        calibrationRow("beside a hog on its core", runs, [core] {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            CPU_SET(core, &mask);
            ::sched_setaffinity(0, sizeof mask, &mask);
        });
    }
    const zep::bench::CpuQuota quota(20);
    if (!quota.made()) {
        std::printf("%-34s skipped: %s\n", "quota 20%", quota.why().c_str());
        return;
    }
    calibrationRow("quota 20% of a core", runs, [&quota] {
        if (!quota.join(::getpid())) ::_exit(1);
    });
    std::printf("(quota by %s)\n", quota.kind().c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    const long levelSeconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
    const long runs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5;
    Rig rig;
    if (!rig.terminal.open()) {
        std::perror("openpty");
        return 1;
    }
    const zep::Single count = calibrateHere();
    std::printf("calibrationCount %.0f (inner pass %lld us, calibration pass %lld us)\n",
                static_cast<double>(count),
                static_cast<long long>(zep::PassLengths::kInnerPass.count()),
                static_cast<long long>(zep::PassLengths::kCalibrationPass.count()));
    for (const int level : {1, 5, 9}) {
        playLevel(rig, count, level, std::chrono::seconds(levelSeconds));
        std::fflush(stdout);
    }
    calibrationRows(static_cast<int>(runs));
    return 0;
}
