// Keys as real terminals send them, and a terminal's reply that is no key, typed at the name prompt
// of the built game in tmux.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;

constexpr int kPromptRow = 17;
constexpr int kLineColumn = 16;  // right after "Vloz sve jmeno "

// The typed line as the screen shows it, trailing blanks left out.
std::string typedLine(const CapturedScreen& screen) {
    std::string line;
    for (int column = kLineColumn; column <= 80; ++column)
        line += screen.at(kPromptRow, column).glyph;
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Each test plays one game in a fresh directory whose record any score beats, and stands at the
// name prompt with an empty line.
class KeysE2E : public TmuxTest {
protected:
    void SetUp() override {
        TmuxTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(record(), std::ios::binary) << "Eva\r\n 1 \r\n";
        run(gamePath(), environment());
        ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", seconds(10))) << tmux_->capture().text();
        playUntilTheNamePrompt();
    }

    // What the game is started with beside the fixture's own environment.
    [[nodiscard]] virtual std::vector<std::pair<std::string, std::string>> environment() const {
        return {};
    }

    // Walks the player toward the chaser, which ends play when they meet (or a hazard on the way
    // does), then clears whatever the walking keys left in the line. A layout that ends play at
    // once may go to the prompt before the playfield is ever seen: then there is nothing to walk.
    void playUntilTheNamePrompt() {
        tmux_->sendKeys({"x"});
        std::optional<CapturedScreen> field;
        ASSERT_TRUE(tmux_->waitFor(
            [&](const CapturedScreen& screen) {
                if (screen.contains("Vloz sve jmeno")) return true;
                if (screen.contains("ZEP verze") || !screen.find("☺")) return false;
                field = screen;
                return true;
            },
            seconds(10)))
            << tmux_->capture().text();
        if (field) walkTowardTheChaser(*tmux_, *field);
        ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno", seconds(60))) << tmux_->capture().text();
        clearLine();
        (void)tmux_->takeBell();
    }

    // Backspace deletes one character of a line that is not empty, wherever the cursor is.
    void clearLine() {
        tmux_->sendBytes(std::string(120, '\x7f'));
        ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& s) { return typedLine(s).empty(); }))
            << tmux_->capture().text();
    }

    // Waits until the line reads `expected`; false (with the screen told) when it never does.
    bool lineBecomes(const std::string& expected) const {
        const bool shown =
            tmux_->waitFor([&](const CapturedScreen& s) { return typedLine(s) == expected; });
        if (!shown)
            ADD_FAILURE() << "line " << typedLine(tmux_->capture()) << "\n"
                          << tmux_->capture().text();
        return shown;
    }

    // The name the record file holds once it has been written.
    std::string storedName() const {
        std::string name;
        tmux_->waitFor([&](const CapturedScreen&) {
            const std::string bytes = readFile(record());
            if (bytes.starts_with("Eva\r\n")) return false;
            name = bytes.substr(0, bytes.find("\r\n"));
            return true;
        });
        return name;
    }
};

struct KeyForm {
    const char* name;
    std::string bytes;
    std::string line;  // after "abc", the form and "#"
    bool beeps;
};

// Each form is typed after "abc" and followed by "#", which shows that it has been handled. The
// name is typed at the end: Alt+Enter on the way must not have sent the line.
TEST_F(KeysE2E, EachKeyFormAtTheNamePromptGivesItsKey) {
    const std::vector<KeyForm> forms = {
        {"Alt+Up as Escape and the sequence", "\x1b\x1b[A", "abc#", true},
        {"Alt+Backspace as Escape and DEL", "\x1b\x7f", "abc#", true},
        {"Alt+Enter as Escape and CR", "\x1b\r", "abc#", true},
        {"Shift+F1 in SS3 with parameters", "\x1bO1;2P", "abc#", true},
        {"Ctrl+Left in SS3 with parameters", "\x1bO1;5D", "#bc", false},
        {"Shift+Tab of the Linux console", "\x1b\t", "abc#", true},
        {"a heart pasted among letters", "I\xe2\x99\xa5NY", "abcINY#", true},
        {"the terminal's cursor-style reply", "\x1bP1$r2 q\x1b\\", "abc#", false},
        {"the answer to device attributes", "\x1b[?64;1;22c", "abc#", false},
        {"Home and Ins as st sends them", "\x1b[H\x1b[4h", "#abc", false},
        {"Ctrl+L, the redraw key outside the line", "\x0c", "abc#", true},
    };
    for (const KeyForm& form : forms) {
        SCOPED_TRACE(form.name);
        tmux_->sendText("abc");
        tmux_->sendBytes(form.bytes);
        tmux_->sendText("#");
        if (!lineBecomes(form.line)) continue;
        EXPECT_EQ(tmux_->takeBell(), form.beeps);
        EXPECT_TRUE(tmux_->capture().contains("Vloz sve jmeno"));
        clearLine();
    }
    EXPECT_FALSE(tmux_->capture().contains("*Break*"));

    // Escape on its own, once the input is quiet, is the Escape key, which clears the line; two
    // typed one after the other are two Escapes, not Alt+Escape (which would beep).
    tmux_->sendText("abc");
    ASSERT_TRUE(lineBecomes("abc"));
    tmux_->sendKeys({"Escape"});
    ASSERT_TRUE(lineBecomes(""));
    tmux_->sendKeys({"Escape"});
    tmux_->sendText("#");
    ASSERT_TRUE(lineBecomes("#"));
    EXPECT_FALSE(tmux_->takeBell());
    clearLine();

    // Č is not in the code page: it is stored as C; á is, as 0xA0.
    tmux_->sendText("Čermák");
    tmux_->sendKeys({"Enter"});
    EXPECT_EQ(storedName(), "Cerm\xa0k");
}

TEST_F(KeysE2E, APasteOfAThousandCharactersStoresTheFirst255) {
    tmux_->sendText(std::string(1000, 'x'));
    tmux_->sendKeys({"Enter"});
    EXPECT_EQ(storedName(), std::string(255, 'x'));
    EXPECT_TRUE(tmux_->takeBell());
}

// The game started under a TERM of the test's choice: one whose entry makes the game ask for
// the cursor style (tmux answers only device attributes), and one that makes it ask nothing.
class EscapeAtThePromptE2E : public KeysE2E, public ::testing::WithParamInterface<const char*> {
protected:
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> environment() const override {
        return {{"TERM", GetParam()}};
    }
};

// Escape a moment before the next keys clears the line and is not joined with them as Alt+key.
TEST_P(EscapeAtThePromptE2E, EscapeAPauseAndKeysStoreTheKeys) {
    tmux_->sendText("abc");
    ASSERT_TRUE(lineBecomes("abc"));
    tmux_->sendKeys({"Escape"});
    // The pause is part of what is typed, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux_->sendText("zz");
    ASSERT_TRUE(lineBecomes("zz"));
    EXPECT_FALSE(tmux_->takeBell());
    tmux_->sendKeys({"Enter"});
    EXPECT_EQ(storedName(), "zz");
}

INSTANTIATE_TEST_SUITE_P(Terms, EscapeAtThePromptE2E, ::testing::Values("xterm-256color", "screen"),
                         [](const ::testing::TestParamInfo<const char*>& term) {
                             std::string name = term.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace zep::e2e
