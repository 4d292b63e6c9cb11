// Two games that share a directory, each with its own record file object, as two programs are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/StraceCommand.hpp"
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

// A game (the probe, in a program of its own) finds the directory's lock held past its limit
// and writes without it; strace holds it between naming its new file and moving it, while the
// lock comes free and the next game takes it and sweeps the leftovers. The sweep leaves the
// waiting game's file, and that game's record lands.
struct HeldWrite {
    const char* what;
    const char* injections;  // where strace holds the write
};

void PrintTo(const HeldWrite& held, std::ostream* out) {
    *out << held.what;
}

class WritingPastTheLock : public RecordDirectory, public testing::WithParamInterface<HeldWrite> {
protected:
    void SetUp() override {
        RecordDirectory::SetUp();
        if (std::system((kTracer + "true >/dev/null 2>&1").c_str()) != 0) {
            GTEST_SKIP() << "strace cannot trace here";
        }
    }
    // A sanitizer's leak check cannot run under a tracer, and would end the probe before its
    // answer is out. A probe still held after 20 s is killed: the test fails instead of waiting.
    const std::string kTracer =
        "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 timeout -s KILL 20 " +
        fakes::straceCommand("-qq -f --seccomp-bpf -e trace=fsync,linkat -o /dev/null");
};

TEST_P(WritingPastTheLock, TheNextGamesSweepLeavesItsFileAndItsRecordLands) {
    put("rekord.dat", kEva);
    HeldLock lock(dir_.string());
    const std::string command =
        kTracer + GetParam().injections + " " ZEP_RECORD_PROBE " " + path() + " --write Ann 500";
    FILE* game = ::popen(command.c_str(), "r");  // NOLINT(cert-env33-c): the test's own
    ASSERT_NE(game, nullptr);
    // The game first waits out the lock's five seconds.
    const bool named =
        waitUntil([&] { return strayFiles("rekord.dat") == 1; }, std::chrono::seconds(20));
    lock.release();
    (void)RecordFile(path()).readRecord();
    const bool kept = strayFiles("rekord.dat") == 1;
    std::array<char, 64> line{};
    const bool printed = std::fgets(line.data(), line.size(), game) != nullptr;
    ::pclose(game);

    ASSERT_TRUE(named) << "the game never named its file";
    EXPECT_TRUE(kept) << "the sweep removed the file of a game still writing it";
    EXPECT_TRUE(printed);
    EXPECT_STREQ(line.data(), "done\n");
    EXPECT_EQ(contents(), "Ann\r\n 500 \r\n");
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

INSTANTIATE_TEST_SUITE_P(Holds, WritingPastTheLock,
                         testing::Values(HeldWrite{"UnnamedRightAfterItsNaming",
                                                   "-e inject=linkat:delay_exit=3000000"},
                                         HeldWrite{"NamedInItsSync",
                                                   "-e inject=linkat:error=EPERM -e "
                                                   "inject=fsync:delay_enter=3000000:when=2"}),
                         [](const auto& param) { return std::string(param.param.what); });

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
