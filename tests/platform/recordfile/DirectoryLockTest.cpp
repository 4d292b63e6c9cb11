#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "recordfile/DirectoryLock.hpp"
#include "recordfile/RecordRace.hpp"

namespace zep {
namespace {

// A holder that keeps the lock far beyond a turn (anyone who may read the directory can take
// it) holds a game at game over only for the patience; a lock let go during the wait is taken.
TEST_F(RecordRace, TheWaitForTheLockEndsAfterThePatienceOrWhenItIsLetGo) {
    using std::chrono::milliseconds;
    HeldLock lock(dir_.string());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DirectoryLock(dir_.string(), milliseconds(50)).held());
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(50));

    std::atomic<pid_t> waiterTid{0};
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        waiterTid = thisThreadId();
        taken = DirectoryLock(dir_.string(), std::chrono::seconds(60)).held();
    });
    EXPECT_TRUE(waitUntilSleepingForLock(waiterTid));
    lock.release();
    waiter.join();
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace zep
