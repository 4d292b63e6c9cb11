/*
 * Checks where standard error leads while the detour is on and after it ends. Each test swaps a
 * pseudo terminal or a file in for standard error, calls prepare, then aside, then back or end,
 * and compares the identity of the descriptor with that of the expected file. Standard error
 * belongs to the whole process, so the swap guard must restore it however a test ends. Refused
 * logs are also judged by the one line they leave for the user.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fakes/PseudoTerminal.hpp"
#include "system/StandardErrorDetour.hpp"

namespace zep {
namespace {

namespace fs = std::filesystem;

// Device and inode together name one file, so equal identities mean two descriptors lead to the
// same place, whatever their numbers. The third field adds the device number of a device node such
// as a terminal.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    dev_t special = 0;
    bool operator==(const Identity&) const = default;
};

// A descriptor that cannot be examined yields the all-zero identity instead of ending the test.
Identity identityOf(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return {};
    return {status.st_dev, status.st_ino, status.st_rdev};
}

Identity nullDevice() {
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const Identity identity = identityOf(fd);
    close(fd);
    return identity;
}

// Puts a given descriptor in place of standard error for one test, and the test's own back.
class StandardErrorSwap {
public:
    // The initializer duplicates the old standard error before the body replaces it. Since dup2
    // makes a copy, the caller may close fd straight afterwards.
    explicit StandardErrorSwap(int fd) : saved_(dup(STDERR_FILENO)) { dup2(fd, STDERR_FILENO); }
    StandardErrorSwap(const StandardErrorSwap&) = delete;
    StandardErrorSwap& operator=(const StandardErrorSwap&) = delete;
    // The detour ends first because ending it puts back the standard error it found; done after
    // the dup2, that would undo the restoring of the test's own. This also runs when a failed
    // ASSERT leaves the test early.
    ~StandardErrorSwap() {
        endStandardErrorDetour();
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

class StandardErrorDetourTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        directory_ = fs::temp_directory_path() / ("zep-detour-" + std::to_string(getpid()));
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    [[nodiscard]] fs::path file(const std::string& name) const { return directory_ / name; }

private:
    fs::path directory_;
};

TEST_F(StandardErrorDetourTest, ATerminalsStandardErrorGoesNowhereUntilTurnedBack) {
    fakes::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.open());
    const StandardErrorSwap swap(terminal.slave());
    const Identity screen = identityOf(terminal.slave());

    prepareStandardErrorDetour(nullptr);
    turnStandardErrorAside();
    EXPECT_EQ(identityOf(STDERR_FILENO), nullDevice());
    turnStandardErrorBack();
    EXPECT_EQ(identityOf(STDERR_FILENO), screen);
    // After a stop and a return the game's modes are taken again, and so is the detour.
    turnStandardErrorAside();
    // A second turn aside needs no new prepare call.
    EXPECT_EQ(identityOf(STDERR_FILENO), nullDevice());
    endStandardErrorDetour();
    EXPECT_EQ(identityOf(STDERR_FILENO), screen);
}

// One whole game's use of the log, from prepare to end. A failed ASSERT returns from this helper
// only, skipping the end call, which the caller's swap then makes.
void writeWhileAside(const fs::path& log, std::string_view text) {
    prepareStandardErrorDetour(log.c_str());
    turnStandardErrorAside();
    ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    endStandardErrorDetour();
}

TEST_F(StandardErrorDetourTest, ANamedLogTakesWhatIsWrittenMeanwhileAndIsAddedTo) {
    fakes::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.open());
    const StandardErrorSwap swap(terminal.slave());
    const fs::path log = file("zep.log");

    // Two games in a row: a log truncated on opening would hold only the second line.
    writeWhileAside(log, "Failed to create secure directory\n");
    writeWhileAside(log, "second game\n");

    std::ifstream in(log);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(content, "Failed to create secure directory\nsecond game\n");
    // Exactly 0600: the log is readable and writable by its owner, with no bits for group or
    // others.
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(identityOf(STDERR_FILENO), identityOf(terminal.slave()));
}

// The line written on the terminal: a write reaches the master side whole.
std::string lineFrom(int master) {
    // The wait is bounded at two seconds, so a line that never comes gives an empty string and a
    // failed comparison, not a hang.
    pollfd ready{.fd = master, .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, 2000) <= 0) return {};
    std::array<char, 512> buffer{};
    const ssize_t count = ::read(master, buffer.data(), buffer.size());
    return count > 0 ? std::string(buffer.data(), static_cast<std::size_t>(count)) : std::string();
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a refused log leaves: one line on the caller's standard error, then standard error as
// it would be without a log (nowhere for a terminal's, untouched for a file's).
class RefusedLog : public StandardErrorDetourTest {
protected:
    // Runs one refusal on a terminal. The reason must match in full, and the line must reach the
    // terminal although standard error leads to the null device in between.
    void expectRefused(const fs::path& log, std::string_view why) {
        fakes::PseudoTerminal terminal;
        ASSERT_TRUE(terminal.open());
        const StandardErrorSwap swap(terminal.slave());
        prepareStandardErrorDetour(log.c_str());
        turnStandardErrorAside();
        EXPECT_EQ(identityOf(STDERR_FILENO), nullDevice());
        turnStandardErrorBack();
        EXPECT_EQ(lineFrom(terminal.master()),
                  "zep: ZEP_LOG is not used: " + log.string() + ": " + std::string(why) + "\n");
    }
};

TEST_F(RefusedLog, ASymbolicLinkIsNotFollowedAndItsTargetNotCreated) {
    // The target does not exist, so an open that followed the link and was allowed to create files
    // would make it.
    const fs::path target = file("target.log");
    fs::create_symlink(target, file("link.log"));
    expectRefused(file("link.log"), "it is a symbolic link");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(RefusedLog, AFifoWithoutAReaderIsNotWaitedOn) {
    // A plain open for writing would block here until a reader came, and the test would hang.
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    expectRefused(file("fifo"), "it is not a regular file");
}

TEST_F(RefusedLog, AFifoWithAReaderIsNoRegularFileEither) {
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open with no writer present. With a reader there, opening the
    // fifo for writing can succeed, so the file's type has to decide.
    const int reader = ::open(file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    expectRefused(file("fifo"), "it is not a regular file");
    close(reader);
}

TEST_F(RefusedLog, ADeviceOrAFolderIsNoLog) {
    expectRefused("/dev/null", "it is not a regular file");
    fs::create_directories(file("folder"));
    // Here the reason is the system's own error text, as opening a folder for writing fails with
    // EISDIR.
    expectRefused(file("folder"), "Is a directory");
}

TEST_F(RefusedLog, AnUnopenablePathIsSaidAndLeftOut) {
    expectRefused(file("missing/folder/zep.log"), "No such file or directory");
}

// A log that is refused leaves standard error where the player sent it, as without ZEP_LOG.
TEST_F(StandardErrorDetourTest, ARefusedLogLeavesRedirectedStandardErrorAlone) {
    const fs::path target = file("errors.txt");
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const StandardErrorSwap swap(fd);
    // Read before fd is closed; the file itself stays open through the copy on standard error.
    const Identity redirected = identityOf(fd);
    close(fd);
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);

    prepareStandardErrorDetour(file("fifo").c_str());
    turnStandardErrorAside();
    EXPECT_EQ(identityOf(STDERR_FILENO), redirected);
    // The refusal is written to the player's file, as that is where standard error leads, and it
    // is the file's whole content.
    EXPECT_EQ(contentOf(target), "zep: ZEP_LOG is not used: " + file("fifo").string() +
                                     ": it is not a regular file\n");
}

TEST_F(StandardErrorDetourTest, RedirectedStandardErrorIsLeftWhereThePlayerSentIt) {
    const fs::path target = file("errors.txt");
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const StandardErrorSwap swap(fd);
    const Identity redirected = identityOf(fd);
    close(fd);

    // With no log named, only a terminal's standard error is turned aside; a regular file keeps
    // receiving it.
    prepareStandardErrorDetour(nullptr);
    turnStandardErrorAside();
    EXPECT_EQ(identityOf(STDERR_FILENO), redirected);
}

}  // namespace
}  // namespace zep
