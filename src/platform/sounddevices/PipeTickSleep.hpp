#pragma once

#include <chrono>

#include "system/WakePipe.hpp"
#include "tones/TickSleep.hpp"

namespace zep {

// The tick source's sleep: a poll of a wake pipe with a relative timeout, which a shifted
// monotonic clock leaves alone and which the pipe's byte ends at once. Without a pipe it sleeps
// the span whole.
class PipeTickSleep final : public TickSleep {
public:
    PipeTickSleep() noexcept : pipe_(openWakePipe()) {}
    PipeTickSleep(const PipeTickSleep&) = delete;
    PipeTickSleep& operator=(const PipeTickSleep&) = delete;
    PipeTickSleep(PipeTickSleep&&) = delete;
    PipeTickSleep& operator=(PipeTickSleep&&) = delete;
    ~PipeTickSleep() { closeWakePipe(pipe_); }

    void sleepFor(std::chrono::nanoseconds span) noexcept override;
    void interrupt() noexcept override { wake(pipe_); }

private:
    WakePipe pipe_;
};

}  // namespace zep
