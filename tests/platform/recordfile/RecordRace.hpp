#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "recordfile/RecordDirectory.hpp"

namespace zep {

// Two games that share a directory: the record file's race and the directory's lock are tested
// on one fixture, as GoogleTest runs a suite on one fixture class.
using RecordRace = RecordDirectory;

// The lock that the test itself holds on the directory, as another game would.
class HeldLock {
public:
    explicit HeldLock(const std::string& directory)
        : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { release(); }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Whether the thread `tid` of this process sleeps between two asks for a lock that is held:
// the only sleep on a record's way while nothing fails.
inline bool sleepingForLock(pid_t tid) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;  // a running thread reads "running"
    return (syscall >> number) && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
}

// Waits up to `limit` for `condition`, asking every millisecond.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits for the thread whose id `tid` holds to sleep for the lock.
inline bool waitUntilSleepingForLock(const std::atomic<pid_t>& tid) {
    return waitUntil([&] { return tid.load() > 0 && sleepingForLock(tid.load()); });
}

// The id of the calling thread, which /proc names its tasks by.
inline pid_t thisThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

}  // namespace zep
