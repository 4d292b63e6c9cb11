#include "system/Signals.hpp"

#include <poll.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>

#include "system/EmergencyStop.hpp"
#include "system/OrphanedGroup.hpp"
#include "system/WakePipe.hpp"

namespace zep {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free,
              "signal handlers may only touch lock-free atomics");

// Every signal whose default action ends the process, apart from the crashes below.
// SIGXFSZ is not among them: it is ignored (below).
constexpr std::array kExitSignals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE,
                                     SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                     SIGXCPU, SIGSYS,  SIGTRAP, SIGPWR,    SIGSTKFLT};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// SIGXFSZ is ignored so that a file-size limit makes the write that meets it fail with EFBIG:
// the record's writer reports a full disk and keeps the old record, and a library's own
// file simply stays unwritten, instead of the whole program being killed.
constexpr std::array kOtherSignals = {SIGWINCH, SIGTSTP, SIGCONT, SIGXFSZ};
// Without a wake pipe a wait for a resize looks at the flag this often instead.
constexpr int kResizePollMs = 100;

// Everything the handlers read. Set up before the handlers are installed; afterwards only the
// atomics change.
struct SignalState {
    TerminalModeSteps steps;
    std::atomic<bool> active{false};  // the terminal is in the program's modes
    std::atomic<bool> resized{false};
    std::atomic<bool> continued{false};  // SIGCONT's handler has run since the last stop began
    std::atomic<bool> resumed{false};    // ... and has taken the modes again
    std::atomic<bool> pauseRequested{false};
    WakePipe wake;
    std::array<struct sigaction, NSIG> previous{};
    stack_t previousStack{};
};

SignalState state;  // shared with the signal handlers by necessity

// The handlers' alternate stack, so that a stack overflow can still restore the terminal.
alignas(16) std::array<char, std::size_t{64} * 1024> alternateStack;

void noteResize() noexcept {
    // The flag first: a waiter woken by the byte must find it set.
    state.resized.store(true, std::memory_order_relaxed);
    wake(state.wake);
}

// Exit and crash signals: put the terminal back, then die of the signal as if unhandled (the
// handler was installed with SA_RESETHAND | SA_NODEFER, so `raise` acts at once). SIGPIPE is
// held back while the restore is written, so that a closed output cannot cut it short or end
// the program by another signal than the one that came.
void onFatalSignal(int signal) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    runEmergencyActions();
    if (state.active.exchange(false)) state.steps.leave(true);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal);
    pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
    raise(signal);
}

void onResize(int /*signal*/) {
    const int savedErrno = errno;
    noteResize();
    errno = savedErrno;
}

// Sets the signal's action; `previous`, when given, receives the one it replaces, in the same call.
void setDisposition(int signal, void (*handler)(int), unsigned flags,
                    struct sigaction* previous = nullptr) noexcept {
    struct sigaction action {};
    action.sa_handler = handler;  // NOLINT(cppcoreguidelines-pro-type-union-access)
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(flags);
    sigaction(signal, &action, previous);
}

// Resuming (after our own stop or a stop from outside): the modes again and a full redraw.
void onContinue(int /*signal*/) {
    const int savedErrno = errno;
    state.continued.store(true);
    if (state.active.load()) {
        state.steps.enter();
        noteResize();
    }
    state.resumed.store(true);
    errno = savedErrno;
}

// SIGCONT's handler may run on another thread (the kernel hands it to whichever thread is awake
// first): the stopped thread waits for it to take the modes back before going on, or it would
// read the terminal in the shell's modes (where a read waits for a whole line) and draw on the
// shell's screen. The wait is bounded, for a handler that cannot finish its writes.
void awaitResumption() noexcept {
    constexpr int kResumeWaitMs = 100;
    for (int waited = 0; !state.resumed.load() && waited < kResumeWaitMs; ++waited)
        poll(nullptr, 0, 1);
}

void requestPause() noexcept {
    state.pauseRequested.store(true);
    wake(state.wake);
}

// A stop request: leave the terminal to the shell, stop, and take it back on return, once: the
// SIGCONT that ends the stop takes it back in its handler, and where no SIGCONT came (the kernel
// dropped the stop after all) it is taken back here. A stop that nobody could continue is a
// pause instead, with the terminal kept.
void onStop(int signal) {
    const int savedErrno = errno;
    const bool active = state.active.load();
    if (active && processGroupIsOrphaned()) {
        requestPause();
        errno = savedErrno;
        return;
    }
    if (active && state.steps.keepInput != nullptr) state.steps.keepInput();
    if (active) state.steps.leave(true);
    setDisposition(signal, SIG_DFL, 0);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);  // the process has a tone thread
    state.continued.store(false);
    state.resumed.store(false);
    raise(signal);
    setDisposition(signal, onStop, SA_RESTART);
    if (active && !state.continued.load()) {
        onContinue(SIGCONT);
        requestPause();
    }
    if (active) awaitResumption();
    errno = savedErrno;
}

void leaveAtExit() {
    leaveTerminalModes();
}

struct sigaction& previousOf(int signal) {
    return state.previous.at(static_cast<std::size_t>(signal));
}

// A signal the caller chose to ignore (nohup, an ignored SIGPIPE) stays ignored: its action,
// read back in the call that replaced it, is put back.
void keepIgnored(int signal) noexcept {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access)
    if (previousOf(signal).sa_handler == SIG_IGN) sigaction(signal, &previousOf(signal), nullptr);
}

// One call a signal sets the new action and keeps the old one. The signals whose old action
// decides are held back meanwhile: one that comes before "ignore" is put back is then dropped
// with it, as the caller wanted, instead of being handled.
void installDispositions() {
    constexpr unsigned kFatal = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (const int signal : kExitSignals)
        sigaddset(&held, signal);
    sigaddset(&held, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    for (const int signal : kExitSignals) {
        setDisposition(signal, onFatalSignal, kFatal, &previousOf(signal));
        keepIgnored(signal);
    }
    for (const int signal : kCrashSignals)
        setDisposition(signal, onFatalSignal, kFatal, &previousOf(signal));
    setDisposition(SIGWINCH, onResize, SA_RESTART, &previousOf(SIGWINCH));
    setDisposition(SIGCONT, onContinue, SA_RESTART, &previousOf(SIGCONT));
    setDisposition(SIGXFSZ, SIG_IGN, 0, &previousOf(SIGXFSZ));
    setDisposition(SIGTSTP, onStop, SA_RESTART, &previousOf(SIGTSTP));
    keepIgnored(SIGTSTP);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void installSignalHandlers(TerminalModeSteps steps) {
    state.wake = openWakePipe();
    state.steps = steps;
    state.resized = false;
    state.pauseRequested = false;
    static const bool registered = std::atexit(leaveAtExit) == 0;
    (void)registered;
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    sigaltstack(&stack, &state.previousStack);
    installDispositions();
    state.active = true;
}

void uninstallSignalHandlers() noexcept {
    auto putBack = [](int signal) { sigaction(signal, &previousOf(signal), nullptr); };
    for (int signal : kExitSignals)
        putBack(signal);
    for (int signal : kCrashSignals)
        putBack(signal);
    for (int signal : kOtherSignals)
        putBack(signal);
    sigaltstack(&state.previousStack, nullptr);
    closeWakePipe(state.wake);
}

void keepProcessSignalsFromThisThread() noexcept {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kExitSignals)
        sigaddset(&blocked, signal);
    for (const int signal : kOtherSignals)
        sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

void leaveTerminalModes() noexcept {
    if (state.active.exchange(false)) state.steps.leave(false);
}

bool takeResize() noexcept {
    if (!state.resized.exchange(false, std::memory_order_relaxed)) return false;
    drainWakeups(state.wake.readEnd);
    return true;
}

void waitForResize() noexcept {
    while (!takeResize()) {
        if (state.wake.readEnd < 0) {
            // No pipe (no descriptor was left for it): the handler's flag is looked at on a
            // timer, so that the wait neither spins nor misses the resize.
            poll(nullptr, 0, kResizePollMs);
            continue;
        }
        pollfd wakeup{state.wake.readEnd, POLLIN, 0};
        poll(&wakeup, 1, -1);
        // A byte whose flag was already taken would wake every poll: drop it.
        if (!state.resized.load(std::memory_order_relaxed)) drainWakeups(state.wake.readEnd);
    }
}

bool takePauseRequest() noexcept {
    return state.pauseRequested.exchange(false);
}

int resizeWakeDescriptor() noexcept {
    return state.wake.readEnd;
}

}  // namespace zep
