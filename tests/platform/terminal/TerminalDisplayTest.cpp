#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "core/Text.hpp"
#include "fakes/BoundedWait.hpp"
#include "fakes/MiniTerminal.hpp"
#include "screen/Screen.hpp"
#include "terminal/FieldLayout.hpp"
#include "terminal/GlyphSet.hpp"
#include "terminal/PaintedScreen.hpp"
#include "terminal/TerminalCapabilities.hpp"
#include "terminal/TerminalDisplay.hpp"
#include "terminal/TerminalKeyboard.hpp"
#include "terminal/TerminalOnPty.hpp"
#include "terminal/TerminalSession.hpp"

namespace zep {
namespace {

using fakes::MiniTerminal;
using painted::drawScene;
using painted::showsField;
using painted::showsScreen;
using painted::xtermErasing;

TEST_F(TerminalOnPty, DisplayWritesTheScreenAndBeeps) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    MiniTerminal terminal;
    terminal.feed(output());
    drawScene(screen);
    terminal.feed(output());
    EXPECT_TRUE(showsScreen(terminal, screen));

    screen.beep();
    EXPECT_EQ(output(), "\a");
}

TEST_F(TerminalOnPty, WithAsciiGlyphsNoByteAboveSevenBitsIsSent) {
    TerminalSession session(slave_, slave_, xtermErasing(true));
    TerminalDisplay display(session, GlyphSet::Ascii);
    Screen screen(&display);
    drawScene(screen);
    screen.setKeyLabels(true);
    screen.placeCursor(7, 7);
    screen.setCursorShape(CursorShape::Underline);
    session.restore();
    const std::string sent = output();
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](char c) { return static_cast<unsigned char>(c) > 0x7f; }),
              0);
}

TEST_F(TerminalOnPty, AResizeRedrawsEverything) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    drawScene(screen);
    MiniTerminal terminal(30, 100);
    terminal.feed(output());

    resizeTo(100, 30);
    terminal.scramble();
    screen.moveCursor(5, 5);
    screen.write("!");
    terminal.feed(output());
    const FieldLayout layout = layoutOfWindow(100, 30);
    EXPECT_TRUE(showsField(terminal, screen, layout));
    // Around the field only the frame: nothing of what the window showed before is left.
    EXPECT_EQ(terminal.text(1, 1, 100), std::string(100, ' '));
    EXPECT_EQ(terminal.text(15, 1, 10), std::string(9, ' ') + "│");
    EXPECT_EQ(terminal.text(30, 1, 100), std::string(100, ' '));
}

// Without an alternate screen the field stays on the shell's screen: the shell's prompt comes
// on the window's bottom row, on a line of its own below the field and its frame, wherever the
// game's cursor stood. (The line feed goes out in cooked mode, as CR LF.)
TEST_F(TerminalOnPty, WithoutAnAlternateScreenTheEndLeavesTheCursorOnTheBottomRowBelowTheField) {
    struct Case {
        int columns;
        int rows;
        const char* exitCursor;
    };
    const Case cases[] = {
        {80, 25, "\x1b[25H\r\n"},   // the field's last row: a line feed scrolls it up
        {80, 24, "\x1b[24H\r\n"},   // the key labels' row left out, the same
        {100, 27, "\x1b[27H\r\n"},  // the frame's bottom rule on the last row
        {80, 26, "\x1b[26;1H"},     // one blank row below the field
        {100, 30, "\x1b[30;1H"},    // below the frame
    };
    for (const Case& c : cases) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(c.columns);
        size.ws_row = static_cast<unsigned short>(c.rows);
        ioctl(master_, TIOCSWINSZ, &size);
        TerminalSession session(slave_, slave_, TerminalCapabilities{});
        ASSERT_FALSE(session.usesAlternateScreen());
        TerminalDisplay display(session, GlyphSet::Unicode);
        Screen screen(&display);
        drawScene(screen);
        screen.moveCursor(3, 7);
        screen.write("x");
        (void)output();
        session.restore();
        EXPECT_EQ(output(), std::string("\x1b[0m") + c.exitCursor + "\x1b[?7h\x1b[?25h")
            << c.columns << "x" << c.rows;
    }
}

TEST_F(TerminalOnPty, ATooSmallTerminalGetsAMessageAndDropsTheKeysTypedMeanwhile) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    drawScene(screen);
    (void)output();

    resizeTo(70, 20);
    auto presented = std::async(std::launch::async, [&screen] { screen.write("!"); });
    std::string sent;
    for (int i = 0; i < 50 && sent.find("enlarge it.") == std::string::npos; ++i) {
        sent += output();
    }
    MiniTerminal small(20, 70);
    small.feed(sent);
    EXPECT_EQ(small.text(10, 1, 70),
              " zep needs a terminal of at least 80 columns and 24 rows (this one is ");
    EXPECT_EQ(small.text(11, 1, 70),
              std::string(21, ' ') + "70 x 20). Please enlarge it." + std::string(21, ' '));
    EXPECT_FALSE(fakes::readyWithin(presented, std::chrono::milliseconds(50)));
    EXPECT_EQ(write(master_, "typed blind", 11), 11);

    resizeTo(80, 24);
    fakes::returnsWithin(presented, std::chrono::seconds(5), "a write once the terminal is large");
    MiniTerminal terminal(24, 80);
    terminal.feed("\x1b[?7l");
    terminal.feed(output());
    EXPECT_TRUE(showsScreen(terminal, screen, 24));
    pollfd typed{.fd = slave_, .events = POLLIN, .revents = 0};
    EXPECT_EQ(poll(&typed, 1, 0), 0) << "the keys typed blind are kept";
}

TEST_F(TerminalOnPty, WaitingForAKeyRedrawsAfterAResize) {
    TerminalSession session(slave_, slave_, TerminalCapabilities{});
    TerminalDisplay display(session, GlyphSet::Unicode);
    Screen screen(&display);
    TerminalKeyboard keyboard(slave_);
    keyboard.setWaitHook([&display] { display.refreshIfResized(); });
    keyboard.setWakeSource(TerminalSession::wakeDescriptor());
    drawScene(screen);
    (void)output();

    auto key = std::async(std::launch::async, [&keyboard] { return keyboard.waitKey(); });
    resizeTo(80, 25);  // the same size: only the redraw shows that the wait saw it
    MiniTerminal terminal;
    terminal.feed("\x1b[?7l");
    std::string sent;
    for (int i = 0; i < 50 && sent.size() < 2000; ++i)
        sent += output();
    terminal.feed(sent);
    EXPECT_TRUE(showsScreen(terminal, screen));
    EXPECT_EQ(write(master_, "k", 1), 1);
    fakes::returnsWithin(key, std::chrono::seconds(5), "the wait for a typed key");
    EXPECT_EQ(key.get(), "k");
}

// Ctrl+L, wired as the game wires it: whatever another program wrote over the window goes, in
// a window the field fills and in a larger one around it, while the keys around it stay keys.
TEST_F(TerminalOnPty, TheRedrawKeyRepaintsWhatAnotherProgramWroteOver) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        resizeTo(columns, rows);
        TerminalSession session(slave_, slave_, TerminalCapabilities{});
        TerminalDisplay display(session, GlyphSet::Unicode);
        Screen screen(&display);
        TerminalKeyboard keyboard(slave_);
        keyboard.setRedrawHook([&display] { display.redraw(); });
        drawScene(screen);
        MiniTerminal terminal(rows, columns);
        terminal.feed(output());

        terminal.scramble();
        terminal.feed("\x1b[1;1HBroadcast message from root");
        ASSERT_EQ(write(master_, "a\fb", 3), 3);
        Text keys;
        for (int i = 0; i < 100 && keys.size() < 2; ++i) {
            keys += keyboard.pollKey();
            if (keys.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(keys, "ab");
        terminal.feed(output());
        const FieldLayout layout = layoutOfWindow(columns, rows);
        EXPECT_TRUE(showsField(terminal, screen, layout));
        if (!layout.fillsWindow) {
            EXPECT_EQ(terminal.text(1, 1, columns),
                      std::string(static_cast<std::size_t>(columns), ' '));
        }
    }
}

}  // namespace
}  // namespace zep
