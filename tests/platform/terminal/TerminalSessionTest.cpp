// The terminal session's modes on a real pseudo-terminal: which input flags raw mode clears,
// which signal keys stay with the terminal, and what is dropped from the input on leaving.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/PseudoTerminal.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalSession.hpp"

namespace zep {
namespace {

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
        const ssize_t count = read(slave_, buffer.data(), buffer.size());
        if (count > 0) got.append(buffer.data(), static_cast<std::size_t>(count));
        pollfd input{.fd = slave_, .events = POLLIN, .revents = 0};
        if (got.size() < 7) poll(&input, 1, 20);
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

}  // namespace
}  // namespace zep
