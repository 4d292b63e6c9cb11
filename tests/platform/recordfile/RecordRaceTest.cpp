// Two games that share a directory, each with its own record file object, as two programs are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recordfile/DirectoryLock.hpp"
#include "recordfile/RecordDirectory.hpp"
#include "recordfile/RecordFile.hpp"

namespace zep {
namespace {

const std::string kEva = "Eva\r\n 250 \r\n";
const std::string kBob = "Bob\r\n 1000 \r\n";
const std::string kDefault = "NIGHTJAR\r\n 100000 \r\n";

// Game A reads the record; game B then stores its own (or nothing), and A then writes.
struct Turn {
    const char* what;
    std::optional<std::string> before;  // the file when A reads it; none: no file
    std::optional<std::string> other;   // what B stores meanwhile
    std::function<void(RecordFile&)> write;
    std::string after;
};

using RecordRace = RecordDirectory;

TEST_F(RecordRace, ARecordIsReplacedOnlyWhileItIsStillBeaten) {
    const auto record = [](const char* name, double score) {
        return [=](RecordFile& file) { file.writeRecord(name, Single(score)); };
    };
    const auto defaultRecord = [](RecordFile& file) { file.writeDefaultRecord(); };
    const std::vector<Turn> turns{
        {"a higher record stored meanwhile stays", kEva, kBob, record("Ann", 500), kBob},
        {"so does an equal one", kEva, kBob, record("Ann", 1000), kBob},
        {"a lower one is beaten", kEva, "Bob\r\n 400 \r\n", record("Ann", 500), "Ann\r\n 500 \r\n"},
        {"a record stored where there was none stays", std::nullopt, kBob, record("Ann", 500),
         kBob},
        {"the default keeps a record stored where there was none", std::nullopt, kBob,
         defaultRecord, kBob},
        {"the default keeps a record stored over an unreadable file", "Eva\r\n", kBob,
         defaultRecord, kBob},
        {"the default keeps a record stored over the one read", kEva, kBob, defaultRecord, kBob},
        // Alone in the directory, the error trap's default record replaces as it always did.
        {"the default replaces a missing file", std::nullopt, std::nullopt, defaultRecord,
         kDefault},
        {"the default replaces an unreadable file", "Eva\r\n", std::nullopt, defaultRecord,
         kDefault},
        {"the default replaces the record that could not be beaten", kEva, std::nullopt,
         defaultRecord, kDefault},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.what);
        std::remove(path().c_str());
        if (turn.before) put("rekord.dat", *turn.before);
        RecordFile a(path());
        try {
            (void)a.readRecord();
        } catch (const ProgramError&) {  // no record to read: the error trap's case
        }
        if (turn.other) put("rekord.dat", *turn.other);
        turn.write(a);
        EXPECT_EQ(contents(), turn.after);
    }
}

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
bool sleepingForLock(pid_t tid) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;  // a running thread reads "running"
    return (syscall >> number) && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
}

// Waits up to ten seconds for the thread whose id `tid` holds to sleep for the lock.
bool waitUntilSleepingForLock(const std::atomic<pid_t>& tid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (tid.load() > 0 && sleepingForLock(tid.load())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// B stores its higher record while A waits for the lock: A reads the file again once it has it,
// after B, and leaves B's record.
TEST_F(RecordRace, AWriterWaitsForTheLockAndThenReadsTheFileAgain) {
    put("rekord.dat", kEva);
    RecordFile a(path());
    ASSERT_EQ(a.readRecord().bestScore.value(), 250.0F);
    HeldLock lock(dir_.string());
    std::atomic<pid_t> writerTid{0};
    std::thread writer([&] {
        writerTid = static_cast<pid_t>(::syscall(SYS_gettid));
        a.writeRecord("Ann", Single(500.0));
    });
    const bool waited = waitUntilSleepingForLock(writerTid);
    put("rekord.new", kBob);
    std::rename(path("rekord.new").c_str(), path().c_str());
    lock.release();
    writer.join();

    EXPECT_TRUE(waited) << "the writer never waited for the directory's lock";
    EXPECT_EQ(contents(), kBob);
    // The writer let the lock go.
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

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
        waiterTid = static_cast<pid_t>(::syscall(SYS_gettid));
        taken = DirectoryLock(dir_.string(), std::chrono::seconds(60)).held();
    });
    EXPECT_TRUE(waitUntilSleepingForLock(waiterTid));
    lock.release();
    waiter.join();
    EXPECT_TRUE(taken);
}

// A game killed outright between naming its new file and moving it over the record leaves the
// name behind. The next game that holds the lock removes it, at game over or when it writes,
// and nothing else; while another holds the lock, that one may be writing it.
TEST_F(RecordRace, TemporaryNamesOfGamesThatDiedGoOnceTheLockIsHeld) {
    const std::vector<std::string> kept{".rekord.dat.abcdefghi",  ".rekord.dat.abcdefghijk",
                                        ".rekord.dat.ABCDEFGHIJ", ".other.dat.abcdefghij",
                                        "rekord.dat.abcdefghij",  "x.rekord.dat.abcdefghij",
                                        ".rekord.dat.abcdefgh67"};
    const std::vector<std::function<void(RecordFile&)>> steps{
        [](RecordFile& file) { (void)file.readRecord(); },
        [](RecordFile& file) { file.writeRecord("Ann", Single(500.0)); },
        [](RecordFile& file) { file.writeDefaultRecord(); },
    };
    for (const auto& step : steps) {
        put("rekord.dat", kEva);
        for (const std::string& name : kept)
            put(name, "x");
        put(".rekord.dat.abz0k5qq1m", "Bob\r\n");
        {
            const HeldLock other(dir_.string());
            RecordFile file(path());
            (void)file.readRecord();
            EXPECT_EQ(strayFiles("rekord.dat"), static_cast<int>(kept.size()) + 1);
        }
        RecordFile file(path());
        step(file);
        EXPECT_EQ(strayFiles("rekord.dat"), static_cast<int>(kept.size()));
        for (const std::string& name : kept)
            EXPECT_EQ(contents(name), "x") << name;
    }
}

TEST_F(RecordRace, ADirectoryThatCannotBeLockedIsWrittenAllTheSame) {
    if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold back the superuser";
    put("rekord.dat", kEva);
    // Without read permission the directory cannot be opened to be locked.
    ASSERT_EQ(::chmod(dir_.c_str(), 0300), 0);
    RecordFile(path()).writeRecord("Ann", Single(500.0));
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(contents(), "Ann\r\n 500 \r\n");
}

}  // namespace
}  // namespace zep
