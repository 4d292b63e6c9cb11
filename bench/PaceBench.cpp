// The pace of play on this machine: the real one-second calibration and the real inner pass,
// with the real clock and the real keyboard on a pseudo-terminal. Prints calibrationCount, the
// cost ratio R of an inner pass to a calibration pass, and the chaser's steps per second at
// levels 1, 5 and 9: for the C library's local time with a bare key poll, for the kernel clock
// with a bare key poll, and for the kernel clock with the paced key poll that the game uses.

#include <chrono>
#include <cstdio>
#include <ctime>

#include "game/PacedKeyboard.hpp"
#include "core/RandomGenerator.hpp"
#include "screen/Screen.hpp"
#include "core/SystemClock.hpp"
#include "terminal/TerminalKeyboard.hpp"
#include "fakes/MemoryRecordStore.hpp"
#include "fakes/RawPseudoTerminal.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "game/GameServices.hpp"
#include "game/GameState.hpp"
#include "game/MainLoop.hpp"
#include "game/StartGame.hpp"
#include "errors/ErrorTrap.hpp"

namespace {

// The plain alternative: the C library's local time over the vDSO clock, no system call.
class LibraryClock final : public zep::Clock {
public:
    zep::Single secondsSinceMidnight() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        return zep::secondsFromTimeOfDay(local.tm_hour, local.tm_min, local.tm_sec,
                                         static_cast<int>(now.tv_nsec / 10'000'000));
    }
};

// Seconds per inner pass, the best of a few rounds; the player stands where no key comes in.
double innerPassSeconds(zep::GameServices& services, zep::GameState& state) {
    constexpr int kPasses = 200000;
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

void report(const char* design, zep::GameServices& services) {
    zep::GameState state;
    zep::calibrateSpeed(services.clock, state);
    const double count = state.calibrationCount;
    state.playerRow = 1.0;
    state.playerCol = 1.0;
    state.score = 100.0;
    const double pass = innerPassSeconds(services, state);
    // A calibration pass costs 1 / count seconds, so R = pass / (1 / count).
    const double ratio = pass * count;
    std::printf("%-26s calibrationCount %9.0f  R %6.2f  steps/s:", design, count, ratio);
    for (const int level : {1, 5, 9}) {
        const double passesPerStep = count * (10 - level) / 200.0;
        std::printf("  level %d %6.2f", level, 1.0 / (passesPerStep * pass));
    }
    std::printf("\n");
}

}  // namespace

int main() {
    const zep::fakes::RawPseudoTerminal terminal;
    if (!terminal.open()) {
        std::perror("openpty");
        return 1;
    }
    zep::TerminalKeyboard terminalKeys(terminal.slave());
    zep::SystemClock clock;
    zep::Screen screen;
    zep::fakes::RecordingSpeaker speaker;
    zep::RandomGenerator random;
    zep::fakes::MemoryRecordStore records;
    zep::ErrorTrap trap;

    LibraryClock libraryClock;
    zep::GameServices plain{screen, terminalKeys, speaker, libraryClock, random, records, trap};
    report("library clock, bare poll", plain);
    zep::GameServices bare{screen, terminalKeys, speaker, clock, random, records, trap};
    report("kernel clock, bare poll", bare);

    zep::PacedKeyboard paced(terminalKeys);
    paced.tune(clock);
    zep::GameServices game{screen, paced, speaker, clock, random, records, trap};
    std::printf("(the game: busy work per poll %u units)\n", paced.ballast());
    report("kernel clock, paced poll", game);
    return 0;
}
