// The terminal session on a real pseudo-terminal: which input flags raw mode clears, which signal
// keys stay with the terminal, what is dropped from the input on leaving, what the session writes
// on entering and leaving, and the restores a signal makes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/PseudoTerminal.hpp"
#include "terminal/PaintedScreen.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalOnPty.hpp"
#include "terminal/TerminalSession.hpp"

namespace zep {
namespace {

using painted::xtermErasing;

struct Flag {
    const char* name;
    tcflag_t bit;
};

// Every input flag of the system. Those the session clears change what a key reads as: a
// stripped eighth bit, a CR turned into LF or dropped, a doubled 0xFF, flow control that
// swallows Ctrl+S and Ctrl+Q, a break that raises SIGINT.
constexpr std::array kClearedInputFlags = {
    Flag{"BRKINT", BRKINT}, Flag{"PARMRK", PARMRK}, Flag{"ISTRIP", ISTRIP}, Flag{"INLCR", INLCR},
    Flag{"IGNCR", IGNCR},   Flag{"ICRNL", ICRNL},   Flag{"IXON", IXON},
};
constexpr tcflag_t kOtherInputFlags =
    IGNBRK | IGNPAR | INPCK | IUCLC | IXANY | IXOFF | IMAXBEL | IUTF8;

termios attributesOf(int fd) {
    termios attributes{};
    tcgetattr(fd, &attributes);
    return attributes;
}

// A session on a pseudo-terminal as a terminal window opens it (cooked), whose output is read
// away so that it never fills.
class SessionOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(terminal_.open());
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    void drainOutput() const {
        std::array<char, 4096> buffer{};
        while (read(master_, buffer.data(), buffer.size()) > 0) {
        }
    }

    // Types on the terminal and waits until the program's side holds the bytes.
    void type(std::string_view bytes) const {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        pollfd input{.fd = slave_, .events = POLLIN, .revents = 0};
        ASSERT_GT(poll(&input, 1, 2000), 0);
    }

    // What the program's side can still read, taken in a mode that reads whatever is queued.
    std::string queuedInput() const {
        termios raw = attributesOf(slave_);
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(slave_, TCSANOW, &raw);
        std::string got;
        std::array<char, 256> buffer{};
        ssize_t count = 0;
        while ((count = read(slave_, buffer.data(), buffer.size())) > 0)
            got.append(buffer.data(), static_cast<std::size_t>(count));
        return got;
    }

    fakes::PseudoTerminal terminal_{fakes::PseudoTerminal::Mode::AsOpened};
    const int master_ = terminal_.master();
    const int slave_ = terminal_.slave();
};

TEST_F(SessionOnPty, RawModeClearsEachInputFlagThatChangesKeysAndLeavesTheRest) {
    termios cooked = attributesOf(slave_);
    for (const Flag& flag : kClearedInputFlags)
        cooked.c_iflag |= flag.bit;
    cooked.c_iflag |= kOtherInputFlags;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &cooked), 0);
    cooked = attributesOf(slave_);
    {
        TerminalSession session(slave_, slave_, TerminalCapabilities{});
        const termios raw = attributesOf(slave_);
        for (const Flag& flag : kClearedInputFlags) {
            ASSERT_NE(cooked.c_iflag & flag.bit, 0U) << flag.name << " could not be set";
            EXPECT_EQ(raw.c_iflag & flag.bit, 0U) << flag.name << " is still set in raw mode";
        }
        EXPECT_EQ(raw.c_iflag & kOtherInputFlags, cooked.c_iflag & kOtherInputFlags);
        drainOutput();
    }
    EXPECT_EQ(attributesOf(slave_).c_iflag, cooked.c_iflag);
}

// The terminal keeps its suspend character, and only that: Ctrl+C and Ctrl+\ are keys, and no
// character of the extended set (literal next, discard, word erase) acts. Where the terminal has
// no suspend character, or the caller ignores the stop signal, no key is a signal key.
TEST_F(SessionOnPty, OnlyTheTerminalsOwnSuspendCharacterStaysASignalKey) {
    struct Case {
        const char* name;
        cc_t suspend;
        bool stopIgnored;
        bool signalKeys;
    };
    const cc_t vdisable = _POSIX_VDISABLE;
    const Case cases[] = {
        {"Ctrl+Z", 0x1a, false, true},
        {"a suspend character changed with stty", 0x19, false, true},
        {"no suspend character", vdisable, false, false},
        {"the stop signal ignored", 0x1a, true, false},
    };
    const termios opened = attributesOf(slave_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios cooked = opened;
        cooked.c_lflag |= ISIG | IEXTEN | ICANON | ECHO;
        cooked.c_lflag &= ~static_cast<tcflag_t>(NOFLSH);
        cooked.c_cc[VINTR] = 0x03;
        cooked.c_cc[VQUIT] = 0x1c;
        cooked.c_cc[VSUSP] = c.suspend;
        ASSERT_EQ(tcsetattr(slave_, TCSANOW, &cooked), 0);
        struct sigaction stop {};
        struct sigaction before {};
        stop.sa_handler = c.stopIgnored ? SIG_IGN : SIG_DFL;  // NOLINT(*-union-access)
        sigaction(SIGTSTP, &stop, &before);
        {
            TerminalSession session(slave_, slave_, TerminalCapabilities{});
            const termios raw = attributesOf(slave_);
            EXPECT_EQ((raw.c_lflag & ISIG) != 0, c.signalKeys);
            EXPECT_EQ(raw.c_lflag & (IEXTEN | ICANON | ECHO), 0U);
            if (c.signalKeys) {
                // A stop leaves what is queued either way, half a sequence included.
                EXPECT_NE(raw.c_lflag & NOFLSH, 0U);
                EXPECT_EQ(raw.c_cc[VINTR], vdisable);
                EXPECT_EQ(raw.c_cc[VQUIT], vdisable);
                EXPECT_EQ(raw.c_cc[VSUSP], c.suspend);
            }
            drainOutput();
        }
        sigaction(SIGTSTP, &before, nullptr);
        const termios after = attributesOf(slave_);
        EXPECT_EQ(after.c_lflag, cooked.c_lflag);
        EXPECT_EQ(after.c_cc[VINTR], 0x03);
        EXPECT_EQ(after.c_cc[VQUIT], 0x1c);
        EXPECT_EQ(after.c_cc[VSUSP], c.suspend);
    }
}

// A disabled signal character must not make another byte special: NUL, the value that disables
// one, reads as NUL, and Ctrl+C and Ctrl+\ as themselves.
TEST_F(SessionOnPty, CtrlCAndCtrlBackslashAndNulComeInAsBytes) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    drainOutput();
    type(std::string_view("a\003b\034c\000d", 7));
    std::string got;
    std::array<char, 16> buffer{};
    for (int reads = 0; reads < 100 && got.size() < 7; ++reads) {
        pollfd input{.fd = slave_, .events = POLLIN, .revents = 0};
        if (poll(&input, 1, 20) <= 0) continue;  // a raw read would wait for the next byte
        const ssize_t count = read(slave_, buffer.data(), buffer.size());
        if (count > 0) got.append(buffer.data(), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(got, std::string_view("a\003b\034c\000d", 7));
}

// The terminal's reply to the question asked at the start may still be on its way when the
// program leaves: what is queued then is dropped, or the shell would read the reply as typed
// text. Once the reply has come, what is typed ahead is the shell's.
TEST_F(SessionOnPty, LeavingWhileTheReplyIsAwaitedDropsTheQueuedInput) {
    struct Case {
        const char* name;
        std::optional<std::optional<int>> reply;  // as the keyboard passed it on, if it came
        const char* kept;
    };
    const Case cases[] = {
        {"no reply yet", std::nullopt, ""},
        {"the reply came", std::optional<int>(2), "ls\r"},
        {"the terminal said it has no style", std::optional<int>(), "ls\r"},
    };
    const termios opened = attributesOf(slave_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tcsetattr(slave_, TCSANOW, &opened), 0);
        TerminalCapabilities capabilities = capabilitiesFrom(std::nullopt, "xterm");
        ASSERT_TRUE(capabilities.cursor.canAsk);
        capabilities.enterAlternateScreen.clear();
        capabilities.leaveAlternateScreen.clear();
        TerminalSession session(slave_, slave_, capabilities);
        if (c.reply) session.takeCursorStyle(*c.reply);
        ASSERT_NO_FATAL_FAILURE(type(c.reply ? "ls\r" : "\x1bP1$r2"));
        session.restore();
        drainOutput();
        EXPECT_EQ(queuedInput(), c.kept);
    }
}

// --- what the session writes, and the restores of the signals ---

TEST_F(TerminalOnPty, SessionSetsRawModeAndPutsTheTerminalBack) {
    termios before{};
    tcgetattr(slave_, &before);
    {
        TerminalSession session(slave_, slave_, xtermErasing(false));
        EXPECT_TRUE(session.inputIsTerminal());
        EXPECT_TRUE(session.outputIsTerminal());
        // The modes, then the question about the cursor style and device attributes after it.
        EXPECT_EQ(output(), "\x1b[?25l\x1b[?7l\x1bP$q q\x1b\\\x1b[c");

        termios raw{};
        tcgetattr(slave_, &raw);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0U);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0U);
        EXPECT_EQ(raw.c_oflag & ONLCR, 0U);  // the painter's CR LF reaches the terminal as is
        EXPECT_EQ(raw.c_cc[VMIN], 1);        // a shell left with the terminal waits for a key
        EXPECT_EQ(raw.c_cc[VTIME], 0);

        session.setExitCursor(24, 1, false);
        session.restore();
        // No sequence was cut and the shape never set: neither CAN nor a shape.
        EXPECT_EQ(output(), "\x1b[0m\x1b[24;1H\x1b[?7h\x1b[?25h");
        session.restore();
    }
    EXPECT_EQ(output(), "");  // neither the second restore nor the destructor sends more
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

// The shape goes back as the terminal said it was, or to the terminal's own default, and only
// where the program set one.
TEST_F(TerminalOnPty, TheCursorStyleTheTerminalReportedIsPutBack) {
    struct Case {
        const char* term;
        std::optional<int> reported;
        bool shapeSet;
        const char* restored;
    };
    const Case cases[] = {
        {"xterm-256color", 2, true, "\x1b[2 q"},
        {"xterm-256color", 6, true, "\x1b[6 q"},
        {"xterm-256color", std::nullopt, true, "\x1b[0 q"},
        {"tmux-256color", std::nullopt, true, "\x1b[0 q"},  // not its "Se", a steady block
        {"linux", std::nullopt, true, "\x1b[?0c"},
        {"xterm-256color", 6, false, ""},
        {"tmux-256color", std::nullopt, false, ""},
        {"screen", std::nullopt, true, ""},  // no shapes at all
    };
    for (const Case& c : cases) {
        TerminalCapabilities capabilities = capabilitiesFrom(lookUpTerminfo(c.term), c.term);
        capabilities.enterAlternateScreen.clear();
        capabilities.leaveAlternateScreen.clear();
        TerminalSession session(slave_, slave_, capabilities);
        session.takeCursorStyle(c.reported);
        if (c.shapeSet) session.noteCursorShapeSet();
        (void)output();
        session.restore();
        EXPECT_EQ(output(), std::string("\x1b[0m") + c.restored + "\x1b[?7h\x1b[?25h")
            << c.term << (c.shapeSet ? " shape set" : "");
    }
    // A terminal without cursor shapes is not asked.
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    EXPECT_EQ(output(), "\x1b[?25l\x1b[?7l");
}

TEST_F(TerminalOnPty, FromThePendingWrapColumnTheCursorIsLeftOnTheRowBelow) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    (void)output();
    session.setExitCursor(12, 90, true);
    session.restore();
    // Column 1 first, so that the line feed needs no carriage return in any mode.
    EXPECT_EQ(output(), "\x1b[0m\x1b[12H\r\n\x1b[?7h\x1b[?25h");
}

// Where the terminal has one, the game draws on the alternate screen and leaves it at the end;
// on a pipe there is no screen to switch.
TEST_F(TerminalOnPty, TheGameDrawsOnTheAlternateScreenAndLeavesIt) {
    TerminalCapabilities capabilities;
    capabilities.enterAlternateScreen = "\x1b[?1049h";
    capabilities.leaveAlternateScreen = "\x1b[?1049l";
    {
        TerminalSession session(slave_, slave_, capabilities);
        EXPECT_TRUE(session.usesAlternateScreen());
        EXPECT_EQ(output(), "\x1b[?1049h\x1b[?25l\x1b[?7l");
        session.setExitCursor(12, 40, false);
        session.restore();
        EXPECT_EQ(output(), "\x1b[0m\x1b[?1049l\x1b[?7h\x1b[?25h");
    }
    std::array<int, 2> pipeFds{};
    ASSERT_EQ(pipe(pipeFds.data()), 0);
    {
        TerminalSession session(pipeFds[0], pipeFds[1], capabilities);
        EXPECT_FALSE(session.usesAlternateScreen());
    }
    std::array<char, 256> buffer{};
    const ssize_t n = read(pipeFds[0], buffer.data(), buffer.size());
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              "\x1b[?25l\x1b[?7l\x1b[0m\x1b[?7h\x1b[?25h");
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A program holding the session on the pseudo-terminal, in a child process that a SIGTERM
// ends; what the terminal received by then, read once the child has died of it.
class SignalOnPty : public TerminalOnPty {
protected:
    enum class Moment { BetweenWrites, QueueFull, DuringAWrite };

    std::string endBySignal(Moment moment) {
        const pid_t child = fork();
        if (child == 0) {
            ::alarm(
                10);  // a child that hangs dies of it: the test fails instead of waiting for ever
            TerminalSession session(slave_, slave_, TerminalCapabilities{});
            session.write("\x1b[1;1Hframe");
            if (moment == Moment::QueueFull) {
                // Output the terminal does not read, until not one byte more fits, and so for a
                // tenth of a second: the kernel moves queued bytes along a while, making room.
                const std::string path = "/proc/self/fd/" + std::to_string(slave_);
                const int quiet = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
                const std::string block(1024, 'x');
                pollfd room{quiet, POLLOUT, 0};
                do {
                    while (::write(quiet, block.data(), block.size()) > 0) {
                    }
                    while (::write(quiet, "x", 1) > 0) {
                    }
                } while (poll(&room, 1, 100) > 0);
            }
            if (moment == Moment::DuringAWrite) {
                session.write(std::string(std::size_t{1} << 20, 'y'));
                _exit(1);  // the whole megabyte went out: the signal never came during it
            }
            raise(SIGTERM);
            _exit(0);
        }
        std::string got;
        if (moment == Moment::DuringAWrite) {
            // The write has begun once its first bytes arrive; the rest cannot fit, since only
            // one buffer's worth is read at a time.
            std::array<char, 4096> buffer{};
            while (got.find('y') == std::string::npos) {
                pollfd in{master_, POLLIN, 0};
                if (poll(&in, 1, 1000) <= 0) break;
                const ssize_t n = read(master_, buffer.data(), buffer.size());
                if (n > 0) got.append(buffer.data(), static_cast<std::size_t>(n));
            }
            kill(child, SIGTERM);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        return got + output();
    }
};

TEST_F(SignalOnPty, BetweenWritesTheRestoreSendsNoCancel) {
    const std::string sent = endBySignal(Moment::BetweenWrites);
    EXPECT_TRUE(sent.ends_with("frame\x1b[0m\x1b[?7h\x1b[?25h")) << sent;
    EXPECT_EQ(sent.find('\x18'), std::string::npos);
}

// A terminal that has stopped reading: what it has not taken is discarded, so that the restore
// fits, and since that may cut a sequence, CAN goes first.
TEST_F(SignalOnPty, AFullOutputQueueIsDiscardedToMakeRoomForTheRestore) {
    const std::string sent = endBySignal(Moment::QueueFull);
    // The terminal may have lost what it had taken but not shown yet, the frame too.
    EXPECT_TRUE(sent.ends_with("\x18\x1b[0m\x1b[?7h\x1b[?25h")) << sent.size();
    EXPECT_LT(sent.size(), std::size_t{64} * 1024);
}

TEST_F(SignalOnPty, ASignalDuringAWriteCancelsTheSequenceItCut) {
    const std::string sent = endBySignal(Moment::DuringAWrite);
    ASSERT_NE(sent.find('y'), std::string::npos);
    EXPECT_TRUE(sent.ends_with("\x18\x1b[0m\x1b[?7h\x1b[?25h")) << sent.size();
}

// Output sent to a file: the restore a signal writes follows what was written, and does not
// overwrite the file's first bytes.
TEST_F(TerminalOnPty, ARestoreFromASignalIsAppendedToAFileOutput) {
    char path[] = "/tmp/zep-session-output-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    unlink(path);
    const pid_t child = fork();
    if (child == 0) {
        ::alarm(10);  // a child that hangs dies of it: the test fails instead of waiting for ever
        TerminalSession session(slave_, file, TerminalCapabilities{});
        session.write("frame");
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    std::array<char, 256> buffer{};
    const ssize_t n = pread(file, buffer.data(), buffer.size(), 0);
    close(file);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              "\x1b[?25l\x1b[?7lframe\x1b[0m\x1b[?7h\x1b[?25h");
}

TEST_F(TerminalOnPty, SessionOnPipesAssumesEightyByTwentyFive) {
    std::array<int, 2> pipeFds{};
    ASSERT_EQ(pipe(pipeFds.data()), 0);
    {
        TerminalSession session(pipeFds[0], pipeFds[1], xtermErasing(false));
        EXPECT_FALSE(session.inputIsTerminal());
        EXPECT_FALSE(session.outputIsTerminal());
        EXPECT_EQ(session.size().columns, 80);
        EXPECT_EQ(session.size().rows, 25);
    }
    std::array<char, 256> buffer{};
    const ssize_t n = read(pipeFds[0], buffer.data(), buffer.size());
    const std::string sent(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    // The same sequences, but no question: its answer would come to nobody.
    EXPECT_TRUE(sent.starts_with("\x1b[?25l\x1b[?7l\x1b[0m")) << sent;
    close(pipeFds[0]);
    close(pipeFds[1]);
}

}  // namespace
}  // namespace zep
