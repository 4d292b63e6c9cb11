#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/ProgramError.hpp"
#include "recordfile/RecordDirectory.hpp"
#include "recordfile/RecordFile.hpp"
#include "system/EmergencyStop.hpp"

namespace zep {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "Old\r\n 1 \r\n";

// Every case of replacing the record holds for both ways of making the new file.
class Replacement : public RecordDirectory, public testing::WithParamInterface<TemporaryNaming> {
protected:
    [[nodiscard]] RecordFile recordFile(const std::string& name = "rekord.dat") const {
        return RecordFile(path(name), GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Namings, Replacement,
                         testing::Values(TemporaryNaming::UnnamedWherePossible,
                                         TemporaryNaming::AlwaysNamed),
                         [](const auto& param) {
                             return param.param == TemporaryNaming::AlwaysNamed ? "Named"
                                                                                : "Unnamed";
                         });

TEST_P(Replacement, WritesAndReadsBackARecordAndLeavesNoTemporaryFile) {
    RecordFile file = recordFile();
    file.writeRecord("Eva", Single(250.0));
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
    const RecordEntry entry = file.readRecord();
    EXPECT_EQ(entry.holderName, "Eva");
    EXPECT_EQ(entry.bestScore.value(), 250.0F);
    file.writeRecord("Jan", Single(300.0));
    EXPECT_EQ(contents(), "Jan\r\n 300 \r\n");
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

TEST_P(Replacement, ReplacingKeepsPermissions) {
    put("rekord.dat", "an old record that is longer than the new one\r\n 1 \r\n");
    ::chmod(path().c_str(), 0640);
    recordFile().writeRecord("Eva", Single(250.0));
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
    EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_P(Replacement, NewFileTakesTheUmask) {
    const mode_t old = ::umask(027);
    recordFile().writeDefaultRecord();
    ::umask(old);
    EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file size limit makes the write of the new record fail part way, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_{};
};

TEST_P(Replacement, FailedWriteKeepsTheOldRecordWholeAndLeavesNoTemporaryFile) {
    put("rekord.dat", kOld);
    int number = 0;
    {
        const FileSizeLimit limit(5);
        number = errorOf([&] { recordFile().writeRecord("Eva", Single(250.0)); });
    }
    EXPECT_EQ(number, error::DiskFull);
    EXPECT_EQ(contents(), kOld);
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

// Another game sweeps the leftovers while this one is between naming its new file and moving
// it, as where this one writes without the directory's lock: the sweep takes what a game that
// died left (here with the permissions of a record that may be written but not read), and this
// game's file stays and replaces the record.
TEST_P(Replacement, TheSweepOfLeftoversLeavesTheFileOfAGameStillWritingIt) {
    put("rekord.dat", kOld);
    put(".rekord.dat.abz0k5qq1m", "Bob\r\n");
    ASSERT_EQ(::chmod(path(".rekord.dat.abz0k5qq1m").c_str(), 0200), 0);
    ReplacementFile writing(path(), GetParam());
    ASSERT_EQ(writing.write("Eva\r\n 250 \r\n", nullptr).errnoValue, 0);
    ASSERT_EQ(strayFiles("rekord.dat"), 2);
    ReplacementFile::removeLeftovers(path());
    EXPECT_EQ(strayFiles("rekord.dat"), 1) << "the leftover of the game that died goes";
    EXPECT_EQ(writing.replace(), 0);
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
    EXPECT_EQ(strayFiles("rekord.dat"), 0);
}

TEST_P(Replacement, TheRecordKeepsItsOwnerAndGroup) {
    if (!runningAsRoot()) GTEST_SKIP() << "only the superuser can give a file to another user";
    put("rekord.dat", kOld);
    ASSERT_EQ(::chown(path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path().c_str(), 06640), 0);
    recordFile().writeRecord("Eva", Single(250.0));
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534U);
    EXPECT_EQ(st.st_gid, 65534U);
    EXPECT_EQ(st.st_mode & 07777U, 06640U);
    EXPECT_EQ(contents(), "Eva\r\n 250 \r\n");
}

// Runs `work` in a child process as user and group `id`; its exit status.
int asUser(uid_t id, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);  // a child that hangs dies of it: the test fails instead of waiting for ever
        if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 ||
            ::setresuid(id, id, id) != 0) {
            ::_exit(2);
        }
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(Replacement, AFileThatChangesHandsLosesItsSetIdBits) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs two users";
    put("rekord.dat", kOld);
    ASSERT_EQ(::chown(path().c_str(), 65533, 65533), 0);
    ASSERT_EQ(::chmod(path().c_str(), 06666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    EXPECT_EQ(asUser(65534, [&] { RecordFile(path(), GetParam()).writeDefaultRecord(); }), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534U);
    EXPECT_EQ(st.st_mode & 07777U, 0666U);
    EXPECT_EQ(contents(), "NIGHTJAR\r\n 100000 \r\n");
}

// A write that dies of a signal part way. With a file size limit of 5 bytes the kernel sends
// SIGXFSZ from inside the write of the new file, before it can replace the old one; the program
// handles the signals that end it by running the emergency actions, as `handled` does here.
struct Interruption {
    const char* what;
    TemporaryNaming naming;
    bool handled;
    int leftBehind;
};

void runEmergencyActionsAndDie(int signal) {
    runEmergencyActions();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The signal that ended the child, or 0.
int writeDyingOfASignal(const std::string& path, const Interruption& c) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);  // a child that hangs dies of it: the test fails instead of waiting for ever
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit fiveBytes{5, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &fiveBytes);
        ::signal(SIGXFSZ, c.handled ? runEmergencyActionsAndDie : SIG_DFL);
        RecordFile(path, c.naming).writeRecord("Eva", Single(250.0));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool unnamedFilesIn(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

using InterruptedWrite = RecordDirectory;

TEST_F(InterruptedWrite, LeavesTheOldRecordAndNoTemporaryFile) {
    const Interruption cases[] = {
        {"a named file is removed by the handler", TemporaryNaming::AlwaysNamed, true, 0},
        {"an unnamed file leaves nothing, even unhandled (as after SIGKILL)",
         TemporaryNaming::UnnamedWherePossible, false, 0},
        // The test itself: without the handler a named file is found.
        {"a named file stays without the handler", TemporaryNaming::AlwaysNamed, false, 1},
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.naming == TemporaryNaming::UnnamedWherePossible && !unnamedFilesIn(dir_.string())) {
            continue;  // a file system without unnamed files uses the named form
        }
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::remove(entry.path());
        put("rekord.dat", kOld);
        EXPECT_EQ(writeDyingOfASignal(path(), c), SIGXFSZ);
        EXPECT_EQ(contents(), kOld);
        EXPECT_EQ(strayFiles("rekord.dat"), c.leftBehind);
    }
}

}  // namespace
}  // namespace zep
