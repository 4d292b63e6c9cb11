// The pace of play on this machine: the real one-second calibration and the game's inner pass,
// with the real clock and the real keyboard on a pseudo-terminal. For each design it prints
// calibrationCount, the cost ratio R of an inner pass to a calibration pass, the chaser's steps
// per second at levels 1, 5 and 9 and the points per second that survival adds:
// - without busy work (the passes cost what the system calls cost),
// - the game's paced clock and keyboard, tuned as at program start,
// - the same, tuned while the process is stopped for 99% of the time (SIGSTOP and SIGCONT from a
//   child, as a throttled container or a busy machine hands out the processor), timed by the
//   thread's processor time as the game does and, for comparison, by the wall clock,
// - the same, tuned with a processor-time clock that stalls now and then, and one that stalls in
//   every round of the tuning, so that the tuning falls back to the fixed ballast,
// - the same on a simulated machine whose system calls cost twice as much (every clock reading
//   and every key poll made twice).

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

#include "core/RandomGenerator.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/MemoryRecordStore.hpp"
#include "fakes/PseudoTerminal.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "fakes/StallingCpuClock.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"
#include "game/MainLoop.hpp"
#include "game/Pace.hpp"
#include "game/StartGame.hpp"
#include "screen/Screen.hpp"
#include "system/SystemClock.hpp"
#include "system/ThreadCpuClock.hpp"
#include "terminal/TerminalKeyboard.hpp"

namespace {

// A clock whose readings cost two system calls.
class TwiceTheClock final : public zep::Clock {
public:
    explicit TwiceTheClock(zep::Clock& clock) : clock_(clock) {}
    zep::Single secondsSinceMidnight() override {
        static_cast<void>(clock_.secondsSinceMidnight());
        return clock_.secondsSinceMidnight();
    }

private:
    zep::Clock& clock_;
};

// A keyboard whose empty polls cost two reads.
class TwiceTheKeyboard final : public zep::Keyboard {
public:
    explicit TwiceTheKeyboard(zep::Keyboard& keys) : keys_(keys) {}
    zep::Text pollKey() override {
        zep::Text key = keys_.pollKey();
        return key.empty() ? keys_.pollKey() : key;
    }
    zep::Text waitKey() override { return keys_.waitKey(); }
    void discardWaitingKeys() override { keys_.discardWaitingKeys(); }

private:
    zep::Keyboard& keys_;
};

// The wall clock, in the place of the processor-time clock: what the tuning was timed by before.
class WallClock final : public zep::CpuClock {
public:
    double nanoseconds() override {
        const std::chrono::duration<double, std::nano> since =
            std::chrono::steady_clock::now().time_since_epoch();
        return since.count();
    }
};

// While it exists, a child stops this process for 9.9 ms out of every 10. Its last signal is
// always SIGCONT, so the process runs on once the child is gone.
class Throttle {
public:
    Throttle() {
        if (::pipe(done_) != 0) return;
        const pid_t parent = ::getpid();
        child_ = ::fork();
        if (child_ == 0) {
            ::close(done_[1]);
            pollfd done{done_[0], POLLIN, 0};
            const timespec stopped{0, 9'900'000};
            for (;;) {
                ::kill(parent, SIGSTOP);
                ::nanosleep(&stopped, nullptr);
                ::kill(parent, SIGCONT);
                if (::poll(&done, 1, 0) != 0) break;
                const timespec running{0, 100'000};
                ::nanosleep(&running, nullptr);
            }
            ::_exit(0);
        }
        ::close(done_[0]);
    }
    Throttle(const Throttle&) = delete;
    Throttle& operator=(const Throttle&) = delete;
    ~Throttle() {
        ::close(done_[1]);
        if (child_ > 0)
            while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
            }
    }

private:
    int done_[2] = {-1, -1};
    pid_t child_ = -1;
};

struct Machine {
    zep::Screen screen;
    zep::fakes::RecordingSpeaker speaker;
    zep::RandomGenerator random;
    zep::fakes::MemoryRecordStore records;
    zep::ErrorTrap trap;

    zep::GameServices services(zep::Keyboard& keyboard, zep::Clock& clock,
                               zep::Clock& calibrationClock) {
        return {screen, keyboard, speaker, clock, random, records, trap, calibrationClock};
    }
};

// Seconds per inner pass, the best of a few rounds; the player stands where no key comes in.
double innerPassSeconds(zep::GameServices& services, zep::GameState& state) {
    constexpr int kPasses = 1000;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPasses; ++i)
            zep::innerPass(services, state);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / kPasses);
    }
    return best;
}

void report(const char* design, zep::GameServices services) {
    zep::GameState state;
    zep::calibrateSpeed(services.calibrationClock, state);
    const double count = state.calibrationCount;
    state.playerRow = 1.0;
    state.playerCol = 1.0;
    state.score = 100.0;
    const double pass = innerPassSeconds(services, state);
    // A calibration pass costs 1 / count seconds, so R = pass / (1 / count).
    const double ratio = pass * count;
    std::printf("%-34s calibrationCount %9.0f  R %6.2f  steps/s:", design, count, ratio);
    for (const int level : {1, 5, 9}) {
        const double passesPerStep = count * (10 - level) / 200.0;
        std::printf("  level %d %6.2f", level, 1.0 / (passesPerStep * pass));
    }
    // One point per inner pass; the chaser's step between passes costs next to nothing.
    std::printf("  points/s %8.0f\n", 1.0 / pass);
}

// Tunes the pace by `cpu`, `throttled` or not, prints what it measured and set, then the figures.
void reportPaced(const char* design, zep::Keyboard& keys, zep::Clock& clock, zep::CpuClock& cpu,
                 bool throttled = false) {
    Machine machine;
    zep::SpinningWork work;
    zep::PacedClock calibrationClock(clock, work);
    zep::PacedKeyboard keyboard(keys, work);
    const zep::GameServices services = machine.services(keyboard, clock, calibrationClock);
    zep::PaceTuning tuning;
    {
        const std::optional<Throttle> throttle =
            throttled ? std::make_optional<Throttle>() : std::nullopt;
        tuning = zep::tunePace(cpu, work, calibrationClock, keyboard, services);
    }
    // A cost after the one that stalled is not measured, and stays 0.
    std::printf("(%s: unit %.3f ns", design, tuning.unit);
    if (tuning.reading > 0.0) std::printf(", bare reading %.0f ns", tuning.reading);
    if (tuning.innerPass > 0.0) std::printf(", bare inner pass %.0f ns", tuning.innerPass);
    if (tuning.stalled != nullptr)
        std::printf("; %s stayed beyond what a machine can cost: fixed ballast", tuning.stalled);
    std::printf("; busy work per reading %u units, per poll %u units)\n",
                calibrationClock.ballast(), keyboard.ballast());
    report(design, services);
}

}  // namespace

int main() {
    const zep::fakes::PseudoTerminal terminal;
    if (!terminal.open()) {
        std::perror("openpty");
        return 1;
    }
    zep::TerminalKeyboard terminalKeys(terminal.slave());
    zep::SystemClock clock;

    zep::ThreadCpuClock cpu;
    WallClock wall;
    Machine bare;
    report("no busy work", bare.services(terminalKeys, clock, clock));
    reportPaced("paced (the game)", terminalKeys, clock, cpu);
    reportPaced("stopped 99%, thread CPU time", terminalKeys, clock, cpu, true);
    reportPaced("stopped 99%, wall clock", terminalKeys, clock, wall, true);
    zep::fakes::StallingCpuClock nowAndThen(cpu, {.stall = 1e6, .period = 7});
    reportPaced("CPU clock stalls now and then", terminalKeys, clock, nowAndThen);
    zep::fakes::StallingCpuClock always(cpu, {.stall = 1e6});
    reportPaced("CPU clock stalls every round", terminalKeys, clock, always);

    TwiceTheClock slowClock(clock);
    TwiceTheKeyboard slowKeys(terminalKeys);
    Machine slowBare;
    report("system calls x2, no busy work", slowBare.services(slowKeys, slowClock, slowClock));
    reportPaced("system calls x2, paced", slowKeys, slowClock, cpu);
    return 0;
}
