#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/OrphanedGroup.hpp"

namespace zep {
namespace {

// How the process that asks came to be, below the test (whose own group and session the
// cases never depend on: each case makes its group or session itself).
struct Case {
    const char* name;
    bool newSession;       // a terminal or multiplexer started it: a session of its own
    bool launcherBetween;  // a process in the same group stands between it and its starter
    bool orphaned;
};

// 0 when the answer in a child made as `c` says is the expected one.
int answerIn(const Case& c) {
    const pid_t starter = ::fork();
    if (starter == 0) {
        if (c.newSession ? ::setsid() < 0 : ::setpgid(0, 0) != 0) ::_exit(2);
        if (c.launcherBetween) {
            const pid_t game = ::fork();
            if (game == 0) ::_exit(processGroupIsOrphaned() == c.orphaned ? 0 : 1);
            int status = 0;
            ::waitpid(game, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
        }
        ::_exit(processGroupIsOrphaned() == c.orphaned ? 0 : 1);
    }
    int status = 0;
    ::waitpid(starter, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

TEST(OrphanedGroup, OnlyAGroupWithAStarterInItsSessionButOutsideIsNotOrphaned) {
    const Case cases[] = {
        {"a job of a shell", false, false, false},
        {"a job started by a script that did not exec", false, true, false},
        {"a session's first process", true, false, true},
        {"a script's child in a session of its own", true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerIn(c), 0) << c.name;
}

}  // namespace
}  // namespace zep
