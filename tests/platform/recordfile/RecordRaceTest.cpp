// Two games that share a directory, each with its own record file object, as two programs are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recordfile/RecordFile.hpp"
#include "recordfile/RecordRace.hpp"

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

// B stores its higher record while A waits for the lock: A reads the file again once it has it,
// after B, and leaves B's record.
TEST_F(RecordRace, AWriterWaitsForTheLockAndThenReadsTheFileAgain) {
    put("rekord.dat", kEva);
    RecordFile a(path());
    ASSERT_EQ(a.readRecord().bestScore.value(), 250.0F);
    HeldLock lock(dir_.string());
    std::atomic<pid_t> writerTid{0};
    std::thread writer([&] {
        writerTid = thisThreadId();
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
