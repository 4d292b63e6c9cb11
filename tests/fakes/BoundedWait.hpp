#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace zep::fakes {

// Whether the future is ready within `timeout`. It is asked again and again and never waited on
// with a time: a timed wait hands the kernel a deadline of the steady clock, which a clock that a
// preloaded library moves (faketime) puts that far away, and the wait would never end.
template <typename T>
bool readyWithin(const std::future<T>& future, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// For a call on a thread of std::async, whose future waits for the thread when it goes: a call
// that never returns would hold the test for ever. Ends the test's process instead, saying what
// did not return.
template <typename T>
void returnsWithin(const std::future<T>& future, std::chrono::milliseconds timeout,
                   const char* call) {
    if (readyWithin(future, timeout)) return;
    std::fprintf(stderr, "FAILED: %s did not return within %lld ms\n", call,
                 static_cast<long long>(timeout.count()));
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace zep::fakes
