// Two games that share a directory, each with its own record file object, as two programs are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "records/RecordDirectory.hpp"
#include "records/RecordFile.hpp"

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

// Whether this process waits for a flock on the inode `inode`, as /proc/locks tells.
bool waitingForLock(ino_t inode) {
    // "1: -> FLOCK  ADVISORY  WRITE 1234 00:2d:5678 0 EOF"
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number;
        std::string arrow;
        std::string kind;
        std::string advisory;
        std::string access;
        pid_t pid = 0;
        std::string device;
        fields >> number >> arrow >> kind >> advisory >> access >> pid >> device;
        const std::string suffix = std::to_string(inode);
        if (arrow == "->" && kind == "FLOCK" && pid == ::getpid() && device.ends_with(":" + suffix))
            return true;
    }
    return false;
}

// B stores its higher record while A waits for the lock: A reads the file again once it has it,
// after B, and leaves B's record.
TEST_F(RecordRace, AWriterWaitsForTheLockAndThenReadsTheFileAgain) {
    put("rekord.dat", kEva);
    RecordFile a(path());
    ASSERT_EQ(a.readRecord().bestScore.value(), 250.0F);
    struct stat directory {};
    ASSERT_EQ(::stat(dir_.c_str(), &directory), 0);

    HeldLock lock(dir_.string());
    std::thread writer([&] { a.writeRecord("Ann", Single(500.0)); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!waitingForLock(directory.st_ino) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool waited = waitingForLock(directory.st_ino);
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
