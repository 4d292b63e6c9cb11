#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <set>
#include <string>

#include "terminal/StandardDescriptors.hpp"

namespace zep {
namespace {

std::string linkOf(int fd) {
    std::array<char, PATH_MAX> target{};
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    return length < 0 ? "closed" : std::string(target.data(), static_cast<std::size_t>(length));
}

// The lowest free descriptor above the standard three (found by copying `open`): one the call
// left open would take it.
int lowestFreeAbove2(int open) {
    const int fd = ::fcntl(open, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0) ::close(fd);
    return fd;
}

constexpr int kStandard = 3;

// What became of `fd`: "null" for /dev/null open to read and write, "kept" for the file it was.
std::string whatBecameOf(int fd, const std::string& before) {
    const bool readWrite = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
    const std::string link = linkOf(fd);
    if (link == "/dev/null" && readWrite) return "null";
    return link == before ? "kept" : link;
}

// Run in a child whose standard descriptors are each a pipe: closes `closed`, makes the call and
// writes on `report` what became of each, and "stray" if the call left another descriptor open.
[[noreturn]] void callAndReport(const std::set<int>& closed, int report) {
    ::alarm(10);  // a child that hangs dies of it: the test fails instead of waiting for ever
    std::array<int, 2> stand{};
    if (::pipe(stand.data()) != 0) ::_exit(1);
    std::array<std::string, kStandard> before;
    for (int fd = 0; fd < kStandard; ++fd) {
        ::dup2(fd == 0 ? stand[0] : stand[1], fd);
        before.at(static_cast<std::size_t>(fd)) = linkOf(fd);
    }
    for (const int fd : closed)
        ::close(fd);
    const int freeBefore = lowestFreeAbove2(report);
    openNullOnClosedStandardDescriptors();
    std::string result;
    for (int fd = 0; fd < kStandard; ++fd) {
        if (fd > 0) result += " ";
        result += whatBecameOf(fd, before.at(static_cast<std::size_t>(fd)));
    }
    if (lowestFreeAbove2(report) != freeBefore) result += " stray";
    const auto written = ::write(report, result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
}

// What a child reports after the call with `closed` closed.
std::string afterTheCall(const std::set<int>& closed) {
    std::array<int, 2> report{};
    if (::pipe2(report.data(), O_CLOEXEC) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) callAndReport(closed, report[1]);
    ::close(report[1]);
    std::string result;
    std::array<char, 256> buffer{};
    for (ssize_t n = 0; (n = ::read(report[0], buffer.data(), buffer.size())) > 0;)
        result.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "the child failed: " + result;
}

TEST(StandardDescriptorsTest, OnlyTheClosedOnesGetTheNullDevice) {
    struct Case {
        std::set<int> closed;
        const char* after;
    };
    const Case cases[] = {
        {{}, "kept kept kept"},  {{0}, "null kept kept"},    {{1}, "kept null kept"},
        {{2}, "kept kept null"}, {{0, 2}, "null kept null"}, {{0, 1, 2}, "null null null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.closed));
        EXPECT_EQ(afterTheCall(c.closed), c.after);
    }
}

}  // namespace
}  // namespace zep
