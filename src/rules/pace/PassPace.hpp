#pragma once

#include <cstdint>

namespace zep {

// What the game tells the clock of its passes: where a calibration begins, where play begins
// and ends, when a wait inside play holds it, how many inner passes come before the next chaser
// step (the next thing the player sees), and that the next inner pass is to run. Nothing the
// clock does is guessed from the keyboard's use.
class PassPace {
public:
    PassPace() = default;
    PassPace(const PassPace&) = delete;
    PassPace& operator=(const PassPace&) = delete;
    virtual ~PassPace() = default;

    // The next reading of the calibration clock is the calibration's start.
    virtual void startCalibration() = 0;
    // The first inner pass of play is due now.
    virtual void startPlay() = 0;
    virtual void endPlay() noexcept = 0;
    // A wait inside play (a pause, a question) begins and ends: the schedule moves by the time
    // between, so that play goes on as if none had passed. Holds may nest.
    virtual void hold() noexcept = 0;
    virtual void resume() noexcept = 0;
    // The next `count` inner passes (none at all from the tenth wave on) precede the chaser's step.
    virtual void innerPassesBeforeStep(std::int64_t count) = 0;
    // Inner pass n (from 1) of the announced step is to run: returns once it is due. This is
    // where play sleeps; the keyboard's poll that follows never waits.
    virtual void awaitInnerPass(std::int64_t n) = 0;

    // A pace that keeps no time, for passes that run as fast as they can.
    static PassPace& none() noexcept;

    // Play from its start to its end, however it ends.
    class Play {
    public:
        explicit Play(PassPace& pace) : pace_(pace) { pace_.startPlay(); }
        Play(const Play&) = delete;
        Play& operator=(const Play&) = delete;
        ~Play() { pace_.endPlay(); }

    private:
        PassPace& pace_;
    };

    // A wait inside play, held for as long as this lives.
    class Hold {
    public:
        explicit Hold(PassPace& pace) noexcept : pace_(pace) { pace_.hold(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { pace_.resume(); }

    private:
        PassPace& pace_;
    };
};

}  // namespace zep
