#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "system/EmergencyStop.hpp"
#include "system/Signals.hpp"

namespace zep {
namespace {

// The steps and the emergency action note what they did on a pipe the test reads.
int notes = -1;

void note(const char* text) noexcept {
    (void)!::write(notes, text, std::char_traits<char>::length(text));
}

void leaveStep(bool fromSignal) noexcept {
    note(fromSignal ? "leave in handler;" : "leave;");
}

void enterStep() noexcept {
    note("enter;");
}

void keepInputStep() noexcept {
    note("keep;");
}

void emergencyAction() noexcept {
    note("emergency;");
}

struct Outcome {
    int status = 0;
    std::string notes;
};

// Runs `body` in a child process, since handlers belong to the whole process, and returns how
// the child ended and what it noted.
Outcome inChild(const std::function<void()>& body) {
    std::array<int, 2> pipeEnds{};
    EXPECT_EQ(::pipe(pipeEnds.data()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        notes = pipeEnds[1];
        ::alarm(10);  // a wait that never ends fails the test instead of hanging it
        body();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    Outcome outcome;
    std::array<char, 256> buffer{};
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0)
        outcome.notes.append(buffer.data(), static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    ::waitpid(child, &outcome.status, 0);
    return outcome;
}

void install() {
    installSignalHandlers({.leave = leaveStep, .enter = enterStep, .keepInput = keepInputStep});
}

TEST(Signals, AThreadBesideTheGameKeepsTheProcessSignalsFromItselfButNotTheCrashes) {
    sigset_t mask;
    sigemptyset(&mask);
    std::thread([&mask] {
        keepProcessSignalsFromThisThread();
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    }).join();

    for (const int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        EXPECT_EQ(sigismember(&mask, signal), 1) << "signal " << signal;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        EXPECT_EQ(sigismember(&mask, signal), 0) << "signal " << signal;
}

TEST(Signals, AnEndingSignalRunsTheEmergencyActionsLeavesTheModesAndEndsTheProcessByIt) {
    for (const int signal : {SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGSEGV, SIGABRT}) {
        const Outcome outcome = inChild([signal] {
            ::signal(signal, SIG_DFL);  // whatever the test's caller left it at
            addEmergencyAction(emergencyAction);
            install();
            ::raise(signal);
        });
        ASSERT_TRUE(WIFSIGNALED(outcome.status)) << signal;
        EXPECT_EQ(WTERMSIG(outcome.status), signal);
        EXPECT_EQ(outcome.notes, "emergency;leave in handler;") << signal;
    }
}

TEST(Signals, AnEndingSignalTheCallerIgnoresStaysIgnored) {
    for (const int signal : {SIGHUP, SIGPIPE}) {
        const Outcome outcome = inChild([signal] {
            ::signal(signal, SIG_IGN);
            install();
            ::raise(signal);
            note("alive;");
        });
        ASSERT_TRUE(WIFEXITED(outcome.status)) << signal;
        EXPECT_EQ(outcome.notes, "alive;") << signal;
    }
}

// The install holds signals back while it sets their actions; the caller's mask comes back whole.
TEST(Signals, InstallingLeavesTheCallersSignalMaskAsItWas) {
    const Outcome outcome = inChild([] {
        sigset_t callers;
        sigemptyset(&callers);
        sigaddset(&callers, SIGUSR2);
        pthread_sigmask(SIG_SETMASK, &callers, nullptr);
        install();
        sigset_t now;
        pthread_sigmask(SIG_SETMASK, nullptr, &now);
        note(sigismember(&now, SIGUSR2) == 1 ? "usr2 held;" : "usr2 free;");
        note(sigismember(&now, SIGTERM) == 1 ? "term held;" : "term free;");
        note(sigismember(&now, SIGTSTP) == 1 ? "tstp held;" : "tstp free;");
    });
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(outcome.notes, "usr2 held;term free;tstp free;");
}

TEST(Signals, TheModesAreLeftOnceWhateverComesAfter) {
    const Outcome outcome = inChild([] {
        install();
        leaveTerminalModes();
        leaveTerminalModes();
        ::raise(SIGTERM);
    });
    ASSERT_TRUE(WIFSIGNALED(outcome.status));
    EXPECT_EQ(WTERMSIG(outcome.status), SIGTERM);
    EXPECT_EQ(outcome.notes, "leave;");
}

TEST(Signals, TheModesAreLeftAtExit) {
    const Outcome outcome = inChild([] {
        install();
        std::exit(0);  // NOLINT(concurrency-mt-unsafe): the child has one thread
    });
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(outcome.notes, "leave;");
}

void noteUser1(int /*signal*/) {
    note("own handler;");
}

TEST(Signals, UninstallingPutsBackTheHandlersFoundAndLeavesTheModesAlone) {
    const Outcome outcome = inChild([] {
        ::signal(SIGUSR1, noteUser1);
        install();
        uninstallSignalHandlers();
        ::raise(SIGUSR1);
        ::raise(SIGWINCH);
    });
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(outcome.notes, "own handler;");
}

TEST(Signals, AResizeOrAContinueIsTakenOnceAndWakesTheDescriptor) {
    const Outcome outcome = inChild([] {
        install();
        note(takeResize() ? "resized;" : "still;");
        ::raise(SIGWINCH);
        ::raise(SIGWINCH);
        std::array<char, 8> byte{};
        note(::read(resizeWakeDescriptor(), byte.data(), 1) == 1 ? "woken;" : "asleep;");
        note(takeResize() ? "resized;" : "still;");
        note(takeResize() ? "resized;" : "still;");
        // A return from a stop takes the modes again and needs a full redraw, like a resize.
        ::raise(SIGCONT);
        waitForResize();
        note("redraw;");
    });
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(outcome.notes, "still;woken;resized;still;enter;redraw;");
}

// A stop from the keyboard, then the shell's SIGCONT: what was typed is kept first, and the
// modes are left once and taken once.
TEST(Signals, AStopAndItsContinueTakeTheModesBackOnce) {
    std::array<int, 2> pipeEnds{};
    ASSERT_EQ(::pipe(pipeEnds.data()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // A group of its own, whose parent is outside it: not orphaned, so the stop is not dropped.
        ::setpgid(0, 0);
        ::close(pipeEnds[0]);
        notes = pipeEnds[1];
        ::alarm(10);
        install();
        ::raise(SIGTSTP);
        note("back;");
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    ::kill(child, SIGCONT);
    std::string got;
    std::array<char, 256> buffer{};
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0)
        got.append(buffer.data(), static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(got, "keep;leave in handler;enter;back;");
}

// A session of its own, as when a terminal starts the game: nobody could continue a stop, so
// the request is a pause, the modes stay, and a waiting descriptor wakes.
TEST(Signals, AStopNobodyCouldContinueAsksForAPauseAndKeepsTheModes) {
    const Outcome outcome = inChild([] {
        ::setsid();
        install();
        note(takePauseRequest() ? "pause;" : "none;");
        ::raise(SIGTSTP);
        pollfd wake{.fd = resizeWakeDescriptor(), .events = POLLIN, .revents = 0};
        note(::poll(&wake, 1, 0) == 1 ? "woken;" : "asleep;");
        note(takePauseRequest() ? "pause;" : "none;");
        note(takePauseRequest() ? "pause;" : "none;");
        note(takeResize() ? "resized;" : "still;");
    });
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(outcome.notes, "none;woken;pause;none;still;");
}

}  // namespace
}  // namespace zep
