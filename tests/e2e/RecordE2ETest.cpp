// The record file of the built game in a real terminal: what stands at its name, and a write
// that a signal interrupts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"
#include "fakes/StraceCommand.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

// The names in a directory, each with a link's text or a file's bytes.
std::string listing(const fs::path& directory) {
    std::string text;
    for (const auto& entry : fs::directory_iterator(directory)) {
        text += entry.path().filename().string() + ": ";
        text += entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                   : readFile(entry.path());
        text += "\n";
    }
    return text;
}

// A fresh directory per test, where the game keeps its record file.
class RecordE2E : public TmuxTest {
protected:
    // Starts the game, leaves the title and walks the player toward the chaser, which ends play
    // when they meet (or a hazard on the way does).
    void playUntilGameOver(const std::string& prefix = {}) {
        run(prefix + gamePath());
        ASSERT_TRUE(e2e::playUntilGameOver(*tmux_));
    }

    // Answers the question of a new game with "n" in `tmux`; the exit status.
    static std::optional<int> endAtTheQuestion(const TmuxSession& tmux) {
        tmux.sendKeys({"x"});
        if (!tmux.waitForText("Chces novou hru (A/N)")) return std::nullopt;
        tmux.sendKeys({"n", "Enter"});
        return tmux.waitForExit();
    }

    [[nodiscard]] fs::path at(const std::string& name) const { return directory_ / name; }
};

// What a link named rekord.dat points to.
struct LinkCase {
    const char* name;
    const char* target;
    const char* content;  // of the target; null for none
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << "a link to " << c.target;
}

class LinkNamedRecord : public RecordE2E, public ::testing::WithParamInterface<LinkCase> {};

INSTANTIATE_TEST_SUITE_P(Targets, LinkNamedRecord,
                         ::testing::Values(LinkCase{"ARecord", "held.dat", "Eva\r\n 250 \r\n"},
                                           LinkCase{"AFileThatIsNoRecord", "notes.txt",
                                                    "the player's own notes\n"},
                                           LinkCase{"Nothing", "missing.dat", nullptr}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(LinkNamedRecord, EndsTheGameWithTheReportAndLeavesTheTargetAlone) {
    const LinkCase& c = GetParam();
    if (c.content != nullptr) std::ofstream(at(c.target), std::ios::binary) << c.content;
    fs::create_symlink(c.target, at("rekord.dat"));
    const std::string before = listing(directory_);

    playUntilGameOver();
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Path/File access error")) << tmux_->capture().text();
    EXPECT_EQ(listing(directory_), before);
    EXPECT_EQ(pressKeysUntilExit(*tmux_), 0);
    EXPECT_EQ(listing(directory_), before);
    EXPECT_FALSE(fs::exists(at(c.target)) && c.content == nullptr);
}

// Two games in one directory, both beating the record: the one with the lower score enters its
// name last, after the other has stored its record, and leaves that record in place.
TEST_F(RecordE2E, TwoGamesInOneDirectoryKeepTheHigherRecord) {
    std::ofstream(record(), std::ios::binary) << "Old\r\n 1 \r\n";
    run(gamePath());
    TmuxOptions options;
    options.command = gamePath();
    options.workingDirectory = directory_.string();
    const TmuxSession other(options);
    const TmuxSession* games[] = {tmux_.get(), &other};
    std::string scores[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(e2e::playUntilGameOver(*games[i]));
        ASSERT_TRUE(games[i]->waitForText("Vloz sve jmeno")) << games[i]->capture().text();
        scores[i] = shownScore(games[i]->capture());
    }
    const int higher = std::stod(scores[0]) >= std::stod(scores[1]) ? 0 : 1;
    const TmuxSession& first = *games[higher];
    const TmuxSession& last = *games[1 - higher];
    const std::string stored = "High\r\n" + scores[higher] + "\r\n";

    first.sendText("High");
    first.sendKeys({"Enter"});
    ASSERT_TRUE(first.waitFor([&](const CapturedScreen&) { return readFile(record()) == stored; }))
        << readFile(record());
    last.sendText("Low");
    last.sendKeys({"Enter"});
    // The question comes once the record has been dealt with.
    EXPECT_EQ(endAtTheQuestion(last), 0);
    EXPECT_EQ(readFile(record()), stored) << "scores " << scores[0] << "and" << scores[1];
    EXPECT_EQ(endAtTheQuestion(first), 0);
    EXPECT_EQ(readFile(record()), stored);
}

// Only the start of the file is read: whatever follows the score is no concern of the game.
TEST_F(RecordE2E, ARecordFollowedByTwoMebibytesShowsItsHolderAndStaysAsItIs) {
    const std::string held = "Eva\r\n 5000000 \r\n" + std::string(std::size_t{2} << 20U, 'x');
    std::ofstream(record(), std::ios::binary) << held;
    playUntilGameOver();
    ASSERT_TRUE(tmux_->waitForText("bodu.")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Dosavadni rekord drzi Eva.")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Ma 5000000 bodu.")) << tmux_->capture().text();
    EXPECT_EQ(endAtTheQuestion(*tmux_), 0);
    EXPECT_TRUE(readFile(record()) == held) << "the file changed";
}

// One read of the record file fails with EIO, as a medium may for a moment: the read is tried
// again, the record is shown and the file kept.
TEST_F(RecordE2E, OneFailedReadLeavesTheRecordAsItIs) {
    const std::string held = "Eva\r\n 5000000 \r\n";
    std::ofstream(record(), std::ios::binary) << held;
    const std::string log = directory_.string() + ".failures";
    playUntilGameOver("env LD_PRELOAD=" ZEP_FAILING_FILE_CALLS
                      " ZEP_FAIL_FILE=rekord.dat ZEP_FAIL_CALL=read ZEP_FAIL_ERRNO=5"
                      " ZEP_FAIL_LOG=" +
                      log + " ");
    ASSERT_TRUE(tmux_->waitForText("bodu.")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Dosavadni rekord drzi Eva.")) << tmux_->capture().text();
    EXPECT_EQ(endAtTheQuestion(*tmux_), 0);
    EXPECT_EQ(readFile(record()), held);
    EXPECT_EQ(readFile(log), "failed\n") << "the read did not fail once";
    fs::remove(log);
}

// The player's own file, with a second name rekord.dat in a directory the player cannot write:
// the record could only be written in place, through the link, and is not.
TEST_F(RecordE2E, AHardLinkInADirectoryThePlayerCannotWriteIsLeftAlone) {
    const std::optional<std::string> prefix = unprivilegedPrefix();
    if (!prefix) GTEST_SKIP() << "an unprivileged user cannot run " << gamePath();
    const std::string own = "the player's own notes\n";
    std::ofstream(at("notes.txt"), std::ios::binary) << own;
    fs::create_hard_link(at("notes.txt"), record());
    if (prefix->empty()) {
        ASSERT_EQ(::chmod(directory_.c_str(), 0555), 0);
    } else {
        // Root's directory, the player's file.
        ASSERT_EQ(::chown(at("notes.txt").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
    }
    const std::string before = listing(directory_);
    playUntilGameOver(*prefix);
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Path/File access error")) << tmux_->capture().text();
    EXPECT_EQ(pressKeysUntilExit(*tmux_), 0);
    EXPECT_EQ(listing(directory_), before);
    ::chmod(directory_.c_str(), 0755);
}

// A record file the player may write in a directory the player cannot: the new record can only
// be written over the old one. Every way that write can fail leaves the old record whole.
class InPlaceRecordE2E : public RecordE2E {
protected:
    // A record that the game's score beats, longer than the new one, so that the file is cut.
    const std::string old_ = "Somebody With A Long Name\r\n 1 \r\n";

    // The prefix that plays as a player who may not write the directory; none if there is no
    // such player here.
    std::optional<std::string> lockOutOfTheDirectory() {
        std::optional<std::string> prefix = unprivilegedPrefix();
        if (!prefix) return prefix;
        std::ofstream(record(), std::ios::binary) << old_;
        if (prefix->empty()) {
            EXPECT_EQ(::chmod(directory_.c_str(), 0555), 0);
        } else {
            EXPECT_EQ(::chown(record().c_str(), 65534, 65534), 0);  // root's directory
            EXPECT_EQ(::chmod(directory_.c_str(), 0755), 0);
        }
        return prefix;
    }
    void TearDown() override {
        ::chmod(directory_.c_str(), 0755);
        RecordE2E::TearDown();
    }
    // At the name prompt of the beaten record: types a name and enters it.
    void enterAName() {
        ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno")) << tmux_->capture().text();
        tmux_->sendText("Eva");
        tmux_->sendKeys({"Enter"});
    }
};

// With a file-size limit of 0 (`ulimit -f 0`) neither the new record nor the default one can
// be written: the error report, and the old record as it was.
TEST_F(InPlaceRecordE2E, AFileSizeLimitEndsInTheReportAndLeavesTheOldRecord) {
    const std::optional<std::string> prefix = lockOutOfTheDirectory();
    if (!prefix) GTEST_SKIP() << "an unprivileged user cannot run " << gamePath();
    playUntilGameOver(*prefix + "sh -c 'ulimit -f 0 && exec \"$0\" -s' ");
    enterAName();
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Disk full")) << tmux_->capture().text();
    EXPECT_EQ(pressKeysUntilExit(*tmux_), 0);
    expectTerminalRestored(*tmux_);
    EXPECT_EQ(readFile(record()), old_);
    EXPECT_EQ(listing(directory_), "rekord.dat: " + old_ + "\n");
}

// SIGTERM while strace holds the game at a step of the in-place write. Only the game's own
// thread takes the signal, once the held call has returned: after the new record went over the
// old one, and before the cut, the new one is whole at the file's start, followed by the old
// one's tail that no reader reaches; after the cut the file is the new record.
struct HeldStep {
    const char* name;
    const char* call;
    long number;
};

void PrintTo(const HeldStep& c, std::ostream* out) {
    *out << c.name;
}

// Without sound, so that no other part of the game makes the calls that strace holds.
constexpr const char* kSilently = "sh -c 'exec \"$0\" -s' ";

class InPlaceWriteInterrupted : public InPlaceRecordE2E,
                                public ::testing::WithParamInterface<HeldStep> {};

INSTANTIATE_TEST_SUITE_P(Steps, InPlaceWriteInterrupted,
                         ::testing::Values(HeldStep{"Write", "pwrite64", SYS_pwrite64},
                                           HeldStep{"Cut", "ftruncate", SYS_ftruncate}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(InPlaceWriteInterrupted, BySigtermLeavesOneWholeRecord) {
    const HeldStep& c = GetParam();
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    const std::optional<std::string> prefix = lockOutOfTheDirectory();
    if (!prefix) GTEST_SKIP() << "an unprivileged user cannot run " << gamePath();
    // Only the record's calls: a preloaded library may make the same call on a file of its own
    // first (faketime sizes its shared memory with ftruncate).
    playUntilGameOver(fakes::straceCommand("-qq -f -o /dev/null -P " + record().string() +
                                           " -e trace=" + std::string(c.call) + " -e inject=" +
                                           c.call + ":delay_enter=2000000:when=1 ") +
                      *prefix + kSilently);
    const std::string score = shownScore(tmux_->capture());
    enterAName();
    pid_t pid = -1;
    ASSERT_TRUE(tmux_->waitFor([&](const CapturedScreen&) {
        const int tracerPid = tmux_->programPid();
        std::ifstream children("/proc/" + std::to_string(tracerPid) + "/task/" +
                               std::to_string(tracerPid) + "/children");
        long number = -1;
        if (!(children >> pid)) return false;
        std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
        return (syscall >> number) && number == c.number;
    })) << "the game was never held in "
        << c.call;
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(tmux_->waitForExit(seconds(10)), 128 + SIGTERM);
    expectTerminalRestored(*tmux_);
    const std::string now = readFile(record());
    const std::string written = "Eva\r\n" + score + "\r\n";
    EXPECT_EQ(now.substr(0, written.size()), written);
    EXPECT_EQ(listing(directory_).find(".rekord.dat."), std::string::npos);
}

// A game killed outright between naming its new file and moving it over the record leaves that
// name behind; the next game's game over removes it.
TEST_F(RecordE2E, ATemporaryNameLeftByAKilledGameGoesAtTheNextGameOver) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    playUntilGameOver(fakes::straceCommand(
        "-qq -f -o /dev/null -e trace=rename -e inject=rename:signal=SIGKILL "));
    ASSERT_TRUE(tmux_->waitFor([&](const CapturedScreen&) {
        return listing(directory_).starts_with(".rekord.dat.");
    })) << listing(directory_);
    EXPECT_TRUE(tmux_->waitForExit(seconds(10)).has_value());

    TmuxOptions options;
    options.command = gamePath();
    options.workingDirectory = directory_.string();
    const TmuxSession next(options);
    ASSERT_TRUE(e2e::playUntilGameOver(next));
    EXPECT_TRUE(next.waitFor([&](const CapturedScreen&) {
        return listing(directory_) == "rekord.dat: NIGHTJAR\r\n 100000 \r\n\n";
    })) << listing(directory_);
}

// The game's write of the default record (it finds no record file at game over) is held for
// two seconds by strace at a chosen system call, and the test sends a signal to the game while
// it waits there: a real signal from outside, handled by the game's own handlers, which may run
// at once, before the hold ends.
class InterruptedRecordWrite : public RecordE2E {
protected:
    void SetUp() override {
        RecordE2E::SetUp();
        if (IsSkipped()) return;
        if (std::system((tracer("") + "true >/dev/null 2>&1").c_str()) != 0) {
            GTEST_SKIP() << "strace cannot trace here";
        }
    }

    // Only the system calls in `injections` stop the game; everything else runs at full speed.
    static std::string tracer(const std::string& injections) {
        return fakes::straceCommand("-qq -f --seccomp-bpf -e trace=fsync,linkat -o /dev/null " +
                                    injections);
    }

    // The game runs as the child of strace, the wrapper shell's child.
    [[nodiscard]] pid_t gamePid() const {
        const int tracerPid = tmux_->programPid();
        std::ifstream children("/proc/" + std::to_string(tracerPid) + "/task/" +
                               std::to_string(tracerPid) + "/children");
        pid_t pid = -1;
        children >> pid;
        return pid;
    }

    // The file of its directory that the game holds open (an unnamed one reads "#... (deleted)"),
    // once the game stands stopped in fsync: the write that strace holds. Empty before.
    [[nodiscard]] std::string fileHeldInSync(pid_t pid) const {
        std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
        long number = -1;  // a running process reads "running"
        if (!(syscall >> number) || number != SYS_fsync) return {};
        std::error_code error;
        const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
        for (const auto& fd : fs::directory_iterator(fds, error)) {
            const fs::path target = fs::read_symlink(fd.path(), error);
            if (target.parent_path() == directory_) return target.filename().string();
        }
        return {};
    }

    // Plays until the write of a file whose name starts with `held` is held, then sends `signal`
    // to the game. Opening a file is not enough: an unnamed one is opened before a named one is
    // made, and a sync that is not held passes at once.
    void signalDuringTheWrite(const std::string& injections, int signal,
                              const std::string& held = {}) {
        playUntilGameOver(tracer(injections));
        pid_t pid = -1;
        ASSERT_TRUE(tmux_->waitFor([&](const CapturedScreen&) {
            pid = gamePid();
            if (pid <= 0) return false;
            const std::string file = fileHeldInSync(pid);
            return !file.empty() && file.starts_with(held);
        })) << listing(directory_);
        // Looked at before the signal: its handler removes the file at once.
        if (!held.empty()) {
            EXPECT_NE(listing(directory_).find(held), std::string::npos)
                << "the named file exists while the write is held";
        }
        ASSERT_EQ(::kill(pid, signal), 0);
    }
};

// Where an unnamed file cannot be linked into place (as on a file system without them), the
// new record is written to a named file, held here while it is synced, before its rename.
TEST_F(InterruptedRecordWrite, SigtermDuringTheWriteOfANamedFileLeavesNothing) {
    signalDuringTheWrite("-e inject=linkat:error=EPERM -e inject=fsync:delay_enter=2000000:when=2",
                         SIGTERM, ".rekord.dat.");
    EXPECT_EQ(tmux_->waitForExit(seconds(10)), 128 + SIGTERM);
    EXPECT_EQ(listing(directory_), "");
    expectTerminalRestored(*tmux_);
}

// The unnamed file is given its name, and the game is held right after the call that made it,
// before its next step: the name was registered for removal before the call, so the handler of
// the signal finds it.
TEST_F(InterruptedRecordWrite, SigtermRightAfterTheUnnamedFileGetsItsNameLeavesNothing) {
    playUntilGameOver(tracer("-e inject=linkat:delay_exit=2000000"));
    ASSERT_TRUE(tmux_->waitFor([&](const CapturedScreen&) {
        return listing(directory_).starts_with(".rekord.dat.");
    })) << listing(directory_);
    const pid_t pid = gamePid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(tmux_->waitForExit(seconds(10)), 128 + SIGTERM);
    EXPECT_EQ(listing(directory_), "");
}

// An unnamed file has no name to leave behind, even when no handler can run.
TEST_F(InterruptedRecordWrite, SigkillDuringTheWriteOfAnUnnamedFileLeavesNothing) {
    signalDuringTheWrite("-e inject=fsync:delay_enter=2000000:when=1", SIGKILL);
    EXPECT_EQ(tmux_->waitForExit(seconds(10)), 128 + SIGKILL);
    EXPECT_EQ(listing(directory_), "");
}

}  // namespace
}  // namespace zep::e2e
