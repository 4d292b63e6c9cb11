#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/Keys.hpp"
#include "fakes/BoundedWait.hpp"
#include "fakes/FakeTimeline.hpp"
#include "fakes/PseudoTerminal.hpp"
#include "terminal/TerminalKeyboard.hpp"

namespace zep {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<Text>;

Text ext(ScanCode scanCode) {
    return extendedKey(scanCode);
}
Text chr(char c) {
    return Text(1, c);
}

void writeAll(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool readableWithin(int fd, std::chrono::milliseconds timeout) {
    pollfd input{.fd = fd, .events = POLLIN, .revents = 0};
    return ::poll(&input, 1, static_cast<int>(timeout.count())) > 0;
}

// The raw pseudo-terminal, with typing that waits until the terminal holds the bytes: the
// pseudo-terminal passes them on asynchronously.
class TypingTerminal : public fakes::PseudoTerminal {
public:
    void type(std::string_view bytes) const {
        writeAll(master(), bytes);
        ASSERT_TRUE(readableWithin(slave(), 2s));
    }
};

// Polls until `count` keys came out (a pseudo-terminal may hand typed bytes over in parts),
// then once more to see that nothing else is left.
Keys pollKeys(TerminalKeyboard& keyboard, int inputFd, std::size_t count) {
    Keys keys;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
        Text key = keyboard.pollKey();
        if (key.empty()) {
            readableWithin(inputFd, 10ms);
        } else {
            keys.push_back(std::move(key));
        }
    }
    Text extra = keyboard.pollKey();
    if (!extra.empty()) keys.push_back(std::move(extra));
    return keys;
}

class TerminalKeyboardOnTerminal : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(terminal.open()); }

    // Time the test moves by hand, so the Escape timeout is checked on both sides of it.
    fakes::FakeTimeline timeline;
    TypingTerminal terminal;
    TerminalKeyboard keyboard{terminal.slave(), InputEncoding::Utf8, timeline};

    void wait(Instant length) { timeline.advanceTo(timeline.now() + length); }
};

TEST_F(TerminalKeyboardOnTerminal, IsSeenAsATerminal) {
    EXPECT_TRUE(keyboard.inputIsTerminal());
}

TEST_F(TerminalKeyboardOnTerminal, FindsNoKeyWhenNothingWasTyped) {
    EXPECT_EQ(keyboard.pollKey(), "");
    EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(TerminalKeyboardOnTerminal, GivesTypedAheadKeysOnceEachInOrder) {
    terminal.type("a\x1b[Bb\r\x7f\x1bOA\xc3\xa9\n");
    const Keys expected = {chr('a'), ext(ScanCode::Down), chr('b'),    chr('\r'),
                           chr(8),   ext(ScanCode::Up),   chr('\x82'), chr('\n')};
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), expected.size()), expected);
}

TEST_F(TerminalKeyboardOnTerminal, TellsALoneEscapeOnlyAfterTheInputWasQuiet) {
    terminal.type("\x1b");
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(49ms);
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(1ms);
    EXPECT_EQ(keyboard.pollKey(), chr(27));
    EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(TerminalKeyboardOnTerminal, JoinsASequenceThatArrivesInTwoReads) {
    terminal.type("\x1b");
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(40ms);
    terminal.type("[A");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{ext(ScanCode::Up)});
}

// The quiet time counts from when the Escape was read, not from an older read.
TEST_F(TerminalKeyboardOnTerminal, TimesAnEscapeFromItsOwnArrival) {
    terminal.type("x");
    EXPECT_EQ(keyboard.pollKey(), chr('x'));
    wait(1s);
    terminal.type("y\x1b");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('y')});
    wait(49ms);
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(1ms);
    EXPECT_EQ(keyboard.pollKey(), chr(27));
}

TEST_F(TerminalKeyboardOnTerminal, DiscardDropsWhatWasTypedAndWhatWasDecoded) {
    terminal.type("ab");
    EXPECT_EQ(keyboard.pollKey(), chr('a'));
    terminal.type("cd\x1b[");
    keyboard.discardWaitingKeys();
    EXPECT_EQ(keyboard.pollKey(), "");
    terminal.type("x");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('x')});
}

// What the terminal session read at a stop (the keys typed with the suspend character) comes
// first, once, and what was typed after it follows.
TEST_F(TerminalKeyboardOnTerminal, BytesKeptAtAStopComeBeforeWhatWasTypedSince) {
    std::string kept = "ab";
    keyboard.setKeptInputSource([&kept] { return std::exchange(kept, std::string()); });
    terminal.type("c");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 3), (Keys{chr('a'), chr('b'), chr('c')}));
}

// A pause asked for before a wait: its notice shows until a key comes; the keys typed before
// the pause stay for the game, and the key that ends it is the pause's own.
TEST_F(TerminalKeyboardOnTerminal, APauseKeepsTheKeysTypedBeforeItAndTakesTheKeyThatEndsIt) {
    std::atomic<bool> requested{true};
    std::atomic<int> shown{0};
    std::atomic<int> ended{0};
    keyboard.setPauseHooks({.requested = [&requested] { return requested.exchange(false); },
                            .show = [&shown] { ++shown; },
                            .end = [&ended] { ++ended; }});
    terminal.type("ab");
    auto waited = std::async(std::launch::async, [this] { return keyboard.waitKey(); });
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (shown.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(shown.load(), 0) << "no pause shown";
    EXPECT_EQ(ended.load(), 0) << "the pause ended without a key";
    writeAll(terminal.master(), "\x1b[A");
    ASSERT_EQ(waited.wait_for(2s), std::future_status::ready) << "the key did not end the pause";
    EXPECT_EQ(waited.get(), chr('a'));
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(keyboard.pollKey(), chr('b'));
    EXPECT_EQ(keyboard.pollKey(), "");
}

// The terminal's answer about its cursor style is never a key, even cut between two reads, and
// only the first answer counts.
TEST_F(TerminalKeyboardOnTerminal, TakesTheCursorStyleReplyOutOfTheKeys) {
    std::vector<std::optional<int>> styles;
    keyboard.setCursorStyleHook([&styles](std::optional<int> style) { styles.push_back(style); });
    terminal.type("a\x1bP1$r");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('a')});
    wait(40ms);
    terminal.type("2 q\x1b\\b");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('b')});
    EXPECT_EQ(styles, (std::vector<std::optional<int>>{2}));
    terminal.type("\x1bP0$r\x1b\\c");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('c')});
    EXPECT_EQ(styles, (std::vector<std::optional<int>>{2}));
    // Escape and P that nothing follows are Alt+P once the input is quiet.
    terminal.type("\x1bP");
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(50ms);
    EXPECT_EQ(keyboard.pollKey(), ext(scanCodeAfter(ScanCode::AltQ, 9)));
}

// A reply that was asked for is no keys however long its pieces are apart within the reply
// time, in its 7-bit form and in the C1 form of the locale's encoding.
TEST(TerminalKeyboardAwaitingAReply, TakesTheReplyOutOfTheKeysInPiecesAndInC1Form) {
    struct Form {
        InputEncoding encoding;
        std::string_view head;
        std::string_view tail;
    };
    const std::vector<Form> forms = {
        {InputEncoding::Utf8, "\x1bP1$", "r2 q\x1b\\"},
        {InputEncoding::Utf8, "\xc2",
         "\x90"
         "1$r2 q\xc2\x9c"},
        {InputEncoding::Latin1,
         "\x90"
         "1$r",
         "2 q\x9c"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(testing::PrintToString(form.head));
        fakes::FakeTimeline timeline;
        TypingTerminal terminal;
        ASSERT_TRUE(terminal.open());
        TerminalKeyboard keyboard{terminal.slave(), form.encoding, timeline};
        std::vector<std::optional<int>> styles;
        keyboard.setCursorStyleHook(
            [&styles](std::optional<int> style) { styles.push_back(style); });
        keyboard.awaitCursorStyleReply();
        terminal.type("a");
        terminal.type(form.head);
        EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('a')});
        timeline.advanceTo(KeyDecoder::kReplyTime - 1ms);
        EXPECT_EQ(keyboard.pollKey(), "");
        terminal.type(form.tail);
        terminal.type("b");
        EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('b')});
        EXPECT_EQ(styles, (std::vector<std::optional<int>>{2}));
    }
}

// Past the reply time, what was held comes out as the keys it was, in order.
TEST_F(TerminalKeyboardOnTerminal, GivesWhatWasHeldForAReplyThatDidNotComeAsKeys) {
    keyboard.awaitCursorStyleReply();
    terminal.type("\x1bP1");
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(KeyDecoder::kReplyTime - 1ms);
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(1ms);
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 2),
              (Keys{ext(scanCodeAfter(ScanCode::AltQ, 9)), chr('1')}));
    // The reply is not awaited any more: a lone Escape is told after the usual quiet time.
    terminal.type("\x1b");
    EXPECT_EQ(keyboard.pollKey(), "");
    wait(KeyDecoder::kEscapeQuietTime);
    EXPECT_EQ(keyboard.pollKey(), chr(27));
}

// Asked and never answered (a terminal that knows neither question), Escape typed a while
// before the next key is the Escape key and then that key, as at any other time.
TEST_F(TerminalKeyboardOnTerminal, AnEscapeBeforeAPauseIsTheEscapeKeyWhenNothingAnswers) {
    keyboard.awaitCursorStyleReply();
    terminal.type("abc\x1b");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 3), (Keys{chr('a'), chr('b'), chr('c')}));
    wait(300ms);
    terminal.type("zz");
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 3), (Keys{chr(27), chr('z'), chr('z')}));
}

// The answers come in pieces over most of a second and give no key; the answer to device
// attributes alone says that the terminal has no cursor style to tell.
TEST(TerminalKeyboardAwaitingAReply, TakesBothAnswersInPiecesAndTheAttributesAloneAsNoStyle) {
    struct Answer {
        const char* name;
        std::vector<std::string_view> pieces;
        std::optional<int> style;
    };
    const std::vector<Answer> answers = {
        {"both", {"\x1b", "P1$r2", " q\x1b", "\\\x1b[", "?62;", "22c"}, 2},
        {"the attributes alone", {"\x1b", "[?1", ";2c"}, std::nullopt},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        fakes::FakeTimeline timeline;
        TypingTerminal terminal;
        ASSERT_TRUE(terminal.open());
        TerminalKeyboard keyboard{terminal.slave(), InputEncoding::Utf8, timeline};
        std::vector<std::optional<int>> styles;
        keyboard.setCursorStyleHook(
            [&styles](std::optional<int> style) { styles.push_back(style); });
        keyboard.awaitCursorStyleReply();
        for (const std::string_view piece : answer.pieces) {
            terminal.type(piece);
            EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 0), Keys{});
            timeline.advanceTo(timeline.now() + 160ms);
        }
        terminal.type("a");
        EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 1), Keys{chr('a')});
        EXPECT_EQ(styles, (std::vector<std::optional<int>>{answer.style}));
    }
}

TEST_F(TerminalKeyboardOnTerminal, WaitKeyReturnsTheNextKey) {
    terminal.type("\x1b[1;5C");
    EXPECT_EQ(keyboard.waitKey(), ext(ScanCode::CtrlRight));
}

TEST_F(TerminalKeyboardOnTerminal, WaitKeyEndsWhenTheTerminalHangsUp) {
    terminal.closeMaster();
    EXPECT_THROW(keyboard.waitKey(), InputEnded);
}

// The deadline is on the keyboard's timeline, here far from the steady clock's origin: a
// keyboard that read a clock of its own would end the wait at once or not for days.
TEST_F(TerminalKeyboardOnTerminal, WaitsForADeadlineOnItsTimeline) {
    timeline.advanceTo(std::chrono::hours(24 * 1000));
    const Instant deadline = timeline.now() + 20ms;
    EXPECT_EQ(keyboard.waitKeyUntil(deadline), "");
    EXPECT_EQ(timeline.now(), deadline);
    terminal.type("k");
    EXPECT_EQ(keyboard.waitKeyUntil(deadline + 10s), chr('k'));
    EXPECT_EQ(timeline.now(), deadline) << "a key waiting ends the wait at once";
}

// Right after a stop the terminal may for a moment still be in the shell's modes, where a read
// waits for a whole line: a poll never waits, and the line's keys come once it is whole.
TEST(TerminalKeyboardInTheShellsModes, APollFindsNoKeyAtOnceUntilTheLineIsWhole) {
    fakes::PseudoTerminal terminal(fakes::PseudoTerminal::Mode::AsOpened);
    ASSERT_TRUE(terminal.open());
    TerminalKeyboard keyboard(terminal.slave());
    writeAll(terminal.master(), "ab");
    auto polled = std::async(std::launch::async, [&keyboard] { return keyboard.pollKey(); });
    const bool answered = fakes::readyWithin(polled, 2s);
    if (!answered) writeAll(terminal.master(), "\n");  // lets the blocked read go
    ASSERT_TRUE(answered) << "the poll waited for a line";
    EXPECT_EQ(polled.get(), "");
    writeAll(terminal.master(), "\n");
    ASSERT_TRUE(readableWithin(terminal.slave(), 2s));
    EXPECT_EQ(pollKeys(keyboard, terminal.slave(), 3), (Keys{chr('a'), chr('b'), chr('\n')}));
}

// Pipes and files: what redirected input looks like.
class TerminalKeyboardOnPipe : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(ends.data()), 0); }
    void TearDown() override {
        closeWriter();
        ::close(ends[0]);
    }
    void closeWriter() {
        if (ends[1] >= 0) ::close(ends[1]);
        ends[1] = -1;
    }

    std::array<int, 2> ends{-1, -1};
};

TEST_F(TerminalKeyboardOnPipe, GivesTheRemainingKeysThenRaisesInputEnded) {
    TerminalKeyboard keyboard(ends[0]);
    EXPECT_FALSE(keyboard.inputIsTerminal());
    writeAll(ends[1], "ab\n\x1b[A\x1b");
    closeWriter();
    for (const Text& expected : {chr('a'), chr('b'), chr('\r'), ext(ScanCode::Up), chr(27)}) {
        EXPECT_EQ(keyboard.pollKey(), expected);
    }
    EXPECT_THROW(keyboard.pollKey(), InputEnded);
    EXPECT_THROW(keyboard.waitKey(), InputEnded);
}

TEST_F(TerminalKeyboardOnPipe, ReadsTypedTextInTheEncodingItIsGiven) {
    TerminalKeyboard keyboard(ends[0], InputEncoding::Latin1);
    writeAll(ends[1], "\xe9");
    EXPECT_EQ(keyboard.pollKey(), chr('\x82'));
}

TEST_F(TerminalKeyboardOnPipe, FindsNoKeyWhileThePipeIsOpenAndEmpty) {
    TerminalKeyboard keyboard(ends[0]);
    EXPECT_EQ(keyboard.pollKey(), "");
    writeAll(ends[1], "q");
    EXPECT_EQ(keyboard.pollKey(), chr('q'));
    EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(TerminalKeyboardOnPipe, LeavesThePipesFlagsAsTheyWere) {
    const int flags = ::fcntl(ends[0], F_GETFL);
    {
        TerminalKeyboard keyboard(ends[0]);
        EXPECT_EQ(keyboard.pollKey(), "");
        EXPECT_EQ(::fcntl(ends[0], F_GETFL), flags);
    }
    EXPECT_EQ(::fcntl(ends[0], F_GETFL), flags);
}

TEST_F(TerminalKeyboardOnPipe, DiscardDropsWhatWasWritten) {
    TerminalKeyboard keyboard(ends[0]);
    writeAll(ends[1], "abc");
    EXPECT_EQ(keyboard.pollKey(), chr('a'));
    keyboard.discardWaitingKeys();
    EXPECT_EQ(keyboard.pollKey(), "");
    writeAll(ends[1], "d");
    EXPECT_EQ(keyboard.pollKey(), chr('d'));
}

TEST_F(TerminalKeyboardOnPipe, WaitKeyRunsTheHookWhileNoKeyComes) {
    TerminalKeyboard keyboard(ends[0]);
    int calls = 0;
    keyboard.setWaitHook([&] {
        if (++calls == 2) writeAll(ends[1], "k");
    });
    EXPECT_EQ(keyboard.waitKey(), chr('k'));
    EXPECT_EQ(calls, 2);
}

TEST_F(TerminalKeyboardOnPipe, WaitKeyGivesALoneEscapeOnceTheInputIsQuiet) {
    TerminalKeyboard keyboard(ends[0]);
    writeAll(ends[1], "\x1b");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(keyboard.waitKey(), chr(27));
    EXPECT_GE(std::chrono::steady_clock::now() - start, KeyDecoder::kEscapeQuietTime);
}

TEST(TerminalKeyboardOnFile, ReadsAFileToItsEnd) {
    char path[] = "/tmp/zep-keys-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::unlink(path);
    writeAll(fd, "y\r\n");
    ::lseek(fd, 0, SEEK_SET);
    TerminalKeyboard keyboard(fd);
    EXPECT_EQ(keyboard.pollKey(), chr('y'));
    EXPECT_EQ(keyboard.pollKey(), chr('\r'));
    EXPECT_THROW(keyboard.pollKey(), InputEnded);
    ::close(fd);
}

}  // namespace
}  // namespace zep
